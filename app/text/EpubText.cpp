#include "app/text/EpubText.h"

#include "platform/base/Utf.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace {

using Problem = EpubText::Problem;

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

struct DocumentFreer {
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};
using Document = std::unique_ptr<xmlDoc, DocumentFreer>;

// Reads an entry of the archive, never more than `room` bytes: a declared
// size is not believed. Nothing when it is missing or cannot be read; `over`
// when it holds more than `room`.
std::optional<std::string> ReadEntry(zip_t* archive, const std::string& name, std::uint64_t room, bool& over)
{
    over = false;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(archive, name.c_str(), 0, &stat) != 0)
        return std::nullopt;
    if ((stat.valid & ZIP_STAT_SIZE) && stat.size > room) {
        over = true;
        return std::nullopt;
    }
    zip_file_t* file = zip_fopen(archive, name.c_str(), 0);
    if (!file)
        return std::nullopt;
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const zip_int64_t got = zip_fread(file, buffer, sizeof buffer);
        if (got < 0) {
            zip_fclose(file);
            return std::nullopt;
        }
        if (got == 0)
            break;
        if (bytes.size() + static_cast<std::uint64_t>(got) > room) {
            over = true;
            zip_fclose(file);
            return std::nullopt;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    zip_fclose(file);
    return bytes;
}

Document ParseXml(const std::string& bytes)
{
    // No network, no external entities: a book's markup is data only.
    return Document(xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_RECOVER));
}

// The tolerant HTML parser: books are often not well-formed XHTML.
Document ParseHtml(const std::string& bytes)
{
    return Document(htmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, "UTF-8",
                                   HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET));
}

bool NameIs(const xmlNode* node, const char* name)
{
    return node->type == XML_ELEMENT_NODE && xmlStrcasecmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

std::string Attribute(const xmlNode* node, const char* name)
{
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    if (!value)
        return {};
    std::string out(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return out;
}

std::string Content(const xmlNode* node)
{
    xmlChar* value = xmlNodeGetContent(node);
    if (!value)
        return {};
    std::string out(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return out;
}

// Markup nested deeper than any book's is not followed: a hostile file
// cannot exhaust the stack.
constexpr int kDeepestElement = 256;

template <class Visit>
void ForEachElement(const xmlNode* node, Visit&& visit, int depth = 0)
{
    if (depth > kDeepestElement)
        return;
    for (; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        visit(node);
        ForEachElement(node->children, visit, depth + 1);
    }
}

// The first element named `name` at or under `node` and its followers, in
// document order; null when there is none.
const xmlNode* FirstElement(const xmlNode* node, const char* name)
{
    const xmlNode* found = nullptr;
    ForEachElement(node, [&](const xmlNode* element) {
        if (!found && NameIs(element, name))
            found = element;
    });
    return found;
}

// The path of `href` relative to the folder of `base`, inside the archive;
// nothing when it leaves the archive.
std::optional<std::string> Resolve(const std::string& base, std::string href)
{
    href = href.substr(0, href.find('#'));
    // Percent-escapes in hrefs name the bytes of the entry's name.
    std::string decoded;
    for (std::size_t i = 0; i < href.size(); ++i) {
        if (href[i] == '%' && i + 2 < href.size() && std::isxdigit(static_cast<unsigned char>(href[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(href[i + 2]))) {
            decoded += static_cast<char>(std::stoi(href.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            decoded += href[i];
        }
    }
    if (decoded.empty() || decoded.front() == '/' || decoded.find("://") != std::string::npos)
        return std::nullopt;
    std::vector<std::string> parts;
    const std::size_t slash = base.rfind('/');
    std::string path = (slash == std::string::npos ? std::string() : base.substr(0, slash + 1)) + decoded;
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string part = path.substr(start, end - start);
        if (part == "..") {
            if (parts.empty())
                return std::nullopt;
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string out;
    for (const std::string& part : parts)
        out += (out.empty() ? "" : "/") + part;
    return out;
}

bool IsBlock(const xmlNode* node)
{
    static const char* const kBlocks[] = {"p",     "div",     "h1",    "h2",      "h3",         "h4",     "h5",
                                          "h6",    "li",      "br",    "tr",      "blockquote", "section", "article",
                                          "aside", "header",  "footer", "pre",    "hr",         "dt",     "dd",
                                          "table", "ul",      "ol",    "figure",  "figcaption", "nav",    "body"};
    for (const char* name : kBlocks)
        if (NameIs(node, name))
            return true;
    return false;
}

bool IsNotRead(const xmlNode* node)
{
    static const char* const kSkipped[] = {"script", "style", "head", "rt", "rp", "img", "svg", "math", "object", "audio", "video"};
    for (const char* name : kSkipped)
        if (NameIs(node, name))
            return true;
    return false;
}

// Where the elements with an id start in the text, by "path#id".
using Anchors = std::map<std::string, std::size_t>;

// Appends the text under `node`, block elements on lines of their own,
// noting where each element with an id starts.
void AppendText(const xmlNode* node, std::string& out, const std::string& path, Anchors& anchors, int depth = 0)
{
    if (depth > kDeepestElement)
        return;
    auto newLine = [&] {
        while (!out.empty() && out.back() == ' ')
            out.pop_back();
        if (!out.empty() && out.back() != '\n')
            out += '\n';
    };
    for (; node; node = node->next) {
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
            // Runs of spaces and line breaks in markup are one space.
            for (const xmlChar* c = node->content; c && *c; ++c) {
                const bool space = *c == ' ' || *c == '\t' || *c == '\n' || *c == '\r';
                if (!space)
                    out += static_cast<char>(*c);
                else if (!out.empty() && out.back() != ' ' && out.back() != '\n')
                    out += ' ';
            }
            continue;
        }
        if (node->type != XML_ELEMENT_NODE || IsNotRead(node))
            continue;
        const bool block = IsBlock(node);
        if (block)
            newLine();
        if (const std::string id = Attribute(node, "id"); !id.empty())
            anchors.emplace(path + "#" + id, out.size());
        AppendText(node->children, out, path, anchors, depth + 1);
        if (block)
            newLine();
    }
}

std::string Collapsed(const std::string& text)
{
    std::string out;
    for (char c : text) {
        const bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r';
        if (!space)
            out += c;
        else if (!out.empty() && out.back() != ' ')
            out += ' ';
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

const xmlNode* FirstChild(const xmlNode* node, const char* name)
{
    for (const xmlNode* child = node ? node->children : nullptr; child; child = child->next)
        if (NameIs(child, name))
            return child;
    return nullptr;
}

// A table of contents' top-level entries: the title and the href.
using TocEntries = std::vector<std::pair<std::string, std::string>>;

// The EPUB 3 navigation document's "toc" nav (or its first nav): the items
// of its outermost list.
TocEntries NavEntries(const xmlNode* root)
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
        const xmlNode* link = FirstChild(item, "a");
        if (link)
            entries.emplace_back(Collapsed(Content(link)), Attribute(link, "href"));
    }
    return entries;
}

// The EPUB 2 NCX's navPoints directly in its navMap.
TocEntries NcxEntries(const xmlNode* root)
{
    const xmlNode* map = FirstElement(root, "navMap");
    TocEntries entries;
    for (const xmlNode* point = map ? map->children : nullptr; point; point = point->next) {
        if (!NameIs(point, "navPoint"))
            continue;
        const xmlNode* label = FirstChild(FirstChild(point, "navLabel"), "text");
        const xmlNode* content = FirstChild(point, "content");
        if (content)
            entries.emplace_back(label ? Collapsed(Content(label)) : std::string(), Attribute(content, "src"));
    }
    return entries;
}

// UTF-8 offsets of `text`, sorted, as UTF-16 offsets.
std::vector<std::size_t> Utf16Offsets(const std::string& text, const std::vector<std::size_t>& offsets)
{
    std::vector<std::size_t> out;
    std::size_t units = 0, byte = 0;
    for (std::size_t offset : offsets) {
        for (; byte < offset && byte < text.size(); ++byte) {
            const unsigned char c = static_cast<unsigned char>(text[byte]);
            if ((c & 0xC0) != 0x80)
                units += c >= 0xF0 ? 2 : 1;
        }
        out.push_back(units);
    }
    return out;
}

// The files an encryption record says are encrypted, as paths in the archive.
// Fonts are often obfuscated this way while the text stays readable; only
// encrypted documents make a book unreadable.
std::set<std::string> EncryptedPaths(const xmlNode* root)
{
    std::set<std::string> paths;
    ForEachElement(root, [&](const xmlNode* node) {
        if (NameIs(node, "CipherReference"))
            if (const std::optional<std::string> path = Resolve("", Attribute(node, "URI")))
                paths.insert(*path);
    });
    return paths;
}

}  // namespace

EpubText ReadEpubText(std::string_view bytes, std::uint64_t limit)
{
    EpubText book;
    auto fail = [&](Problem problem) {
        book = {};
        book.problem = problem;
        return book;
    };
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (!source)
        return fail(Problem::NotAnArchive);
    Archive archive(zip_open_from_source(source, ZIP_RDONLY, &error));
    if (!archive) {
        zip_source_free(source);
        return fail(Problem::NotAnArchive);
    }
    // Markup files of a book are small; a limit keeps a hostile one from
    // taking the memory.
    constexpr std::uint64_t kLargestMarkupFile = 16ULL * 1024 * 1024;
    bool over = false;

    // What an encryption record names is checked once the documents are known;
    // a record that cannot be read may hide anything.
    std::set<std::string> encrypted;
    if (const std::optional<std::string> record =
            ReadEntry(archive.get(), "META-INF/encryption.xml", kLargestMarkupFile, over)) {
        const Document document = ParseXml(*record);
        if (!document)
            return fail(Problem::Encrypted);
        encrypted = EncryptedPaths(xmlDocGetRootElement(document.get()));
    }
    // Entries encrypted in the archive itself.
    for (zip_int64_t i = 0, count = zip_get_num_entries(archive.get(), 0); i < count; ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), 0, &stat) == 0 &&
            (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
            return fail(Problem::Encrypted);
    }

    // The package document, named by the container.
    const std::optional<std::string> container =
        ReadEntry(archive.get(), "META-INF/container.xml", kLargestMarkupFile, over);
    if (!container)
        return fail(Problem::NotAnArchive);
    std::string packagePath;
    if (const Document document = ParseXml(*container))
        if (const xmlNode* rootfile = FirstElement(xmlDocGetRootElement(document.get()), "rootfile"))
            packagePath = Attribute(rootfile, "full-path");
    const std::optional<std::string> resolvedPackage = Resolve("", packagePath);
    if (!resolvedPackage)
        return fail(packagePath.empty() ? Problem::NotAnArchive : Problem::PathOutside);
    const std::optional<std::string> package = ReadEntry(archive.get(), *resolvedPackage, kLargestMarkupFile, over);
    const Document packageDocument = package ? ParseXml(*package) : nullptr;
    if (!packageDocument)
        return fail(Problem::NotAnArchive);

    struct Item {
        std::string href, mediaType, properties;
    };
    std::map<std::string, Item> manifest;  // by id
    std::vector<std::string> spine;        // idrefs in reading order
    std::string ncxId;                     // the spine's "toc": the NCX
    std::string title, author;
    ForEachElement(xmlDocGetRootElement(packageDocument.get()), [&](const xmlNode* node) {
        if (NameIs(node, "item"))
            manifest[Attribute(node, "id")] = {Attribute(node, "href"), Attribute(node, "media-type"),
                                               Attribute(node, "properties")};
        else if (NameIs(node, "spine"))
            ncxId = Attribute(node, "toc");
        else if (NameIs(node, "itemref") && Attribute(node, "linear") != "no")
            spine.push_back(Attribute(node, "idref"));
        else if (NameIs(node, "title") && title.empty())
            title = Content(node);
        else if (NameIs(node, "creator") && author.empty())
            author = Content(node);
    });

    // The documents to read, in order; none may leave the archive or be encrypted.
    std::vector<std::string> documents;
    for (const std::string& idref : spine) {
        const auto item = manifest.find(idref);
        if (item == manifest.end())
            continue;
        const std::optional<std::string> path = Resolve(*resolvedPackage, item->second.href);
        if (!path)
            return fail(Problem::PathOutside);
        if (encrypted.contains(*path))
            return fail(Problem::Encrypted);
        documents.push_back(*path);
    }

    std::string text;
    Anchors anchors;
    for (const std::string& path : documents) {
        // A document's markup holds more than its text; the text is what the limit counts.
        const std::optional<std::string> markup = ReadEntry(archive.get(), path, limit, over);
        if (over)
            return fail(Problem::TooLarge);
        const Document document = markup ? ParseHtml(*markup) : nullptr;
        if (!document)
            continue;
        anchors.emplace(path, text.size());
        AppendText(xmlDocGetRootElement(document.get()), text, path, anchors);
        if (!text.empty() && text.back() != '\n')
            text += '\n';
        if (text.size() > limit)
            return fail(Problem::TooLarge);
    }
    // The chapters: the navigation document's, else the NCX's.
    TocEntries entries;
    std::string tocPath;
    for (const auto& [id, item] : manifest) {
        const bool nav = (" " + item.properties + " ").find(" nav ") != std::string::npos;
        const bool ncx = id == ncxId || item.mediaType == "application/x-dtbncx+xml";
        if (!nav && !(ncx && tocPath.empty()))
            continue;
        const std::optional<std::string> path = Resolve(*resolvedPackage, item.href);
        const std::optional<std::string> markup =
            path ? ReadEntry(archive.get(), *path, kLargestMarkupFile, over) : std::nullopt;
        if (!markup)
            continue;
        const Document document = nav ? ParseHtml(*markup) : ParseXml(*markup);
        if (!document)
            continue;
        TocEntries found = nav ? NavEntries(xmlDocGetRootElement(document.get()))
                               : NcxEntries(xmlDocGetRootElement(document.get()));
        if (found.empty())
            continue;
        entries = std::move(found);
        tocPath = *path;
        if (nav)
            break;  // the navigation document is preferred
    }
    std::vector<std::pair<std::size_t, std::string>> starts;  // UTF-8 offset, title
    for (const auto& [entryTitle, href] : entries) {
        const std::size_t hash = href.find('#');
        const std::optional<std::string> path = Resolve(tocPath, href.substr(0, hash));
        if (!path)
            continue;
        const auto anchor = anchors.find(hash == std::string::npos ? *path : *path + href.substr(hash));
        if (anchor != anchors.end() && (starts.empty() || anchor->second > starts.back().first))
            starts.emplace_back(anchor->second, entryTitle);
    }
    std::vector<std::size_t> offsets;
    for (const auto& start : starts)
        offsets.push_back(start.first);
    const std::vector<std::size_t> units = Utf16Offsets(text, offsets);
    for (std::size_t i = 0; i < starts.size(); ++i)
        book.chapters.push_back({units[i], Utf8ToUtf16Replacing(starts[i].second)});

    book.text = Utf8ToUtf16Replacing(text);
    book.title = Utf8ToUtf16Replacing(title);
    book.author = Utf8ToUtf16Replacing(author);
    return book;
}
