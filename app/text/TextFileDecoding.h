#pragma once
// Turning the bytes of a text file into UTF-16 text.
//
// The rule, in order: a byte-order mark selects UTF-8, UTF-16 LE or UTF-16
// BE and is dropped. Without one, bytes that are UTF-8 (apart from a few
// flaws, such as a stray byte or a cut last character) are read as UTF-8;
// then bytes whose units in one byte order are nearly all ones a Chinese text
// is made of are read as UTF-16 in that order; anything else is GB18030 (the
// superset of GBK in which Chinese text files from Windows are written) or
// Big5 (texts from Taiwan and Hong Kong), as ICU's charset detector judges,
// and GB18030 where it is unsure. A byte sequence the encoding does not allow becomes U+FFFD, and
// NUL characters are dropped, so no content makes decoding fail.

#include <cstddef>
#include <string>
#include <string_view>

enum class TextEncoding { Utf8, Utf16LE, Utf16BE, Gb18030, Big5 };

struct EncodingGuess {
    TextEncoding encoding;
    std::size_t bomLength;  // bytes of byte-order mark to skip
};

// How bytes read as UTF-8: the well-formed characters of two to four bytes,
// and the ill-formed stretches, each flaw counted once.
struct Utf8Census {
    std::size_t multiByte = 0;
    std::size_t illFormed = 0;
};

Utf8Census CountUtf8(std::string_view bytes);
EncodingGuess DetectTextEncoding(std::string_view bytes);
std::u16string DecodeTextFile(std::string_view bytes);

// The share of control characters among the first 65 536 characters of the
// bytes decoded as DecodeTextFile decodes them (NUL included): all but tab,
// line feed, carriage return and form feed. Text has next to none.
double ControlCharacterShare(std::string_view bytes);
