#pragma once
// Wave format records held by the service's streams.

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

// Hands out a format as ISpStreamFormat::GetFormat does.
HRESULT GetWaveFormat(const WaveFormatRecord& record, GUID* formatId, WAVEFORMATEX** waveFormat);

}  // namespace sapi
