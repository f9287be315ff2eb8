#include "convert/job/TimeLeft.h"

#include <algorithm>
#include <cmath>

namespace {

// Before this, the pace mostly shows the start-up of the voice.
constexpr double kShortestMeasure = 3.0;

}  // namespace

std::optional<double> SecondsLeft(double elapsedSeconds, long long done, long long total)
{
    if (done <= 0 || total <= 0 || elapsedSeconds < kShortestMeasure)
        return std::nullopt;
    done = std::min(done, total);
    return elapsedSeconds * static_cast<double>(total - done) / static_cast<double>(done);
}
