#include "reading/NumberWords.h"

namespace reading {

namespace {

constexpr char16_t kDigits[] = u"零一二三四五六七八九";

// 1 to 9999, given as four digits, as words. `leadingOne` says 一十 rather
// than 十 (inside a larger number); `liang` says 两千 rather than 二千.
std::u16string Section(std::string_view four, bool leadingOne, bool liang)
{
    static constexpr char16_t kUnits[] = {u'千', u'百', u'十', 0};
    std::u16string out;
    bool pendingZero = false;
    bool started = false;
    for (std::size_t i = 0; i < 4; ++i) {
        const int d = four[i] - '0';
        if (d == 0) {
            pendingZero = started;
            continue;
        }
        if (pendingZero)
            out += u'零';
        pendingZero = false;
        const bool isTens = i == 2;
        if (!(isTens && d == 1 && !started && !leadingOne)) {
            if (d == 2 && liang && i == 0)
                out += u'两';
            else
                out += kDigits[d];
        }
        if (kUnits[i])
            out += kUnits[i];
        started = true;
    }
    return out;
}

}  // namespace

std::u16string IntegerWords(std::string_view digits, bool counting)
{
    while (digits.size() > 1 && digits.front() == '0')
        digits.remove_prefix(1);
    if (digits.empty() || digits == "0")
        return u"零";
    if (digits.size() > 16)
        return DigitWords(digits, DigitStyle::Plain);
    if (digits == "2" && counting)
        return u"两";
    // Sections of four digits from the right: units, 万, 亿, 万亿.
    std::string padded(static_cast<std::size_t>((4 - digits.size() % 4) % 4), '0');
    padded += digits;
    const std::size_t sections = padded.size() / 4;
    static constexpr const char16_t* kSectionNames[] = {u"", u"万", u"亿", u"万亿"};
    std::u16string out;
    bool pendingZero = false;
    for (std::size_t s = 0; s < sections; ++s) {
        const std::string_view four(padded.data() + s * 4, 4);
        const std::size_t rank = sections - 1 - s;
        if (four == "0000") {
            pendingZero = !out.empty();
            continue;
        }
        // A section after a larger one reads its inner zeros: 10010 → 一万零一十.
        if (!out.empty() && (pendingZero || four[0] == '0'))
            out += u'零';
        pendingZero = false;
        const bool first = out.empty();
        // 2 before 千 is 两, and so is a section of just 2 before 万 or 亿.
        if (four == "0002" && rank > 0)
            out += u'两';
        else
            out += Section(four, !first, true);
        // 1234 5678 0000 0000 is 一千二百三十四万五千六百七十八亿: the 亿 of
        // the next section stands for both.
        if (rank == 3 && std::string_view(padded.data() + (s + 1) * 4, 4) != "0000")
            out += u'万';
        else
            out += kSectionNames[rank];
    }
    return out;
}

std::u16string DigitWords(std::string_view digits, DigitStyle style)
{
    std::u16string out;
    for (char c : digits) {
        if (c == '0')
            out += style == DigitStyle::Year ? u'〇' : u'零';
        else if (c == '1' && style == DigitStyle::Code)
            out += u'幺';
        else
            out += kDigits[c - '0'];
    }
    return out;
}

std::u16string DecimalWords(std::string_view integerDigits, std::string_view fractionDigits)
{
    std::u16string out = IntegerWords(integerDigits);
    if (!fractionDigits.empty()) {
        out += u'点';
        out += DigitWords(fractionDigits, DigitStyle::Plain);
    }
    return out;
}

}  // namespace reading
