#pragma once
// Telling Chinese characters and numerals apart in UTF-16 text.

#include <cstddef>
#include <string_view>

namespace reading {

// A Chinese character (CJK unified or compatibility ideograph, or 〇).
bool IsHan(char32_t c);

// The code point at text[i] and the number of units it takes (a surrogate
// pair is one code point; an unpaired surrogate stands for itself).
char32_t CodePointAt(std::u16string_view text, std::size_t i, std::size_t& units);

// Chinese numerals as they are written in numbers: 〇零一二三四五六七八九十百千万亿两.
bool IsChineseNumeral(char32_t c);
// Those of them that name a digit: 〇零一二三四五六七八九.
bool IsChineseDigit(char32_t c);

}  // namespace reading
