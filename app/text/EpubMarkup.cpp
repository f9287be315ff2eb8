/*
 * Builds libxml2 trees from bytes already in memory and reads elements, attributes and archive
 * paths out of them. ParseXml and ParseHtml hand back an owned tree, and the node pointers the
 * finders return point into it, so they are good only while that Document lives. Attribute and
 * Name both gather text through AppendTextNodes, which passes over entity reference nodes. Resolve
 * works on strings alone and gives paths in one normal form, so that two of them can be compared.
 */
#include "app/text/EpubMarkup.h"

#include "app/text/EpubDocument.h"
#include "app/text/EpubText.h"
#include "platform/base/Utf.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

namespace epub {

namespace {

// Appends the text nodes at and under `node` and its followers to `out`:
// only what the markup holds, never an entity's replacement. False once
// `out` holds `most` bytes.
bool AppendTextNodes(const xmlNode* node, std::string& out, std::size_t most, int depth = 0)
{
    // Text nested deeper than this is skipped but does not end the walk, so the followers of the
    // nodes above are still read.
    if (depth > kDeepestElement)
        return true;
    for (; node; node = node->next) {
        if ((node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) && node->content) {
            // `out` is shorter than `most` whenever this is reached, so the subtraction cannot
            // wrap. The cut counts bytes and may fall inside a UTF-8 character.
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

}  // namespace

Document ParseXml(const std::string& bytes)
{
    // Recovery keeps what could be built of a malformed file, so a tree may be partial; callers
    // must still test for null.
    return Document(xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_RECOVER));
}

Document ParseHtml(const std::string& bytes)
{
    // The bytes are made UTF-8 first, and HTML_PARSE_IGNORE_ENC then keeps a <meta> charset, which
    // still names the old encoding, from having them decoded a second time.
    const std::string utf8 = MarkupAsUtf8(bytes);
    return Document(htmlReadMemory(utf8.data(), static_cast<int>(utf8.size()), nullptr, "UTF-8",
                                   HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET |
                                       HTML_PARSE_IGNORE_ENC));
}

bool NameIs(const xmlNode* node, const char* name)
{
    // Case is ignored, and libxml2 keeps a declared namespace prefix apart from the name, so
    // "title" also matches <dc:title>.
    return node->type == XML_ELEMENT_NODE && xmlStrcasecmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

std::string Attribute(const xmlNode* node, const char* name)
{
    // Only element nodes have `properties`, so `node` must be one. Unlike NameIs this match minds
    // case, and a missing attribute gives the same empty string as an empty one.
    for (const xmlAttr* attribute = node->properties; attribute; attribute = attribute->next)
        if (xmlStrEqual(attribute->name, reinterpret_cast<const xmlChar*>(name))) {
            std::string value;
            AppendTextNodes(attribute->children, value, kLargestMarkupFile);
            return value;
        }
    return {};
}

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
        // At least one byte is taken each round, so the loop ends whatever length the decoder
        // reports.
        length = std::max<std::size_t>(length, 1);
        const char c = raw[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            // The space is only noted here and written once another character follows, which drops
            // white space at both ends: "  A \n B " becomes "A B".
            space = !out.empty();
            continue;
        }
        // A pending space counts too: with one place left, a space and a letter do not fit, so the
        // name stops without a trailing space.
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
    // White space can use up the bytes gathered before the characters run out, so text left unread
    // also counts as cut. `cut` is never cleared here; the caller sets it false beforehand.
    if (!whole)
        cut = true;
    return out;
}

const xmlNode* FirstElement(const xmlNode* node, const char* name)
{
    const xmlNode* found = nullptr;
    ForEachElement(node, [&](const xmlNode* element) {
        if (!found && NameIs(element, name))
            found = element;
    });
    return found;
}

std::optional<std::string> Resolve(const std::string& base, std::string href)
{
    // The fragment goes before decoding, so an escaped "%23" stays part of the file name.
    href = href.substr(0, href.find('#'));
    // Percent-escapes in hrefs name the bytes of the entry's name.
    std::string decoded;
    for (std::size_t i = 0; i < href.size(); ++i) {
        if (href[i] == '%' && i + 2 < href.size() && std::isxdigit(static_cast<unsigned char>(href[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(href[i + 2]))) {
            // In "a%20b" the digits "20" give byte 32, a space, and the index moves on to "b". A
            // "%" without two hex digits after it is kept as it is.
            decoded += static_cast<char>(std::stoi(href.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            decoded += href[i];
        }
    }
    // Tested after decoding, so "%2Fa" is refused just as "/a" is. An href that was only a
    // fragment is empty by now and gives nothing.
    if (decoded.empty() || decoded.front() == '/' || decoded.find("://") != std::string::npos)
        return std::nullopt;
    std::vector<std::string> parts;
    const std::size_t slash = base.rfind('/');
    std::string path = (slash == std::string::npos ? std::string() : base.substr(0, slash + 1)) + decoded;
    // "OEBPS/text/../a.xhtml" pushes "OEBPS" and "text", drops "text" at "..", and ends as
    // "OEBPS/a.xhtml". A ".." with nothing left to drop would climb above the archive's root.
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
    // Looks at direct children only, and takes a null `node`, so one lookup can be passed straight
    // into the next.
    for (const xmlNode* child = node ? node->children : nullptr; child; child = child->next)
        if (NameIs(child, name))
            return child;
    return nullptr;
}

}  // namespace epub
