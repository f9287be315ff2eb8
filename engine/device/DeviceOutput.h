#pragma once
// The default audio output: the PulseAudio server's default sink (PipeWire
// serves the same protocol). The object and its format need no server; it
// connects when speech is queued for it and disconnects once that speech has
// played out, so a machine without sound can still save files.

#include "engine/AudioFormat.h"
#include "engine/Output.h"

#include <memory>
#include <mutex>
#include <vector>

namespace engine {

class PulseStream;

class DeviceOutput final : public Output {
public:
    DeviceOutput() = default;
    ~DeviceOutput() override;

    // Takes PCM, 8 or 16 bits, mono or stereo, 8000 to 48000 Hz; speech
    // queued from now on plays in it. Starts as eSpeak NG's own format.
    Result<> SetFormat(const AudioFormat& format);
    AudioFormat Format() const;

    Result<> PrepareForSpeech() override;
    Result<OutputLayout> Layout() override;
    Result<> Write(const std::int16_t* frames, std::size_t frameCount) override;
    Result<> EndOfSpeech(bool purged) override;
    Result<> Status() override { return {}; }
    bool PlaysLive() const override { return true; }
    void Abort() override;

private:
    Result<> ConnectLocked(const AudioFormat& format);

    mutable std::mutex m_lock;
    AudioFormat m_format = PcmFormat(kSpeechRate, 16, 1);  // what SetFormat was last given
    AudioFormat m_speakingAs = m_format;                   // the format of the speech being played
    AudioFormat m_connectedAs = m_format;                  // the format of m_connection
    std::shared_ptr<PulseStream> m_connection;             // open while speech is queued
    std::shared_ptr<PulseStream> m_draining;               // playing out its last block
    std::vector<std::uint8_t> m_bytes;                     // 8-bit samples, written by the voice's thread only
};

}  // namespace engine
