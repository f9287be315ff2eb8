// The EPUB reader fed with libFuzzer's inputs. Most inputs are no archive at
// all, so the first byte chooses what the rest becomes: the whole book, or
// one part of a valid book made here in memory (a document of its spine, its
// package document, its NCX, its navigation document or its container), so
// that every parser of the reader is reached.

#include "app/text/EpubText.h"

#include <zip.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

const std::string kContainer =
    R"(<?xml version="1.0"?><container version="1.0" xmlns="urn:oasis:names:tc:opendocument:xmlns:container">)"
    R"(<rootfiles><rootfile full-path="OEBPS/content.opf" media-type="application/oebps-package+xml"/></rootfiles>)"
    R"(</container>)";

const std::string kPackage =
    R"(<?xml version="1.0" encoding="UTF-8"?><package xmlns="urn:test:opf" version="3.0">)"
    R"(<metadata xmlns:dc="urn:test:dc"><dc:title>书</dc:title><dc:creator>人</dc:creator>)"
    R"(</metadata><manifest><item id="nav" href="nav.xhtml" properties="nav" media-type="application/xhtml+xml"/>)"
    R"(<item id="ncx" href="toc.ncx" media-type="application/x-dtbncx+xml"/>)"
    R"(<item id="c1" href="c1.xhtml" media-type="application/xhtml+xml"/>)"
    R"(<item id="c2" href="c2.xhtml" media-type="application/xhtml+xml"/></manifest>)"
    R"(<spine toc="ncx"><itemref idref="c1"/><itemref idref="c2"/></spine></package>)";

const std::string kNcx =
    R"(<?xml version="1.0"?><ncx><navMap><navPoint><navLabel><text>一</text></navLabel><content src="c1.xhtml"/>)"
    R"(</navPoint><navPoint><navLabel><text>二</text></navLabel><content src="c2.xhtml#b"/></navPoint></navMap></ncx>)";

const std::string kNav =
    R"(<html><body><nav epub:type="toc"><ol><li><a href="c1.xhtml">一</a></li>)"
    R"(<li><a href="c2.xhtml#b">二</a></li></ol></nav></body></html>)";

const std::string kDocument = R"(<html><body><p>第一章</p><p id="b">第二节</p></body></html>)";

// A ZIP archive of `files`, stored, made in memory.
std::string Zip(const std::vector<std::pair<std::string, std::string_view>>& files)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_source_keep(buffer);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    for (const auto& [name, content] : files) {
        zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
        const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    zip_close(archive);
    std::string bytes;
    if (zip_source_open(buffer) == 0) {
        char chunk[65536];
        for (zip_int64_t got; (got = zip_source_read(buffer, chunk, sizeof chunk)) > 0;)
            bytes.append(chunk, static_cast<std::size_t>(got));
        zip_source_close(buffer);
    }
    zip_source_free(buffer);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const int part = data[0] % 6;
    if (part == 5) {
        (void)ReadEpubText(input, 1 << 20, DamagedParts::LeaveOut);
        return 0;
    }
    std::vector<std::pair<std::string, std::string_view>> files = {
        {"mimetype", "application/epub+zip"},
        {"META-INF/container.xml", part == 0 ? input : std::string_view(kContainer)},
        {"OEBPS/content.opf", part == 1 ? input : std::string_view(kPackage)},
        {"OEBPS/toc.ncx", part == 2 ? input : std::string_view(kNcx)},
        {"OEBPS/nav.xhtml", part == 3 ? input : std::string_view(kNav)},
        {"OEBPS/c1.xhtml", kDocument},
        {"OEBPS/c2.xhtml", part == 4 ? input : std::string_view(kDocument)},
    };
    const std::string book = Zip(files);
    (void)ReadEpubText(book, 1 << 20, DamagedParts::Refuse);
    return 0;
}
