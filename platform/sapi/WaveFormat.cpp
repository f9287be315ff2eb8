/*
 * Keeps a wave format as one run of bytes, the structure followed by its codec data, and converts
 * it to the engine's format or to a task memory copy that the caller frees.
 */
#include "platform/sapi/WaveFormat.h"

#include <cstring>

namespace sapi {

WaveFormatRecord::WaveFormatRecord(const WAVEFORMATEX& format)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(&format);
    // Reads cbSize bytes beyond the structure, so the caller's record must really be that long; a
    // cbSize of 2 makes the copy two bytes longer than the structure.
    m_bytes.assign(bytes, bytes + sizeof(WAVEFORMATEX) + format.cbSize);
}

WaveFormatRecord WaveFormatRecord::Pcm(unsigned rate, unsigned bits, unsigned channels)
{
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = static_cast<WORD>(channels);
    format.nSamplesPerSec = rate;
    format.wBitsPerSample = static_cast<WORD>(bits);
    // For 16 bits and 2 channels this is 2 * 16 / 8 = 4 bytes a frame, so 88200 bytes a second at
    // 22050 Hz. cbSize stays 0 from the initialiser.
    format.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    format.nAvgBytesPerSec = format.nBlockAlign * rate;
    return WaveFormatRecord(format);
}

WAVEFORMATEX* WaveFormatRecord::CopyToTaskMemory() const
{
    if (m_bytes.empty())
        return nullptr;
    auto* copy = static_cast<WAVEFORMATEX*>(CoTaskMemAlloc(m_bytes.size()));
    if (copy)
        std::memcpy(copy, m_bytes.data(), m_bytes.size());
    return copy;
}

engine::AudioFormat AudioFormatOf(const WAVEFORMATEX& format)
{
    engine::Encoding encoding = engine::Encoding::Other;
    switch (format.wFormatTag) {
    case WAVE_FORMAT_PCM: encoding = engine::Encoding::Pcm; break;
    case WAVE_FORMAT_ALAW: encoding = engine::Encoding::ALaw; break;
    case WAVE_FORMAT_MULAW: encoding = engine::Encoding::MuLaw; break;
    case WAVE_FORMAT_ADPCM: encoding = engine::Encoding::MsAdpcm; break;
    case WAVE_FORMAT_GSM610: encoding = engine::Encoding::Gsm610; break;
    default: break;
    }
    return engine::AudioFormat{encoding, format.nSamplesPerSec, format.nChannels, format.wBitsPerSample,
                               format.nBlockAlign};
}

HRESULT GetWaveFormat(const WaveFormatRecord& record, GUID* formatId, WAVEFORMATEX** waveFormat)
{
    if (!formatId || !waveFormat)
        return E_POINTER;
    *waveFormat = nullptr;
    *formatId = GUID_NULL;
    // Both results are already cleared, so a failure leaves no stale pointer or id behind.
    if (record.IsEmpty())
        return SPERR_UNINITIALIZED;
    *waveFormat = record.CopyToTaskMemory();
    if (!*waveFormat)
        return E_OUTOFMEMORY;
    *formatId = SPDFID_WaveFormatEx;
    return S_OK;
}

}  // namespace sapi
