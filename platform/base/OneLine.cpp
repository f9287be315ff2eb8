/*
 * Cleans UTF-16 text in one pass, and separately checks UTF-8 text without changing it.
 */
#include "platform/base/OneLine.h"

#include "platform/base/Utf.h"

bool IsControlOrSeparator(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

std::u16string AsOneLine(std::u16string_view text)
{
    std::u16string line;
    line.reserve(text.size());
    for (char16_t c : text) {
        if (IsControlOrSeparator(c))
            c = u' ';
        // Dropping a space at the start or after another leaves at most one to remove at the end:
        // "\n a\t\tb\n" becomes "a b".
        if (c == u' ' && (line.empty() || line.back() == u' '))
            continue;
        line += c;
    }
    if (!line.empty() && line.back() == u' ')
        line.pop_back();
    return line;
}

bool IsPlainUtf8Line(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = 0;
        const char32_t cp = DecodeUtf8At(text, i, length);
        if (length == 0 || cp < 0x20 || cp == 0x7F)
            return false;
        i += length;
    }
    return true;
}
