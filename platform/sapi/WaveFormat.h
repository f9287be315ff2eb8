#pragma once
// Wave format records held by the service's streams, and the engine's
// format for one.

#include "engine/AudioFormat.h"
#include "platform/sapi/Sapi.h"

#include <vector>

namespace sapi {

// A record with its codec data, kept by value.
class WaveFormatRecord {
public:
    WaveFormatRecord() = default;
    explicit WaveFormatRecord(const WAVEFORMATEX& format);
    static WaveFormatRecord Pcm(unsigned rate, unsigned bits, unsigned channels);

    const WAVEFORMATEX& Get() const { return *reinterpret_cast<const WAVEFORMATEX*>(m_bytes.data()); }
    bool IsEmpty() const { return m_bytes.empty(); }

    // A copy in task memory, as GetFormat hands it out.
    WAVEFORMATEX* CopyToTaskMemory() const;

private:
    std::vector<unsigned char> m_bytes;
};

// The engine's format for a record: its coding by the format tag (Other for
// tags no output writes), rate, channels, sample size and block size.
engine::AudioFormat AudioFormatOf(const WAVEFORMATEX& format);

// Hands out a format as ISpStreamFormat::GetFormat does.
HRESULT GetWaveFormat(const WaveFormatRecord& record, GUID* formatId, WAVEFORMATEX** waveFormat);

}  // namespace sapi
