/*
 * Converts whole texts between UTF-8 and UTF-16 around one strict decoder, DecodeUtf8At. Callers
 * step through the text by the length it reports, and differ in what they do when that length is
 * 0: stop, or replace one byte and go on.
 */
#include "platform/base/Utf.h"

std::string Utf16ToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size() * 3);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // U+1F600 is D83D DE00: 0x10000 + (0x3D << 10) + 0x200.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

// Needs i < text.size(), as the first byte is read unchecked. Failure shows only in the length: a
// NUL byte also returns 0, but with length 1.
char32_t DecodeUtf8At(std::string_view text, std::size_t i, std::size_t& length)
{
    const auto b0 = static_cast<unsigned char>(text[i]);
    length = 0;
    if (b0 < 0x80) {
        length = 1;
        return b0;
    }
    std::size_t need;
    char32_t cp;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    // 0xC0 and 0xC1 could only start overlong forms, so they are refused as lead bytes.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 2;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 3;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) low = 0xA0;   // no overlong forms
        if (b0 == 0xED) high = 0x9F;  // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 4;
        cp = b0 & 0x07;
        if (b0 == 0xF0) low = 0x90;
        if (b0 == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text counts as malformed.
    if (i + need > text.size())
        return 0;
    for (std::size_t k = 1; k < need; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if ((k == 1 && (b < low || b > high)) || (k > 1 && (b & 0xC0) != 0x80))
            return 0;
        // Each further byte adds six bits: E4 BD A0 goes 0x4, 0x13D, 0x4F60.
        cp = (cp << 6) | (b & 0x3F);
    }
    length = need;
    return cp;
}

bool Utf8ToUtf16(std::string_view text, std::u16string& out)
{
    out.clear();
    out.reserve(text.size());
    for (std::size_t i = 0, length = 0; i < text.size(); i += length) {
        const char32_t cp = DecodeUtf8At(text, i, length);
        if (length == 0)
            return false;
        AppendUtf16(out, cp);
    }
    return true;
}

std::u16string Utf8ToUtf16Replacing(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0, length = 0; i < text.size(); i += length) {
        const char32_t cp = DecodeUtf8At(text, i, length);
        if (length == 0) {
            out += u'\uFFFD';
            // Stepping by one byte keeps the loop moving and lets a valid character right after a
            // bad byte survive.
            length = 1;
        } else {
            AppendUtf16(out, cp);
        }
    }
    return out;
}
