#include "app/text/TextFileDecoding.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <iconv.h>
#include <optional>
#include <unicode/ucsdet.h>

namespace {

struct Utf8Sequence {
    bool wellFormed;
    std::size_t length;  // of the character, or of the ill-formed stretch (at least 1)
};

// Reads the UTF-8 sequence that starts at a byte of 0x80 or above. An
// ill-formed one is as long as its longest start that could still have been
// well formed, so that each flaw (a stray byte, a cut character) counts and
// is replaced once.
Utf8Sequence ReadUtf8Sequence(const unsigned char* p, std::size_t available)
{
    const unsigned char b = p[0];
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        if (b == 0xE0) low = 0xA0;   // no overlong forms
        if (b == 0xED) high = 0x9F;  // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        if (b == 0xF0) low = 0x90;
        if (b == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        return {false, 1};
    }
    std::size_t k = 1;
    if (k < available && p[k] >= low && p[k] <= high) {
        ++k;
        while (k < length && k < available && (p[k] & 0xC0) == 0x80)
            ++k;
    }
    return {k == length, k};
}

const char* IconvName(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8: return "UTF-8";
    case TextEncoding::Utf16LE: return "UTF-16LE";
    case TextEncoding::Utf16BE: return "UTF-16BE";
    case TextEncoding::Gb18030: return "GB18030";
    // The Hong Kong set holds all of Big5 and the characters Hong Kong adds.
    case TextEncoding::Big5: return "BIG5-HKSCS";
    }
    return "UTF-8";
}

// Converts with iconv into UTF-16LE bytes, putting U+FFFD where the input is
// not valid in its encoding; NUL characters are dropped unless `keepNul`.
std::u16string Convert(std::string_view input, TextEncoding encoding, bool keepNul = false)
{
    std::u16string text;
    iconv_t cd = iconv_open("UTF-16LE", IconvName(encoding));
    if (cd == reinterpret_cast<iconv_t>(-1))
        return text;

    const std::size_t unitSize = encoding == TextEncoding::Utf16LE || encoding == TextEncoding::Utf16BE ? 2 : 1;
    // Each input byte gives at most one UTF-16 unit in these encodings.
    std::string out(input.size() * 2 + 16, '\0');
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    auto appendReplacement = [&] {
        if (outLeft < 2) {
            const std::size_t used = out.size() - outLeft;
            out.resize(out.size() * 2);
            outPtr = out.data() + used;
            outLeft = out.size() - used;
        }
        *outPtr++ = static_cast<char>(0xFD);
        *outPtr++ = static_cast<char>(0xFF);
        outLeft -= 2;
    };
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1))
            break;
        if (errno == E2BIG) {
            const std::size_t used = out.size() - outLeft;
            out.resize(out.size() * 2);
            outPtr = out.data() + used;
            outLeft = out.size() - used;
        } else if (errno == EILSEQ) {
            appendReplacement();
            const std::size_t skip =
                encoding == TextEncoding::Utf8
                    ? ReadUtf8Sequence(reinterpret_cast<const unsigned char*>(in), inLeft).length
                    : std::min(unitSize, inLeft);
            in += skip;
            inLeft -= skip;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        } else {  // EINVAL: the input ends inside a character
            appendReplacement();
            break;
        }
    }
    iconv_close(cd);

    const std::size_t bytes = out.size() - outLeft;
    text.reserve(bytes / 2);
    const auto* p = reinterpret_cast<const unsigned char*>(out.data());
    for (std::size_t i = 0; i + 1 < bytes; i += 2) {
        const char16_t unit = static_cast<char16_t>(p[i] | (p[i + 1] << 8));
        if (unit != 0 || keepNul)
            text.push_back(unit);
    }
    return text;
}

}  // namespace

namespace {

// GB18030 text read as UTF-8 has about four ill-formed stretches to each
// well-formed character (0.24 to 1 in the corpus novels, at most 0.7 to 1 in
// any 64 bytes of them). UTF-8 with a stray byte or a cut last character is
// far on the other side.
constexpr std::size_t kWellFormedPerFlaw = 8;

// ICU is sure of Big5 (100) after a line of it, and says 10 of a few bytes
// that could be anything; below half, its word is a guess.
constexpr int32_t kBig5Confidence = 50;

// Counts until the end, or, with `decideEarly`, until the rest of the bytes
// could no longer bring the well-formed characters up to kWellFormedPerFlaw
// for each flaw (at most one character for every two bytes left).
Utf8Census Census(std::string_view bytes, bool decideEarly)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    Utf8Census census;
    std::size_t i = 0;
    while (i < n) {
        // Runs of ASCII are the common case; skip them eight bytes at a time.
        while (i + 8 <= n) {
            std::uint64_t word;
            __builtin_memcpy(&word, p + i, 8);
            if (word & 0x8080808080808080ULL)
                break;
            i += 8;
        }
        if (i >= n)
            break;
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        const Utf8Sequence sequence = ReadUtf8Sequence(p + i, n - i);
        if (sequence.wellFormed) {
            ++census.multiByte;
        } else {
            ++census.illFormed;
            if (decideEarly && census.multiByte + (n - i) / 2 < kWellFormedPerFlaw * census.illFormed)
                break;
        }
        i += sequence.length;
    }
    return census;
}

// Whether a UTF-16 unit is one a Chinese text is made of: line breaks and
// tabs, printable ASCII, general punctuation, CJK symbols and punctuation,
// the CJK ideographs and the full-width forms.
bool CommonInChineseText(unsigned unit)
{
    return unit == 0x09 || unit == 0x0A || unit == 0x0D || (unit >= 0x20 && unit < 0x7F) ||
           (unit >= 0x2000 && unit <= 0x206F) || (unit >= 0x3000 && unit <= 0x303F) ||
           (unit >= 0x3400 && unit <= 0x4DBF) || (unit >= 0x4E00 && unit <= 0x9FFF) ||
           (unit >= 0xFF00 && unit <= 0xFFEF);
}

// Whether both bytes of a unit are printable ASCII: two letters of a
// one-byte text read as UTF-16 look like a CJK ideograph.
bool BothBytesPrintable(unsigned char a, unsigned char b)
{
    return a >= 0x20 && a < 0x7F && b >= 0x20 && b < 0x7F;
}

// UTF-16 without a byte-order mark: read as units of either byte order, at
// least nine in ten of the first 32 768 units are ones Chinese text is made
// of, and more than in the other order. Text in a one-byte or two-byte
// Chinese encoding read as UTF-16 falls far below that, except ASCII, whose
// pairs of letters land among the ideographs; so at most half the units may
// be two printable ASCII bytes (about a fifth are in Chinese UTF-16), and a
// text of fewer than 16 units is too short to tell.
std::optional<TextEncoding> Utf16ByItsUnits(std::string_view bytes)
{
    constexpr std::size_t kFewestUnits = 16;
    if (bytes.size() < 2 * kFewestUnits || bytes.size() % 2 != 0)
        return std::nullopt;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t units = std::min<std::size_t>(bytes.size() / 2, 32768);
    std::size_t littleEndian = 0, bigEndian = 0, asciiPairs = 0;
    for (std::size_t i = 0; i < units; ++i) {
        const unsigned char first = p[2 * i], second = p[2 * i + 1];
        littleEndian += CommonInChineseText(first | (second << 8));
        bigEndian += CommonInChineseText((first << 8) | second);
        asciiPairs += BothBytesPrintable(first, second);
    }
    const std::size_t needed = units - units / 10;
    if (asciiPairs * 2 > units)
        return std::nullopt;
    if (littleEndian >= needed && littleEndian > bigEndian)
        return TextEncoding::Utf16LE;
    if (bigEndian >= needed && bigEndian > littleEndian)
        return TextEncoding::Utf16BE;
    return std::nullopt;
}

// Between the two double-byte encodings of Chinese, ICU's detector judges by
// the first 64 KB; GB18030 unless it is more confident of Big5.
TextEncoding ChineseDoubleByteEncoding(std::string_view bytes)
{
    UErrorCode status = U_ZERO_ERROR;
    UCharsetDetector* detector = ucsdet_open(&status);
    if (U_FAILURE(status))
        return TextEncoding::Gb18030;
    const std::string_view sample = bytes.substr(0, 65536);
    ucsdet_setText(detector, sample.data(), static_cast<int32_t>(sample.size()), &status);
    int32_t found = 0;
    const UCharsetMatch** matches = ucsdet_detectAll(detector, &found, &status);
    int32_t gb18030 = 0, big5 = 0;
    for (int32_t i = 0; U_SUCCESS(status) && i < found; ++i) {
        const std::string_view name = ucsdet_getName(matches[i], &status);
        const int32_t confidence = ucsdet_getConfidence(matches[i], &status);
        if (name == "GB18030")
            gb18030 = std::max(gb18030, confidence);
        else if (name == "Big5")
            big5 = std::max(big5, confidence);
    }
    ucsdet_close(detector);
    return big5 > gb18030 && big5 >= kBig5Confidence ? TextEncoding::Big5 : TextEncoding::Gb18030;
}

}  // namespace

Utf8Census CountUtf8(std::string_view bytes)
{
    return Census(bytes, false);
}

EncodingGuess DetectTextEncoding(std::string_view bytes)
{
    if (bytes.substr(0, 3) == std::string_view("\xEF\xBB\xBF", 3))
        return {TextEncoding::Utf8, 3};
    if (bytes.substr(0, 2) == std::string_view("\xFF\xFE", 2))
        return {TextEncoding::Utf16LE, 2};
    if (bytes.substr(0, 2) == std::string_view("\xFE\xFF", 2))
        return {TextEncoding::Utf16BE, 2};
    const Utf8Census census = Census(bytes, true);
    if (census.illFormed == 0 || census.multiByte >= kWellFormedPerFlaw * census.illFormed)
        return {TextEncoding::Utf8, 0};
    if (const std::optional<TextEncoding> utf16 = Utf16ByItsUnits(bytes))
        return {*utf16, 0};
    return {ChineseDoubleByteEncoding(bytes), 0};
}

std::u16string DecodeTextFile(std::string_view bytes)
{
    const EncodingGuess guess = DetectTextEncoding(bytes);
    return Convert(bytes.substr(guess.bomLength), guess.encoding);
}

double ControlCharacterShare(std::string_view bytes)
{
    constexpr std::size_t kCharacters = 65536;
    const EncodingGuess guess = DetectTextEncoding(bytes);
    // No character of these encodings takes more than four bytes.
    std::u16string text = Convert(bytes.substr(guess.bomLength, 4 * kCharacters), guess.encoding, true);
    if (text.size() > kCharacters)
        text.resize(kCharacters);
    if (text.empty())
        return 0;
    const auto controls = std::count_if(text.begin(), text.end(), [](char16_t c) {
        return (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r' && c != u'\f') || (c >= 0x7F && c <= 0x9F);
    });
    return static_cast<double>(controls) / static_cast<double>(text.size());
}
