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
// A year and a month alone: 2019/07, 2019-07, 2019.07 and 07/2019 →
// 二〇一九年七月 (with a dot only a month of two digits, and nothing counted
// after it: 2019.5万 is an amount).
bool ReadYearMonth(const NumberText& text, std::size_t& pos, const std::string& first, std::u16string& out);
// A month and a day alone, 07-15 or 07/15 → 七月十五日, where the words around
// say a date: after 于, 在, 截至, 日期, 生日 and the like, or with a weekday
// near it. Elsewhere 3/4 stays a fraction and 3-5 a range.
bool ReadMonthDay(const NumberText& text, std::size_t start, std::size_t& pos, const std::string& first,
                  std::u16string& out);
// A year of the era, before or after AD or BC in any case, with dots or not:
// 1066 AD → 公元一〇六六年, 200 B.C. → 公元前二〇〇年.
bool ReadEra(const NumberText& text, std::size_t& pos, const std::string& year, std::u16string& out);
// Whether two digits before 年 (at `pos`) are a year, said digit by digit
// (07年 → 零七年, 98年我去了北京, 03年5月), not a number of years (活了98年,
// 20年前, 80年代).
bool IsTwoDigitYear(const NumberText& text, std::size_t start, std::size_t pos, const std::string& digits);
// Two years, the second later, with a dash or 至 between them.
bool ReadYearRange(const NumberText& text, std::size_t& pos, const std::string& first, std::u16string& out);
// Hours and minutes (and seconds) with : or ：, and am or pm after them.
// Numbers that cannot be a time (3:2) are a ratio: 三比二.
bool ReadClock(const NumberText& text, std::size_t& pos, const std::string& hours, std::u16string& out);
// 上午 or 下午 for am, a.m., PM … at `pos` (after a space or not), `pos`
// moved past it; empty when there is none.
std::u16string_view DayPeriod(const NumberText& text, std::size_t& pos);

}  // namespace reading
