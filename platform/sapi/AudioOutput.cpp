/*
 * Pairs the engine's audio device with a wave format record: SetFormat offers a format to the
 * device and then records it, and GetFormat answers from that record under the lock.
 */
#include "platform/sapi/AudioOutput.h"

namespace sapi {

SpAudioOut::SpAudioOut() : m_format(WaveFormatRecord::Pcm(engine::kSpeechRate, 16, 1)) {}

HRESULT SpAudioOut::GetFormat(GUID* pguidFormatId, WAVEFORMATEX** ppCoMemWaveFormatEx)
{
    std::lock_guard lock(m_lock);
    return GetWaveFormat(m_format, pguidFormatId, ppCoMemWaveFormatEx);
}

HRESULT SpAudioOut::SetFormat(REFGUID rguidFmtId, const WAVEFORMATEX* pWaveFormatEx)
{
    if (rguidFmtId != SPDFID_WaveFormatEx || !pWaveFormatEx)
        return E_INVALIDARG;
    const engine::AudioFormat format = AudioFormatOf(*pWaveFormatEx);
    // The device decides first. A format it refuses leaves m_format as it was.
    if (!m_device->SetFormat(format).Ok())
        return SPERR_UNSUPPORTED_FORMAT;
    std::lock_guard lock(m_lock);
    m_format = WaveFormatRecord::Pcm(format.rate, format.bits, format.channels);
    return S_OK;
}

}  // namespace sapi
