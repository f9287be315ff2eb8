// The text of EPUB books made here as publishers make them (EPUB 2 with an
// NCX, EPUB 3 with a navigation document), and books that are refused.

#include "app/text/EpubText.h"
#include "app/text/TextFileReading.h"
#include "platform/base/Utf.h"
#include "support/Corpus.h"
#include "support/EpubBooks.h"

#include <gtest/gtest.h>

using namespace testsupport;

TEST(EpubTextTest, TheSpineInReadingOrderAsALineABlock)
{
    TempDir dir;
    const EpubText book = ReadEpubText(Archive(dir, Book()), 1 << 20);
    ASSERT_EQ(book.problem, EpubText::Problem::None);
    EXPECT_EQ(Utf16ToUtf8(book.text), "第一回　宴桃园\n滚滚长江，东逝水。\n浪花 淘尽英雄。\n第二回\n是非成败\n转头空。\n");
    EXPECT_EQ(book.title, u"三国演义");
    EXPECT_EQ(book.author, u"罗贯中");
    auto chapters = [](const EpubText& read) {
        std::string out;
        for (const EpubChapter& chapter : read.chapters)
            out += std::to_string(chapter.start) + " " + Utf16ToUtf8(chapter.title) + "\n";
        return out;
    };
    // The navigation document's top level; an entry into a document starts at its anchor.
    EXPECT_EQ(chapters(book), "0 第一回　宴桃园\n18 第一回（下）\n27 第二回\n");

    // An EPUB 2 book: its NCX.
    std::vector<std::pair<std::string, std::string>> epub2 = Book();
    epub2[2].second = Package(R"(<item id="ncx" href="toc.ncx" media-type="application/x-dtbncx+xml"/>)"
                              R"(<item id="c1" href="text/c1.xhtml" media-type="application/xhtml+xml"/>)"
                              R"(<item id="c2" href="text/c2.xhtml" media-type="application/xhtml+xml"/>)",
                              R"(<itemref idref="c1"/><itemref idref="c2"/>)");
    epub2[2].second.replace(epub2[2].second.find("<spine>"), 7, R"(<spine toc="ncx">)");
    epub2[3] = {"OEBPS/toc.ncx",
                R"(<?xml version="1.0"?><ncx><navMap>)"
                R"(<navPoint id="a"><navLabel><text>第一回</text></navLabel><content src="text/c1.xhtml"/>)"
                R"(<navPoint id="b"><navLabel><text>不是顶层</text></navLabel><content src="text/c1.xhtml#more"/></navPoint>)"
                R"(</navPoint><navPoint id="c"><navLabel><text> 第二回 </text></navLabel>)"
                R"(<content src="text/c2.xhtml"/></navPoint></navMap></ncx>)"};
    const EpubText older = ReadEpubText(Archive(dir, epub2), 1 << 20);
    ASSERT_EQ(older.problem, EpubText::Problem::None);
    EXPECT_EQ(older.text, book.text);
    EXPECT_EQ(chapters(older), "0 第一回\n27 第二回\n");

    // Opened as a text file is, whatever its name.
    testsupport::WriteBytes(dir / "book.txt", Archive(dir, Book()));
    const TextFileRead read = ReadTextFile((dir / "book.txt").string());
    EXPECT_EQ(read.problem, TextFileRead::Problem::None);
    EXPECT_EQ(read.text, book.text);
}

TEST(EpubTextTest, BooksThatAreRefused)
{
    TempDir dir;
    auto with = [](std::vector<std::pair<std::string, std::string>> files, const std::string& name,
                   const std::string& content) {
        for (auto& file : files)
            if (file.first == name) {
                file.second = content;
                return files;
            }
        files.emplace_back(name, content);
        return files;
    };
    // An encryption record naming `file` (a chapter, or a font whose
    // obfuscation leaves the text readable).
    auto encryptedFile = [](const std::string& file) {
        return R"(<encryption xmlns="urn:oasis:names:tc:opendocument:xmlns:container"><EncryptedData>)"
               R"(<EncryptionMethod Algorithm="aes128-cbc"/><CipherData><CipherReference URI=")" +
               file + R"("/></CipherData></EncryptedData></encryption>)";
    };
    const std::string book = Archive(dir, Book());
    const struct Row {
        const char* what;
        std::string bytes;
        std::uint64_t limit;
        EpubText::Problem problem;
    } rows[] = {
        {"encrypted (DRM)",
         Archive(dir, with(Book(), "META-INF/encryption.xml", encryptedFile("OEBPS/text/c1.xhtml"))),
         1 << 20, EpubText::Problem::Encrypted},
        {"fonts obfuscated only: the text is readable",
         Archive(dir, with(Book(), "META-INF/encryption.xml", encryptedFile("OEBPS/fonts/kai.otf"))),
         1 << 20, EpubText::Problem::None},
        {"not an archive after its first entry", book.substr(0, 60) + std::string(200, 'x'), 1 << 20,
         EpubText::Problem::NotAnArchive},
        {"no container", Archive(dir, with(Book(), "META-INF/container.xml", "")), 1 << 20,
         EpubText::Problem::NotAnArchive},
        {"more text than the limit", book, 40, EpubText::Problem::TooLarge},
        {"a chapter outside the archive",
         Archive(dir, with(Book(), "OEBPS/content.opf",
                           Package(R"(<item id="c1" href="../../etc/passwd" media-type="application/xhtml+xml"/>)",
                                   R"(<itemref idref="c1"/>)"))),
         1 << 20, EpubText::Problem::PathOutside},
    };
    for (const Row& row : rows) {
        const EpubText read = ReadEpubText(row.bytes, row.limit);
        EXPECT_EQ(read.problem, row.problem) << row.what;
        if (row.problem != EpubText::Problem::None) {
            EXPECT_TRUE(read.text.empty()) << row.what;
        }
    }
}
