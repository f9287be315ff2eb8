#pragma once
// Dates and times written in digits, as they are said: 2008-08-08 and
// 08/08/2008 → 二〇〇八年八月八日, 2020—2023 → 二〇二〇到二〇二三, 22：58 →
// 二十二点五十八分, 10:30 am → 上午十点三十分.
//
// Each reader is given the digits already read from the text and `pos` just
// after them; when what follows makes them a date or a time it moves `pos`
// past it, writes the words and returns true.

#include "reading/NumberText.h"

#include <string>

namespace reading {

// Year, month and day with -, / or .; the year first, or last with the
// month before the day (the day first where the first number cannot be a month).
bool ReadDate(const NumberText& text, std::size_t& pos, const std::string& first, std::u16string& out);
// Two years, the second later, with a dash or 至 between them.
bool ReadYearRange(const NumberText& text, std::size_t& pos, const std::string& first, std::u16string& out);
// Hours and minutes (and seconds) with : or ：, and am or pm after them.
// Numbers that cannot be a time (3:2) are a ratio: 三比二.
bool ReadClock(const NumberText& text, std::size_t& pos, const std::string& hours, std::u16string& out);
// 上午 or 下午 for am, a.m., PM … at `pos` (after a space or not), `pos`
// moved past it; empty when there is none.
std::u16string_view DayPeriod(const NumberText& text, std::size_t& pos);

}  // namespace reading
