#pragma once
// Blank space in text as users write it: ASCII spaces and line breaks, the
// ideographic space of Chinese text, the no-break space and a stray byte-order
// mark.

#include <string_view>

bool IsBlankSpace(char16_t c);
// Whether the text holds nothing but blank space (or nothing at all).
bool IsBlankText(std::u16string_view text);
// The text without the blank space at its ends.
std::u16string_view TrimmedOfBlank(std::u16string_view text);
