#pragma once
// The small files of an EPUB book (its container, package document,
// encryption record and table of contents), read whole from the archive into
// libxml2 trees, and what the reader asks of them: elements by name,
// attributes and names as the markup writes them, paths inside the archive.
// Never a network access, an external entity or a book's own entity expanded.

#include <libxml/tree.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace epub {

struct DocumentFreer {
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};
using Document = std::unique_ptr<xmlDoc, DocumentFreer>;

// The container, the package document, the encryption record and the table
// of contents are read whole into trees; a book's are far smaller than this.
inline constexpr std::uint64_t kLargestMarkupFile = 4ULL * 1024 * 1024;

// Markup nested deeper than any book's is not followed: a hostile file
// cannot exhaust the stack.
inline constexpr int kDeepestElement = 256;

// No network, no external entities, and no entity a book declares is ever
// substituted: a reference to one stays a node of its own, which nothing
// here expands.
Document ParseXml(const std::string& bytes);

// The tolerant HTML parser: books are often not well-formed XHTML.
Document ParseHtml(const std::string& bytes);

bool NameIs(const xmlNode* node, const char* name);

// An attribute's value as the markup writes it (without an entity's
// replacement, and without defaults a DOCTYPE would give).
std::string Attribute(const xmlNode* node, const char* name);

// The text of an element, runs of white space one space, cut to
// kLongestEpubName characters (`cut` then says so).
std::string Name(const xmlNode* node, bool& cut);

// Calls `visit` with every element at and under `node` and its followers,
// in document order.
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
const xmlNode* FirstElement(const xmlNode* node, const char* name);

// The first child of `node` named `name`; null when there is none.
const xmlNode* FirstChild(const xmlNode* node, const char* name);

// The path of `href` relative to the folder of `base`, inside the archive;
// nothing when it leaves the archive.
std::optional<std::string> Resolve(const std::string& base, std::string href);

}  // namespace epub
