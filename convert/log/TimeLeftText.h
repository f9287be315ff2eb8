#pragma once
// The time a save still needs, as the save dialog's caption shows it.

#include "platform/afxcore/CString.h"

// "剩余约 M 分钟" (whole minutes, rounded up), or "剩余约 S 秒" under a minute.
CString TimeLeftText(double seconds);
