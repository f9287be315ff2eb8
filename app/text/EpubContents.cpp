#include "app/text/EpubContents.h"

#include "app/text/EpubMarkup.h"
#include "app/text/ZipArchive.h"
#include "platform/base/Utf.h"

#include <algorithm>
#include <optional>

namespace epub {

namespace {

// The EPUB 3 navigation document's "toc" nav (or its first nav): the items
// of its outermost list.
TocEntries NavEntries(const xmlNode* root, bool& cut)
{
    // The tolerant HTML parser knows no namespaces: epub:type is a name of its own.
    auto isToc = [](const xmlNode* node) {
        return (Attribute(node, "epub:type") + " " + Attribute(node, "type")).find("toc") != std::string::npos;
    };
    const xmlNode* first = nullptr;
    const xmlNode* toc = nullptr;
    ForEachElement(root, [&](const xmlNode* node) {
        if (!NameIs(node, "nav"))
            return;
        if (!first)
            first = node;
        if (!toc && isToc(node))
            toc = node;
    });
    const xmlNode* nav = toc ? toc : first;
    const xmlNode* list = nav ? FirstElement(nav->children, "ol") : nullptr;
    TocEntries entries;
    for (const xmlNode* item = list ? list->children : nullptr; item; item = item->next) {
        if (!NameIs(item, "li"))
            continue;
        if (const xmlNode* link = FirstChild(item, "a"))
            entries.emplace_back(Name(link, cut), Attribute(link, "href"));
    }
    return entries;
}

// The EPUB 2 NCX's navPoints directly in its navMap.
TocEntries NcxEntries(const xmlNode* root, bool& cut)
{
    const xmlNode* map = FirstElement(root, "navMap");
    TocEntries entries;
    for (const xmlNode* point = map ? map->children : nullptr; point; point = point->next) {
        if (!NameIs(point, "navPoint"))
            continue;
        const xmlNode* label = FirstChild(FirstChild(point, "navLabel"), "text");
        if (const xmlNode* content = FirstChild(point, "content"))
            entries.emplace_back(label ? Name(label, cut) : std::string(), Attribute(content, "src"));
    }
    return entries;
}

// A chapter of the table of contents where the text has it.
struct ChapterStart {
    std::size_t start;
    std::string title;
    bool atAnchor;  // where the entry points, not its document's start for a missing anchor
};

// The chapters in the order of the text. Entries out of the spine's order
// take their place in it; of entries starting at the same place, the last
// that points there itself wins (a document without text gives way to the
// next), else the first one placed at its document's start for want of its
// anchor.
std::vector<ChapterStart> InTextOrder(std::vector<ChapterStart> starts, std::size_t textSize)
{
    std::stable_sort(starts.begin(), starts.end(),
                     [](const ChapterStart& a, const ChapterStart& b) { return a.start < b.start; });
    std::vector<ChapterStart> out;
    for (ChapterStart& start : starts) {
        if (start.start >= textSize)
            continue;
        if (!out.empty() && out.back().start == start.start) {
            if (start.atAnchor)
                out.back() = std::move(start);
            continue;
        }
        out.push_back(std::move(start));
    }
    return out;
}

}  // namespace

Contents ReadContents(zip_t* archive, const Package& package)
{
    Contents contents;
    for (const auto& [id, item] : package.manifest) {
        const bool nav = (" " + item.properties + " ").find(" nav ") != std::string::npos;
        const bool ncx = id == package.ncxId || item.mediaType == "application/x-dtbncx+xml";
        if (!nav && !(ncx && contents.path.empty()))
            continue;
        const std::optional<std::string> path = Resolve(package.path, item.href);
        const std::optional<std::string> markup = path ? ReadZipEntry(archive, *path, kLargestMarkupFile) : std::nullopt;
        if (!markup)
            continue;
        const Document document = nav ? ParseHtml(*markup) : ParseXml(*markup);
        if (!document)
            continue;
        bool cut = false;
        TocEntries found = nav ? NavEntries(xmlDocGetRootElement(document.get()), cut)
                               : NcxEntries(xmlDocGetRootElement(document.get()), cut);
        if (found.empty())
            continue;
        contents.entries = std::move(found);
        contents.path = *path;
        contents.labelCut = cut;
        if (nav)
            break;  // the navigation document is preferred
    }
    for (const auto& [entryTitle, href] : contents.entries) {
        const std::size_t hash = href.find('#');
        const std::optional<std::string> path = Resolve(contents.path, href.substr(0, hash));
        const std::string id = hash == std::string::npos ? std::string() : href.substr(hash + 1);
        contents.targets.emplace_back(path.value_or(std::string()), id);
        if (path && !id.empty())
            contents.wantedIds[*path].insert(id);
    }
    return contents;
}

std::vector<BookChapter> ChaptersOf(const Contents& contents,
                                    const std::map<std::string, std::size_t>& documentStarts,
                                    const std::map<std::pair<std::string, std::string>, std::size_t>& anchors,
                                    std::size_t textSize)
{
    std::vector<ChapterStart> starts;
    for (std::size_t i = 0; i < contents.entries.size(); ++i) {
        const auto& [path, id] = contents.targets[i];
        const auto document = documentStarts.find(path);
        if (document == documentStarts.end())
            continue;  // not in the spine, or left out
        const auto anchor = id.empty() ? anchors.end() : anchors.find({path, id});
        if (anchor != anchors.end())
            starts.push_back({anchor->second, contents.entries[i].first, true});
        else
            starts.push_back({document->second, contents.entries[i].first, id.empty()});
    }
    std::vector<BookChapter> chapters;
    for (ChapterStart& start : InTextOrder(std::move(starts), textSize))
        chapters.push_back({start.start, Utf8ToUtf16Replacing(start.title)});
    return chapters;
}

}  // namespace epub
