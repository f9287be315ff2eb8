/*
 * Works out which archive entries hold a book's text, or why the book must be refused.
 * ReadEncryption gathers the encrypted paths, ReadPackage follows the container to the package
 * document and fills a Package from it, and SpineDocuments turns that Package's spine into paths,
 * checking each against the encrypted set. The last step therefore needs the results of both
 * others. Each step returns at the first problem it meets, and its output may then be partly
 * filled.
 */
#include "app/text/EpubPackage.h"

#include "app/text/EpubMarkup.h"
#include "app/text/ZipArchive.h"

#include <algorithm>
#include <optional>

namespace epub {

namespace {

using Problem = EpubText::Problem;

// The files an encryption record says are encrypted, as paths in the archive.
// Fonts are often obfuscated this way while the text stays readable; only
// encrypted documents make a book unreadable.
std::set<std::string> EncryptedPaths(const xmlNode* root)
{
    std::set<std::string> paths;
    // The URIs are resolved from the archive's root, which gives them the same form as the paths
    // SpineDocuments looks up. One that does not resolve adds nothing.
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
    // Only the first rootfile counts, even when the container lists several.
    if (const Document document = ParseXml(*container))
        if (const xmlNode* rootfile = FirstElement(xmlDocGetRootElement(document.get()), "rootfile"))
            named = Attribute(rootfile, "full-path");
    const std::optional<std::string> resolved = Resolve("", named);
    // Resolve fails both for an empty path and for one leaving the archive; `named` tells them
    // apart. No package named means this is no EPUB, while "../a.opf" is PathOutside.
    if (!resolved)
        return named.empty() ? Problem::NotAnArchive : Problem::PathOutside;
    path = *resolved;
    return Problem::None;
}

}  // namespace

EpubText::Problem ReadEncryption(zip_t* archive, std::set<std::string>& encrypted)
{
    zip_stat_t stat;
    // A book without this record is fine; one that has it but yields no tree is refused.
    if (zip_stat(archive, "META-INF/encryption.xml", 0, &stat) == 0) {
        const std::optional<std::string> record = ReadZipEntry(archive, "META-INF/encryption.xml", kLargestMarkupFile);
        const Document document = record ? ParseXml(*record) : nullptr;
        if (!document)
            return Problem::Encrypted;
        encrypted = EncryptedPaths(xmlDocGetRootElement(document.get()));
    }
    for (zip_int64_t i = 0, count = zip_get_num_entries(archive, 0); i < count; ++i) {
        // `encryption_method` holds a value only when its bit in `valid` is set, so the bit is
        // tested first. One encrypted entry is enough to refuse the book, whether or not the spine
        // uses it.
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
    // A single walk in document order fills everything. When an id is repeated in the manifest,
    // the later item replaces the earlier one.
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
    // One itemref with a manifest item is enough to go on, and an empty spine fails here too.
    // Other itemrefs may name unknown ids; SpineDocuments skips those.
    if (std::none_of(package.spine.begin(), package.spine.end(),
                     [&](const auto& itemref) { return manifest.contains(itemref.first); }))
        return Problem::NoPackage;
    return Problem::None;
}

EpubText::Problem SpineDocuments(const Package& package, const std::set<std::string>& encrypted,
                                 std::vector<std::string>& documents)
{
    for (const auto& [idref, linear] : package.spine) {
        const auto item = package.manifest.find(idref);
        // Skipped before the checks below, so an encrypted or outside document that is non-linear
        // does not refuse the book.
        if (item == package.manifest.end() || !linear)
            continue;
        // Hrefs are relative to the package document's folder: with "OEBPS/book.opf",
        // "text/a.xhtml" becomes "OEBPS/text/a.xhtml".
        const std::optional<std::string> path = Resolve(package.path, item->second.href);
        if (!path)
            return Problem::PathOutside;
        if (encrypted.contains(*path))
            return Problem::Encrypted;
        // A document the spine names twice is listed twice, and the list can stay empty when no
        // linear itemref has an item.
        documents.push_back(*path);
    }
    return Problem::None;
}

}  // namespace epub
