#pragma once
// How long a save still needs, from the pace it has kept so far.

#include <optional>

// The seconds left when `done` of `total` characters took `elapsedSeconds`;
// none until there is a pace to go by (some characters done, and a few
// seconds passed). `skipped` of the characters done were not spoken by this
// save (files kept from a run it resumes): they took no time, so they count
// neither for the pace nor as work left.
std::optional<double> SecondsLeft(double elapsedSeconds, long long done, long long total, long long skipped = 0);

// Characters spoken a second, of `done` less the `skipped`; none until a
// moment has passed.
std::optional<long long> CharactersPerSecond(double elapsedSeconds, long long done, long long skipped = 0);
