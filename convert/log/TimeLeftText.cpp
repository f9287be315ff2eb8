/*
 * Words the remaining time, rounding up first to whole seconds and then to whole minutes.
 */
#include "convert/log/TimeLeftText.h"

#include <algorithm>
#include <cmath>

CString TimeLeftText(double seconds)
{
    CString text;
    const int wholeSeconds = std::max(1, static_cast<int>(std::ceil(seconds)));
    // 60 seconds gives 119 / 60 = 1 minute, 61 gives 120 / 60 = 2.
    if (wholeSeconds < 60)
        text.Format(u"剩余约 %d 秒", wholeSeconds);
    else
        text.Format(u"剩余约 %d 分钟", (wholeSeconds + 59) / 60);
    return text;
}
