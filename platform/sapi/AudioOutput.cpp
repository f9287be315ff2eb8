#include "platform/sapi/AudioOutput.h"

#include <pulse/sample.h>

#include <cstring>

namespace sapi {

SpAudioOut::SpAudioOut() : m_format(WaveFormatRecord::Pcm(22050, 16, 1)) {}

HRESULT SpAudioOut::GetFormat(GUID* pguidFormatId, WAVEFORMATEX** ppCoMemWaveFormatEx)
{
    std::lock_guard lock(m_lock);
    return GetWaveFormat(m_format, pguidFormatId, ppCoMemWaveFormatEx);
}

HRESULT SpAudioOut::SetFormat(REFGUID rguidFmtId, const WAVEFORMATEX* pWaveFormatEx)
{
    if (rguidFmtId != SPDFID_WaveFormatEx || !pWaveFormatEx)
        return E_INVALIDARG;
    const WAVEFORMATEX& f = *pWaveFormatEx;
    if (f.wFormatTag != WAVE_FORMAT_PCM || (f.wBitsPerSample != 8 && f.wBitsPerSample != 16) || f.nChannels < 1 ||
        f.nChannels > 2 || f.nSamplesPerSec < 8000 || f.nSamplesPerSec > 48000)
        return SPERR_UNSUPPORTED_FORMAT;
    std::lock_guard lock(m_lock);
    // An open connection in another format is replaced at the next write.
    m_format = WaveFormatRecord::Pcm(f.nSamplesPerSec, f.wBitsPerSample, f.nChannels);
    return S_OK;
}

HRESULT SpAudioOut::ConnectLocked(const WaveFormatRecord& format)
{
    const WAVEFORMATEX& f = format.Get();
    pa_sample_spec spec{};
    spec.format = f.wBitsPerSample == 8 ? PA_SAMPLE_U8 : PA_SAMPLE_S16LE;
    spec.rate = f.nSamplesPerSec;
    spec.channels = static_cast<uint8_t>(f.nChannels);
    HRESULT hr = S_OK;
    m_connection = PulseStream::Open(spec, hr);
    m_connectedAs = format;
    return hr;
}

HRESULT SpAudioOut::PrepareForSpeech()
{
    // Speech is queued: reach the server now, so that its absence fails Speak.
    std::lock_guard lock(m_lock);
    if (m_connection)
        return S_OK;
    return ConnectLocked(m_format);
}

HRESULT SpAudioOut::Layout(SinkLayout& layout)
{
    // The voice asks as it begins a text: that text plays in this format, even
    // if SetFormat changes it meanwhile.
    std::lock_guard lock(m_lock);
    m_speakingAs = m_format;
    layout.rate = m_speakingAs.Get().nSamplesPerSec;
    layout.channels = m_speakingAs.Get().nChannels;
    return S_OK;
}

HRESULT SpAudioOut::Write(const std::int16_t* frames, std::size_t frameCount)
{
    std::shared_ptr<PulseStream> connection;
    std::shared_ptr<PulseStream> previous;
    WORD bits = 16;
    WORD channels = 1;
    {
        std::lock_guard lock(m_lock);
        if (m_speakingAs.IsEmpty())
            m_speakingAs = m_format;
        const bool sameFormat =
            m_connection && std::memcmp(&m_connectedAs.Get(), &m_speakingAs.Get(), sizeof(WAVEFORMATEX)) == 0;
        if (!sameFormat) {
            // The earlier speech plays out before the format changes.
            previous = std::move(m_connection);
            if (HRESULT hr = ConnectLocked(m_speakingAs); FAILED(hr))
                return hr;
        }
        connection = m_connection;
        bits = m_connectedAs.Get().wBitsPerSample;
        channels = m_connectedAs.Get().nChannels;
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

HRESULT SpAudioOut::EndOfSpeech(bool purged)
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
    return S_OK;
}

void SpAudioOut::Abort()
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

}  // namespace sapi
