#include "engine/device/DeviceOutput.h"

#include "engine/device/PulseStream.h"

#include <pulse/sample.h>

namespace engine {

DeviceOutput::~DeviceOutput() = default;

Result<> DeviceOutput::SetFormat(const AudioFormat& format)
{
    if (format.encoding != Encoding::Pcm || (format.bits != 8 && format.bits != 16) || format.channels < 1 ||
        format.channels > 2 || format.rate < 8000 || format.rate > 48000)
        return Error{Failure::UnsupportedFormat};
    std::lock_guard lock(m_lock);
    // An open connection in another format is replaced at the next write.
    m_format = PcmFormat(format.rate, format.bits, format.channels);
    return {};
}

AudioFormat DeviceOutput::Format() const
{
    std::lock_guard lock(m_lock);
    return m_format;
}

Result<> DeviceOutput::ConnectLocked(const AudioFormat& format)
{
    pa_sample_spec spec{};
    spec.format = format.bits == 8 ? PA_SAMPLE_U8 : PA_SAMPLE_S16LE;
    spec.rate = format.rate;
    spec.channels = static_cast<uint8_t>(format.channels);
    Result<std::unique_ptr<PulseStream>> opened = PulseStream::Open(spec);
    m_connectedAs = format;
    if (!opened.Ok()) {
        m_connection.reset();
        return opened.GetError();
    }
    m_connection = std::move(opened).Value();
    return {};
}

Result<> DeviceOutput::PrepareForSpeech()
{
    // Speech is queued: reach the server now, so that its absence fails Speak.
    std::lock_guard lock(m_lock);
    if (m_connection)
        return {};
    return ConnectLocked(m_format);
}

Result<OutputLayout> DeviceOutput::Layout()
{
    // The voice asks as it begins a text: that text plays in this format, even
    // if SetFormat changes it meanwhile.
    std::lock_guard lock(m_lock);
    m_speakingAs = m_format;
    return OutputLayout{m_speakingAs.rate, m_speakingAs.channels};
}

Result<> DeviceOutput::Write(const std::int16_t* frames, std::size_t frameCount)
{
    std::shared_ptr<PulseStream> connection;
    std::shared_ptr<PulseStream> previous;
    unsigned bits = 16;
    unsigned channels = 1;
    {
        std::lock_guard lock(m_lock);
        if (!m_connection || m_connectedAs != m_speakingAs) {
            // The earlier speech plays out before the format changes.
            previous = std::move(m_connection);
            if (Result<> connected = ConnectLocked(m_speakingAs); !connected.Ok())
                return connected;
        }
        connection = m_connection;
        bits = m_connectedAs.bits;
        channels = m_connectedAs.channels;
    }
    if (previous)
        previous->Drain();
    const std::size_t samples = frameCount * channels;
    if (bits == 8) {
        m_bytes.resize(samples);
        for (std::size_t i = 0; i < samples; ++i)
            m_bytes[i] = static_cast<std::uint8_t>((frames[i] >> 8) + 128);
        return connection->Write(m_bytes.data(), samples);
    }
    // The lock is not held while the server makes room, so a purge can interrupt.
    return connection->Write(frames, samples * sizeof(std::int16_t));
}

Result<> DeviceOutput::EndOfSpeech(bool purged)
{
    std::shared_ptr<PulseStream> connection;
    {
        std::lock_guard lock(m_lock);
        connection = std::move(m_connection);
        if (!purged)
            m_draining = connection;
    }
    if (connection && !purged)
        connection->Drain();
    std::lock_guard lock(m_lock);
    m_draining.reset();
    return {};
}

void DeviceOutput::Abort()
{
    std::shared_ptr<PulseStream> playing;
    std::shared_ptr<PulseStream> draining;
    {
        std::lock_guard lock(m_lock);
        playing = std::move(m_connection);
        draining = m_draining;
    }
    if (playing)
        playing->Interrupt();
    if (draining)
        draining->Interrupt();
}

}  // namespace engine
