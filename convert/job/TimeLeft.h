#pragma once
// How long a save still needs, from the pace it has kept so far.

#include <optional>

// The seconds left when `done` of `total` characters took `elapsedSeconds`;
// none until there is a pace to go by (some characters done, and a few
// seconds passed).
std::optional<double> SecondsLeft(double elapsedSeconds, long long done, long long total);
