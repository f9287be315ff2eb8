#pragma once
// UTF-8 and UTF-16: appending one code point, and whole texts converted.

#include <string>
#include <string_view>

inline void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

inline void AppendUtf16(std::u16string& out, char32_t cp)
{
    if (cp < 0x10000) {
        out += static_cast<char16_t>(cp);
    } else {
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
}

// The code point of the well-formed UTF-8 sequence at text[i], and its
// length; length 0 when none starts there.
char32_t DecodeUtf8At(std::string_view text, std::size_t i, std::size_t& length);

// The text as UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

// Strict UTF-8 to UTF-16: false, with `out` incomplete, at the first byte
// sequence that is not well-formed UTF-8.
bool Utf8ToUtf16(std::string_view text, std::u16string& out);

// UTF-8 to UTF-16 for text that should be UTF-8 (names, paths): a byte that
// starts no well-formed sequence becomes U+FFFD.
std::u16string Utf8ToUtf16Replacing(std::string_view text);
