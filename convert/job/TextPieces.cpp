#include "convert/job/TextPieces.h"

#include "platform/base/BlankText.h"
#include "platform/base/BookNames.h"
#include "platform/base/ChapterHeading.h"
#include "platform/base/OneLine.h"
#include "platform/base/Utf.h"

#include <algorithm>
#include <limits>
#include <array>

namespace {

// Whether what follows a heading is a chapter's text: a sentence, or more than
// a line of a table of contents holds. Tables of contents carry lines that
// are no headings ("附录 …"), and a running header may follow the last entry.
bool IsChapterText(std::u16string_view text)
{
    constexpr std::size_t kLongestNonText = 100;
    if (text.find_first_of(u"。！？!?…") != std::u16string_view::npos)
        return true;
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char16_t c) { return !IsBlankSpace(c); })) >
           kLongestNonText;
}

bool IsSentenceEnd(char16_t c)
{
    return std::u16string_view(u"。！？!?…；;\n").find(c) != std::u16string_view::npos;
}

bool IsClosingMark(char16_t c)
{
    return std::u16string_view(u"”’」』）》】)\"'").find(c) != std::u16string_view::npos;
}

// Whether a piece may end just before `at`: after a sentence end and the
// closing marks that follow it, and not inside a run of them.
bool IsSentenceCut(std::u16string_view text, std::size_t at)
{
    if (at < text.size() && (IsSentenceEnd(text[at]) || IsClosingMark(text[at])))
        return false;
    std::size_t i = at;
    while (i > 0 && IsClosingMark(text[i - 1]))
        --i;
    return i > 0 && IsSentenceEnd(text[i - 1]);
}

bool IsHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

}  // namespace

std::u16string PieceTitle(const TextPiece& piece)
{
    const std::u16string title = AsOneLine(piece.title);
    if (title.empty() || piece.parts <= 1)
        return title;
    return title + u"（" + Utf8ToUtf16Replacing(std::to_string(piece.part)) + u"/" +
           Utf8ToUtf16Replacing(std::to_string(piece.parts)) + u"）";
}

PieceContext PieceContextOf(std::u16string_view text, std::size_t start, std::size_t length,
                                const std::vector<BookChapter>& bookChapters)
{
    PieceContext context;
    const std::size_t end = std::min(start + length, text.size());
    for (const BookChapter& chapter : bookChapters) {
        if (chapter.start > start && chapter.start < end)
            context.starts.push_back(chapter.start - start);
        context.follows = context.follows || chapter.start == end;
    }
    std::sort(context.starts.begin(), context.starts.end());
    if (end < text.size()) {
        const std::u16string_view after = text.substr(end);
        context.follows = context.follows || ChapterHeading(after.substr(0, after.find(u'\n'))).has_value();
    }
    // Longer than any word the front end knows.
    constexpr std::size_t kAround = 8;
    const std::size_t from = std::min(start, end);
    context.before = std::u16string(text.substr(from - std::min(from, kAround), std::min(from, kAround)));
    context.after = std::u16string(text.substr(end, kAround));
    return context;
}

std::vector<BookChapter> ChapterMarksOf(std::u16string_view text, const std::vector<BookChapter>& bookChapters,
                                        const std::u16string& title, const std::u16string& author)
{
    // Cut at chapters only: no count is reached.
    TextPieces pieces(text, std::numeric_limits<int>::max(), true, bookChapters);
    std::vector<BookChapter> marks;
    bool anyHeading = false;
    while (const std::optional<TextPiece> piece = pieces.Next()) {
        anyHeading = anyHeading || !piece->title.empty();
        std::u16string name = AsOneLine(piece->title);
        if (name.empty()) {
            const std::u16string_view opening = text.substr(static_cast<std::size_t>(piece->start),
                                                            static_cast<std::size_t>(piece->length));
            name = !title.empty() && HoldsOnlyBookNames(opening, title, author) ? title : kOpeningChapterTitle;
        }
        marks.push_back({static_cast<std::size_t>(piece->start), std::move(name)});
    }
    if (!anyHeading)
        marks.clear();
    return marks;
}

std::vector<TextPieces::Chapter> TextPieces::ChaptersAtHeadings(std::u16string_view text)
{
    // Every heading line, with where its line starts.
    std::vector<Chapter> headings;
    std::vector<std::size_t> lineEnds;
    for (std::size_t lineStart = 0; lineStart < text.size();) {
        std::size_t lineEnd = text.find(u'\n', lineStart);
        if (lineEnd == std::u16string_view::npos)
            lineEnd = text.size();
        if (auto heading = ChapterHeading(text.substr(lineStart, lineEnd - lineStart))) {
            headings.push_back({static_cast<int>(lineStart), static_cast<int>(std::min(lineEnd + 1, text.size())),
                                std::move(*heading)});
            lineEnds.push_back(lineEnd);
        }
        lineStart = lineEnd + 1;
    }
    // A heading starts a chapter only if text follows it before the next one.
    std::vector<Chapter> chapters;
    for (std::size_t k = 0; k < headings.size(); ++k) {
        const std::size_t bodyEnd = k + 1 < headings.size() ? static_cast<std::size_t>(headings[k + 1].start) : text.size();
        const std::size_t bodyStart = std::min(lineEnds[k], bodyEnd);
        if (IsChapterText(text.substr(bodyStart, bodyEnd - bodyStart)))
            chapters.push_back(std::move(headings[k]));
    }
    return chapters;
}

TextPieces::TextPieces(std::u16string_view text, int count, bool byChapter,
                       const std::vector<BookChapter>& bookChapters)
    : m_text(text), m_count(std::max(count, 1))
{
    if (!byChapter)
        return;
    if (!bookChapters.empty()) {
        // The book's own: each starts where its table of contents points,
        // and they come in the order of the text.
        for (const BookChapter& chapter : bookChapters)
            if (chapter.start < text.size() &&
                (m_chapters.empty() || static_cast<int>(chapter.start) > m_chapters.back().start))
                m_chapters.push_back({static_cast<int>(chapter.start), static_cast<int>(chapter.start), chapter.title});
    } else {
        m_chapters = ChaptersAtHeadings(text);
    }
    if (m_chapters.empty())
        return;
    // What comes before the first chapter is a piece of its own unless blank.
    const auto preamble = static_cast<std::size_t>(m_chapters.front().start);
    if (IsBlankText(text.substr(0, preamble)))
        m_chapters.front().start = 0;
    else if (preamble > 0)
        m_chapters.insert(m_chapters.begin(), Chapter{0, 0, {}});
}

long long TextPieces::ChapterEnd(std::size_t chapter) const
{
    return chapter + 1 < m_chapters.size() ? m_chapters[chapter + 1].start : static_cast<long long>(m_text.size());
}

long long TextPieces::PieceEnd(std::size_t chapter, long long position) const
{
    const long long chapterEnd = ChapterEnd(chapter);
    if (chapterEnd - position <= m_count)
        return chapterEnd;
    const auto limit = static_cast<std::size_t>(position + m_count);
    // A piece holds more than its chapter's heading.
    const auto lowest = static_cast<std::size_t>(std::max<long long>(position, m_chapters[chapter].bodyStart));
    std::size_t cut = limit;
    while (cut > lowest && !IsSentenceCut(m_text, cut))
        --cut;
    if (cut <= lowest) {
        // No sentence end within the count: cut at the count, though not
        // between the halves of a character beyond the first plane.
        cut = limit;
        if (IsHighSurrogate(m_text[cut - 1]) && cut - 1 > static_cast<std::size_t>(position))
            --cut;
    }
    // A rest of nothing but blank space stays with the piece.
    if (IsBlankText(m_text.substr(cut, static_cast<std::size_t>(chapterEnd) - cut)))
        return chapterEnd;
    return static_cast<long long>(cut);
}

std::optional<TextPiece> TextPieces::Next()
{
    const auto textLength = static_cast<long long>(m_text.size());
    if (m_position >= textLength)
        return std::nullopt;
    if (m_chapters.empty()) {
        // By count: as many characters as the count, the last piece what is left.
        TextPiece piece{static_cast<int>(m_position), static_cast<int>(std::min<long long>(m_count, textLength - m_position)), {}};
        m_position += m_count;
        return piece;
    }

    if (m_part == 0) {
        // A new chapter: how many pieces it makes, for the titles.
        m_parts = 0;
        const long long chapterEnd = ChapterEnd(m_chapter);
        for (long long at = m_position; at < chapterEnd; at = PieceEnd(m_chapter, at))
            ++m_parts;
    }
    const long long end = PieceEnd(m_chapter, m_position);
    TextPiece piece{static_cast<int>(m_position), static_cast<int>(end - m_position), m_chapters[m_chapter].title,
                    ++m_part, m_parts};
    m_position = end;
    if (end == ChapterEnd(m_chapter)) {
        ++m_chapter;
        m_part = 0;
    }
    return piece;
}

int TextPieces::Count() const
{
    if (m_chapters.empty()) {
        const auto length = static_cast<long long>(m_text.size());
        return static_cast<int>(length / m_count + (length % m_count != 0 ? 1 : 0));
    }
    TextPieces copy = *this;
    copy.m_chapter = 0;
    copy.m_position = 0;
    copy.m_part = 0;
    int count = 0;
    while (copy.Next())
        ++count;
    return count;
}
