#include "support/EpubBooks.h"

#include <gtest/gtest.h>

#include <zip.h>

namespace testsupport {

// An archive of `files` (name → content), "mimetype" first and stored, as
// the EPUB format wants it.
std::string Archive(const TempDir& dir, const std::vector<std::pair<std::string, std::string>>& files)
{
    const std::string path = (dir / "book.epub").string();
    std::filesystem::remove(path);
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(archive, nullptr);
    for (const auto& [name, content] : files) {
        zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
        const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
        EXPECT_GE(index, 0) << name;
        if (name == "mimetype")
            zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    EXPECT_EQ(zip_close(archive), 0);
    return testsupport::ReadBytes(path);
}

const std::string kContainer =
    R"(<?xml version="1.0"?><container version="1.0" xmlns="urn:oasis:names:tc:opendocument:xmlns:container">)"
    R"(<rootfiles><rootfile full-path="OEBPS/content.opf" media-type="application/oebps-package+xml"/></rootfiles>)"
    R"(</container>)";

std::string Package(const std::string& manifest, const std::string& spine)
{
    // Namespaces are named as a book names them, by URN here: the reader
    // goes by the elements' own names.
    return R"(<?xml version="1.0" encoding="UTF-8"?><package xmlns="urn:test:opf" version="3.0">)"
           R"(<metadata xmlns:dc="urn:test:dc"><dc:title>三国演义</dc:title>)"
           R"(<dc:creator>罗贯中</dc:creator></metadata><manifest>)" +
           manifest + "</manifest><spine>" + spine + "</spine></package>";
}

std::string Chapter(const std::string& body)
{
    return R"(<?xml version="1.0" encoding="UTF-8"?><html><head>)"
           R"(<title>不读</title><style>p { color: red }</style></head><body>)" +
           body + "</body></html>";
}

std::vector<std::pair<std::string, std::string>> Book()
{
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

EpubFiles ChapterBook(const std::vector<std::pair<std::string, std::vector<std::string>>>& chapters)
{
    std::string manifest = R"(<item id="nav" href="nav.xhtml" properties="nav" media-type="application/xhtml+xml"/>)";
    std::string spine, toc;
    EpubFiles documents;
    for (std::size_t k = 0; k < chapters.size(); ++k) {
        const std::string name = "c" + std::to_string(k + 1);
        manifest += "<item id=\"" + name + "\" href=\"" + name + ".xhtml\" media-type=\"application/xhtml+xml\"/>";
        spine += "<itemref idref=\"" + name + "\"/>";
        toc += "<li><a href=\"" + name + ".xhtml\">" + chapters[k].first + "</a></li>";
        std::string body = "<h1>" + chapters[k].first + "</h1>";
        for (const std::string& paragraph : chapters[k].second)
            body += "<p>" + paragraph + "</p>";
        documents.emplace_back("OEBPS/" + name + ".xhtml", Chapter(body));
    }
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
