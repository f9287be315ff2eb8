#include "reading/Normalizer.h"

#include "reading/NumberWords.h"

#include <algorithm>
#include <array>

namespace reading {

namespace {

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool IsLatinLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Full-width digits, letters and the signs of numbers as their ASCII forms.
char16_t Narrow(char16_t c)
{
    if (c >= 0xFF10 && c <= 0xFF19)
        return static_cast<char16_t>(u'0' + (c - 0xFF10));
    if ((c >= 0xFF21 && c <= 0xFF3A) || (c >= 0xFF41 && c <= 0xFF5A))
        return static_cast<char16_t>(c - 0xFF21 + u'A');
    switch (c) {
    case 0xFF05: return u'%';
    case 0xFF0B: return u'+';
    case 0xFF0D:
    case 0x2212: return u'-';
    case 0xFF04: return u'$';
    default: return c;
    }
}

// Words that count things: a lone 2 before them is 两 (两个, 两天, 两万).
bool CountsThings(char16_t c)
{
    return std::u16string_view(u"个位只本次天年岁人名条件张台辆部匹头种份块把双对家所座间层周月斤公元米倍场支枝架艘颗粒片根篇首句行回节章项门栋套碗杯瓶袋箱包百千万亿分秒小点样类批届期轮声")
               .find(c) != std::u16string_view::npos;
}

bool IsRangeSign(char16_t c)
{
    return c == u'-' || c == u'~' || c == u'～' || c == u'—' || c == u'–' || c == u'〜';
}

struct Unit {
    std::u16string_view written;
    std::u16string_view said;
};

// Longest first, so that "km/h" wins over "km" and "mm" over "m".
constexpr std::array kUnits = {
    Unit{u"km/h", u"公里每小时"}, Unit{u"m/s", u"米每秒"},     Unit{u"km²", u"平方公里"},   Unit{u"km2", u"平方公里"},
    Unit{u"cm²", u"平方厘米"},    Unit{u"m²", u"平方米"},      Unit{u"m³", u"立方米"},      Unit{u"°C", u"摄氏度"},
    Unit{u"°F", u"华氏度"},       Unit{u"℃", u"摄氏度"},       Unit{u"℉", u"华氏度"},       Unit{u"kHz", u"千赫兹"},
    Unit{u"MHz", u"兆赫兹"},      Unit{u"GHz", u"吉赫兹"},     Unit{u"mAh", u"毫安时"},     Unit{u"km", u"公里"},
    Unit{u"kg", u"千克"},         Unit{u"cm", u"厘米"},        Unit{u"mm", u"毫米"},        Unit{u"mg", u"毫克"},
    Unit{u"ml", u"毫升"},         Unit{u"mL", u"毫升"},        Unit{u"kW", u"千瓦"},        Unit{u"Hz", u"赫兹"},
    Unit{u"ms", u"毫秒"},         Unit{u"m", u"米"},           Unit{u"g", u"克"},           Unit{u"L", u"升"},
    Unit{u"W", u"瓦"},            Unit{u"V", u"伏"},           Unit{u"t", u"吨"},           Unit{u"°", u"度"},
};

class Normalizer {
public:
    explicit Normalizer(std::u16string_view text)
    {
        m_text.reserve(text.size());
        for (char16_t c : text)
            m_text += Narrow(c);
    }

    std::u16string Run()
    {
        std::u16string out;
        out.reserve(m_text.size() + m_text.size() / 4);
        while (m_pos < m_text.size()) {
            if (StartsNumber(m_pos)) {
                out += Number();
                continue;
            }
            const char16_t c = m_text[m_pos];
            // Arithmetic between numbers: 1+1=2 → 一加一等于二.
            if (m_pos > 0 && IsDigit(m_text[m_pos - 1]) && IsDigit(At(m_pos + 1))) {
                const char16_t* said = c == u'+' ? u"加" : c == u'×' ? u"乘" : c == u'÷' ? u"除以" : c == u'=' ? u"等于" : nullptr;
                if (said) {
                    out += said;
                    ++m_pos;
                    continue;
                }
            }
            out += c;
            ++m_pos;
        }
        return out;
    }

private:
    char16_t At(std::size_t i) const { return i < m_text.size() ? m_text[i] : 0; }

    bool IsCurrency(char16_t c) const { return c == u'¥' || c == u'￥' || c == u'$' || c == u'€' || c == u'£'; }

    // A minus sign, not a hyphen: nothing before it that it could join.
    bool IsMinusAt(std::size_t i) const
    {
        if (At(i) != u'-' || !IsDigit(At(i + 1)))
            return false;
        const char16_t before = i > 0 ? m_text[i - 1] : u' ';
        return !IsDigit(before) && !IsLatinLetter(before) && before != u'-' && before != u'.';
    }

    bool StartsNumber(std::size_t i) const
    {
        const char16_t c = At(i);
        if (IsDigit(c))
            return true;
        if (IsCurrency(c))
            return IsDigit(At(i + 1)) || IsMinusAt(i + 1);
        return IsMinusAt(i);
    }

    // Digits from m_pos; with thousands separators (1,234,567) when they are regular.
    std::string Digits(bool allowSeparators, bool* separated = nullptr)
    {
        std::string digits;
        std::size_t end = m_pos;
        while (IsDigit(At(end)))
            digits += static_cast<char>(At(end++));
        if (allowSeparators && digits.size() <= 3) {
            std::size_t probe = end;
            std::string more;
            while (At(probe) == u',' && IsDigit(At(probe + 1)) && IsDigit(At(probe + 2)) && IsDigit(At(probe + 3)) &&
                   !IsDigit(At(probe + 4))) {
                for (int k = 1; k <= 3; ++k)
                    more += static_cast<char>(At(probe + static_cast<std::size_t>(k)));
                probe += 4;
            }
            if (!more.empty()) {
                digits += more;
                end = probe;
                if (separated)
                    *separated = true;
            }
        }
        m_pos = end;
        return digits;
    }

    // The digits after a decimal point at m_pos, if one is there.
    std::string Fraction()
    {
        if (At(m_pos) != u'.' || !IsDigit(At(m_pos + 1)))
            return {};
        ++m_pos;
        return Digits(false);
    }

    // A second number, as a range ends: its digits and its fraction.
    std::pair<std::string, std::string> DigitsAndFraction()
    {
        std::string whole = Digits(true);
        return {whole, Fraction()};
    }

    // Reads a date, a time, a ratio or a number with what belongs to it
    // (sign, currency, fraction, percent, range, unit) from m_pos.
    std::u16string Number()
    {
        m_numberStart = m_pos;
        std::u16string currency;
        if (IsCurrency(At(m_pos))) {
            const char16_t c = m_text[m_pos++];
            currency = c == u'$' ? u"美元" : c == u'€' ? u"欧元" : c == u'£' ? u"英镑" : u"元";
        }
        bool negative = false;
        if (At(m_pos) == u'-') {
            negative = true;
            ++m_pos;
        }
        bool separated = false;
        const std::string whole = Digits(true, &separated);

        if (!negative && currency.empty() && !separated) {
            if (std::u16string date; Date(whole, date))
                return date;
            if (std::u16string clock; Clock(whole, clock))
                return clock;
        }
        std::string fraction = Fraction();

        // 3/4 → 四分之三 (not a date such as 3/4/2024).
        if (fraction.empty() && !separated && At(m_pos) == u'/' && IsDigit(At(m_pos + 1))) {
            const std::size_t slash = m_pos;
            ++m_pos;
            const std::string denominator = Digits(false);
            if (At(m_pos) != u'/' && denominator.find_first_not_of('0') != std::string::npos)
                return Sign(negative, false) + IntegerWords(denominator) + u"分之" + IntegerWords(whole);
            m_pos = slash;
        }

        // Years read digit by digit: 1998年 → 一九九八年.
        if (!negative && fraction.empty() && !separated && whole.size() == 4 && At(m_pos) == u'年')
            return DigitWords(whole);
        // Long digit strings (telephone numbers, ids) and numbers with a
        // leading zero are read digit by digit.
        if (fraction.empty() && !separated &&
            ((whole.size() >= 2 && whole[0] == '0') ||
             (whole.size() >= 8 && whole.compare(whole.size() - 4, 4, "0000") != 0) || whole.size() > 16)) {
            std::u16string digits = DigitWords(whole, true);
            // A hyphen between groups of digits is a pause, not a range.
            while (At(m_pos) == u'-' && IsDigit(At(m_pos + 1))) {
                ++m_pos;
                digits += u' ';
                digits += DigitWords(Digits(false), true);
            }
            return digits;
        }

        std::u16string said = NumberWords(whole, fraction, m_pos);
        if (At(m_pos) == u'%') {
            ++m_pos;
            said = Sign(negative, false) + u"百分之" + said;
            // 50%～60% or 50%-60%: 百分之五十到百分之六十.
            if (IsRangeSign(At(m_pos)) && IsDigit(At(m_pos + 1))) {
                ++m_pos;
                const auto [to, toFraction] = DigitsAndFraction();
                if (At(m_pos) == u'%')
                    ++m_pos;
                said += u"到百分之" + NumberWords(to, toFraction, m_pos);
            }
            return said;
        }

        // A range of numbers: 3-5天 → 三到五天, 50～60% → 百分之五十到六十.
        if (IsRangeSign(At(m_pos)) && IsDigit(At(m_pos + 1)) && whole.size() <= 4) {
            const std::size_t sign = m_pos;
            ++m_pos;
            const auto [to, toFraction] = DigitsAndFraction();
            if (to.size() <= 4 && !(to.size() >= 2 && to[0] == '0')) {
                std::u16string second = NumberWords(to, toFraction, m_pos);
                if (At(m_pos) == u'%') {
                    ++m_pos;
                    return u"百分之" + said + u"到" + second;
                }
                const std::u16string unit = UnitAt(m_pos);
                return Sign(negative, false) + said + u"到" + second + unit + CurrencyUnlessNamed(currency);
            }
            m_pos = sign;
        }
        const std::u16string unit = UnitAt(m_pos);
        const bool temperature = unit == u"摄氏度" || unit == u"华氏度" || unit == u"度";
        return Sign(negative, temperature) + said + unit + CurrencyUnlessNamed(currency);
    }

    // The words of a number whose digits end just before `next`.
    std::u16string NumberWords(const std::string& whole, const std::string& fraction, std::size_t next) const
    {
        if (!fraction.empty())
            return DecimalWords(whole, fraction);
        return IntegerWords(whole, CountsThings(At(next)));
    }

    // ¥100 → 一百元, but ¥100元 names its unit already.
    std::u16string CurrencyUnlessNamed(const std::u16string& currency) const
    {
        const std::u16string_view after = std::u16string_view(m_text).substr(m_pos);
        if (currency.empty() || after.starts_with(currency) || after.starts_with(u"元") || after.starts_with(u"块"))
            return {};
        return currency;
    }

    std::u16string Sign(bool negative, bool temperature) const
    {
        if (!negative)
            return {};
        if (!temperature)
            return u"负";
        // 零下-5℃ says 零下 already.
        return m_numberStart >= 2 && std::u16string_view(m_text).substr(m_numberStart - 2, 2) == u"零下" ? u"" : u"零下";
    }

    // A unit right after the number, and not the start of a longer Latin word.
    std::u16string UnitAt(std::size_t& pos) const
    {
        for (const Unit& unit : kUnits) {
            const std::u16string_view here = std::u16string_view(m_text).substr(pos);
            if (here.substr(0, unit.written.size()) == unit.written && !IsLatinLetter(At(pos + unit.written.size()))) {
                pos += unit.written.size();
                return std::u16string(unit.said);
            }
        }
        return {};
    }

    // 2024-03-05, 2024/3/5, 2024.3.5 → 二〇二四年三月五日.
    bool Date(const std::string& year, std::u16string& out)
    {
        const char16_t separator = At(m_pos);
        if (year.size() != 4 || (separator != u'-' && separator != u'/' && separator != u'.'))
            return false;
        std::size_t p = m_pos + 1;
        auto number = [&](int& value) {
            std::size_t digits = 0;
            value = 0;
            while (IsDigit(At(p)) && digits < 3) {
                value = value * 10 + (At(p++) - u'0');
                ++digits;
            }
            return digits >= 1 && digits <= 2;
        };
        int month = 0, day = 0;
        if (!number(month) || month < 1 || month > 12 || At(p) != separator)
            return false;
        ++p;
        if (!number(day) || day < 1 || day > 31 || IsDigit(At(p)))
            return false;
        m_pos = p;
        out = DigitWords(year) + u"年" + IntegerWords(std::to_string(month)) + u"月" + IntegerWords(std::to_string(day)) +
              u"日";
        return true;
    }

    // 12:30 → 十二点三十分, 10:05 → 十点零五分, 8:00 → 八点; 3:2 → 三比二.
    bool Clock(const std::string& hours, std::u16string& out)
    {
        if (At(m_pos) != u':' || !IsDigit(At(m_pos + 1)) || hours.size() > 2)
            return false;
        std::size_t p = m_pos + 1;
        std::string minutes;
        while (IsDigit(At(p)))
            minutes += static_cast<char>(At(p++));
        const int h = std::stoi(hours);
        const int m = std::stoi(minutes.substr(0, 4));
        if (minutes.size() != 2 || h > 24 || m > 59) {
            if (minutes.size() > 4)
                return false;
            m_pos = p;
            out = IntegerWords(hours) + u"比" + IntegerWords(minutes);
            return true;
        }
        out = IntegerWords(hours, true) + u"点";
        if (m > 0)
            out += (m < 10 ? u"零" : u"") + IntegerWords(minutes) + u"分";
        if (At(p) == u':' && IsDigit(At(p + 1)) && IsDigit(At(p + 2)) && !IsDigit(At(p + 3))) {
            const std::string seconds{static_cast<char>(At(p + 1)), static_cast<char>(At(p + 2))};
            if (m == 0)
                out += u"零分";
            if (seconds != "00")
                out += (seconds[0] == '0' ? u"零" : u"") + IntegerWords(seconds) + u"秒";
            p += 3;
        }
        m_pos = p;
        return true;
    }

    std::u16string m_text;
    std::size_t m_pos = 0;
    std::size_t m_numberStart = 0;  // where the number being read starts, its sign and currency included
};

}  // namespace

std::u16string Normalize(std::u16string_view text)
{
    return Normalizer(text).Run();
}

}  // namespace reading
