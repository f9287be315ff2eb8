#include "app/text/EpubText.h"

#include "app/text/EpubDocument.h"
#include "app/text/ZipArchive.h"
#include "platform/base/Utf.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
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

void IgnoreMessage(void*, const char*, ...) {}
void IgnoreError(void*, xmlErrorPtr) {}

// libxml2 never writes to the terminal while a book is read: what it finds
// wrong in a book's markup is the book's problem, told by the reader's
// result. Its handlers are the calling thread's own, and are put back.
class QuietLibxml {
public:
    QuietLibxml()
        : m_generic(xmlGenericError),
          m_genericContext(xmlGenericErrorContext),
          m_structured(xmlStructuredError),
          m_structuredContext(xmlStructuredErrorContext)
    {
        xmlSetGenericErrorFunc(nullptr, IgnoreMessage);
        xmlSetStructuredErrorFunc(nullptr, IgnoreError);
    }
    ~QuietLibxml()
    {
        xmlSetGenericErrorFunc(m_genericContext, m_generic);
        xmlSetStructuredErrorFunc(m_structuredContext, m_structured);
    }
    QuietLibxml(const QuietLibxml&) = delete;
    QuietLibxml& operator=(const QuietLibxml&) = delete;

private:
    xmlGenericErrorFunc m_generic;
    void* m_genericContext;
    xmlStructuredErrorFunc m_structured;
    void* m_structuredContext;
};


struct FileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using File = std::unique_ptr<zip_file_t, FileCloser>;

struct DocumentFreer {
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};
using Document = std::unique_ptr<xmlDoc, DocumentFreer>;

// The container, the package document, the encryption record and the table
// of contents are read whole into trees; a book's are far smaller than this.
constexpr std::uint64_t kLargestMarkupFile = 4ULL * 1024 * 1024;

// Reads an entry of the archive, never more than `room` bytes: a declared
// size is not believed. Nothing when it is missing, cannot be read or holds
// more than `room`.
std::optional<std::string> ReadEntry(zip_t* archive, const std::string& name, std::uint64_t room)
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(archive, name.c_str(), 0, &stat) != 0 || ((stat.valid & ZIP_STAT_SIZE) && stat.size > room))
        return std::nullopt;
    const File file(zip_fopen(archive, name.c_str(), 0));
    if (!file)
        return std::nullopt;
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const zip_int64_t got = zip_fread(file.get(), buffer, sizeof buffer);
        if (got < 0 || bytes.size() + static_cast<std::uint64_t>(std::max<zip_int64_t>(got, 0)) > room)
            return std::nullopt;
        if (got == 0)
            return bytes;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

enum class DocumentRead { Read, Damaged, TooLarge };

// Streams a spine document into `document`, counting what it unpacks to
// against `markupLeft`.
DocumentRead ReadDocument(zip_t* archive, const std::string& name, std::uint64_t& markupLeft, DocumentText& document)
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(archive, name.c_str(), 0, &stat) != 0)
        return DocumentRead::Damaged;
    if ((stat.valid & ZIP_STAT_SIZE) && stat.size > markupLeft)
        return DocumentRead::TooLarge;
    const File file(zip_fopen(archive, name.c_str(), 0));
    if (!file)
        return DocumentRead::Damaged;
    std::vector<char> buffer(65536);
    for (;;) {
        // A damaged stream or a wrong checksum (told at the end) is an error here.
        const zip_int64_t got = zip_fread(file.get(), buffer.data(), buffer.size());
        if (got < 0)
            return DocumentRead::Damaged;
        if (got == 0)
            break;
        if (static_cast<std::uint64_t>(got) > markupLeft)
            return DocumentRead::TooLarge;
        markupLeft -= static_cast<std::uint64_t>(got);
        if (!document.Add(std::string_view(buffer.data(), static_cast<std::size_t>(got))))
            return DocumentRead::TooLarge;
    }
    return document.Finish() ? DocumentRead::Read : DocumentRead::TooLarge;
}

// No network, no external entities, and no entity a book declares is ever
// substituted: a reference to one stays a node of its own, which nothing
// below expands.
Document ParseXml(const std::string& bytes)
{
    return Document(xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_RECOVER));
}

// The tolerant HTML parser: books are often not well-formed XHTML.
Document ParseHtml(const std::string& bytes)
{
    const std::string utf8 = MarkupAsUtf8(bytes);
    return Document(htmlReadMemory(utf8.data(), static_cast<int>(utf8.size()), nullptr, "UTF-8",
                                   HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET |
                                       HTML_PARSE_IGNORE_ENC));
}

bool NameIs(const xmlNode* node, const char* name)
{
    return node->type == XML_ELEMENT_NODE && xmlStrcasecmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

// Markup nested deeper than any book's is not followed: a hostile file
// cannot exhaust the stack.
constexpr int kDeepestElement = 256;

// Appends the text nodes at and under `node` and its followers to `out`:
// only what the markup holds, never an entity's replacement. False once
// `out` holds `most` bytes.
bool AppendTextNodes(const xmlNode* node, std::string& out, std::size_t most, int depth = 0)
{
    if (depth > kDeepestElement)
        return true;
    for (; node; node = node->next) {
        if ((node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) && node->content) {
            out.append(reinterpret_cast<const char*>(node->content),
                       std::min(most - out.size(), std::strlen(reinterpret_cast<const char*>(node->content))));
            if (out.size() >= most)
                return false;
        } else if (node->type == XML_ELEMENT_NODE && !AppendTextNodes(node->children, out, most, depth + 1)) {
            return false;
        }
    }
    return true;
}

// An attribute's value as the markup writes it (without an entity's
// replacement, and without defaults a DOCTYPE would give).
std::string Attribute(const xmlNode* node, const char* name)
{
    for (const xmlAttr* attribute = node->properties; attribute; attribute = attribute->next)
        if (xmlStrEqual(attribute->name, reinterpret_cast<const xmlChar*>(name))) {
            std::string value;
            AppendTextNodes(attribute->children, value, kLargestMarkupFile);
            return value;
        }
    return {};
}

// The text of an element, runs of white space one space, cut to
// kLongestEpubName characters (`cut` then says so).
std::string Name(const xmlNode* node, bool& cut)
{
    // Four bytes a character at most, and room to see there is more.
    std::string raw;
    const bool whole = AppendTextNodes(node->children, raw, kLongestEpubName * 4 * 2);
    std::string out;
    std::size_t characters = 0;
    bool space = false;
    for (std::size_t i = 0, length = 0; i < raw.size(); i += length) {
        DecodeUtf8At(raw, i, length);
        length = std::max<std::size_t>(length, 1);
        const char c = raw[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            space = !out.empty();
            continue;
        }
        if (characters + (space ? 1 : 0) >= kLongestEpubName) {
            cut = true;
            break;
        }
        if (space) {
            out += ' ';
            ++characters;
            space = false;
        }
        out.append(raw, i, length);
        ++characters;
    }
    if (!whole)
        cut = true;
    return out;
}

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

// What the book's package document says: its manifest, its spine, where
// its NCX is, and the book's title and author.
struct Package {
    struct Item {
        std::string href, mediaType, properties;
    };
    std::string path;                                 // in the archive
    std::map<std::string, Item> manifest;             // by id
    std::vector<std::pair<std::string, bool>> spine;  // idrefs in reading order, and whether linear
    std::string ncxId;                                // the spine's "toc": the NCX
    std::string title, author;
    bool titleCut = false, authorCut = false;
};

// The book's table of contents, and what it points to.
struct Contents {
    TocEntries entries;
    std::string path;  // of the document that holds it
    bool labelCut = false;
    std::vector<std::pair<std::string, std::string>> targets;  // document and id (or none), by entry
    std::map<std::string, std::set<std::string>> wantedIds;    // by document
};

// The text of the spine's documents, and where each document and each
// anchor the contents point to start in it.
struct SpineText {
    BookText text;
    std::map<std::string, std::size_t> documentStarts;
    std::map<std::pair<std::string, std::string>, std::size_t> anchors;  // by document and id
};

// The paths an encryption record names into `encrypted`; Encrypted when
// the archive itself encrypts an entry, or the record cannot be read (it
// may hide anything). Which of them matter is known once the documents are.
Problem ReadEncryption(zip_t* archive, std::set<std::string>& encrypted)
{
    zip_stat_t stat;
    if (zip_stat(archive, "META-INF/encryption.xml", 0, &stat) == 0) {
        const std::optional<std::string> record = ReadEntry(archive, "META-INF/encryption.xml", kLargestMarkupFile);
        const Document document = record ? ParseXml(*record) : nullptr;
        if (!document)
            return Problem::Encrypted;
        encrypted = EncryptedPaths(xmlDocGetRootElement(document.get()));
    }
    for (zip_int64_t i = 0, count = zip_get_num_entries(archive, 0); i < count; ++i) {
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) == 0 &&
            (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
            return Problem::Encrypted;
    }
    return Problem::None;
}

// Where the container says the package document is.
Problem FindPackage(zip_t* archive, std::string& path)
{
    const std::optional<std::string> container = ReadEntry(archive, "META-INF/container.xml", kLargestMarkupFile);
    if (!container)
        return Problem::NotAnArchive;
    std::string named;
    if (const Document document = ParseXml(*container))
        if (const xmlNode* rootfile = FirstElement(xmlDocGetRootElement(document.get()), "rootfile"))
            named = Attribute(rootfile, "full-path");
    const std::optional<std::string> resolved = Resolve("", named);
    if (!resolved)
        return named.empty() ? Problem::NotAnArchive : Problem::PathOutside;
    path = *resolved;
    return Problem::None;
}

// Reads the package document the container names into `package`.
Problem ReadPackage(zip_t* archive, Package& package)
{
    if (const Problem problem = FindPackage(archive, package.path); problem != Problem::None)
        return problem;
    const std::optional<std::string> markup = ReadEntry(archive, package.path, kLargestMarkupFile);
    const Document document = markup ? ParseXml(*markup) : nullptr;
    if (!document)
        return Problem::NoPackage;
    bool titleSeen = false, authorSeen = false;
    ForEachElement(xmlDocGetRootElement(document.get()), [&](const xmlNode* node) {
        if (NameIs(node, "item"))
            package.manifest[Attribute(node, "id")] = {Attribute(node, "href"), Attribute(node, "media-type"),
                                                       Attribute(node, "properties")};
        else if (NameIs(node, "spine"))
            package.ncxId = Attribute(node, "toc");
        else if (NameIs(node, "itemref"))
            package.spine.emplace_back(Attribute(node, "idref"), Attribute(node, "linear") != "no");
        else if (NameIs(node, "title") && !titleSeen)
            titleSeen = !(package.title = Name(node, package.titleCut)).empty();
        else if (NameIs(node, "creator") && !authorSeen)
            authorSeen = !(package.author = Name(node, package.authorCut)).empty();
    });
    // A package the parser gave up on early (an entity loop, markup nested
    // past its limit) has lost its spine.
    const auto& manifest = package.manifest;
    if (std::none_of(package.spine.begin(), package.spine.end(),
                     [&](const auto& itemref) { return manifest.contains(itemref.first); }))
        return Problem::NoPackage;
    return Problem::None;
}

// The documents to read, in order, into `documents`; none may leave the
// archive or be encrypted.
Problem SpineDocuments(const Package& package, const std::set<std::string>& encrypted,
                       std::vector<std::string>& documents)
{
    for (const auto& [idref, linear] : package.spine) {
        const auto item = package.manifest.find(idref);
        if (item == package.manifest.end() || !linear)
            continue;
        const std::optional<std::string> path = Resolve(package.path, item->second.href);
        if (!path)
            return Problem::PathOutside;
        if (encrypted.contains(*path))
            return Problem::Encrypted;
        documents.push_back(*path);
    }
    return Problem::None;
}

// The table of contents: the navigation document's, else the NCX's; none
// when neither can be read or lists anything. It is read before the
// documents, so that only the anchors it points to are looked for.
Contents ReadContents(zip_t* archive, const Package& package)
{
    Contents contents;
    for (const auto& [id, item] : package.manifest) {
        const bool nav = (" " + item.properties + " ").find(" nav ") != std::string::npos;
        const bool ncx = id == package.ncxId || item.mediaType == "application/x-dtbncx+xml";
        if (!nav && !(ncx && contents.path.empty()))
            continue;
        const std::optional<std::string> path = Resolve(package.path, item.href);
        const std::optional<std::string> markup = path ? ReadEntry(archive, *path, kLargestMarkupFile) : std::nullopt;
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

// Streams the text of `documents` from the archive into `spine`, within
// `limit`; a document that cannot be read is named in `leftOut`, and what it
// gave before the damage showed is not kept either.
Problem ReadSpine(zip_t* archive, const std::vector<std::string>& documents, const Contents& contents,
                  std::uint64_t limit, SpineText& spine, std::vector<std::string>& leftOut)
{
    spine.text.limit = limit;
    std::uint64_t markupLeft = limit;
    static const std::set<std::string> kNoIds;
    for (const std::string& path : documents) {
        const std::size_t start = spine.text.text.size();
        const auto wanted = contents.wantedIds.find(path);
        DocumentText document(spine.text, wanted == contents.wantedIds.end() ? kNoIds : wanted->second);
        switch (ReadDocument(archive, path, markupLeft, document)) {
        case DocumentRead::TooLarge: return Problem::TooLarge;
        case DocumentRead::Damaged:
            spine.text.text.resize(start);
            if (std::find(leftOut.begin(), leftOut.end(), path) == leftOut.end())
                leftOut.push_back(path);
            continue;
        case DocumentRead::Read: break;
        }
        spine.documentStarts.emplace(path, start);
        for (const auto& [id, at] : document.Anchors())
            spine.anchors.emplace(std::make_pair(path, id), at);
    }
    return Problem::None;
}

// The chapters of the contents where the text has them: each entry starts
// at its anchor, else at its document.
std::vector<BookChapter> ChaptersOf(const Contents& contents, const SpineText& spine)
{
    std::vector<ChapterStart> starts;
    for (std::size_t i = 0; i < contents.entries.size(); ++i) {
        const auto& [path, id] = contents.targets[i];
        const auto document = spine.documentStarts.find(path);
        if (document == spine.documentStarts.end())
            continue;  // not in the spine, or left out
        const auto anchor = id.empty() ? spine.anchors.end() : spine.anchors.find({path, id});
        if (anchor != spine.anchors.end())
            starts.push_back({anchor->second, contents.entries[i].first, true});
        else
            starts.push_back({document->second, contents.entries[i].first, id.empty()});
    }
    std::vector<BookChapter> chapters;
    for (ChapterStart& start : InTextOrder(std::move(starts), spine.text.text.size()))
        chapters.push_back({start.start, Utf8ToUtf16Replacing(start.title)});
    return chapters;
}

// The book read whole, with each kind of name that was cut.
EpubText BookOf(const Package& package, const Contents& contents, SpineText spine, std::vector<std::string> leftOut)
{
    EpubText book;
    book.chapters = ChaptersOf(contents, spine);
    book.text = std::move(spine.text.text);
    book.title = Utf8ToUtf16Replacing(package.title);
    book.author = Utf8ToUtf16Replacing(package.author);
    book.leftOut = std::move(leftOut);
    if (package.titleCut)
        book.cut.push_back(EpubText::Cut::Title);
    if (package.authorCut)
        book.cut.push_back(EpubText::Cut::Author);
    if (contents.labelCut)
        book.cut.push_back(EpubText::Cut::ChapterTitle);
    return book;
}

// A book refused for `problem`; only a damaged part names what was left out.
EpubText Refused(Problem problem, std::vector<std::string> leftOut = {})
{
    EpubText book;
    book.problem = problem;
    if (problem == Problem::DamagedPart)
        book.leftOut = std::move(leftOut);
    return book;
}

}  // namespace

EpubText ReadEpubText(std::string_view bytes, std::uint64_t limit, DamagedParts damaged)
{
    const QuietLibxml quiet;
    const ZipArchive archive = OpenZipArchive(bytes);
    if (!archive)
        return Refused(Problem::NotAnArchive);
    std::set<std::string> encrypted;
    Package package;
    std::vector<std::string> documents;
    Problem problem = ReadEncryption(archive.get(), encrypted);
    if (problem == Problem::None)
        problem = ReadPackage(archive.get(), package);
    if (problem == Problem::None)
        problem = SpineDocuments(package, encrypted, documents);
    if (problem != Problem::None)
        return Refused(problem);
    const Contents contents = ReadContents(archive.get(), package);
    SpineText spine;
    std::vector<std::string> leftOut;
    if (const Problem read = ReadSpine(archive.get(), documents, contents, limit, spine, leftOut);
        read != Problem::None)
        return Refused(read);
    if (!leftOut.empty() && damaged == DamagedParts::Refuse)
        return Refused(Problem::DamagedPart, std::move(leftOut));
    return BookOf(package, contents, std::move(spine), std::move(leftOut));
}
