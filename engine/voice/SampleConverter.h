#pragma once
// Turns the synthesiser's samples (22050 Hz, mono, 16-bit) into an output's
// rate and channel count at a volume: libsoxr changes the rate, the channels
// are copied, and the volume scales the samples linearly (0 is silence).

#include <cstdint>
#include <vector>

struct soxr;

namespace engine {

class SampleConverter {
public:
    SampleConverter(unsigned inputRate, unsigned outputRate, unsigned outputChannels);
    ~SampleConverter();
    SampleConverter(const SampleConverter&) = delete;
    SampleConverter& operator=(const SampleConverter&) = delete;

    bool IsValid() const { return m_valid; }

    // Appends the converted, interleaved frames of a block to `out`.
    void Process(const std::int16_t* samples, std::size_t count, unsigned volume, std::vector<std::int16_t>& out);
    // Appends what the rate converter still holds once the input has ended.
    void Finish(std::vector<std::int16_t>& out);

private:
    void Resample(const std::int16_t* mono, std::size_t count, std::vector<std::int16_t>& out);
    void AppendFrames(const std::int16_t* mono, std::size_t count, std::vector<std::int16_t>& out) const;

    unsigned m_inputRate;
    unsigned m_outputRate;
    unsigned m_outputChannels;
    soxr* m_resampler = nullptr;
    bool m_valid = true;
    std::vector<std::int16_t> m_scaled;
    std::vector<std::int16_t> m_resampled;
};

}  // namespace engine
