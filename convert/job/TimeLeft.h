#pragma once
// How long a save still needs, from the pace it has kept so far.

#include "platform/afxcore/CString.h"

#include <optional>

// The seconds left when `done` of `total` characters took `elapsedSeconds`;
// none until there is a pace to go by (some characters done, and a few
// seconds passed).
std::optional<double> SecondsLeft(double elapsedSeconds, long long done, long long total);

// "剩余约 M 分钟" (whole minutes, rounded up), or "剩余约 S 秒" under a minute.
CString TimeLeftText(double seconds);
