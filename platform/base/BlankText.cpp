/*
 * Classifies single UTF-16 units as blank and builds the whole-text test and the trimming on that
 * one set.
 */
#include "platform/base/BlankText.h"

#include <algorithm>

bool IsBlankSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v' || c == u'\u3000' ||
           c == u'\u00A0' || c == u'\uFEFF';
}

bool IsBlankText(std::u16string_view text)
{
    return std::all_of(text.begin(), text.end(), IsBlankSpace);
}

// The result is a view into the caller's text, valid only while that text lives; all-blank text
// gives an empty view.
std::u16string_view TrimmedOfBlank(std::u16string_view text)
{
    while (!text.empty() && IsBlankSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlankSpace(text.back()))
        text.remove_suffix(1);
    return text;
}
