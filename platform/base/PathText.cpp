/*
 * Carries path bytes through UTF-16 and back without loss. The decoder refuses surrogates written
 * as UTF-8, so those bytes are escaped one by one too, and a lone surrogate made here always
 * stands for one raw byte.
 */
#include "platform/base/PathText.h"

#include "platform/base/Utf.h"

namespace {

constexpr char16_t kEscapedByte = 0xDC00;  // + the byte, 0x80 to 0xFF

}  // namespace

std::u16string PathToUtf16(std::string_view bytes)
{
    std::u16string path;
    path.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t length = 0;
        const char32_t cp = DecodeUtf8At(bytes, i, length);
        if (length > 0) {
            AppendUtf16(path, cp);
            i += length;
        } else {
            // Only one byte is consumed, so decoding tries again at the next: 0xFF becomes U+DCFF.
            path += static_cast<char16_t>(kEscapedByte + static_cast<unsigned char>(bytes[i]));
            ++i;
        }
    }
    return path;
}

std::string PathFromUtf16(std::u16string_view path)
{
    std::string bytes;
    bytes.reserve(path.size() * 3);
    for (std::size_t i = 0; i < path.size(); ++i) {
        const char16_t unit = path[i];
        // Pairs are tested first, since the low half of a real pair may lie between U+DC80 and
        // U+DCFF and would otherwise be taken for an escaped byte.
        const bool pair = unit >= 0xD800 && unit <= 0xDBFF && i + 1 < path.size() && path[i + 1] >= 0xDC00 &&
                          path[i + 1] <= 0xDFFF;
        if (pair) {
            AppendUtf8(bytes, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (path[i + 1] - 0xDC00));
            ++i;
        } else if (unit >= kEscapedByte + 0x80 && unit <= kEscapedByte + 0xFF) {
            bytes += static_cast<char>(unit - kEscapedByte);
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            AppendUtf8(bytes, 0xFFFD);  // a surrogate no byte became
        } else {
            AppendUtf8(bytes, unit);
        }
    }
    return bytes;
}

std::string PathForDisplay(std::string_view bytes)
{
    return Utf16ToUtf8(PathToUtf16(bytes));
}
