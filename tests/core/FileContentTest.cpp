// Which files are refused as not text: signatures of binary formats, files
// full of control characters, and EPUB books; texts stay text.

#include "app/text/FileContent.h"
#include "platform/base/Utf.h"
#include "support/EpubBooks.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Byte strings go through ContentOf, and its verdict of Binary, Epub or Text is compared with the
// one each table row expects. The first test builds its inputs in memory from the small helpers
// here; the second gets whole archives from the test support code and varies one book by entry
// order, compression and missing or altered entries. Mismatches don't stop a loop, so one run
// reports each failing row by its label.
std::string Bytes(std::string_view literal)
{
    // The view carries its own length, so zero bytes inside a literal survive: "OggS\0\x02"sv
    // gives six bytes, where a plain char pointer would end after four.
    return std::string(literal);
}

std::string Gbk(int characters)
{
    std::string text;
    // Each character takes two bytes and every twentieth is a full stop, so Gbk(500) is 1000 bytes
    // with 25 stops.
    for (int i = 0; i < characters; ++i)
        text += i % 20 == 19 ? "\xA1\xA3" : "\xC4\xE3";  // 你 … 。
    return text;
}

std::string RandomBytes(std::size_t count)
{
    // The fixed seed gives the same bytes on every run, so the verdict on them can't change from
    // one run to the next.
    std::mt19937 random(42);
    std::string bytes(count, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random() & 0xFF);
    return bytes;
}

}  // namespace

TEST(FileContentTest, BinaryFormatsAndNoiseAreNotText)
{
    using namespace std::string_view_literals;
    // Printable filler adds no control characters. The GIF row therefore has none at all, and only
    // its first bytes can mark it as binary.
    const std::string tail(64, 'x');
    // The control character rows lie on both sides of a limit: one NUL in 2001 bytes is about 0.05
    // % and stays text, while two control characters after the 180 bytes of Gbk(90) are about 1.1
    // % and make the file binary.
    const struct Row {
        const char* what;
        // Some literals are split, as in "\x7F" "ELF", because a hex escape takes in every hex
        // digit that follows and would swallow the E.
        std::string bytes;
        FileContent content;
    } rows[] = {
        {"PNG", Bytes("\x89PNG\r\n\x1A\n"sv) + tail, FileContent::Binary},
        {"PDF", "%PDF-1.7\n" + tail, FileContent::Binary},
        {"ZIP", Bytes("PK\x03\x04\x14\0\0\0"sv) + tail, FileContent::Binary},
        {"JPEG", Bytes("\xFF\xD8\xFF\xE0"sv) + tail, FileContent::Binary},
        {"GIF", "GIF89a" + tail, FileContent::Binary},
        {"WAV", Bytes("RIFF\x24\x10\0\0WAVEfmt "sv) + tail, FileContent::Binary},
        {"MP3 with ID3", Bytes("ID3\x03\0\0\0\0\x10\x00"sv) + tail, FileContent::Binary},
        {"Ogg", Bytes("OggS\0\x02"sv) + tail, FileContent::Binary},
        {"FLAC", Bytes("fLaC\0\0\0\x22"sv) + tail, FileContent::Binary},
        {"ELF", Bytes("\x7F" "ELF\x02\x01\x01"sv) + tail, FileContent::Binary},
        {"Windows program", Bytes("MZ\x90\0\x03\0"sv) + tail, FileContent::Binary},
        {"gzip", Bytes("\x1F\x8B\x08\0"sv) + tail, FileContent::Binary},
        {"M4B", Bytes("\0\0\0\x20" "ftypM4B "sv) + tail, FileContent::Binary},
        {"3 KB of random bytes", RandomBytes(3072), FileContent::Binary},
        {"EPUB", Bytes("PK\x03\x04\x0A\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x08\0\0\0"sv) + "mimetype" +
                     "application/epub+zip" + tail,
         FileContent::Epub},
        // Texts, some starting like a signature.
        {"GBK text", Gbk(500), FileContent::Text},
        {"a novel with one stray NUL", Gbk(500) + Bytes("\0"sv) + Gbk(500), FileContent::Text},
        {"UTF-16 with its mark", Bytes("\xFF\xFE\x60\x4F\x7D\x59\x0D\0\x0A\0"sv), FileContent::Text},
        {"text with tabs, line breaks and a page break", "a\tb\r\nc\fd\n" + tail, FileContent::Text},
        {"words that start like signatures", "RIFF raff and MZ and ID3 tags: GIF is a format.\n", FileContent::Text},
        {"an empty file", "", FileContent::Text},
        {"more than 1 % control characters", Gbk(90) + Bytes("\x1B\x07"sv), FileContent::Binary},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ContentOf(row.bytes), row.content) << row.what;
}

// EPUB books as archivers make them (`zip -0 b.epub mimetype && zip -r b.epub
// META-INF OEBPS` without -X gives "mimetype" an extra field), and archives
// that are no books.
TEST(FileContentTest, EpubBooksAreKnownByTheirContainerAndMimetype)
{
    using testsupport::EpubFiles;
    using testsupport::Mimetype;
    testsupport::TempDir dir;
    const EpubFiles book = testsupport::Book();
    // These variants go by position: entry 0 of the book is taken as the mimetype and entry 1 as
    // the container. A new order in Book() would silently change what the rows test.
    EpubFiles mimetypeLast(book.begin() + 1, book.end());
    mimetypeLast.push_back({"mimetype", "application/epub+zip\n"});
    EpubFiles noContainer = book;
    noContainer.erase(noContainer.begin() + 1);
    EpubFiles otherType = book;
    otherType.front().second = "application/vnd.oasis.opendocument.text";
    // Keep the second row second: the check below the table reads rows[1]. Bytes 28 and 29 of a
    // ZIP entry's header hold the extra field's length, and were they zero, that row would only
    // repeat the first. The two compressed rows differ in the container entry alone, which turns
    // the verdict from Epub to Binary.
    const struct Row {
        const char* what;
        std::string bytes;
        FileContent content;
    } rows[] = {
        {"mimetype first and stored", testsupport::Archive(dir, book), FileContent::Epub},
        {"mimetype with an extra field", testsupport::Archive(dir, book, Mimetype::StoredWithExtraField),
         FileContent::Epub},
        {"mimetype compressed", testsupport::Archive(dir, book, Mimetype::Compressed), FileContent::Epub},
        {"mimetype last, with a line break", testsupport::Archive(dir, mimetypeLast), FileContent::Epub},
        {"no container: an archive", testsupport::Archive(dir, noContainer, Mimetype::Compressed),
         FileContent::Binary},
        {"another mimetype: an archive", testsupport::Archive(dir, otherType), FileContent::Binary},
        {"an archive of texts", testsupport::Archive(dir, {{"a.txt", "你好"}, {"b.txt", "世界"}}), FileContent::Binary},
    };
    // The extra field sits between the name and the content, where "application/epub+zip" would be.
    EXPECT_NE(rows[1].bytes.substr(28, 2), std::string(2, '\0'));
    for (const Row& row : rows)
        EXPECT_EQ(ContentOf(row.bytes), row.content) << row.what;
}
