/*
 * Samples pass through in one order: volume first, then the rate change, then the copy to the
 * output's channels, so the costly resampling runs on a single channel. The resampler keeps state
 * between blocks, so one converter serves one continuous stream, with Process called in order and
 * Finish once after the last block.
 */
#include "engine/voice/SampleConverter.h"

#include <soxr.h>

namespace engine {

SampleConverter::SampleConverter(unsigned inputRate, unsigned outputRate, unsigned outputChannels)
    : m_inputRate(inputRate), m_outputRate(outputRate), m_outputChannels(outputChannels ? outputChannels : 1)
{
    // Equal rates leave the resampler null, which is valid and makes Process skip the rate change.
    if (m_inputRate != m_outputRate) {
        soxr_error_t error = nullptr;
        // No dither: libsoxr seeds it afresh on every run, so the same speech
        // would give other samples each time, and 16-bit speech needs none.
        soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
        io.flags |= SOXR_NO_DITHER;
        const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
        m_resampler = soxr_create(m_inputRate, m_outputRate, 1, &error, &io, &quality, nullptr);
        m_valid = error == nullptr && m_resampler != nullptr;
    }
}

SampleConverter::~SampleConverter()
{
    if (m_resampler)
        soxr_delete(m_resampler);
}

void SampleConverter::Process(const std::int16_t* samples, std::size_t count, unsigned volume,
                              std::vector<std::int16_t>& out)
{
    const std::int16_t* mono = samples;
    // A volume of 100 or more leaves the samples unscaled. Below that, division truncates towards
    // zero: at 50, -3 becomes -1.
    if (volume < 100) {
        m_scaled.resize(count);
        for (std::size_t i = 0; i < count; ++i)
            m_scaled[i] = static_cast<std::int16_t>(samples[i] * static_cast<int>(volume) / 100);
        mono = m_scaled.data();
    }
    if (m_resampler)
        Resample(mono, count, out);
    else
        AppendFrames(mono, count, out);
}

void SampleConverter::Finish(std::vector<std::int16_t>& out)
{
    if (m_resampler)
        Resample(nullptr, 0, out);
}

void SampleConverter::Resample(const std::int16_t* mono, std::size_t count, std::vector<std::int16_t>& out)
{
    // A null input tells the converter that the input has ended.
    std::size_t consumed = 0;
    for (;;) {
        // Estimates the output for the input still left, plus slack for samples held from earlier
        // blocks: 1024 samples from 22050 to 48000 Hz give 2229 + 256 = 2485.
        const std::size_t room = (count - consumed) * m_outputRate / m_inputRate + 256;
        m_resampled.resize(room);
        std::size_t used = 0;
        std::size_t produced = 0;
        soxr_process(m_resampler, mono ? mono + consumed : nullptr, count - consumed, &used, m_resampled.data(),
                     room, &produced);
        consumed += used;
        AppendFrames(m_resampled.data(), produced, out);
        // With input, the loop ends once all is consumed; when draining, at the first call that
        // yields nothing.
        if (mono ? consumed >= count : produced == 0)
            break;
        // Without this, a call that makes no progress would repeat forever.
        if (mono && used == 0 && produced == 0)
            break;
    }
}

void SampleConverter::AppendFrames(const std::int16_t* mono, std::size_t count, std::vector<std::int16_t>& out) const
{
    if (m_outputChannels == 1) {
        out.insert(out.end(), mono, mono + count);
        return;
    }
    out.reserve(out.size() + count * m_outputChannels);
    for (std::size_t i = 0; i < count; ++i)
        for (unsigned c = 0; c < m_outputChannels; ++c)
            out.push_back(mono[i]);
}

}  // namespace engine
