#pragma once
// The default audio output as the service offers it: the engine's audio
// device (the PulseAudio server's default sink) with a wave format record.
// Making it and setting its format need no server.

#include "engine/device/DeviceOutput.h"
#include "platform/sapi/EngineOutputSource.h"
#include "platform/sapi/WaveFormat.h"

#include <mutex>

namespace sapi {

class SpAudioOut final : public ISpAudio, public EngineOutputSource, public RefCounted {
public:
    SpAudioOut();
    ~SpAudioOut() = default;

    TEMBRIX_REFCOUNTED_UNKNOWN(ISpAudio, ISpStreamFormat, IUnknown)

    HRESULT GetFormat(GUID* pguidFormatId, WAVEFORMATEX** ppCoMemWaveFormatEx) override;
    // Takes PCM, 8 or 16 bits, mono or stereo, 8000 to 48000 Hz.
    HRESULT SetFormat(REFGUID rguidFmtId, const WAVEFORMATEX* pWaveFormatEx) override;

    std::shared_ptr<engine::Output> EngineOutput() override { return m_device; }

private:
    std::mutex m_lock;
    WaveFormatRecord m_format;  // what SetFormat was last given
    const std::shared_ptr<engine::DeviceOutput> m_device = std::make_shared<engine::DeviceOutput>();
};

}  // namespace sapi
