#pragma once
// The text the normaliser reads numbers from: full-width digits, letters and
// signs made ASCII, and what the readers of numbers ask of it. Positions are
// in UTF-16 units of that text, which has the length of the original.

#include <string>
#include <string_view>

namespace reading {

class NumberText {
public:
    explicit NumberText(std::u16string_view text);

    std::size_t Size() const { return m_text.size(); }
    // The unit at `i`, or 0 past the end.
    char16_t At(std::size_t i) const { return i < m_text.size() ? m_text[i] : 0; }
    // The text from `i` on.
    std::u16string_view From(std::size_t i) const;
    // Whether `word` ends just before `i`.
    bool EndsWithBefore(std::size_t i, std::u16string_view word) const;
    // The digits from `p` on, `p` moved past them.
    std::string DigitsAt(std::size_t& p) const;

    static bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
    static bool IsLatinLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
    static bool IsCapital(char16_t c) { return c >= u'A' && c <= u'Z'; }
    static bool IsColon(char16_t c) { return c == u':' || c == u'：'; }
    // -, ~, —, 至 and the others that join the two ends of a range.
    static bool IsRangeSign(char16_t c);
    // Words that count things: a 2 before them is 两 (两个, 两天, 两万). Not
    // 月 (2月 is February) nor 号 (2号 is a name): those make it an order.
    static bool CountsThings(char16_t c);

private:
    std::u16string m_text;
};

}  // namespace reading
