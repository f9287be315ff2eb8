// The text of EPUB books made here as publishers make them (EPUB 2 with an
// NCX, EPUB 3 with a navigation document), documents as they are found in
// the wild (other encodings, unclosed tags, a DOCTYPE's declarations), books
// that are refused, and hostile books read under a hard memory limit.

#include "app/text/EpubText.h"
#include "app/text/TextFileReading.h"
#include "platform/base/Utf.h"
#include "support/Corpus.h"
#include "support/EpubBooks.h"
#include "support/Process.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace testsupport;

namespace {

// The book's files with `name` given `content` (added when it has none).
EpubFiles With(EpubFiles files, const std::string& name, const std::string& content)
{
    // `files` is a copy, so the caller's list stays as it was. A file that exists is changed in
    // place and keeps its position among the entries; a new one goes to the end.
    for (auto& file : files)
        if (file.first == name) {
            file.second = content;
            return files;
        }
    files.emplace_back(name, content);
    return files;
}

// One line for each chapter, its start and its title, so that a whole list can be compared, and
// printed on failure, as one string. The start is an offset into the book's text in UTF-16 units.
std::string Chapters(const EpubText& read)
{
    std::string out;
    for (const EpubChapter& chapter : read.chapters)
        out += std::to_string(chapter.start) + " " + Utf16ToUtf8(chapter.title) + "\n";
    return out;
}

}  // namespace

TEST(EpubTextTest, TheSpineInReadingOrderAsALineABlock)
{
    TempDir dir;
    const EpubText book = ReadEpubText(Archive(dir, Book()), 1 << 20);
    ASSERT_EQ(book.problem, EpubText::Problem::None);
    // The chapter offsets below can be counted here. The first line is 8 units with its line end
    // and the second 10, so the anchor in the first document falls at 18; the third line is 9, so
    // the second document starts at 27.
    EXPECT_EQ(Utf16ToUtf8(book.text), "第一回　宴桃园\n滚滚长江，东逝水。\n浪花 淘尽英雄。\n第二回\n是非成败\n转头空。\n");
    EXPECT_EQ(book.title, u"三国演义");
    EXPECT_EQ(book.author, u"罗贯中");
    auto chapters = Chapters;
    // The navigation document's top level; an entry into a document starts at its anchor.
    EXPECT_EQ(chapters(book), "0 第一回　宴桃园\n18 第一回（下）\n27 第二回\n");

    // An EPUB 2 book: its NCX.
    std::vector<std::pair<std::string, std::string>> epub2 = Book();
    // Goes by the order of Book()'s files: index 2 must be the package, and index 3 is given up to
    // the NCX below. A change of that order would overwrite other files.
    epub2[2].second = Package(R"(<item id="ncx" href="toc.ncx" media-type="application/x-dtbncx+xml"/>)"
                              R"(<item id="c1" href="text/c1.xhtml" media-type="application/xhtml+xml"/>)"
                              R"(<item id="c2" href="text/c2.xhtml" media-type="application/xhtml+xml"/>)",
                              R"(<itemref idref="c1"/><itemref idref="c2"/>)");
    // The 7 is the length of "<spine>". The attribute refers to the manifest item whose id is
    // "ncx".
    epub2[2].second.replace(epub2[2].second.find("<spine>"), 7, R"(<spine toc="ncx">)");
    // Two things are hidden in this NCX: an entry nested inside the first, which must not become a
    // chapter, and blanks around the second label, which must not reach its title.
    epub2[3] = {"OEBPS/toc.ncx",
                R"(<?xml version="1.0"?><ncx><navMap>)"
                R"(<navPoint id="a"><navLabel><text>第一回</text></navLabel><content src="text/c1.xhtml"/>)"
                R"(<navPoint id="b"><navLabel><text>不是顶层</text></navLabel><content src="text/c1.xhtml#more"/></navPoint>)"
                R"(</navPoint><navPoint id="c"><navLabel><text> 第二回 </text></navLabel>)"
                R"(<content src="text/c2.xhtml"/></navPoint></navMap></ncx>)"};
    const EpubText older = ReadEpubText(Archive(dir, epub2), 1 << 20);
    ASSERT_EQ(older.problem, EpubText::Problem::None);
    // The text comes from the spine's documents alone, so another kind of table of contents
    // changes the chapters and nothing else.
    EXPECT_EQ(older.text, book.text);
    EXPECT_EQ(chapters(older), "0 第一回\n27 第二回\n");

    // Entries out of the spine's order take their place in the text; one
    // whose anchor is missing starts at its document.
    const EpubText unordered = ReadEpubText(
        Archive(dir, With(Book(), "OEBPS/nav.xhtml",
                          Chapter(R"(<nav epub:type="toc"><ol><li><a href="text/c2.xhtml">第二回</a></li>)"
                                  R"(<li><a href="text/c1.xhtml#nowhere">第一回</a></li></ol></nav>)"))),
        1 << 20);
    EXPECT_EQ(chapters(unordered), "0 第一回\n27 第二回\n");

    // Opened as a text file is, whatever its name.
    testsupport::WriteBytes(dir / "book.txt", Archive(dir, Book()));
    const TextFileRead read = ReadTextFile((dir / "book.txt").string());
    EXPECT_EQ(read.problem, TextFileRead::Problem::None);
    EXPECT_EQ(read.text, book.text);
}

TEST(EpubTextTest, BooksThatAreRefused)
{
    TempDir dir;
    // An encryption record naming `file` (a chapter, or a font whose
    // obfuscation leaves the text readable).
    auto encryptedFile = [](const std::string& file) {
        // Only the record is added; the chapter's own bytes stay as Book() made them. What decides
        // is which file the record names: a document of the spine refuses the book, a font does
        // not.
        return R"(<encryption xmlns="urn:oasis:names:tc:opendocument:xmlns:container"><EncryptedData>)"
               R"(<EncryptionMethod Algorithm="aes128-cbc"/><CipherData><CipherReference URI=")" +
               file + R"("/></CipherData></EncryptedData></encryption>)";
    };
    const std::string book = Archive(dir, Book());
    // The second chapter long enough to be compressed, so that its data can be damaged.
    std::string longer;
    // The numbers make each paragraph differ a little from the others.
    for (int i = 0; i < 200; ++i)
        longer += "<p>是非成败转头空，青山依旧在，几度夕阳红。第" + std::to_string(i) + "段。</p>";
    const std::string longBook = Archive(dir, With(Book(), "OEBPS/text/c2.xhtml", Chapter(longer)));
    const std::string deep = [] {
        std::string package = Package(R"(<item id="c1" href="text/c1.xhtml" media-type="application/xhtml+xml"/>)",
                                      R"(<itemref idref="c1"/>)");
        std::string nested;
        // The elements are opened just before the manifest and never closed, so the manifest and
        // the spine lie 10,000 levels down.
        for (int i = 0; i < 10000; ++i)
            nested += "<x>";
        package.insert(package.find("<manifest>"), nested);
        return package;
    }();
    const struct Row {
        const char* what;
        std::string bytes;
        // Book()'s text is 41 UTF-16 units, and more in UTF-8 bytes, so a limit of 40 is passed by
        // either count. The row with 3 MiB of spaces has next to no text and still fails its limit
        // of 2 MiB, because the unpacked markup counts too.
        std::uint64_t limit;
        EpubText::Problem problem;
        // The paths in the archive of the documents that could not be read. Empty for the rows
        // whose problem is not a damaged part.
        std::vector<std::string> leftOut = {};
    } rows[] = {
        {"encrypted (DRM)",
         Archive(dir, With(Book(), "META-INF/encryption.xml", encryptedFile("OEBPS/text/c1.xhtml"))),
         1 << 20, EpubText::Problem::Encrypted},
        {"fonts obfuscated only: the text is readable",
         Archive(dir, With(Book(), "META-INF/encryption.xml", encryptedFile("OEBPS/fonts/kai.otf"))),
         1 << 20, EpubText::Problem::None},
        {"not an archive after its first entry", book.substr(0, 60) + std::string(200, 'x'), 1 << 20,
         EpubText::Problem::NotAnArchive},
        {"no container", Archive(dir, With(Book(), "META-INF/container.xml", "")), 1 << 20,
         EpubText::Problem::NotAnArchive},
        {"more text than the limit", book, 40, EpubText::Problem::TooLarge},
        {"markup unpacking past the limit, whatever its text",
         Archive(dir, With(Book(), "OEBPS/text/c2.xhtml", Chapter(std::string(3 << 20, ' ') + "短"))), 2 << 20,
         EpubText::Problem::TooLarge},
        {"a chapter outside the archive",
         Archive(dir, With(Book(), "OEBPS/content.opf",
                           Package(R"(<item id="c1" href="../../etc/passwd" media-type="application/xhtml+xml"/>)",
                                   R"(<itemref idref="c1"/>)"))),
         1 << 20, EpubText::Problem::PathOutside},
        {"a package that is not there", Archive(dir, With(Book(), "OEBPS/content.opf", "")), 1 << 20,
         EpubText::Problem::NoPackage},
        {"a package nested 10,000 deep", Archive(dir, With(Book(), "OEBPS/content.opf", deep)), 1 << 20,
         EpubText::Problem::NoPackage},
        {"a chapter's compressed data damaged", Damaged(longBook, "OEBPS/text/c2.xhtml"), 1 << 20,
         EpubText::Problem::DamagedPart, {"OEBPS/text/c2.xhtml"}},
        {"a chapter's checksum wrong", Damaged(book, "OEBPS/text/c1.xhtml", true), 1 << 20,
         EpubText::Problem::DamagedPart, {"OEBPS/text/c1.xhtml"}},
        {"a chapter missing from the archive",
         Archive(dir, [] {
             // With() can replace or add a file but not remove one, so the chapter is erased here.
             // The package still lists it, which is what makes it missing.
             EpubFiles files = Book();
             std::erase_if(files, [](const auto& file) { return file.first == "OEBPS/text/c1.xhtml"; });
             return files;
         }()),
         1 << 20, EpubText::Problem::DamagedPart, {"OEBPS/text/c1.xhtml"}},
    };
    for (const Row& row : rows) {
        // Without a third argument one damaged part refuses the whole book: the text stays empty,
        // and `leftOut` still names the part so that the user can be asked.
        const EpubText read = ReadEpubText(row.bytes, row.limit);
        EXPECT_EQ(read.problem, row.problem) << row.what;
        EXPECT_EQ(read.leftOut, row.leftOut) << row.what;
        if (row.problem != EpubText::Problem::None) {
            EXPECT_TRUE(read.text.empty()) << row.what;
        }
        // Allowed, a book with damaged parts is read without them, and says which.
        if (row.problem == EpubText::Problem::DamagedPart) {
            const EpubText allowed = ReadEpubText(row.bytes, row.limit, DamagedParts::LeaveOut);
            EXPECT_EQ(allowed.problem, EpubText::Problem::None) << row.what;
            EXPECT_EQ(allowed.leftOut, row.leftOut) << row.what;
            // The rows damage either the first or the second document, and this tells which one is
            // gone from the text that remains.
            const bool firstLeft = row.leftOut.front() == "OEBPS/text/c1.xhtml";
            // Nine bytes are three Chinese characters of three bytes each in UTF-8, enough to tell
            // which document the text now starts with.
            EXPECT_EQ(Utf16ToUtf8(allowed.text).substr(0, 9), firstLeft ? "第二回" : "第一回") << row.what;
            // Two of the three navigation entries lead into the first document and one into the
            // second. Without the first document one chapter is left, without the second two are.
            EXPECT_EQ(allowed.chapters.size(), firstLeft ? 1u : 2u) << row.what << ": " << Chapters(allowed);
        }
    }
}

// Documents as books hold them: in the encoding they declare or mark, with
// tags never closed, nested deep, or with declarations in their DOCTYPE.
TEST(EpubTextTest, DocumentsInTheirOwnEncodingsAndShapes)
{
    TempDir dir;
    auto utf16 = [](const std::u16string& text, bool bigEndian) {
        std::string bytes;
        // The mark is put in front as an ordinary unit, so it goes through the same byte order as
        // the text: FF FE for little endian, FE FF for big endian.
        for (char16_t unit : u"\uFEFF" + text) {
            const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
            bytes += bigEndian ? std::string{high, low} : std::string{low, high};
        }
        return bytes;
    };
    const std::u16string xhtml16 =
        u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><html><head><title>不读</title></head>"
        u"<body><p>滚滚长江</p><p>东逝水</p></body></html>";
    std::string unclosed = "<html><body>", unclosedText;
    for (int i = 1; i <= 300; ++i) {
        // Each line leaves one more <font> open, so the last is 300 deep. The line break in the
        // source after <br> must not add an empty line, as the expected text has one line end for
        // each.
        unclosed += "<font size=\"3\">第" + std::to_string(i) + "段。<br>\n";
        unclosedText += "第" + std::to_string(i) + "段。\n";
    }
    // The text at the bottom stands partly outside any paragraph of its own. It still becomes a
    // line, and the <p> after it starts another.
    std::string deep = "<html><body><p>开头</p>";
    for (int i = 0; i < 100000; ++i)
        deep += "<span>";
    deep += "最深处<p>深处的段落</p>";
    // In the DOCTYPE row both an entity's value and a comment contain "]>", so a reader that took
    // the first "]>" for the end of the declarations would let the rest of them into the text.
    const struct Row {
        const char* what;
        std::string document;
        std::string text;
    } rows[] = {
        {"UTF-16 LE with its mark and declaration", utf16(xhtml16, false), "滚滚长江\n东逝水\n"},
        {"UTF-16 BE with its mark and declaration", utf16(xhtml16, true), "滚滚长江\n东逝水\n"},
        // 你好 in GBK and in Big5.
        {"GBK in the XML declaration",
         "<?xml version=\"1.0\" encoding=\"GBK\"?><html><body><p>\xC4\xE3\xBA\xC3</p></body></html>", "你好\n"},
        {"GB2312 in <meta charset>, read as GB18030",
         "<html><head><meta charset=\"gb2312\"/><title>x</title></head><body><p>\xC4\xE3\xBA\xC3</p></body></html>",
         "你好\n"},
        {"Big5 in <meta http-equiv>",
         "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=big5\"/></head>"
         "<body><p>\xA7\x41\xA6\x6E</p></body></html>",
         "你好\n"},
        {"UTF-8 with its mark", "\xEF\xBB\xBF<html><body><p>你好</p></body></html>", "你好\n"},
        {"a DOCTYPE declaring entities: neither it nor the head's title is read",
         "<?xml version=\"1.0\"?><!DOCTYPE html [<!ENTITY nbsp \"&#160;\"><!ENTITY odd \"]>\">"
         "<!-- a ']>' in a comment -->]><html><head><title>书名</title></head>"
         "<body><p>甲&amp;乙&#20320;&nbsp;丙</p></body></html>",
         "甲&乙你\u00A0丙\n"},
        {"300 lines of tags never closed", unclosed, unclosedText},
        {"text 100,000 elements deep", deep, "开头\n最深处\n深处的段落\n"},
    };
    for (const Row& row : rows) {
        // The document takes the place of the second chapter, and the first stays as it is. Each
        // result must therefore begin with the untouched first chapter, which shows that the odd
        // document did not disturb its neighbour.
        const EpubText read = ReadEpubText(Archive(dir, With(Book(), "OEBPS/text/c2.xhtml", row.document)), 1 << 24);
        ASSERT_EQ(read.problem, EpubText::Problem::None) << row.what;
        const std::string text = Utf16ToUtf8(read.text);
        const std::string first = "第一回　宴桃园\n滚滚长江，东逝水。\n浪花 淘尽英雄。\n";
        // Has to stop the test on failure: the next line cuts the text at this length, and substr
        // throws when the text is shorter than that.
        ASSERT_EQ(text.substr(0, first.size()), first) << row.what;
        EXPECT_EQ(text.substr(first.size()), row.text) << row.what;
    }
}

// A book's names are what its markup holds: an entity it declares is never
// expanded, and a name past 1,000 characters is cut, saying so.
TEST(EpubTextTest, NamesAreTheMarkupsOwnTextCutTo1000Characters)
{
    TempDir dir;
    // The spine names no NCX here, unlike in the EPUB 2 book above; it is found through its
    // manifest item. The lengths 12 and 9 in the replacements below are the UTF-8 bytes of four
    // and three Chinese characters.
    std::string package = Package(R"(<item id="ncx" href="toc.ncx" media-type="application/x-dtbncx+xml"/>)"
                                  R"(<item id="c1" href="text/c1.xhtml" media-type="application/xhtml+xml"/>)",
                                  R"(<itemref idref="c1"/>)");
    package.insert(package.find("<package"), R"(<!DOCTYPE package [<!ENTITY e "展开">]>)");
    package.replace(package.find("三国演义"), 12, "三国&e;演义 &amp; &#20320;");
    std::string author;
    for (int i = 0; i < 1500; ++i)
        author += "罗";
    package.replace(package.find("罗贯中"), 9, author);
    // The NCX declares the same entity for itself, as declarations in the package do not reach
    // another document. Its label must come out as 第一回, with nothing where the reference stood.
    const std::string ncx = R"(<?xml version="1.0"?><!DOCTYPE ncx [<!ENTITY e "展开">]><ncx><navMap>)"
                            R"(<navPoint><navLabel><text>第一回&e;</text></navLabel><content src="text/c1.xhtml"/>)"
                            R"(</navPoint></navMap></ncx>)";
    const EpubText read =
        ReadEpubText(Archive(dir, With(With(Book(), "OEBPS/content.opf", package), "OEBPS/toc.ncx", ncx)), 1 << 20);
    ASSERT_EQ(read.problem, EpubText::Problem::None);
    // The declared entity leaves nothing behind, and the characters around it close up. The
    // predefined &amp; and the numeric reference are part of the markup itself and are decoded.
    EXPECT_EQ(read.title, u"三国演义 & 你");
    EXPECT_EQ(read.author, std::u16string(1000, u'罗'));
    EXPECT_EQ(Chapters(read), "0 第一回\n");
    // The author had 1,500 characters and is the one name cut; the title and the chapter's name
    // are within the limit and must not be reported.
    EXPECT_EQ(read.cut, std::vector<EpubText::Cut>{EpubText::Cut::Author});
}

namespace {

// Under AddressSanitizer and ThreadSanitizer, which bound only the child's
// time (RunInBoundedChild), the books are a tenth as large, to keep within
// the tests' time.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr std::uint64_t kShrunk = 10;
#else
// Divides the repetitions of the three repeated documents, and the zip bomb's limit along with
// them so that the bomb still passes it. The expected summaries hold for either value.
constexpr std::uint64_t kShrunk = 1;
#endif

// Reads `book` in a child process allowed `memoryBytes` of address space,
// its messages going to a file; a summary of what it read, or why it failed.
std::string ReadInChild(const std::string& book, std::uint64_t limit, unsigned long long memoryBytes, const TempDir& dir)
{
    const std::string messages = (dir / "messages").string();
    const std::string summary = RunInBoundedChild(
        [&] {
            // The reading happens in the child, and only this string comes back. The problem is
            // given as its number, so reordering the values of EpubText::Problem changes the
            // summaries expected below.
            const EpubText read = ReadEpubText(book, limit);
            return "problem " + std::to_string(static_cast<int>(read.problem)) + ", " +
                   std::to_string(read.text.size()) + " units, title " + Utf16ToUtf8(read.title) + ", chapters " +
                   Chapters(read);
        },
        memoryBytes, messages);
    // Whatever was printed while reading is added to the summary. A parser that complains thus
    // fails the comparison even when the book was read correctly; 200 bytes are enough to see what
    // it said.
    const std::string printed = ReadBytes(messages);
    return summary + (printed.empty() ? "" : "; printed: " + printed.substr(0, 200));
}

}  // namespace

// Books made to exhaust memory or time read in a process that may not take
// more than 1 GiB: each is read within it, quietly, or refused.
TEST(EpubTextTest, HostileBooksStayWithinAGigabyteAndSayNothing)
{
    TempDir dir;
    const std::string entity = "<!ENTITY big \"" + std::string(65536, 'x') + "\">";
    // With an entity of 65,536 bytes, 2,000 references would expand to about 131 MB and the 20,000
    // in the NCX label to about 1.3 GB, more than the child may take.
    auto referred = [](int times) {
        std::string refs;
        for (int i = 0; i < times; ++i)
            refs += "&big;";
        return refs;
    };
    std::string titled = Package(R"(<item id="ncx" href="toc.ncx" media-type="application/x-dtbncx+xml"/>)"
                                 R"(<item id="c1" href="text/c1.xhtml" media-type="application/xhtml+xml"/>)",
                                 R"(<itemref idref="c1"/>)");
    titled.insert(titled.find("<package"), "<!DOCTYPE package [" + entity + "]>");
    // The references stand in the middle of the title, so the expected 三国演义 shows both that they
    // were dropped and that the text after them was still read.
    titled.replace(titled.find("三国演义"), 12, "三国" + referred(2000) + "演义");
    const std::string ncx = "<?xml version=\"1.0\"?><!DOCTYPE ncx [" + entity +
                            "]><ncx><navMap><navPoint><navLabel><text>第一回" + referred(20000) +
                            "</text></navLabel><content src=\"text/c1.xhtml\"/></navPoint></navMap></ncx>";
    const EpubFiles entities = With(With(Book(), "OEBPS/content.opf", titled), "OEBPS/toc.ncx", ncx);
    // A billion laughs: ten references to ten references … to ten laughs, in the title.
    std::string laughs = Package(R"(<item id="c1" href="text/c1.xhtml" media-type="application/xhtml+xml"/>)",
                                 R"(<itemref idref="c1"/>)");
    std::string laughing = "<!ENTITY a0 \"哈哈哈哈哈哈哈哈哈哈\">";
    // Each entity is ten references to the one before, so a1 stands for 100 characters and a9 for
    // 10,000,000,000, from a package of a few hundred bytes of declarations.
    for (int i = 1; i <= 9; ++i) {
        std::string references;
        for (int j = 0; j < 10; ++j)
            references += "&a" + std::to_string(i - 1) + ";";
        laughing += "<!ENTITY a" + std::to_string(i) + " \"" + references + "\">";
    }
    laughs.insert(laughs.find("<package"), "<!DOCTYPE package [" + laughing + "]>");
    // The 10 is the length of "<dc:title>": the tag is written back with the reference right
    // behind it. Unlike the book with the 64 KB entity, this one is refused as a whole.
    laughs.replace(laughs.find("<dc:title>"), 10, "<dc:title>&a9;");
    // The large document comes second in the spine, after an ordinary chapter. The manifest lists
    // neither a navigation document nor an NCX, which is why the summaries of these books end with
    // no chapters.
    const std::string manifest = R"(<item id="c1" href="text/c1.xhtml" media-type="application/xhtml+xml"/>)"
                                 R"(<item id="big" href="text/big.xhtml" media-type="application/xhtml+xml"/>)";
    // The package names text/big.xhtml, but the file is not in this list. Each row hands its
    // content to Archive() as a RepeatedDocument, a piece of markup with the number of times to
    // repeat it.
    const EpubFiles withBig =
        With(Book(), "OEBPS/content.opf", Package(manifest, R"(<itemref idref="c1"/><itemref idref="big"/>)"));
    const struct Row {
        const char* what;
        std::string book;
        std::uint64_t limit;
        // The 29 units are the 27 of the first chapter, then 尾 and its line end. So 62,500,000
        // <br> tags in a row, 250 MB of markup, must add no empty lines to the text.
        std::string summary;
    } rows[] = {
        {"2,000 references to a 64 KB entity in the title, 20,000 in an NCX label", Archive(dir, entities),
         kMaxTextFileBytes, "problem 0, 27 units, title 三国演义, chapters 0 第一回\n"},
        {"a billion laughs in the package", Archive(dir, With(Book(), "OEBPS/content.opf", laughs)),
         kMaxTextFileBytes, "problem 5, 0 units, title , chapters "},
        {"250 MB of <br> in a small file",
         Archive(dir, withBig, RepeatedDocument{"OEBPS/text/big.xhtml", "<html><body>", "<br>", "尾</body></html>", 62'500'000 / kShrunk}),
         kMaxTextFileBytes, "problem 0, 29 units, title 三国演义, chapters "},
        {"1,000,000 elements nested",
         Archive(dir, withBig, RepeatedDocument{"OEBPS/text/big.xhtml", "<html><body>", "<b>", "尾", 1'000'000 / kShrunk}),
         kMaxTextFileBytes, "problem 0, 29 units, title 三国演义, chapters "},
        {"a zip bomb: 270 MB of spaces", Archive(dir, withBig, RepeatedDocument{"OEBPS/text/big.xhtml", "", " ", "", 270'000'000 / kShrunk}),
         kMaxTextFileBytes / kShrunk, "problem 3, 0 units, title , chapters "},
    };
    // 1ULL << 30 is the 1 GiB of address space the child may take. The summary is compared whole,
    // so a child that fails, a wrong count or a printed message each break the row.
    for (const Row& row : rows)
        EXPECT_EQ(ReadInChild(row.book, row.limit, 1ULL << 30, dir), row.summary) << row.what;
}
