#include "app/text/EpubDocument.h"

#include "app/text/TextFileDecoding.h"
#include "platform/base/Utf.h"

#include <libxml/HTMLparser.h>
#include <libxml/parserInternals.h>
#include <unicode/ucnv.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

// Declarations are looked for in a document's first bytes, as a browser does.
constexpr std::size_t kHeadBytes = 65536;

std::string Lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The name after `key` and an equals sign in `text` (lower case), quoted or not.
std::string ValueAfter(std::string_view text, std::size_t key)
{
    std::size_t i = key;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    if (i == text.size() || text[i] != '=')
        return {};
    ++i;
    while (i < text.size() && (IsSpace(text[i]) || text[i] == '"' || text[i] == '\''))
        ++i;
    std::string value;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.' && c != ':')
            break;
        value += c;
    }
    return value;
}

// The encoding a document's XML declaration or a <meta> element names, read
// as ASCII; empty when none does.
std::string DeclaredEncoding(std::string_view head)
{
    const std::string lower = Lower(head);
    if (lower.starts_with("<?xml")) {
        const std::string_view declaration = std::string_view(lower).substr(0, lower.find("?>"));
        if (const std::size_t key = declaration.find("encoding"); key != std::string_view::npos)
            if (std::string name = ValueAfter(declaration, key + 8); !name.empty())
                return name;
    }
    // <meta charset="gbk"> or <meta http-equiv="Content-Type" content="text/html; charset=gbk">,
    // before the body starts.
    const std::size_t body = lower.find("<body");
    for (std::size_t at = lower.find("<meta"); at < body; at = lower.find("<meta", at + 5)) {
        const std::size_t end = std::min(lower.find('>', at), lower.size());
        const std::string_view tag = std::string_view(lower).substr(at, end - at);
        if (const std::size_t key = tag.find("charset"); key != std::string_view::npos)
            if (std::string name = ValueAfter(tag, key + 7); !name.empty())
                return name;
    }
    return {};
}

// ICU's name for a declared encoding; empty for one that cannot be what the
// bytes are in.
std::string IcuName(const std::string& declared)
{
    // The Chinese encodings are read as their supersets: a book declaring
    // GB2312 often holds characters only GBK has.
    static const char* const kGb[] = {"gb2312", "gbk", "gb18030", "x-gbk", "cp936", "windows-936", "euc-cn", "csgb2312"};
    static const char* const kBig5[] = {"big5", "x-big5", "cp950", "windows-950", "csbig5"};
    for (const char* name : kGb)
        if (declared == name)
            return "GB18030";
    for (const char* name : kBig5)
        if (declared == name)
            return "windows-950";
    // A declaration read as ASCII is not in UTF-16 or UTF-32, whatever it says.
    if (declared.starts_with("utf-16") || declared.starts_with("utf-32") || declared.starts_with("ucs") ||
        declared.starts_with("unicode"))
        return {};
    return declared;
}

struct Encoding {
    std::string name;
    std::size_t skip = 0;  // the byte-order mark
};

Encoding EncodingOf(std::string_view head)
{
    const EncodingGuess guess = DetectTextEncoding(head);
    auto icuName = [](TextEncoding encoding) {
        switch (encoding) {
        case TextEncoding::Utf8: return "UTF-8";
        case TextEncoding::Utf16LE: return "UTF-16LE";
        case TextEncoding::Utf16BE: return "UTF-16BE";
        case TextEncoding::Gb18030: return "GB18030";
        case TextEncoding::Big5: return "windows-950";
        }
        return "UTF-8";
    };
    if (guess.bomLength > 0)
        return {icuName(guess.encoding), guess.bomLength};
    // "<" in UTF-16 without a mark.
    if (head.size() >= 2 && head[0] == '<' && head[1] == '\0')
        return {"UTF-16LE", 0};
    if (head.size() >= 2 && head[0] == '\0' && head[1] == '<')
        return {"UTF-16BE", 0};
    if (const std::string declared = IcuName(DeclaredEncoding(head)); !declared.empty())
        return {declared, 0};
    return {icuName(guess.encoding), 0};
}

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter OpenConverter(const std::string& name)
{
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(name.c_str(), &status));
    if (U_FAILURE(status))
        converter.reset();
    return converter;
}

// Where the filter of a DOCTYPE's internal subset is in the document's start.
enum class Prolog {
    Scanning,        // before the DOCTYPE or the first element
    Doctype,         // inside <!DOCTYPE …, before its internal subset
    DoctypeLiteral,  // a quoted public or system id
    Subset,          // inside [ … ], left out
    SubsetLiteral,   // a quoted value inside it
    SubsetComment,   // a comment inside it
    AfterSubset,     // after ], before the closing >
    Done,            // the rest passes as it is
};

}  // namespace

struct MarkupDecoder::State {
    std::function<void(std::string_view)> sink;
    std::string head;  // the first bytes, until the encoding is known
    bool started = false;
    Converter source, utf8;
    UChar pivot[8192];
    UChar* pivotSource = pivot;
    UChar* pivotTarget = pivot;
    bool reset = true;
    char converted[65536];
    std::string withoutControls;

    Prolog prolog = Prolog::Scanning;
    std::size_t matched = 0;  // of "<!doctype" or "<!--"
    char quote = 0;
    int dashes = 0;

    void Start()
    {
        started = true;
        const Encoding encoding = EncodingOf(head);
        source = OpenConverter(encoding.name);
        if (!source)
            source = OpenConverter("UTF-8");
        utf8 = OpenConverter("UTF-8");
        std::string bytes = std::move(head);
        head.clear();
        head.shrink_to_fit();
        Convert(std::string_view(bytes).substr(std::min(encoding.skip, bytes.size())), false);
    }

    void Convert(std::string_view bytes, bool flush)
    {
        if (!source || !utf8)
            return;
        const char* in = bytes.data();
        const char* end = in + bytes.size();
        for (;;) {
            char* out = converted;
            UErrorCode status = U_ZERO_ERROR;
            ucnv_convertEx(utf8.get(), source.get(), &out, converted + sizeof converted, &in, end, pivot,
                           &pivotSource, &pivotTarget, pivot + std::size(pivot), reset, flush, &status);
            reset = false;
            Filter(WithoutControls(std::string_view(converted, static_cast<std::size_t>(out - converted))));
            if (status != U_BUFFER_OVERFLOW_ERROR)
                return;
        }
    }

    // Control characters other than tab and line breaks are no text, and the
    // HTML parser would stop to report each one as an error.
    std::string_view WithoutControls(std::string_view utf8Text)
    {
        auto isControl = [](char c) {
            const auto byte = static_cast<unsigned char>(c);
            return byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r';
        };
        if (std::none_of(utf8Text.begin(), utf8Text.end(), isControl))
            return utf8Text;
        withoutControls.clear();
        std::copy_if(utf8Text.begin(), utf8Text.end(), std::back_inserter(withoutControls),
                     [&](char c) { return !isControl(c); });
        return withoutControls;
    }

    // Leaves out the internal subset of a DOCTYPE at the document's start: the
    // HTML parser knows none, and would read its declarations as text.
    void Filter(std::string_view utf8Text)
    {
        if (prolog == Prolog::Done) {
            if (!utf8Text.empty())
                sink(utf8Text);
            return;
        }
        std::string kept;
        std::size_t i = 0;
        for (; i < utf8Text.size() && prolog != Prolog::Done; ++i)
            Step(utf8Text[i], kept);
        kept.append(utf8Text.substr(i));
        if (!kept.empty())
            sink(kept);
    }

    void Step(char c, std::string& kept)
    {
        static constexpr std::string_view kDoctype = "<!doctype";
        static constexpr std::string_view kComment = "<!--";
        const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        switch (prolog) {
        case Prolog::Scanning:
            kept += c;
            if (matched == 1 && std::isalpha(static_cast<unsigned char>(c))) {
                prolog = Prolog::Done;  // the first element: there is no DOCTYPE
            } else if (lower == kDoctype[matched]) {
                if (++matched == kDoctype.size())
                    prolog = Prolog::Doctype;
            } else {
                matched = c == '<' ? 1 : 0;
            }
            return;
        case Prolog::Doctype:
            if (c == '[') {
                prolog = Prolog::Subset;
                matched = 0;
                return;
            }
            kept += c;
            if (c == '"' || c == '\'') {
                quote = c;
                prolog = Prolog::DoctypeLiteral;
            } else if (c == '>') {
                prolog = Prolog::Done;
            }
            return;
        case Prolog::DoctypeLiteral:
            kept += c;
            if (c == quote)
                prolog = Prolog::Doctype;
            return;
        case Prolog::Subset:
            if (c == kComment[matched]) {
                if (++matched == kComment.size()) {
                    prolog = Prolog::SubsetComment;
                    dashes = 0;
                    matched = 0;
                }
                return;
            }
            matched = c == '<' ? 1 : 0;
            if (c == '"' || c == '\'') {
                quote = c;
                prolog = Prolog::SubsetLiteral;
            } else if (c == ']') {
                prolog = Prolog::AfterSubset;
            }
            return;
        case Prolog::SubsetLiteral:
            if (c == quote)
                prolog = Prolog::Subset;
            return;
        case Prolog::SubsetComment:
            if (c == '>' && dashes >= 2)
                prolog = Prolog::Subset;
            dashes = c == '-' ? dashes + 1 : 0;
            return;
        case Prolog::AfterSubset:
            if (IsSpace(c))
                return;
            kept += '>';
            if (c != '>')
                kept += c;
            prolog = Prolog::Done;
            return;
        case Prolog::Done:
            kept += c;
            return;
        }
    }
};

MarkupDecoder::MarkupDecoder(std::function<void(std::string_view utf8)> sink)
    : m_state(std::make_unique<State>())
{
    m_state->sink = std::move(sink);
}

MarkupDecoder::~MarkupDecoder() = default;

void MarkupDecoder::Add(std::string_view bytes)
{
    State& state = *m_state;
    if (!state.started) {
        const std::size_t take = std::min(bytes.size(), kHeadBytes - state.head.size());
        state.head.append(bytes.substr(0, take));
        bytes.remove_prefix(take);
        if (state.head.size() < kHeadBytes)
            return;
        state.Start();
    }
    state.Convert(bytes, false);
}

void MarkupDecoder::Finish()
{
    if (!m_state->started)
        m_state->Start();
    m_state->Convert({}, true);
}

std::string MarkupAsUtf8(std::string_view bytes)
{
    std::string out;
    MarkupDecoder decoder([&](std::string_view utf8) { out.append(utf8); });
    decoder.Add(bytes);
    decoder.Finish();
    return out;
}

namespace {

// What an element is to the listener.
enum class Kind : char { Inline, Block, NotRead };

Kind KindOf(const char* name)
{
    static const char* const kBlocks[] = {"p",     "div",    "h1",     "h2",  "h3",         "h4",      "h5",
                                          "h6",    "li",     "br",     "tr",  "blockquote", "section", "article",
                                          "aside", "header", "footer", "pre", "hr",         "dt",      "dd",
                                          "table", "ul",     "ol",     "figure", "figcaption", "nav",  "body"};
    // A title belongs in the head, which is not read; the HTML parser moves
    // what it finds of a head after text into the body.
    static const char* const kNotRead[] = {"script", "style", "head", "title", "rt",     "rp",   "img",
                                           "svg",    "math",  "object", "audio", "video", "noscript"};
    for (const char* block : kBlocks)
        if (std::strcmp(name, block) == 0)
            return Kind::Block;
    for (const char* skipped : kNotRead)
        if (std::strcmp(name, skipped) == 0)
            return Kind::NotRead;
    return Kind::Inline;
}

}  // namespace

struct DocumentText::State {
    BookText& book;
    const std::set<std::string>& ids;
    std::map<std::string, std::size_t> anchors;
    htmlParserCtxtPtr parser = nullptr;
    MarkupDecoder decoder;
    // The kinds of the open elements: a byte each, however deep they nest.
    std::vector<Kind> open;
    std::size_t notRead = 0;  // open elements whose text is not read
    bool over = false;

    State(BookText& text, const std::set<std::string>& wanted)
        : book(text),
          ids(wanted),
          decoder([this](std::string_view utf8) { Parse(utf8, false); })
    {
        htmlSAXHandler sax;
        std::memset(&sax, 0, sizeof sax);
        sax.startElement = [](void* self, const xmlChar* name, const xmlChar** attributes) {
            static_cast<State*>(self)->StartElement(reinterpret_cast<const char*>(name), attributes);
        };
        sax.endElement = [](void* self, const xmlChar*) { static_cast<State*>(self)->EndElement(); };
        auto characters = [](void* self, const xmlChar* text, int length) {
            static_cast<State*>(self)->Characters(
                std::string_view(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length)));
        };
        sax.characters = characters;
        sax.ignorableWhitespace = characters;
        sax.cdataBlock = characters;
        parser = htmlCreatePushParserCtxt(&sax, this, nullptr, 0, nullptr, XML_CHAR_ENCODING_UTF8);
        // The decoder gives UTF-8 whatever the document declares.
        if (parser)
            htmlCtxtUseOptions(parser, HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                                           HTML_PARSE_NONET | HTML_PARSE_IGNORE_ENC);
    }

    ~State()
    {
        if (parser)
            htmlFreeParserCtxt(parser);
    }

    void Parse(std::string_view utf8, bool last)
    {
        if (!parser || over)
            return;
        // The parser takes at most an int's worth at a time.
        constexpr std::size_t kPiece = 1 << 20;
        do {
            const std::string_view piece = utf8.substr(0, kPiece);
            utf8.remove_prefix(piece.size());
            htmlParseChunk(parser, piece.data(), static_cast<int>(piece.size()), last && utf8.empty() ? 1 : 0);
            // What the parser has read is let go: the push parser keeps all it
            // was given otherwise.
            if (parser->input)
                xmlParserInputShrink(parser->input);
        } while (!utf8.empty() && !over);
    }

    void Append(char16_t c)
    {
        book.text += c;
        if (book.text.size() * sizeof(char16_t) > book.limit && !over) {
            over = true;
            xmlStopParser(parser);
        }
    }

    void NewLine()
    {
        std::u16string& text = book.text;
        while (!text.empty() && text.back() == u' ')
            text.pop_back();
        if (!text.empty() && text.back() != u'\n')
            Append(u'\n');
    }

    void StartElement(const char* name, const xmlChar** attributes)
    {
        if (over)
            return;
        const Kind kind = KindOf(name);
        open.push_back(kind);
        if (kind == Kind::NotRead)
            ++notRead;
        else if (kind == Kind::Block && notRead == 0)
            NewLine();
        for (const xmlChar** attribute = attributes; attribute && attribute[0]; attribute += 2)
            if (attribute[1] && xmlStrcasecmp(attribute[0], reinterpret_cast<const xmlChar*>("id")) == 0) {
                const std::string id(reinterpret_cast<const char*>(attribute[1]));
                if (ids.contains(id))
                    anchors.emplace(id, book.text.size());
            }
    }

    void EndElement()
    {
        if (over || open.empty())
            return;
        const Kind kind = open.back();
        open.pop_back();
        if (kind == Kind::NotRead)
            --notRead;
        else if (kind == Kind::Block && notRead == 0)
            NewLine();
    }

    void Characters(std::string_view utf8)
    {
        if (over || notRead > 0)
            return;
        // Runs of spaces and line breaks in markup are one space.
        for (std::size_t i = 0; i < utf8.size() && !over;) {
            if (IsSpace(utf8[i])) {
                if (!book.text.empty() && book.text.back() != u' ' && book.text.back() != u'\n')
                    Append(u' ');
                ++i;
                continue;
            }
            std::size_t length = 0;
            char32_t c = DecodeUtf8At(utf8, i, length);
            if (length == 0) {
                c = U'\uFFFD';
                length = 1;
            }
            if (c < 0x10000) {
                Append(static_cast<char16_t>(c));
            } else {
                book.text += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
                Append(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
            }
            i += length;
        }
    }
};

DocumentText::DocumentText(BookText& book, const std::set<std::string>& ids)
    : m_state(std::make_unique<State>(book, ids))
{
}

DocumentText::~DocumentText() = default;

bool DocumentText::Add(std::string_view bytes)
{
    if (!m_state->over)
        m_state->decoder.Add(bytes);
    return !m_state->over;
}

bool DocumentText::Finish()
{
    if (!m_state->over) {
        m_state->decoder.Finish();
        m_state->Parse({}, true);
    }
    if (!m_state->over)
        m_state->NewLine();
    return !m_state->over;
}

const std::map<std::string, std::size_t>& DocumentText::Anchors() const
{
    return m_state->anchors;
}
