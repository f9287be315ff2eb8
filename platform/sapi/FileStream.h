#pragma once
// A speech stream bound to a file: WAV in the format record's encoding, or a
// compressed type encoded on a thread of its own beside the synthesis. A
// failed write makes every later write, and the voice that speaks into the
// stream, fail.

#include "platform/sapi/AudioFileStream.h"
#include "platform/sapi/AudioFileWriter.h"
#include "platform/sapi/AudioSink.h"
#include "platform/sapi/WaveFormat.h"

#include <cstdint>
#include <memory>
#include <mutex>

namespace sapi {

class SpStream final : public IAudioFileStream, public AudioSink, public RefCounted {
public:
    SpStream() = default;
    ~SpStream() override;

    TEMBRIX_REFCOUNTED_UNKNOWN(IAudioFileStream, ISpStream, ISpStreamFormat, IUnknown)

    HRESULT GetFormat(GUID* pguidFormatId, WAVEFORMATEX** ppCoMemWaveFormatEx) override;
    HRESULT BindToFile(LPCWSTR pszFileName, SPFILEMODE eMode, const GUID* pFormatId, const WAVEFORMATEX* pWaveFormatEx,
                       ULONGLONG ullEventInterest) override;
    HRESULT Close() override;
    HRESULT SetFileType(AudioFileType type, const AudioFileTags& tags) override;
    HRESULT GetDuration(double* seconds) override;

    HRESULT PrepareForSpeech() override;
    HRESULT Layout(SinkLayout& layout) override;
    HRESULT Write(const std::int16_t* frames, std::size_t frameCount) override;
    HRESULT EndOfSpeech(bool purged) override;
    HRESULT Status() override;

private:
    std::mutex m_lock;
    AudioFileType m_type = AudioFileType::Wav;
    AudioFileTags m_tags;
    std::unique_ptr<AudioFileWriter> m_writer;
    WaveFormatRecord m_format;
    SinkLayout m_layout;                  // what the voice delivers
    std::uint64_t m_framesWritten = 0;
    HRESULT m_status = S_OK;
};

}  // namespace sapi
