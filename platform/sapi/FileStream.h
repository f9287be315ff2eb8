#pragma once
// A speech stream bound to a WAV file, written by libsndfile.
//
// Files are plain RIFF WAV, with the format record's own tag, while they fit;
// PCM, A-law and mu-law files become RF64 in place when they pass 4 GiB (a
// novel at 48 kHz does). The header is brought up to date after every block
// written, so a file cut short by a crash or a full disk plays up to its last
// block. A failed write makes every later write, and the voice that speaks
// into the stream, fail.

#include "platform/sapi/AudioSink.h"
#include "platform/sapi/WaveFormat.h"

#include <mutex>

typedef struct sf_private_tag SNDFILE;

namespace sapi {

class SpStream final : public ISpStream, public AudioSink, public RefCounted {
public:
    SpStream() = default;
    ~SpStream() override;

    TEMBRIX_REFCOUNTED_UNKNOWN(ISpStream, ISpStreamFormat, IUnknown)

    HRESULT GetFormat(GUID* pguidFormatId, WAVEFORMATEX** ppCoMemWaveFormatEx) override;
    HRESULT BindToFile(LPCWSTR pszFileName, SPFILEMODE eMode, const GUID* pFormatId, const WAVEFORMATEX* pWaveFormatEx,
                       ULONGLONG ullEventInterest) override;
    HRESULT Close() override;

    HRESULT PrepareForSpeech() override;
    HRESULT Layout(SinkLayout& layout) override;
    HRESULT Write(const std::int16_t* frames, std::size_t frameCount) override;
    HRESULT EndOfSpeech(bool purged) override;
    HRESULT Status() override;

private:
    HRESULT FlushLocked();
    HRESULT CloseLocked();

    HRESULT UpdateHeaderLocked();

    std::mutex m_lock;
    SNDFILE* m_file = nullptr;
    int m_headerFd = -1;       // the same file, for writing the RF64 header
    bool m_canGrowPast4GiB = false;
    bool m_isRf64 = false;
    WaveFormatRecord m_format;
    std::vector<std::int16_t> m_pending;  // frames not yet handed to the library
    HRESULT m_status = S_OK;
};

}  // namespace sapi
