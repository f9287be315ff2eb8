/*
 * Turns an opened archive into what the reader needs before any text: the set of encrypted paths,
 * the filled Package, the list of documents to read and the cover. ReadEncryption and ReadPackage
 * come first, in either order, since SpineDocuments and ReadCover look up ids in the manifest and
 * test the resolved paths against the encrypted set. Hrefs in the manifest are relative to the
 * package document, so its path is the base for resolving them, while paths in the container and
 * the encryption record start at the archive's root. A faulty cover never refuses the book.
 */
#include "app/text/EpubPackage.h"

#include "app/text/EpubMarkup.h"
#include "app/text/ZipArchive.h"

#include <algorithm>
#include <optional>

namespace epub {

namespace {

using Problem = EpubText::Problem;

// Whether a manifest item's properties (names separated by spaces) hold `name`.
bool HasProperty(const std::string& properties, const std::string& name)
{
    std::size_t start = 0;
    while (start < properties.size()) {
        // With no space left, find gives npos and min turns it into the size, so the last name is
        // compared too. For "nav cover-image" the ranges are 0 to 3, then 4 to 15. Whole names are
        // compared, so "cover-image-2" does not match "cover-image".
        const std::size_t end = std::min(properties.find(' ', start), properties.size());
        if (properties.compare(start, end - start, name) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// The files an encryption record says are encrypted, as paths in the archive.
// Fonts are often obfuscated this way while the text stays readable; only
// encrypted documents make a book unreadable.
std::set<std::string> EncryptedPaths(const xmlNode* root)
{
    std::set<std::string> paths;
    // A reference that resolves to nothing inside the archive is dropped, as no entry could match
    // it.
    ForEachElement(root, [&](const xmlNode* node) {
        if (NameIs(node, "CipherReference"))
            if (const std::optional<std::string> path = Resolve("", Attribute(node, "URI")))
                paths.insert(*path);
    });
    return paths;
}

// Where the container says the package document is.
Problem FindPackage(zip_t* archive, std::string& path)
{
    const std::optional<std::string> container = ReadZipEntry(archive, "META-INF/container.xml", kLargestMarkupFile);
    if (!container)
        return Problem::NotAnArchive;
    std::string named;
    if (const Document document = ParseXml(*container))
        if (const xmlNode* rootfile = FirstElement(xmlDocGetRootElement(document.get()), "rootfile"))
            named = Attribute(rootfile, "full-path");
    const std::optional<std::string> resolved = Resolve("", named);
    // An empty name here means the container could not be parsed or names no package document; any
    // other name is one that leads out of the archive.
    if (!resolved)
        return named.empty() ? Problem::NotAnArchive : Problem::PathOutside;
    path = *resolved;
    return Problem::None;
}

}  // namespace

EpubText::Problem ReadEncryption(zip_t* archive, std::set<std::string>& encrypted)
{
    zip_stat_t stat;
    if (zip_stat(archive, "META-INF/encryption.xml", 0, &stat) == 0) {
        const std::optional<std::string> record = ReadZipEntry(archive, "META-INF/encryption.xml", kLargestMarkupFile);
        // An unread record and an unparsable one both end as a null document, and so refuse the
        // book.
        const Document document = record ? ParseXml(*record) : nullptr;
        if (!document)
            return Problem::Encrypted;
        encrypted = EncryptedPaths(xmlDocGetRootElement(document.get()));
    }
    // Encryption by the ZIP format itself is marked on each entry and needs no record, so every
    // entry is checked, whatever the record said.
    for (zip_int64_t i = 0, count = zip_get_num_entries(archive, 0); i < count; ++i) {
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) == 0 &&
            (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
            return Problem::Encrypted;
    }
    return Problem::None;
}

EpubText::Problem ReadPackage(zip_t* archive, Package& package)
{
    if (const Problem problem = FindPackage(archive, package.path); problem != Problem::None)
        return problem;
    const std::optional<std::string> markup = ReadZipEntry(archive, package.path, kLargestMarkupFile);
    const Document document = markup ? ParseXml(*markup) : nullptr;
    if (!document)
        return Problem::NoPackage;
    bool titleSeen = false, authorSeen = false;
    std::string namedCover;  // EPUB 2's
    ForEachElement(xmlDocGetRootElement(document.get()), [&](const xmlNode* node) {
        if (NameIs(node, "item")) {
            // When two items share an id, the later one replaces the earlier.
            const std::string id = Attribute(node, "id");
            package.manifest[id] = {Attribute(node, "href"), Attribute(node, "media-type"), Attribute(node, "properties")};
            if (package.coverId.empty() && HasProperty(package.manifest[id].properties, "cover-image"))
                package.coverId = id;
        } else if (NameIs(node, "meta")) {
            if (Attribute(node, "name") == "cover" && namedCover.empty())
                namedCover = Attribute(node, "content");
        } else if (NameIs(node, "spine")) {
            package.ncxId = Attribute(node, "toc");
        } else if (NameIs(node, "itemref")) {
            package.spine.emplace_back(Attribute(node, "idref"), Attribute(node, "linear") != "no");
        } else if (NameIs(node, "title") && !titleSeen) {
            // An empty title leaves the flag false, so a later element can still supply one; the
            // first that is not empty wins. The author is taken the same way.
            titleSeen = !(package.title = Name(node, package.titleCut)).empty();
        } else if (NameIs(node, "creator") && !authorSeen) {
            authorSeen = !(package.author = Name(node, package.authorCut)).empty();
        }
    });
    // Looked up only after the walk, because the meta element may come before the item it names.
    if (package.coverId.empty() && package.manifest.contains(namedCover))
        package.coverId = namedCover;
    // A package the parser gave up on early (an entity loop, markup nested
    // past its limit) has lost its spine.
    const auto& manifest = package.manifest;
    // One itemref with a known id is enough, even a non-linear one; an empty spine also makes
    // none_of true and is refused.
    if (std::none_of(package.spine.begin(), package.spine.end(),
                     [&](const auto& itemref) { return manifest.contains(itemref.first); }))
        return Problem::NoPackage;
    return Problem::None;
}

std::optional<BookCover> ReadCover(zip_t* archive, const Package& package, const std::set<std::string>& encrypted)
{
    const auto item = package.manifest.find(package.coverId);
    if (package.coverId.empty() || item == package.manifest.end())
        return std::nullopt;
    BookCover cover;
    const std::optional<std::string> path = Resolve(package.path, item->second.href);
    // The origin is set before any check can return, so a cover without bytes still says where it
    // was meant to be; an href that leaves the archive is kept as written.
    cover.origin = path.value_or(item->second.href);
    if (!path || encrypted.contains(*path))
        return cover;
    zip_stat_t stat;
    zip_stat_init(&stat);
    // The declared size is tested first so that an oversized cover is reported as such, not just
    // left without bytes. A cover of exactly the limit is still read.
    if (zip_stat(archive, path->c_str(), 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) && stat.size > kLargestCoverBytes) {
        cover.tooLarge = true;
        return cover;
    }
    if (std::optional<std::string> bytes = ReadZipEntry(archive, *path, kLargestCoverBytes))
        cover.bytes = std::move(*bytes);
    return cover;
}

EpubText::Problem SpineDocuments(const Package& package, const std::set<std::string>& encrypted,
                                 std::vector<std::string>& documents)
{
    // Only documents that will be read are checked, so an encrypted font or non-linear page
    // refuses nothing. A document listed twice is added twice, and on a refusal the list holds
    // those before the offending one.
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

}  // namespace epub
