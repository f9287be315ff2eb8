/*
 * Raw file bytes are turned into UTF-16 text and compared with the expected characters, and in
 * several tests the detected encoding is checked too. Whole novels are measured against iconv;
 * small tables cover byte-order marks, damaged input, the count of UTF-8 flaws and the choice
 * between encodings that resemble each other. Text comparisons use EXPECT_TRUE on ==, so a failure
 * prints the row's label and not the texts.
 */
#include "app/text/TextFileDecoding.h"
#include "support/Corpus.h"

#include <gtest/gtest.h>

using namespace testsupport;

namespace {

// Writes no byte-order mark, so detection has to work from the content. For 你, U+4F60, the bytes
// are 4F 60 in big-endian order and 60 4F in little-endian.
std::string Utf16Bytes(const std::u16string& text, bool bigEndian)
{
    std::string bytes;
    for (char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

}  // namespace

TEST(TextFileDecodingTest, CorpusNovelsDecodeExactlyAsIconvDoes)
{
    // GB18030 extends GBK, so one encoding serves for both novels.
    const struct {
        const char* file;
        const char* encoding;
    } novels[] = {{"sanguo-gbk.txt", "GB18030"}, {"xiyouji-gb18030.txt", "GB18030"}};
    for (const auto& novel : novels) {
        const auto path = CorpusDir() / novel.file;
        // A missing file skips the rest of the test, including novels not yet reached.
        if (!std::filesystem::exists(path))
            GTEST_SKIP() << "corpus not found at " << CorpusDir();
        const std::string bytes = ReadBytes(path);
        EXPECT_EQ(DetectTextEncoding(bytes).encoding, TextEncoding::Gb18030) << novel.file;
        const std::u16string text = DecodeTextFile(bytes);
        const std::u16string expected = IconvToUtf16(path, novel.encoding);
        // A different length ends the test here, before the contents are compared.
        ASSERT_EQ(text.size(), expected.size()) << novel.file;
        EXPECT_TRUE(text == expected) << novel.file;
    }
}

TEST(TextFileDecodingTest, ByteOrderMarksAndUtf8AreRecognised)
{
    // The mark never appears in the text, so a file holding only a mark decodes to nothing. The
    // surrogate row holds the units D840 and DC00: 0x10000 + (0x40 << 10) + 0 = U+20000, the same
    // character the four-byte GB18030 row gives.
    const struct Row {
        const char* what;
        // Rows with zero bytes pass an explicit length; without it, the UTF-16 LE row would lose
        // its last 00 and end in half a unit.
        std::string bytes;
        std::u16string text;
    } rows[] = {
        {"UTF-8 with BOM", "\xEF\xBB\xBF" "你好，世界", u"你好，世界"},
        {"UTF-8 without BOM", "你好，世界\r\n第二行", u"你好，世界\r\n第二行"},
        {"UTF-16 LE with BOM", std::string("\xFF\xFE\x60\x4F\x7D\x59\x41\x00", 8), u"你好A"},
        {"UTF-16 BE with BOM", std::string("\xFE\xFF\x4F\x60\x59\x7D\x00\x41", 8), u"你好A"},
        {"UTF-16 LE surrogate pair", std::string("\xFF\xFE\x40\xD8\x00\xDC", 6), u"\U00020000"},
        {"GBK", "\xC4\xE3\xBA\xC3", u"你好"},
        {"GB18030 four-byte", "\x95\x32\x82\x36", u"\U00020000"},
        {"ASCII", "plain text", u"plain text"},
        {"empty", "", u""},
        {"BOM only", "\xEF\xBB\xBF", u""},
    };
    for (const Row& row : rows)
        EXPECT_TRUE(DecodeTextFile(row.bytes) == row.text) << row.what;
}

TEST(TextFileDecodingTest, BadBytesAndZeroBytesNeverFailTheText)
{
    // A bad byte must not take its neighbours with it: in C4 E3 FF BA C3 only FF is replaced, and
    // BA C3 still reads as 好. A lead byte or half unit left at the end gives one U+FFFD, not an
    // error.
    const struct Row {
        const char* what;
        std::string bytes;
        std::u16string text;
    } rows[] = {
        // NUL characters are dropped; the text after them is kept.
        {"zero bytes in GBK", std::string("\xC4\xE3\0\0\xBA\xC3", 6), u"你好"},
        {"zero byte in UTF-8", std::string("ab\0cd", 5), u"abcd"},
        {"UTF-16 NUL unit", std::string("\xFF\xFE\x41\x00\x00\x00\x42\x00", 8), u"AB"},
        // An invalid byte becomes U+FFFD and decoding goes on.
        {"invalid GB18030 byte", "\xC4\xE3\xFF\xBA\xC3", u"你\uFFFD好"},
        {"truncated at the end", "\xC4\xE3\xBA", u"你\uFFFD"},
        {"odd UTF-16 byte at the end", std::string("\xFF\xFE\x41\x00\x42", 5), u"A\uFFFD"},
    };
    for (const Row& row : rows)
        EXPECT_TRUE(DecodeTextFile(row.bytes) == row.text) << row.what;
}

TEST(TextFileDecodingTest, Utf8FlawsAreCountedOncePerFlaw)
{
    // multiByte counts whole well-formed sequences, not bytes. A flaw is the longest start of a
    // valid sequence, or else a single byte. In the GBK row C4 is one flaw because E3 can't
    // continue it, E3 BA is a second, cut short by C3, and the final C3 is the third.
    const struct Row {
        const char* bytes;
        std::size_t multiByte;
        std::size_t illFormed;
    } rows[] = {
        {"ascii only, long enough to use the fast path", 0, 0},
        {"中文 \xF0\x9F\x98\x80", 3, 0},
        {"\xC0\xAF", 0, 2},          // overlong: two stray bytes
        {"\xED\xA0\x80", 0, 3},      // a surrogate
        {"\xF4\x90\x80\x80", 0, 4},  // above U+10FFFF
        {"\xE4\xBD", 0, 1},          // cut short: one flaw
        {"中\xE4\xBD文", 2, 1},
        {"\xC4\xE3\xBA\xC3", 0, 3},  // GBK
    };
    for (const Row& row : rows) {
        const Utf8Census census = CountUtf8(row.bytes);
        EXPECT_EQ(census.multiByte, row.multiByte) << row.bytes;
        EXPECT_EQ(census.illFormed, row.illFormed) << row.bytes;
    }
}

TEST(TextFileDecodingTest, NearlyUtf8StaysUtf8AndGbkStaysGbk)
{
    std::string chapter;
    std::u16string chapterText;
    // Each round adds 12 characters of three bytes, so the chapter is 3600 bytes and 1200 UTF-16
    // units. The first 30 bytes are thus exactly 10 characters, which lets the stray-byte row
    // insert FF on a character boundary.
    for (int i = 0; i < 100; ++i) {
        chapter += "第一回，灵根育孕源流出。";
        chapterText += u"第一回，灵根育孕源流出。";
    }
    // Two of the three bytes of the final 。 remain, and together they count as one flaw and become
    // one U+FFFD.
    const std::string cut = chapter.substr(0, chapter.size() - 1);  // the last character cut in half
    // The opening lines of 三国演义 in Big5.
    const std::string kBig5 =
        "\xBA\x75\xBA\x75\xAA\xF8\xA6\xBF\xAA\x46\xB3\x75\xA4\xF4\xA1\x41\xAE\xF6\xAA\xE1\xB2\x5E\xBA\xC9\xAD"
        "\x5E\xB6\xAF\xA1\x43\xAC\x4F\xAB\x44\xA6\xA8\xB1\xD1\xC2\xE0\xC0\x59\xAA\xC5\xA1\x41\xAB\x43\xA4\x73"
        "\xA8\xCC\xC2\xC2\xA6\x62\xA1\x41\xB4\x58\xAB\xD7\xA4\x69\xB6\xA7\xAC\xF5\xA1\x43\xA5\xD5\xBE\x76\xBA"
        "\xAE\xBE\xF6\xA6\xBF\xB2\x5A\xA4\x57\xA1\x41\xBA\x44\xAC\xDD\xAC\xEE\xA4\xEB\xAC\x4B\xAD\xB7\xA1\x43"
        "\xA4\x40\xB3\xFD\xBF\x42\xB0\x73\xB3\xDF\xAC\xDB\xB3\x7B\xA1\x41\xA5\x6A\xA4\xB5\xA6\x68\xA4\xD6\xA8"
        "\xC6\xA1\x41\xB3\xA3\xA5\x49\xAF\xBA\xBD\xCD\xA4\xA4\xA1\x43";
    // In the Latin-1 row E9 looks like a GB18030 lead byte, but a space can't follow it as a
    // second byte. So E9 alone becomes U+FFFD and the space is kept.
    const struct Row {
        const char* what;
        std::string bytes;
        TextEncoding encoding;
        std::u16string text;
    } rows[] = {
        {"a stray byte in UTF-8", chapter.substr(0, 30) + "\xFF" + chapter.substr(30), TextEncoding::Utf8,
         chapterText.substr(0, 10) + u"\uFFFD" + chapterText.substr(10)},
        {"UTF-8 cut inside its last character", cut, TextEncoding::Utf8,
         chapterText.substr(0, chapterText.size() - 1) + u"\uFFFD"},
        {"a short UTF-8 text with a stray byte", "你好，世界。今天天气很好\x80", TextEncoding::Utf8,
         u"你好，世界。今天天气很好\uFFFD"},
        {"GBK", "\xB5\xDA\xD2\xBB\xBB\xD8\xA3\xAC\xC1\xE9\xB8\xF9", TextEncoding::Gb18030, u"第一回，灵根"},
        {"GBK with UTF-8-like pairs", "\xC4\xE3\xBA\xC3\xD6\xD0\xCE\xC4", TextEncoding::Gb18030, u"你好中文"},
        {"Latin-1 in ASCII", "caf\xE9 au lait", TextEncoding::Gb18030, u"caf\uFFFD au lait"},
        {"UTF-16 LE without a byte-order mark", Utf16Bytes(u"你好，世界。今天天气很好。\r\nOK", false),
         TextEncoding::Utf16LE, u"你好，世界。今天天气很好。\r\nOK"},
        {"UTF-16 BE without a byte-order mark", Utf16Bytes(u"你好，世界。今天天气很好。\r\nOK", true),
         TextEncoding::Utf16BE, u"你好，世界。今天天气很好。\r\nOK"},
        {"Big5 from Taiwan", kBig5, TextEncoding::Big5,
         u"滾滾長江東逝水，浪花淘盡英雄。是非成敗轉頭空，青山依舊在，幾度夕陽紅。白髮漁樵江渚上，慣看秋月春風。"
         u"一壺濁酒喜相逢，古今多少事，都付笑談中。"},
        {"a short text either could be: GBK as before", "\xC4\xE3\xBA\xC3", TextEncoding::Gb18030, u"你好"},
    };
    for (const Row& row : rows) {
        // Encoding and text are checked separately, since a wrong guess can still give the right
        // text, as it would for pure ASCII.
        EXPECT_EQ(DetectTextEncoding(row.bytes).encoding, row.encoding) << row.what;
        EXPECT_TRUE(DecodeTextFile(row.bytes) == row.text) << row.what;
    }
}
