/*
 * Keeps a copy of the text with full-width forms folded to ASCII, one unit for one unit, so that a
 * position found in the copy holds in the original too; the lookups by position read that copy.
 */
#include "reading/NumberText.h"

#include <algorithm>

namespace reading {

namespace {

using namespace std::string_view_literals;

// Full-width digits, letters and the signs of numbers as their ASCII forms.
char16_t Narrow(char16_t c)
{
    if (c >= 0xFF10 && c <= 0xFF19)
        return static_cast<char16_t>(u'0' + (c - 0xFF10));
    // Lower case needs no branch of its own: 0xFF41 - 0xFF21 is 32, the distance from A to a.
    if ((c >= 0xFF21 && c <= 0xFF3A) || (c >= 0xFF41 && c <= 0xFF5A))
        return static_cast<char16_t>(c - 0xFF21 + u'A');
    switch (c) {
    case 0xFF05: return u'%';
    case 0xFF0B: return u'+';
    case 0xFF0D:
    case 0x2212: return u'-';
    case 0xFF04: return u'$';
    case 0xFF1D: return u'=';
    case 0xFF1C: return u'<';
    case 0xFF1E: return u'>';
    case 0xFF0A: return u'*';
    case 0xFF0F: return u'/';
    default: return c;
    }
}

}  // namespace

NumberText::NumberText(std::u16string_view text)
{
    m_text.reserve(text.size());
    for (char16_t c : text)
        m_text += Narrow(c);
}

std::u16string_view NumberText::From(std::size_t i) const
{
    return std::u16string_view(m_text).substr(std::min(i, m_text.size()));
}

bool NumberText::EndsWithBefore(std::size_t i, std::u16string_view word) const
{
    // The bounds come first: a word longer than i would make i - word.size() wrap round.
    return i >= word.size() && i <= m_text.size() && std::u16string_view(m_text).substr(i - word.size(), word.size()) == word;
}

std::string NumberText::DigitsAt(std::size_t& p) const
{
    std::string digits;
    // At gives 0 past the end, which stops the loop; without a digit p stays put.
    while (IsDigit(At(p)))
        digits += static_cast<char>(At(p++));
    return digits;
}

bool NumberText::IsRangeSign(char16_t c)
{
    return u"-~～—–〜至到"sv.find(c) != std::u16string_view::npos;
}

bool NumberText::CountsThings(char16_t c)
{
    return u"个位只本次天年岁人名条件张台辆部匹头种份块把双对家所座间层周斤公元米倍场支枝架艘颗粒片根篇首句"
           u"行回节章项门栋套碗杯瓶袋箱包百千万亿分秒小点样类批届期轮声级株棵口户滴盘顿趟遍番封"sv
               .find(c) != std::u16string_view::npos;
}

}  // namespace reading
