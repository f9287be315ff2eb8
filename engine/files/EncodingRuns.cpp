#include "engine/files/EncodingRuns.h"

#include "platform/base/UsableCores.h"

#include <algorithm>
#include <cstdlib>

namespace engine {

namespace {

// A pause is digital silence or next to it: the engine's pauses are silence,
// which resampling and the volume keep within a step or two of zero.
constexpr int kQuietLevel = 2;

std::uint64_t AlignUp(std::uint64_t frame, std::uint64_t step)
{
    return (frame + step - 1) / step * step;
}

constexpr double kUsualRunSeconds = 15;
constexpr double kLongestRunTimes = 3;
constexpr double kQuietSeconds = 0.1;

}  // namespace

RunShape ShapeOfRuns(const EncodingOptions& encoding, unsigned rate, unsigned channels, std::uint64_t packetFrames,
                     std::uint64_t leadInFrames, std::uint64_t leadOutFrames)
{
    const double seconds = encoding.runSeconds > 0 ? encoding.runSeconds : kUsualRunSeconds;
    RunShape shape;
    shape.channels = channels;
    shape.packetFrames = packetFrames;
    shape.leadInFrames = AlignUp(leadInFrames, packetFrames);
    shape.leadOutFrames = AlignUp(leadOutFrames, packetFrames);
    shape.runFrames = static_cast<std::uint64_t>(seconds * rate);
    shape.longestRunFrames = static_cast<std::uint64_t>(seconds * kLongestRunTimes * rate);
    shape.quietFrames = static_cast<std::uint64_t>(kQuietSeconds * rate);
    return shape;
}

unsigned EncoderThreads(const EncodingOptions& encoding)
{
    return encoding.threads > 0 ? encoding.threads : UsableCores();
}

RunCutter::RunCutter(const RunShape& shape) : m_shape(shape)
{
    m_shape.packetFrames = std::max<std::uint64_t>(1, m_shape.packetFrames);
    m_shape.runFrames = AlignUp(std::max(m_shape.runFrames, m_shape.packetFrames), m_shape.packetFrames);
    m_shape.longestRunFrames = std::max(m_shape.longestRunFrames, m_shape.runFrames) / m_shape.packetFrames *
                               m_shape.packetFrames;
}

std::vector<Run> RunCutter::Add(const std::int16_t* frames, std::size_t frameCount)
{
    m_held.insert(m_held.end(), frames, frames + frameCount * m_shape.channels);
    m_added += frameCount;
    std::vector<Run> runs;
    while (const std::optional<std::uint64_t> cut = CutPoint())
        runs.push_back(MakeRun(*cut, false));
    return runs;
}

Run RunCutter::Finish()
{
    return MakeRun(m_added, true);
}

std::optional<std::uint64_t> RunCutter::CutPoint()
{
    // What must follow a cut before it can be made: the lead-out, and the
    // quiet after it.
    const std::uint64_t after = std::max(m_shape.leadOutFrames, m_shape.quietFrames);
    const std::uint64_t longest = m_runStart + m_shape.longestRunFrames;
    std::uint64_t at = AlignUp(std::max(m_runStart + m_shape.runFrames, m_searched), m_shape.packetFrames);
    while (at < longest && at + after <= m_added) {
        if (QuietAround(at))
            return at;
        at += m_shape.packetFrames;
        m_searched = at;
    }
    // No pause in a run of the longest length: it is cut where it is.
    if (at >= longest && longest + m_shape.leadOutFrames <= m_added)
        return longest;
    return std::nullopt;
}

bool RunCutter::QuietAround(std::uint64_t frame) const
{
    const std::uint64_t from = frame - std::min(frame, m_shape.quietFrames);
    const std::uint64_t to = std::min(frame + m_shape.quietFrames, m_added);
    // Backwards: a loud sample near the cut ends the look soonest.
    for (std::uint64_t f = to; f-- > std::max(from, m_heldStart);)
        for (unsigned c = 0; c < m_shape.channels; ++c)
            if (std::abs(m_held[(f - m_heldStart) * m_shape.channels + c]) > kQuietLevel)
                return false;
    return true;
}

Run RunCutter::MakeRun(std::uint64_t end, bool last)
{
    Run run;
    run.index = m_runs++;
    run.start = m_runStart;
    run.end = end;
    run.last = last;
    run.inputStart = m_heldStart;
    const std::uint64_t inputEnd = last ? m_added : std::min(m_added, end + m_shape.leadOutFrames);
    run.input.assign(m_held.begin(), m_held.begin() + static_cast<long>((inputEnd - m_heldStart) * m_shape.channels));

    // What the next run's lead-in needs stays.
    m_runStart = end;
    m_searched = end;
    const std::uint64_t keepFrom = std::max(m_heldStart, end - std::min(end, m_shape.leadInFrames));
    m_held.erase(m_held.begin(), m_held.begin() + static_cast<long>((keepFrom - m_heldStart) * m_shape.channels));
    m_heldStart = keepFrom;
    return run;
}

}  // namespace engine
