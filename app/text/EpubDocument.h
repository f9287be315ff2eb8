#pragma once
// One XHTML document of an EPUB book read into text as it is unpacked, a
// piece at a time, by libxml2's tolerant HTML parser in its push mode with
// callbacks: no tree of the document is ever built, so the memory it takes
// follows the text it holds, not its markup. Elements nested however deep
// are read (the deep ones' text as any other), an unclosed tag loses
// nothing, and entities a document declares in its DOCTYPE are never
// expanded: the internal subset is left out before parsing, and the HTML
// parser knows only HTML's own named entities.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

// Turns a markup document's bytes into UTF-8 as they come: in the encoding
// its byte-order mark says, else its XML declaration or a <meta> charset
// (UTF-8, UTF-16, GBK/GB18030, Big5 or any ICU knows), else the one a text
// file would be read in; without its DOCTYPE's internal subset. A byte
// sequence the encoding does not allow becomes U+FFFD.
class MarkupDecoder {
public:
    explicit MarkupDecoder(std::function<void(std::string_view utf8)> sink);
    ~MarkupDecoder();
    MarkupDecoder(const MarkupDecoder&) = delete;
    MarkupDecoder& operator=(const MarkupDecoder&) = delete;

    void Add(std::string_view bytes);
    void Finish();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// A whole small markup file (a navigation document) in UTF-8, as
// MarkupDecoder gives it.
std::string MarkupAsUtf8(std::string_view bytes);

// The text of a book as its documents are read: one line a block element,
// runs of white space one space.
struct BookText {
    std::u16string text;
    std::uint64_t limit = 0;  // bytes the text may take, as it is held (UTF-16)
};

// Appends one document's text to a book's, as its bytes are given.
class DocumentText {
public:
    // `ids`: the ids of elements whose start in the text is wanted (where the
    // table of contents points).
    DocumentText(BookText& book, const std::set<std::string>& ids);
    ~DocumentText();
    DocumentText(const DocumentText&) = delete;
    DocumentText& operator=(const DocumentText&) = delete;

    // False once the book's text has passed its limit; nothing more is read then.
    bool Add(std::string_view bytes);
    bool Finish();

    // Where each wanted id's element starts, in UTF-16 units of the book's text.
    const std::map<std::string, std::size_t>& Anchors() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};
