#include "reading/ToneChanges.h"

#include "reading/HanText.h"

namespace reading {

ToneChanges::ToneChanges(const Dictionary& dictionary)
    : m_dictionary(dictionary),
      m_yi1(dictionary.FindSyllable("yi1")),
      m_yi2(dictionary.FindSyllable("yi2")),
      m_yi4(dictionary.FindSyllable("yi4")),
      m_bu2(dictionary.FindSyllable("bu2")),
      m_bu4(dictionary.FindSyllable("bu4"))
{
}

namespace {

// Whether the character at `k` ends a word of the dictionary that is no
// number (唯一, 统一, 万一), so that a 一 after it counts afresh.
bool EndsWordOtherThanNumber(std::u16string_view text, const std::vector<ReadChar>& chars, std::size_t k)
{
    if (!chars[k].wordEnd || chars[k].wordStart)
        return false;
    for (std::size_t j = k + 1; j-- > 0;) {
        if (!IsChineseNumeral(text[chars[j].start]))
            return true;
        if (chars[j].wordStart)
            break;
    }
    return false;
}

}  // namespace

void ToneChanges::Apply(std::u16string_view text, std::vector<ReadChar>& chars) const
{
    auto charAt = [&](std::size_t k) { return text[chars[k].start]; };
    auto adjacent = [&](std::size_t k) { return chars[k].start + chars[k].units == chars[k + 1].start; };
    // Keep in step with yi_would_change() in reading/data/convert.py.
    for (std::size_t k = 0; k + 1 < chars.size(); ++k) {
        const char16_t c = charAt(k);
        if ((c != u'一' && c != u'不') || !adjacent(k) || chars[k + 1].syllable == kNoSyllable)
            continue;
        const std::string_view next = m_dictionary.Syllable(chars[k + 1].syllable);
        const bool beforeFourth = next.back() == '4' || next.back() == '5';
        if (c == u'不') {
            if (chars[k].syllable == m_bu4 && next.back() == '4')
                chars[k].syllable = m_bu2;
            continue;
        }
        if (chars[k].syllable != m_yi1 || chars[k].keepsOwnTone)
            continue;
        if (chars[k].wordEnd && !chars[k].wordStart)
            continue;  // 统一, 唯一: the word ends here
        if (k > 0 && adjacent(k - 1) && (charAt(k - 1) == u'第' || (IsChineseNumeral(charAt(k - 1)) &&
                                                                  !EndsWordOtherThanNumber(text, chars, k - 1))))
            continue;  // 第一, 十一; but 唯一一次 counts
        if (k > 0 && adjacent(k - 1) && charAt(k - 1) == u'月' && (charAt(k + 1) == u'日' || charAt(k + 1) == u'号'))
            continue;  // 五月一日: a date
        if (IsChineseDigit(charAt(k + 1)) || charAt(k + 1) == u'十')
            continue;  // 一九九八, 一二三
        chars[k].syllable = beforeFourth ? m_yi2 : m_yi4;
    }
}

}  // namespace reading
