/*
 * Builds EPUB archives in memory for tests, and broken copies of them. Book and ChapterBook
 * assemble lists of names and contents out of the container, package and chapter templates;
 * Archive hands such a list to libzip, which writes a file in the test's folder whose bytes are
 * then read back. A very large document is never held whole: libzip pulls it piece by piece
 * through a callback while the archive is being closed. Damaged works on the finished bytes alone,
 * finding its way by the ZIP headers, and leaves the archive's length as it was.
 */
#include "support/EpubBooks.h"

#include <gtest/gtest.h>

#include <zip.h>

#include <algorithm>
#include <string_view>

namespace testsupport {

namespace {

// What libzip hands back to Generate on each call. The document is a copy, so it lives as long as
// the source does, and `at` counts bytes from the start of the document as it would be if written
// out whole.
struct Stream {
    RepeatedDocument document;
    std::uint64_t at = 0;
};

// Makes the document of RepeatedDocument as libzip asks for its bytes.
zip_int64_t Generate(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto* stream = static_cast<Stream*>(state);
    const RepeatedDocument& document = stream->document;
    // Worked out from the parts, so the length is known without making the document.
    const std::uint64_t size = document.head.size() + document.unit.size() * document.count + document.tail.size();
    switch (command) {
    // Opening rewinds, so a source opened again gives the same bytes from the start.
    case ZIP_SOURCE_OPEN: stream->at = 0; return 0;
    case ZIP_SOURCE_READ: {
        char* out = static_cast<char*>(data);
        zip_uint64_t made = 0;
        const std::uint64_t bodyEnd = document.head.size() + document.unit.size() * document.count;
        while (made < length && stream->at < size) {
            // With a head of 10 bytes, a unit of 4 repeated 3 times and a tail of 5, bodyEnd is 22
            // and size 27: at 17 gives (17 - 10) % 4 = 3, the unit's last byte, and at 22 the tail
            // begins. An empty unit makes bodyEnd equal the head's size, so the remainder by zero
            // is never reached.
            const std::uint64_t at = stream->at;
            // A piece of the head, of one unit, or of the tail.
            const std::string_view from =
                at < document.head.size() ? std::string_view(document.head).substr(at)
                : at < bodyEnd ? std::string_view(document.unit).substr((at - document.head.size()) % document.unit.size())
                               : std::string_view(document.tail).substr(at - bodyEnd);
            // Never zero inside the loop, since `from` holds at least one byte while `at` is below
            // `size`; so each turn moves on. A unit cut short by a full buffer goes on at the same
            // byte in the next call.
            const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(from.size(), length - made));
            std::copy_n(from.data(), piece, out + made);
            made += piece;
            stream->at += piece;
        }
        // Zero once the document is used up, which libzip takes as its end.
        return static_cast<zip_int64_t>(made);
    }
    case ZIP_SOURCE_CLOSE: return 0;
    case ZIP_SOURCE_STAT: {
        zip_stat_t* stat = static_cast<zip_stat_t*>(data);
        zip_stat_init(stat);
        stat->size = size;
        // libzip trusts only the fields flagged here; the others stay unknown.
        stat->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    // The source owns its Stream, and this is the last command it gets, so the state must not be
    // touched afterwards.
    case ZIP_SOURCE_FREE: delete stream; return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_FREE, ZIP_SOURCE_SUPPORTS, -1);
    default: return -1;
    }
}

// Entries follow the order of `files`, so "mimetype" comes first only when the caller lists it
// first. Each call replaces book.epub in `dir`; the returned bytes are the lasting result.
std::string MakeArchive(const TempDir& dir, const EpubFiles& files, Mimetype mimetype,
                        const RepeatedDocument* repeated)
{
    const std::string path = (dir / "book.epub").string();
    std::filesystem::remove(path);
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(archive, nullptr);
    for (const auto& [name, content] : files) {
        // The final 0 leaves the buffer with the caller: libzip does not copy it and reads it only
        // in zip_close, so `files` must stay unchanged until then.
        zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
        const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
        EXPECT_GE(index, 0) << name;
        if (name != "mimetype")
            continue;
        const auto entry = static_cast<zip_uint64_t>(index);
        zip_set_file_compression(archive, entry, mimetype == Mimetype::Compressed ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
        if (mimetype == Mimetype::StoredWithExtraField) {
            // What zip writes without -X: the files' times and owners.
            const zip_uint8_t times[] = {3, 0, 0, 0, 0, 0, 0, 0, 0};
            // Written to the local header only, 4 bytes of field header and 9 of data. The entry's
            // content, when first in the archive, then starts at byte 51 instead of 30 + 8 = 38.
            EXPECT_EQ(zip_file_extra_field_set(archive, entry, 0x5455, ZIP_EXTRA_FIELD_NEW, times, sizeof times,
                                               ZIP_FL_LOCAL),
                      0);
        }
    }
    if (repeated) {
        // The Stream takes its own copy of the document, and Generate deletes it when libzip frees
        // the source.
        zip_source_t* source = zip_source_function(archive, Generate, new Stream{*repeated});
        EXPECT_GE(zip_file_add(archive, repeated->name.c_str(), source, ZIP_FL_ENC_UTF_8), 0);
    }
    // Everything is read, compressed and written here, Generate's calls included, so the file can
    // be read back only after this.
    EXPECT_EQ(zip_close(archive), 0);
    return testsupport::ReadBytes(path);
}

}  // namespace

// An archive of `files` (name → content), "mimetype" stored unless asked
// otherwise, as the EPUB format wants it.
std::string Archive(const TempDir& dir, const EpubFiles& files, Mimetype mimetype)
{
    return MakeArchive(dir, files, mimetype, nullptr);
}

std::string Archive(const TempDir& dir, const EpubFiles& files, const RepeatedDocument& document)
{
    return MakeArchive(dir, files, Mimetype::Stored, &document);
}

// `archive` is taken by value, so the caller's bytes stay whole and one archive can be damaged in
// several ways.
std::string Damaged(std::string archive, const std::string& name, bool checksumOnly)
{
    // The entry's local header: its checksum at 14, its sizes, its name at 30.
    std::size_t local = std::string::npos;
    for (std::size_t at = archive.find("PK\x03\x04"); at != std::string::npos; at = archive.find("PK\x03\x04", at + 4))
        if (archive.compare(at + 30, name.size(), name) == 0) {
            local = at;
            break;
        }
    EXPECT_NE(local, std::string::npos) << name;
    // ZIP numbers have their lowest byte first, hence the walk from the last byte down: 2C 01
    // gives 1 * 256 + 44 = 300. The cast keeps bytes from 80 up from counting as negative.
    auto number = [&](std::size_t at, int bytes) {
        std::size_t value = 0;
        for (int i = bytes - 1; i >= 0; --i)
            value = value * 256 + static_cast<unsigned char>(archive[at + i]);
        return value;
    };
    if (checksumOnly) {
        // In the local header and in the central directory's record of it.
        archive[local + 14] = static_cast<char>(archive[local + 14] ^ 0x5A);
        // The central record holds the checksum at 16 and the name at 46. The same XOR as above
        // keeps both records in agreement, so only the data contradicts them.
        for (std::size_t at = archive.find("PK\x01\x02"); at != std::string::npos; at = archive.find("PK\x01\x02", at + 4))
            if (archive.compare(at + 46, name.size(), name) == 0)
                archive[at + 16] = static_cast<char>(archive[at + 16] ^ 0x5A);
        return archive;
    }
    // Both lengths come from the header, as an extra field may stand between name and data. A name
    // of 19 bytes without one puts the data at local + 49.
    const std::size_t data = local + 30 + number(local + 26, 2) + number(local + 28, 2);
    const std::size_t size = number(local + 18, 4);
    EXPECT_GT(size, 8u) << name;
    // For 100 compressed bytes this overwrites 25 to 32. Headers and directory stay as they were,
    // so the damage shows only when the entry itself is read.
    for (std::size_t i = size / 4; i < size / 4 + 8 && i < size; ++i)
        archive[data + i] = '\xFF';
    return archive;
}
// A string built at program start: another source file's static initialiser must not rely on it,
// nor on Book or ChapterBook, which copy it.
const std::string kContainer =
    R"(<?xml version="1.0"?><container version="1.0" xmlns="urn:oasis:names:tc:opendocument:xmlns:container">)"
    R"(<rootfiles><rootfile full-path="OEBPS/content.opf" media-type="application/oebps-package+xml"/></rootfiles>)"
    R"(</container>)";

// The arguments are pasted in as they are, so they must already be well-formed XML with special
// characters escaped.
std::string Package(const std::string& manifest, const std::string& spine, const std::string& metadata)
{
    // Namespaces are named as a book names them, by URN here: the reader
    // goes by the elements' own names.
    return R"(<?xml version="1.0" encoding="UTF-8"?><package xmlns="urn:test:opf" version="3.0">)"
           R"(<metadata xmlns:dc="urn:test:dc"><dc:title>三国演义</dc:title>)"
           R"(<dc:creator>罗贯中</dc:creator>)" +
           metadata + "</metadata><manifest>" + manifest + "</manifest><spine>" + spine + "</spine></package>";
}

std::string Chapter(const std::string& body)
{
    return R"(<?xml version="1.0" encoding="UTF-8"?><html><head>)"
           R"(<title>不读</title><style>p { color: red }</style></head><body>)" +
           body + "</body></html>";
}

std::vector<std::pair<std::string, std::string>> Book()
{
    // The manifest lists c2 before c1 and the spine the reverse, so a reader that follows the
    // manifest gets the chapters in the wrong order. Likewise the landmarks list stands before the
    // real contents, and one link is nested a level down, to catch a reader that takes the first
    // list or every link.
    return {
        {"mimetype", "application/epub+zip"},
        {"META-INF/container.xml", kContainer},
        {"OEBPS/content.opf",
         Package(R"(<item id="nav" href="nav.xhtml" properties="nav" media-type="application/xhtml+xml"/>)"
                 R"(<item id="c2" href="text/c2.xhtml" media-type="application/xhtml+xml"/>)"
                 R"(<item id="c1" href="text/c1.xhtml" media-type="application/xhtml+xml"/>)",
                 R"(<itemref idref="c1"/><itemref idref="c2"/><itemref idref="nav" linear="no"/>)")},
        {"OEBPS/nav.xhtml",
         Chapter(R"(<nav epub:type="landmarks"><ol><li><a href="text/c2.xhtml">不是目录</a></li></ol></nav>)"
                 R"(<nav epub:type="toc"><h1>目录</h1><ol><li><a href="text/c1.xhtml">第一回　宴桃园</a>)"
                 R"(<ol><li><a href="text/c1.xhtml#more">不是顶层</a></li></ol></li>)"
                 R"(<li><a href="text/c1.xhtml#more">第一回（下）</a></li><li><a href="text/c2.xhtml">第二回</a></li></ol></nav>)")},
        {"OEBPS/text/c1.xhtml",
         Chapter(R"(<h1>第一回　宴桃园</h1><p>滚滚<ruby>长<rp>(</rp><rt>cháng</rt><rp>)</rp></ruby>江，)"
                 R"(<span>东逝水</span>。</p><script>document.write("不读")</script><img src="a.png" alt="不读"/>)"
                 "<p id=\"more\">\n  浪花\n  淘尽英雄。</p>")},
        {"OEBPS/text/c2.xhtml", Chapter(R"(<div><h2>第二回</h2>是非成败<br/>转头空。</div>)")},
    };
}

}  // namespace testsupport

namespace testsupport {

// Titles and paragraphs go into the markup unescaped. With no chapters, the spine and the contents
// list are empty.
EpubFiles ChapterBook(const std::vector<std::pair<std::string, std::vector<std::string>>>& chapters)
{
    std::string manifest = R"(<item id="nav" href="nav.xhtml" properties="nav" media-type="application/xhtml+xml"/>)";
    std::string spine, toc;
    EpubFiles documents;
    for (std::size_t k = 0; k < chapters.size(); ++k) {
        // One name serves as manifest id, spine reference and file name: the first chapter is c1,
        // at OEBPS/c1.xhtml, while links say c1.xhtml, being relative to the package's folder.
        const std::string name = "c" + std::to_string(k + 1);
        manifest += "<item id=\"" + name + "\" href=\"" + name + ".xhtml\" media-type=\"application/xhtml+xml\"/>";
        spine += "<itemref idref=\"" + name + "\"/>";
        toc += "<li><a href=\"" + name + ".xhtml\">" + chapters[k].first + "</a></li>";
        std::string body = "<h1>" + chapters[k].first + "</h1>";
        for (const std::string& paragraph : chapters[k].second)
            body += "<p>" + paragraph + "</p>";
        documents.emplace_back("OEBPS/" + name + ".xhtml", Chapter(body));
    }
    // "mimetype" must stay at the head of this list, since the archive keeps its order. The
    // navigation document is in the manifest but not in the spine, so it is no part of the reading
    // order.
    EpubFiles files = {
        {"mimetype", "application/epub+zip"},
        {"META-INF/container.xml", kContainer},
        {"OEBPS/content.opf", Package(manifest, spine)},
        {"OEBPS/nav.xhtml", Chapter(R"(<nav epub:type="toc"><ol>)" + toc + "</ol></nav>")},
    };
    files.insert(files.end(), documents.begin(), documents.end());
    return files;
}

}  // namespace testsupport
