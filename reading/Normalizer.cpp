#include "reading/Normalizer.h"

#include "reading/LatinTokens.h"
#include "reading/NumberCodes.h"
#include "reading/NumberDates.h"
#include "reading/NumberScores.h"
#include "reading/NumberText.h"
#include "reading/NumberWords.h"
#include "reading/UnitWords.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace reading {

namespace {

using namespace std::string_view_literals;

bool IsDigit(char16_t c)
{
    return NumberText::IsDigit(c);
}

bool IsLatinLetter(char16_t c)
{
    return NumberText::IsLatinLetter(c);
}

struct Operator {
    char16_t sign;
    std::u16string_view said;
};
// Between two operands. '-' and '/' only with spaces around them: without,
// they join a range or a fraction.
constexpr std::array kOperators = {
    Operator{u'+', u"加"},   Operator{u'×', u"乘"},       Operator{u'*', u"乘"},       Operator{u'÷', u"除以"},
    Operator{u'=', u"等于"}, Operator{u'≠', u"不等于"},   Operator{u'≈', u"约等于"},   Operator{u'<', u"小于"},
    Operator{u'>', u"大于"}, Operator{u'≤', u"小于等于"}, Operator{u'≥', u"大于等于"}, Operator{u'-', u"减"},
    Operator{u'/', u"除以"},
};

// Comparisons as programs write them.
constexpr std::array kTwoSignOperators = {std::pair{u"<="sv, u"小于等于"sv}, std::pair{u">="sv, u"大于等于"sv},
                                          std::pair{u"!="sv, u"不等于"sv}, std::pair{u"=="sv, u"等于"sv}};

class Normalizer {
public:
    explicit Normalizer(std::u16string_view text) : m_text(text) {}

    std::u16string Run()
    {
        m_out.reserve(m_text.Size() + m_text.Size() / 4);
        while (m_pos < m_text.Size()) {
            if (Symbol() || Operation() || LatinToken())
                continue;
            if (StartsNumber(m_pos)) {
                m_out += Number();
                continue;
            }
            m_out += m_text.At(m_pos++);
        }
        return std::move(m_out);
    }

private:
    char16_t At(std::size_t i) const { return m_text.At(i); }

    // B2C, xinghe2020, C++, e-mail and web addresses (LatinTokens.h).
    bool LatinToken()
    {
        std::u16string said;
        if (!ReadLatinToken(m_text, m_pos, said))
            return false;
        m_out += said;
        return true;
    }

    // ① → 一, Ⅲ → 三, №5 → 五号, √2 → 根号二, ±5 → 正负五.
    bool Symbol()
    {
        const char16_t c = At(m_pos);
        int value = 0;
        if (c >= 0x2460 && c <= 0x2473)  // ① to ⑳
            value = c - 0x2460 + 1;
        else if (c >= 0x2776 && c <= 0x277F)  // ❶ to ❿
            value = c - 0x2776 + 1;
        else if (c >= 0x2160 && c <= 0x216B)  // Ⅰ to Ⅻ
            value = c - 0x2160 + 1;
        else if (c >= 0x2170 && c <= 0x217B)  // ⅰ to ⅻ
            value = c - 0x2170 + 1;
        if (value > 0) {
            m_out += IntegerWords(std::to_string(value));
            ++m_pos;
            return true;
        }
        if (c == u'№') {
            std::size_t p = m_pos + 1;
            while (At(p) == u' ')
                ++p;
            if (!IsDigit(At(p)))
                return false;
            m_pos = p;
            m_out += IntegerWords(m_text.DigitsAt(m_pos)) + u"号";
            return true;
        }
        if ((c == u'√' || c == u'±') && (IsDigit(At(m_pos + 1)) || IsLatinLetter(At(m_pos + 1)))) {
            m_out += c == u'√' ? u"根号" : u"正负";
            ++m_pos;
            return true;
        }
        return false;
    }

    // An operator between two operands, one of them a number: 1 + 1 = 2,
    // x ≈ 3.14, 5 > 3. The spaces around it are not read.
    bool Operation()
    {
        const char16_t c = At(m_pos);
        // <=, >=, != and == as programmers write them: between any operands.
        const auto twoSigns = std::find_if(kTwoSignOperators.begin(), kTwoSignOperators.end(), [&](const auto& o) {
            return m_text.From(m_pos).starts_with(o.first);
        });
        const bool two = twoSigns != kTwoSignOperators.end();
        const auto op = std::find_if(kOperators.begin(), kOperators.end(), [c](const Operator& o) { return o.sign == c; });
        if (!two && op == kOperators.end())
            return false;
        std::size_t left = m_pos;
        while (left > 0 && At(left - 1) == u' ')
            --left;
        std::size_t right = m_pos + (two ? 2 : 1);
        while (At(right) == u' ')
            ++right;
        const bool spaced = left < m_pos && right > m_pos + 1;
        const char16_t before = left > 0 ? At(left - 1) : 0;
        const char16_t after = At(right);
        const bool powerBefore = before == u'²' || before == u'³';
        const bool leftOperand = IsDigit(before) || IsLatinLetter(before) || before == u')' || powerBefore;
        const bool rightOperand = IsDigit(after) || IsLatinLetter(after) || after == u'(' || after == u'√';
        // A comparison before a number stands where there is no left operand
        // too: 人数≥50人, ≤3天.
        const bool comparing = !two && u"≥≤><"sv.find(c) != std::u16string_view::npos && IsDigit(after) && !leftOperand;
        if (!comparing) {
            if (left == 0 || (!two && (c == u'-' || c == u'/') && !spaced))
                return false;
            if (!leftOperand || !rightOperand || (!two && !(IsDigit(before) || IsDigit(after) || powerBefore)))
                return false;
        }
        while (!comparing && !m_out.empty() && m_out.back() == u' ')
            m_out.pop_back();
        m_out += two ? twoSigns->second : op->said;
        m_pos = right;
        return true;
    }

    bool IsMinusAt(std::size_t i) const
    {
        if (At(i) != u'-' || !IsDigit(At(i + 1)))
            return false;
        const char16_t before = i > 0 ? At(i - 1) : u' ';
        return !IsDigit(before) && !IsLatinLetter(before) && before != u'-' && before != u'.';
    }

    // A plus sign of a number (+5 → 正五), not one between two operands.
    bool IsPlusAt(std::size_t i) const
    {
        if (At(i) != u'+' || !IsDigit(At(i + 1)))
            return false;
        std::size_t b = i;
        while (b > 0 && At(b - 1) == u' ')
            --b;
        return b == 0 || !(IsDigit(At(b - 1)) || IsLatinLetter(At(b - 1)) || At(b - 1) == u')');
    }

    // The currency written before a number at `i` (HK$100, EUR 20), and
    // where the number starts.
    std::optional<std::pair<CurrencyWord, std::size_t>> CurrencyBefore(std::size_t i) const
    {
        std::optional<CurrencyWord> currency = CurrencySignAt(m_text.From(i));
        bool code = false;
        if (!currency && (i == 0 || !IsLatinLetter(At(i - 1)))) {
            currency = CurrencyCodeAt(m_text.From(i));
            code = currency.has_value();
        }
        if (!currency)
            return std::nullopt;
        std::size_t p = i + currency->length;
        if (code && At(p) == u' ')
            ++p;
        if (IsDigit(At(p)) || IsMinusAt(p))
            return std::make_pair(*currency, p);
        return std::nullopt;
    }

    bool StartsNumber(std::size_t i) const
    {
        const char16_t c = At(i);
        if (IsDigit(c))
            return true;
        if (c == u'(' && IsDigit(At(i + 1)))
            return AfterAreaCode(m_text, i).has_value();
        return IsMinusAt(i) || IsPlusAt(i) || CurrencyBefore(i).has_value();
    }

    // Digits from m_pos, with thousands separators (1,234,567) when they are regular.
    std::string Digits(bool& separated)
    {
        std::string digits = m_text.DigitsAt(m_pos);
        separated = false;
        if (digits.size() > 3)
            return digits;
        std::size_t probe = m_pos;
        std::string more;
        while (At(probe) == u',' && IsDigit(At(probe + 1)) && IsDigit(At(probe + 2)) && IsDigit(At(probe + 3)) &&
               !IsDigit(At(probe + 4))) {
            for (int k = 1; k <= 3; ++k)
                more += static_cast<char>(At(probe + static_cast<std::size_t>(k)));
            probe += 4;
        }
        if (!more.empty()) {
            separated = true;
            m_pos = probe;
        }
        return digits + more;
    }

    // The digits after a decimal point at m_pos, if one is there.
    std::string Fraction()
    {
        if (At(m_pos) != u'.' || !IsDigit(At(m_pos + 1)))
            return {};
        ++m_pos;
        return m_text.DigitsAt(m_pos);
    }

    // Reads a number with what belongs to it from m_pos: a code, a date, a
    // time, a score, or an amount with its sign, currency, fraction, percent,
    // range and unit.
    std::u16string Number()
    {
        m_numberStart = m_pos;
        if (At(m_pos) == u'(')
            return ReadBracketedTelephone(m_text, m_pos);
        std::u16string_view currency;
        if (const auto before = CurrencyBefore(m_pos)) {
            currency = before->first.said;
            m_pos = before->second;
        }
        bool negative = false, positive = false;
        if (At(m_pos) == u'-' || At(m_pos) == u'+') {
            (At(m_pos) == u'-' ? negative : positive) = true;
            ++m_pos;
        }
        const std::size_t digitsStart = m_pos;
        bool separated = false;
        const std::string whole = Digits(separated);
        const bool plain = !negative && !positive && currency.empty() && !separated;
        if (plain) {
            std::u16string said;
            if (ReadDotted(m_text, m_pos, whole, said) || ReadDate(m_text, m_pos, whole, said) ||
                ReadYearRange(m_text, m_pos, whole, said) || ReadYearMonth(m_text, m_pos, whole, said) ||
                // A score where the words say one, before a day of a month (比分是1-1).
                ReadScore(m_text, digitsStart, m_pos, whole, said) ||
                ReadMonthDay(m_text, digitsStart, m_pos, whole, said) || ReadEra(m_text, m_pos, whole, said) ||
                ReadClock(m_text, m_pos, whole, said) ||
                ReadTelephone(m_text, m_pos, whole, said) || ReadCode(m_text, digitsStart, m_pos, whole, said))
                return said;
        }
        const std::string fraction = Fraction();
        const std::u16string sign = negative ? u"负" : positive ? u"正" : u"";

        // Years, digit by digit: 1998年 → 一九九八年, 公元前221年 → 公元前二二一年,
        // and a year of two digits as it is said: 98年 → 九八年, 07年 → 零七年.
        if (plain && fraction.empty() && At(m_pos) == u'年' &&
            (whole.size() == 4 || (whole.size() == 3 && m_text.EndsWithBefore(m_numberStart, u"公元")) ||
             (whole.size() == 3 && m_text.EndsWithBefore(m_numberStart, u"公元前"))))
            return DigitWords(whole, DigitStyle::Year);
        if (plain && fraction.empty() && IsTwoDigitYear(m_text, digitsStart, m_pos, whole))
            return DigitWords(whole, DigitStyle::Plain);
        if (fraction.empty()) {
            // 2^10 → 二的十次方.
            if (At(m_pos) == u'^' && IsDigit(At(m_pos + 1))) {
                ++m_pos;
                return sign + IntegerWords(whole) + u"的" + IntegerWords(m_text.DigitsAt(m_pos)) + u"次方";
            }
            // 3/4 → 四分之三 (not a date such as 3/4/2024), and 2分之1 → 二分之一.
            if (!separated && At(m_pos) == u'/' && IsDigit(At(m_pos + 1))) {
                std::size_t p = m_pos + 1;
                const std::string denominator = m_text.DigitsAt(p);
                if (At(p) != u'/' && denominator.find_first_not_of('0') != std::string::npos) {
                    m_pos = p;
                    return sign + IntegerWords(denominator) + u"分之" + IntegerWords(whole);
                }
            }
            if (m_text.From(m_pos).starts_with(u"分之")) {
                m_pos += 2;
                return sign + IntegerWords(whole) + u"分之";
            }
        }

        // An amount of money counts: $2 → 两美元; and its cents are said as
        // a decimal without the zeros after them: 39.80元 → 三十九点八元,
        // ¥12.00 → 十二元.
        const bool money = !currency.empty() || At(m_pos) == u'元' || At(m_pos) == u'块' ||
                           CurrencyCodeAt(m_text.From(At(m_pos) == u' ' ? m_pos + 1 : m_pos)).has_value();
        std::string cents = fraction;
        if (money)
            cents.erase(cents.find_last_not_of('0') + 1);
        std::u16string said = cents.empty() ? IntegerWords(whole, Counting(m_pos) || !currency.empty())
                                            : DecimalWords(whole, cents);
        if (At(m_pos) == u'%' || At(m_pos) == u'‰')
            return sign + Percent(said);

        // A range of numbers: 3-5天 → 三到五天; 5-3=2 is a subtraction.
        if (NumberText::IsRangeSign(At(m_pos)) && IsDigit(At(m_pos + 1)) && whole.size() <= 4) {
            const std::size_t rangeSign = m_pos;
            ++m_pos;
            const std::string to = m_text.DigitsAt(m_pos);
            const std::string toFraction = Fraction();
            if (to.size() <= 4 && !(to.size() >= 2 && to[0] == '0')) {
                std::size_t after = m_pos;
                while (At(after) == u' ')
                    ++after;
                if (At(rangeSign) == u'-' && At(after) == u'=')
                    return sign + said + u"减" + Amount(to, toFraction);
                const std::u16string second = Amount(to, toFraction);
                if (At(m_pos) == u'%') {
                    ++m_pos;
                    return u"百分之" + said + u"到" + second;
                }
                return sign + said + u"到" + second + Suffix(currency);
            }
            m_pos = rangeSign;
        }
        if (At(m_pos) == u'²' || At(m_pos) == u'³')
            return sign + said + (At(m_pos++) == u'²' ? u"的平方" : u"的立方");
        // 3pm, 9 a.m.: the hour, after 上午 or 下午.
        if (plain && fraction.empty() && whole.size() <= 2 && std::stoi(whole) <= 12) {
            std::size_t p = m_pos;
            if (const std::u16string_view period = DayPeriod(m_text, p); !period.empty()) {
                m_pos = p;
                return std::u16string(period) + IntegerWords(whole, true) + u"点";
            }
        }
        const std::u16string suffix = Suffix(currency);
        if (negative && m_temperature)
            return TemperatureSign() + said + suffix;
        return sign + said + suffix;
    }

    // 20% → 百分之二十, 5‰ → 千分之五; 50%～60% → 百分之五十到百分之六十.
    std::u16string Percent(const std::u16string& said)
    {
        const std::u16string per = At(m_pos++) == u'%' ? u"百分之" : u"千分之";
        std::u16string out = per + said;
        if (NumberText::IsRangeSign(At(m_pos)) && IsDigit(At(m_pos + 1))) {
            ++m_pos;
            const std::string to = m_text.DigitsAt(m_pos);
            const std::string toFraction = Fraction();
            if (At(m_pos) == u'%' || At(m_pos) == u'‰')
                ++m_pos;
            out += u"到" + per + Amount(to, toFraction);
        }
        return out;
    }

    // The words of a number whose digits end at m_pos.
    std::u16string Amount(const std::string& whole, const std::string& fraction) const
    {
        return fraction.empty() ? IntegerWords(whole, Counting(m_pos)) : DecimalWords(whole, fraction);
    }

    // Whether a number ending just before `next` counts things (2个 → 两个)
    // rather than naming or ordering them (第2章, 2月, 2年级, 星期2).
    bool Counting(std::size_t next) const
    {
        for (std::u16string_view order : {u"第"sv, u"初"sv, u"公元"sv, u"公元前"sv})
            if (m_text.EndsWithBefore(m_numberStart, order))
                return false;
        const char16_t c = At(next);
        if (c == u'年' && At(next + 1) == u'级')
            return false;
        if (NumberText::CountsThings(c))
            return true;  // 每周2次 counts, where 星期2 (no measure word after it) is a day
        const std::size_t unitStart = c == u' ' && IsLatinLetter(At(next + 1)) ? next + 1 : next;
        if (const auto unit = UnitAt(m_text.From(unitStart)))
            return unit->counts;
        return false;
    }

    // What follows an amount: a unit (after a space too), 万 for a web
    // novel's w, a currency code; and the currency written before it.
    std::u16string Suffix(std::u16string_view currency)
    {
        m_temperature = false;
        std::u16string suffix;
        std::size_t p = m_pos;
        if (At(p) == u' ' && (IsLatinLetter(At(p + 1)) || At(p + 1) == u'℃' || At(p + 1) == u'℉'))
            ++p;
        if (const auto code = CurrencyCodeAt(m_text.From(p)); code && currency.empty()) {
            m_pos = p + code->length;
            return std::u16string(code->said);
        }
        if (const auto [w, length] = TenThousands(p); length > 0) {
            m_pos = p + length;
            suffix = w;
        } else if (const auto unit = UnitAt(m_text.From(p))) {
            m_pos = p + unit->length;
            m_temperature = unit->temperature;
            suffix = unit->said;
        }
        // $1.5万 → 一点五万美元: the currency comes after 万 and 亿.
        if (!currency.empty()) {
            if (suffix.empty() && (At(m_pos) == u'万' || At(m_pos) == u'亿'))
                suffix += At(m_pos++);
            const std::u16string_view after = m_text.From(m_pos);
            if (!after.starts_with(currency) && !after.starts_with(u"元") && !after.starts_with(u"块"))
                suffix += currency;
        }
        return suffix;
    }

    // w or W after a number: watts where power is spoken of (功率300W), 万 in
    // web novels before what is counted, any measure word (300w字, 500w张,
    // 10w+ → 十万加, 5w人). The
    // words said, and how many characters they stand for.
    std::pair<std::u16string, std::size_t> TenThousands(std::size_t p) const
    {
        const char16_t c = At(p);
        if ((c != u'w' && c != u'W') || IsLatinLetter(At(p + 1)))
            return {{}, 0};
        for (std::size_t b = m_numberStart, k = 0; b > 0 && k < 4; --b, ++k)
            if (u"功率瓦电灯额定输出充电功耗"sv.find(At(b - 1)) != std::u16string_view::npos)
                return {u"瓦", 1};
        if (At(p + 1) == u'+')
            return {u"万加", 2};
        // Before what is counted: 300w字, 500w张, 20w人, 8w块.
        if (u"字粉赞"sv.find(At(p + 1)) != std::u16string_view::npos || NumberText::CountsThings(At(p + 1)))
            return {u"万", 1};
        if (c == u'W')
            return {u"瓦", 1};
        return {{}, 0};
    }

    // A minus before a temperature: 零下, unless written already (零下-5℃).
    std::u16string TemperatureSign() const
    {
        return m_text.EndsWithBefore(m_numberStart, u"零下") ? u"" : u"零下";
    }

    NumberText m_text;
    std::u16string m_out;
    std::size_t m_pos = 0;
    std::size_t m_numberStart = 0;  // where the number being read starts, its sign and currency included
    bool m_temperature = false;     // the unit just read is a temperature
};

}  // namespace

std::u16string Normalize(std::u16string_view text)
{
    return Normalizer(text).Run();
}

}  // namespace reading
