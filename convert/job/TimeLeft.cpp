#include "convert/job/TimeLeft.h"

#include <algorithm>
#include <cmath>

namespace {

// Before this, the pace mostly shows the start-up of the voice.
constexpr double kShortestMeasure = 3.0;
// Before this, there is no rate worth showing.
constexpr double kShortestRateMeasure = 0.5;

}  // namespace

std::optional<double> SecondsLeft(double elapsedSeconds, long long done, long long total, long long skipped)
{
    done = std::min(done, total);
    skipped = std::clamp(skipped, 0LL, done);
    const long long spoken = done - skipped;
    if (spoken <= 0 || total <= 0 || elapsedSeconds < kShortestMeasure)
        return std::nullopt;
    return elapsedSeconds * static_cast<double>(total - done) / static_cast<double>(spoken);
}

std::optional<long long> CharactersPerSecond(double elapsedSeconds, long long done, long long skipped)
{
    const long long spoken = done - std::clamp(skipped, 0LL, std::max(done, 0LL));
    if (elapsedSeconds <= kShortestRateMeasure || spoken <= 0)
        return std::nullopt;
    return std::llround(static_cast<double>(spoken) / elapsedSeconds);
}
