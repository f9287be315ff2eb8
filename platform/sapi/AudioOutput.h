#pragma once
// The default audio output: the PulseAudio server's default sink (PipeWire
// serves the same protocol). The object and its format need no server; it
// connects when speech is queued for it and disconnects once that speech has
// played out, so a machine without sound can still save files.

#include "platform/sapi/AudioSink.h"
#include "platform/sapi/PulseStream.h"
#include "platform/sapi/WaveFormat.h"

#include <memory>
#include <mutex>

namespace sapi {

class SpAudioOut final : public ISpAudio, public AudioSink, public RefCounted {
public:
    SpAudioOut();
    ~SpAudioOut() override = default;

    TEMBRIX_REFCOUNTED_UNKNOWN(ISpAudio, ISpStreamFormat, IUnknown)

    HRESULT GetFormat(GUID* pguidFormatId, WAVEFORMATEX** ppCoMemWaveFormatEx) override;
    // Takes PCM, 8 or 16 bits, mono or stereo, 8000 to 48000 Hz.
    HRESULT SetFormat(REFGUID rguidFmtId, const WAVEFORMATEX* pWaveFormatEx) override;

    HRESULT PrepareForSpeech() override;
    HRESULT Layout(SinkLayout& layout) override;
    HRESULT Write(const std::int16_t* frames, std::size_t frameCount) override;
    HRESULT EndOfSpeech(bool purged) override;
    HRESULT Status() override { return S_OK; }
    bool PlaysLive() const override { return true; }
    void Abort() override;

private:
    HRESULT ConnectLocked(const WaveFormatRecord& format);

    std::mutex m_lock;
    WaveFormatRecord m_format;                 // what SetFormat was last given
    WaveFormatRecord m_speakingAs;             // the format of the speech being played
    WaveFormatRecord m_connectedAs;            // the format of m_connection
    std::shared_ptr<PulseStream> m_connection; // open while speech is queued
    std::shared_ptr<PulseStream> m_draining;   // playing out its last block
    std::vector<std::uint8_t> m_bytes;         // 8-bit samples, written by the voice's thread only
};

}  // namespace sapi
