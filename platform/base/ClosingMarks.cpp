/*
 * Looks one UTF-16 unit up in a fixed set.
 */
#include "platform/base/ClosingMarks.h"

#include <string_view>

bool IsClosingMark(char16_t c)
{
    return std::u16string_view(u"”’」』）)\"'》〉】").find(c) != std::u16string_view::npos;
}
