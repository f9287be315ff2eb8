/*
 * Classifies code points by fixed ranges and short lists, and joins UTF-16 surrogate pairs so that
 * characters above U+FFFF can be tested too.
 */
#include "reading/HanText.h"

namespace reading {

bool IsHan(char32_t c)
{
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x20000 && c <= 0x2EBEF) ||
           (c >= 0x30000 && c <= 0x3134F) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x2F800 && c <= 0x2FA1F) ||
           c == 0x3007;
}

char32_t CodePointAt(std::u16string_view text, std::size_t i, std::size_t& units)
{
    // `text[i]` is read unchecked, so `i` must be below `text.size()`.
    const char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        units = 2;
        // Each half carries ten bits: D840 DC00 gives 0x10000 + (0x40 << 10) + 0 = 0x20000.
        return 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
    }
    units = 1;
    return c;
}

bool IsChineseDigit(char32_t c)
{
    return std::u32string_view(U"〇零一二三四五六七八九").find(c) != std::u32string_view::npos;
}

bool IsChineseNumeral(char32_t c)
{
    return IsChineseDigit(c) || std::u32string_view(U"十百千万亿两").find(c) != std::u32string_view::npos;
}

}  // namespace reading
