/*
 * Turns digits already read, and the separators and digits after them, into spoken dates, year
 * ranges, clock times and ratios. Each reader looks ahead with its own copy of the position and
 * moves `pos` only when it accepts, so after a refusal the caller can try another reader from the
 * same place. The clock reader also takes in a following am or pm, which the caller can look for
 * by itself after a bare hour.
 */
#include "reading/NumberDates.h"

#include "reading/NumberWords.h"

#include <utility>

namespace reading {

namespace {

using namespace std::string_view_literals;

std::u16string DateWords(const std::string& year, int month, int day)
{
    // Month and day arrive as integers, which drops a leading zero (08 becomes 八), while the year
    // stays a string to be said digit by digit.
    return DigitWords(year, DigitStyle::Year) + u"年" + IntegerWords(std::to_string(month)) + u"月" +
           IntegerWords(std::to_string(day)) + u"日";
}

}  // namespace

bool ReadDate(const NumberText& text, std::size_t& pos, const std::string& first, std::u16string& out)
{
    const char16_t separator = text.At(pos);
    if (separator != u'-' && separator != u'/' && separator != u'.')
        return false;
    std::size_t p = pos + 1;
    const std::string second = text.DigitsAt(p);
    // Both separators must be the same, so 2024-5/6 is refused. The limit of two digits also keeps
    // `std::stoi` below in range.
    if (second.empty() || second.size() > 2 || text.At(p) != separator)
        return false;
    ++p;
    const std::string third = text.DigitsAt(p);
    // The four-digit group tells the order: first means year, month, day; last means the year ends
    // the date.
    if (first.size() == 4 && (third.size() == 1 || third.size() == 2)) {
        const int month = std::stoi(second), day = std::stoi(third);
        if (month < 1 || month > 12 || day < 1 || day > 31)
            return false;
        out = DateWords(first, month, day);
    } else if (first.size() <= 2 && third.size() == 4) {
        int month = std::stoi(first), day = std::stoi(second);
        // Month first is the default, so 3/4/2024 is March 4. 25/12/2024 can only be day first and
        // is swapped to December 25; 13/13/2024 still fails the check after the swap.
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
    // With both strings four digits long, comparing them as text is comparing the numbers; equal
    // years are refused too.
    if (second.size() != 4 || second <= first)
        return false;
    // 2020-2023 with a hyphen is years only where a word or a sentence does
    // not go on after it (a telephone number might).
    const char16_t after = text.At(p);
    if (sign == u'-' && after != u'年' && after != u' ' && after != 0 && u"，。、；）)"sv.find(after) == std::u16string_view::npos)
        return false;
    out = DigitWords(first, DigitStyle::Year) + u"到" + DigitWords(second, DigitStyle::Year);
    // A following 年 is not consumed and stays for the caller.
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
    // Cutting to four digits keeps `std::stoi` from overflowing on a long run; the length checks
    // below use the whole string.
    const int m = std::stoi(minutes.substr(0, 4));
    // 16:9 has one digit after the colon and 3:75 has too many minutes, so both become ratios:
    // 十六比九, 三比七十五.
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
        // The minutes were left out above when zero, but seconds need them: 12:00:05 becomes
        // 十二点零分零五秒.
        if (m == 0)
            out += u"零分";
        if (seconds != "00")
            out += (seconds[0] == '0' ? u"零" : u"") + IntegerWords(seconds) + u"秒";
        p += 3;
    }
    // The period is written after the time but said before it: 3:30 pm becomes 下午三点三十分.
    // `DayPeriod` moves `p` past it, so this must come before `pos` is set.
    if (const std::u16string_view period = DayPeriod(text, p); !period.empty())
        out = std::u16string(period) + out;
    pos = p;
    return true;
}

std::u16string_view DayPeriod(const NumberText& text, std::size_t& pos)
{
    // The skipped space is consumed only if a period follows; otherwise `pos` stays in front of
    // it.
    std::size_t q = pos;
    if (text.At(q) == u' ')
        ++q;
    for (const auto& [written, said] : {std::pair{u"a.m."sv, u"上午"sv}, std::pair{u"A.M."sv, u"上午"sv},
                                        std::pair{u"p.m."sv, u"下午"sv}, std::pair{u"P.M."sv, u"下午"sv},
                                        std::pair{u"am"sv, u"上午"sv}, std::pair{u"AM"sv, u"上午"sv},
                                        std::pair{u"pm"sv, u"下午"sv}, std::pair{u"PM"sv, u"下午"sv}}) {
        // The letter check keeps the start of a longer word, as in 3 amps, from being taken for
        // am.
        if (text.From(q).starts_with(written) && !NumberText::IsLatinLetter(text.At(q + written.size()))) {
            pos = q + written.size();
            return said;
        }
    }
    return {};
}

}  // namespace reading
