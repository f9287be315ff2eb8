#pragma once
// A speech stream bound to a WAV file: the engine's audio file in the format
// record's coding. The file is complete and closed when the stream's last
// reference goes.

#include "engine/files/AudioFile.h"
#include "platform/sapi/EngineOutputSource.h"
#include "platform/sapi/WaveFormat.h"

#include <mutex>

namespace sapi {

class SpStream final : public ISpStream, public EngineOutputSource, public RefCounted {
public:
    SpStream() = default;
    ~SpStream();

    TEMBRIX_REFCOUNTED_UNKNOWN(ISpStream, ISpStreamFormat, IUnknown)

    HRESULT GetFormat(GUID* pguidFormatId, WAVEFORMATEX** ppCoMemWaveFormatEx) override;
    HRESULT BindToFile(LPCWSTR pszFileName, SPFILEMODE eMode, const GUID* pFormatId, const WAVEFORMATEX* pWaveFormatEx,
                       ULONGLONG ullEventInterest) override;

    std::shared_ptr<engine::Output> EngineOutput() override;

private:
    std::mutex m_lock;
    WaveFormatRecord m_format;
    std::shared_ptr<engine::AudioFile> m_file;
};

}  // namespace sapi
