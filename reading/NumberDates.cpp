/*
 * Turns digits that form a date, a range of years, a year of an era or a clock time into the
 * Chinese words for them. The readers share no state: each works on a local copy of the position
 * and writes pos and out only once its tests have passed, so after a false the caller can try
 * another reader from the same place. Years go through DigitWords digit by digit, while months,
 * days, hours and minutes go through IntegerWords as amounts.
 */
#include "reading/NumberDates.h"

#include "reading/NumberWords.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace reading {

namespace {

using namespace std::string_view_literals;

// Month and day come as int, so a leading zero is gone before IntegerWords sees them: "08" arrives
// as 8. The year stays a string because it is said digit by digit.
std::u16string DateWords(const std::string& year, int month, int day)
{
    return DigitWords(year, DigitStyle::Year) + u"年" + IntegerWords(std::to_string(month)) + u"月" +
           IntegerWords(std::to_string(day)) + u"日";
}

bool IsYear(const std::string& digits)
{
    return digits.size() == 4 && (digits[0] == '1' || (digits[0] == '2' && digits[1] == '0'));
}

bool IsMonth(const std::string& digits)
{
    // The length is tested before std::stoi, which would throw on an empty string or a number too
    // large for int. Both 7 and 07 pass.
    return !digits.empty() && digits.size() <= 2 && std::stoi(digits) >= 1 && std::stoi(digits) <= 12;
}

bool IsDay(const std::string& digits)
{
    return !digits.empty() && digits.size() <= 2 && std::stoi(digits) >= 1 && std::stoi(digits) <= 31;
}


// The words before a month and a day that make them a date.
constexpr std::array kDateWords = {u"截至"sv, u"截止"sv, u"日期"sv, u"生日"sv, u"出生"sv, u"定于"sv, u"将于"sv,
                                   u"时间"sv, u"当天"sv, u"直到"sv, u"于"sv,   u"在"sv,   u"是"sv,   u"从"sv,
                                   u"到"sv,   u"至"sv};
constexpr std::array kWeekdays = {u"周一"sv,   u"周二"sv,   u"周三"sv,   u"周四"sv,   u"周五"sv,   u"周六"sv,
                                  u"周日"sv,   u"周天"sv,   u"星期一"sv, u"星期二"sv, u"星期三"sv, u"星期四"sv,
                                  u"星期五"sv, u"星期六"sv, u"星期日"sv, u"星期天"sv, u"礼拜"sv};

// Where a date's words stop: not before another digit or separator, nor
// before what an amount is followed by (a weekday may follow a date).
bool EndsDate(const NumberText& text, std::size_t p)
{
    const char16_t c = text.At(p);
    if (NumberText::IsDigit(c) || c == u'-' || c == u'/' || c == u'.' || c == u'%')
        return false;
    const std::u16string_view after = text.From(p);
    // Comes ahead of the CountsThings test, so a weekday ends the date whatever that test says of
    // its first character, 周 or 星.
    if (std::any_of(kWeekdays.begin(), kWeekdays.end(), [&](std::u16string_view day) { return after.starts_with(day); }))
        return true;
    return c == u'日' || c == u'号' || !NumberText::CountsThings(c);
}

// Whether a weekday is written within a few characters of [start, end).
bool NearAWeekday(const NumberText& text, std::size_t start, std::size_t end)
{
    constexpr std::size_t kNear = 6;
    // The guard keeps the unsigned subtraction from wrapping near the start of the text. With
    // start 10 and end 14, from is 4 and the length 14 + 6 - 4 = 16, so characters 4 to 19 are
    // searched.
    const std::size_t from = start > kNear ? start - kNear : 0;
    const std::u16string_view around = text.From(from).substr(0, end + kNear - from);
    return std::any_of(kWeekdays.begin(), kWeekdays.end(),
                       [&](std::u16string_view day) { return around.find(day) != std::u16string_view::npos; });
}

}  // namespace

bool ReadYearMonth(const NumberText& text, std::size_t& pos, const std::string& first, std::u16string& out)
{
    const char16_t separator = text.At(pos);
    if (separator != u'-' && separator != u'/' && separator != u'.')
        return false;
    std::size_t p = pos + 1;
    const std::string second = text.DigitsAt(p);
    if (!EndsDate(text, p) || text.At(p) == u'万' || text.At(p) == u'亿')
        return false;
    // A dot also marks decimals, so it needs a month of two digits: 2019.07 is July, 2019.5 is
    // refused. An empty second fails both branches.
    if (IsYear(first) && IsMonth(second) && (separator != u'.' || second.size() == 2)) {
        out = DigitWords(first, DigitStyle::Year) + u"年" + IntegerWords(second) + u"月";
    } else if (separator == u'/' && IsMonth(first) && IsYear(second)) {
        out = DigitWords(second, DigitStyle::Year) + u"年" + IntegerWords(first) + u"月";
    } else {
        return false;
    }
    pos = p;
    return true;
}

bool ReadMonthDay(const NumberText& text, std::size_t start, std::size_t& pos, const std::string& first,
                  std::u16string& out)
{
    const char16_t separator = text.At(pos);
    if ((separator != u'-' && separator != u'/') || !IsMonth(first))
        return false;
    std::size_t p = pos + 1;
    const std::string second = text.DigitsAt(p);
    if (!IsDay(second) || !EndsDate(text, p))
        return false;
    // Steps back over spaces and colons so that the word is found in 日期：07-15 too. The weekday
    // test still measures from start.
    std::size_t b = start;
    while (b > 0 && (text.At(b - 1) == u' ' || NumberText::IsColon(text.At(b - 1))))
        --b;
    const bool dated = std::any_of(kDateWords.begin(), kDateWords.end(),
                                   [&](std::u16string_view word) { return text.EndsWithBefore(b, word); });
    if (!dated && !NearAWeekday(text, start, p))
        return false;
    out = IntegerWords(first) + u"月" + IntegerWords(second) + u"日";
    pos = p;
    return true;
}

bool ReadEra(const NumberText& text, std::size_t& pos, const std::string& year, std::u16string& out)
{
    if (year.size() > 4)
        return false;
    std::size_t p = pos;
    if (text.At(p) == u' ')
        ++p;
    // The letters of the era, dots between them or not, in any case.
    std::string letters;
    std::size_t q = p;
    // A dot counts only after a first letter, so a number followed by a plain dot collects
    // nothing. B.C. gives BC, with q past its last dot.
    while (NumberText::IsLatinLetter(text.At(q)) || (text.At(q) == u'.' && !letters.empty())) {
        if (text.At(q) != u'.')
            letters += static_cast<char>(std::toupper(static_cast<unsigned char>(text.At(q))));
        ++q;
    }
    // The whole run of letters must match, so a longer word that merely begins with AD or BC is
    // refused.
    const bool before = letters == "BC" || letters == "BCE";
    if (!before && letters != "AD" && letters != "CE")
        return false;
    out = std::u16string(before ? u"公元前" : u"公元") + DigitWords(year, DigitStyle::Year) + u"年";
    pos = q;
    return true;
}

bool IsTwoDigitYear(const NumberText& text, std::size_t start, std::size_t pos, const std::string& digits)
{
    if (digits.size() != 2 || text.At(pos) != u'年')
        return false;
    // A number of years: after what counts them, or before 前, 后, 来 ….
    const std::u16string_view after = text.From(pos + 1);
    // Tested before the leading zero and the month, so 05年前 is a number of years despite its zero.
    if (!after.empty() && u"前后来间内多左右之以半里中代级"sv.find(after.front()) != std::u16string_view::npos)
        return false;
    if (digits[0] == '0')
        return true;
    // Before a month: 03年5月.
    std::size_t p = pos + 1;
    // DigitsAt moves p past the digits, so 月 must come straight after them.
    if (const std::string month = text.DigitsAt(p); IsMonth(month) && text.At(p) == u'月')
        return true;
    // Where a time is said: at the start of a clause, or after 在, 于, 从 ….
    if (start == 0)
        return true;
    const char16_t before = text.At(start - 1);
    return u"，。！？；：、,.!?;: \n在于从自到至是那这的"sv.find(before) != std::u16string_view::npos;
}

bool ReadDate(const NumberText& text, std::size_t& pos, const std::string& first, std::u16string& out)
{
    const char16_t separator = text.At(pos);
    if (separator != u'-' && separator != u'/' && separator != u'.')
        return false;
    std::size_t p = pos + 1;
    const std::string second = text.DigitsAt(p);
    // Both separators must be the same: 2008-08/08 is refused.
    if (second.empty() || second.size() > 2 || text.At(p) != separator)
        return false;
    ++p;
    const std::string third = text.DigitsAt(p);
    if (first.size() == 4 && (third.size() == 1 || third.size() == 2)) {
        const int month = std::stoi(second), day = std::stoi(third);
        if (month < 1 || month > 12 || day < 1 || day > 31)
            return false;
        out = DateWords(first, month, day);
    } else if (first.size() <= 2 && third.size() == 4) {
        int month = std::stoi(first), day = std::stoi(second);
        // A first number above 12 can only be the day: 25/12/2008 becomes month 12, day 25.
        // 05/06/2008 stays the sixth of May, and 13/13/2008 still fails the range test after the
        // swap.
        if (month > 12)
            std::swap(month, day);
        if (month < 1 || month > 12 || day < 1 || day > 31)
            return false;
        out = DateWords(third, month, day);
    } else {
        return false;
    }
    pos = p;
    return true;
}

bool ReadYearRange(const NumberText& text, std::size_t& pos, const std::string& first, std::u16string& out)
{
    const char16_t sign = text.At(pos);
    if (first.size() != 4 || !NumberText::IsRangeSign(sign) || first[0] < '1' || first[0] > '2')
        return false;
    std::size_t p = pos + 1;
    const std::string second = text.DigitsAt(p);
    // Both strings have four digits, so comparing them as text orders them as numbers. Equal years
    // are refused too.
    if (second.size() != 4 || second <= first)
        return false;
    // 2020-2023 with a hyphen is years only where a word or a sentence does
    // not go on after it (a telephone number might).
    const char16_t after = text.At(p);
    // Other range signs skip this test. 年 is looked at but not consumed, so in 2020-2023年 it stays
    // in the text after the range.
    if (sign == u'-' && after != u'年' && after != u' ' && after != 0 && u"，。、；）)"sv.find(after) == std::u16string_view::npos)
        return false;
    out = DigitWords(first, DigitStyle::Year) + u"到" + DigitWords(second, DigitStyle::Year);
    pos = p;
    return true;
}

bool ReadClock(const NumberText& text, std::size_t& pos, const std::string& hours, std::u16string& out)
{
    if (!NumberText::IsColon(text.At(pos)) || !NumberText::IsDigit(text.At(pos + 1)) || hours.size() > 2)
        return false;
    std::size_t p = pos + 1;
    const std::string minutes = text.DigitsAt(p);
    const int h = std::stoi(hours);
    // The test above guarantees at least one digit, and the cut to four keeps a long run of digits
    // from overflowing std::stoi. m matters only when minutes has exactly two digits.
    const int m = std::stoi(minutes.substr(0, 4));
    // 24:00 still counts as a time. 25:10 fails on the hour and 3:2 on its single minute digit, so
    // both go on to the ratio.
    if (minutes.size() != 2 || h > 24 || m > 59) {
        // A ratio or a score, written with an ASCII colon only: a full-width
        // one is the punctuation of a sentence (比分：3).
        if (minutes.size() > 4 || text.At(pos) != u':')
            return false;
        pos = p;
        out = IntegerWords(hours) + u"比" + IntegerWords(minutes);
        return true;
    }
    // 3:04 is 三点零四分; 三点四分 is heard too, and this one is the clearer.
    out = IntegerWords(hours, true) + u"点";
    if (m > 0)
        out += (m < 10 ? u"零" : u"") + IntegerWords(minutes) + u"分";
    if (NumberText::IsColon(text.At(p)) && NumberText::IsDigit(text.At(p + 1)) && NumberText::IsDigit(text.At(p + 2)) &&
        !NumberText::IsDigit(text.At(p + 3))) {
        const std::string seconds{static_cast<char>(text.At(p + 1)), static_cast<char>(text.At(p + 2))};
        // Zero minutes were left out above, but seconds need them said: 10:00:05 gives 十点零分零五秒.
        if (m == 0)
            out += u"零分";
        if (seconds != "00")
            out += (seconds[0] == '0' ? u"零" : u"") + IntegerWords(seconds) + u"秒";
        p += 3;
    }
    // DayPeriod moves p past what it finds, so it must run before pos is set. Its word goes in
    // front, as Chinese says it before the hour.
    if (const std::u16string_view period = DayPeriod(text, p); !period.empty())
        out = std::u16string(period) + out;
    pos = p;
    return true;
}

std::u16string_view DayPeriod(const NumberText& text, std::size_t& pos)
{
    std::size_t q = pos;
    if (text.At(q) == u' ')
        ++q;
    for (const auto& [written, said] : {std::pair{u"a.m."sv, u"上午"sv}, std::pair{u"A.M."sv, u"上午"sv},
                                        std::pair{u"p.m."sv, u"下午"sv}, std::pair{u"P.M."sv, u"下午"sv},
                                        std::pair{u"am"sv, u"上午"sv}, std::pair{u"AM"sv, u"上午"sv},
                                        std::pair{u"pm"sv, u"下午"sv}, std::pair{u"PM"sv, u"下午"sv}}) {
        // The letter test keeps 10 amps from being read as 上午. Spellings match exactly, so Am is
        // not accepted.
        if (text.From(q).starts_with(written) && !NumberText::IsLatinLetter(text.At(q + written.size()))) {
            pos = q + written.size();
            return said;
        }
    }
    return {};
}

}  // namespace reading
