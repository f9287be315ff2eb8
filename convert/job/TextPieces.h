#pragma once
// How a split save cuts its text: every so many characters, or at chapter
// headings. Pieces are found one at a time, so a novel cut into single
// characters costs no more memory than the text.
//
// Chapter headings are the lines platform/base/ChapterHeading.h describes.
// A heading with no text before the next one starts no piece: the lines of a
// table of contents, and what may stand between them, hold no sentence. Text
// before the first heading that starts a piece is a piece of its own unless it
// is blank. A chapter longer than the count is cut at its last sentence end
// within the count, or at the count where none falls within it.

#include "platform/base/BookChapter.h"
#include "platform/base/ChapterHeading.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct TextPiece {
    int start = 0;
    int length = 0;
    std::u16string title;  // the chapter's heading line, trimmed; empty when cut by count
    int part = 1;          // which piece of its chapter, from 1
    int parts = 1;         // how many pieces its chapter is cut into
};

// What a listener knows a piece by: its chapter's heading as one line of plain
// text, and "（2/4）" after it when the chapter is cut into pieces; empty when
// the piece has no heading.
std::u16string PieceTitle(const TextPiece& piece);

class TextPieces {
public:
    // `count` is at least 1. By chapter, a text without any heading is cut by
    // the count as without. The book's own chapters, when given, take the
    // place of the headings found in the text.
    TextPieces(std::u16string_view text, int count, bool byChapter, const std::vector<BookChapter>& bookChapters = {});

    std::optional<TextPiece> Next();
    // How many pieces Next gives from the start of the text.
    int Count() const;

private:
    struct Chapter {
        int start;
        int bodyStart;  // after the heading line: no cut falls before it
        std::u16string title;
    };

    // The chapters that start at the heading lines of the text.
    static std::vector<Chapter> ChaptersAtHeadings(std::u16string_view text);
    // Where the piece of chapter `chapter` that starts at `position` ends.
    long long PieceEnd(std::size_t chapter, long long position) const;
    long long ChapterEnd(std::size_t chapter) const;

    std::u16string_view m_text;
    int m_count;
    std::vector<Chapter> m_chapters;  // empty: cut by count
    std::size_t m_chapter = 0;        // the chapter of the next piece
    long long m_position = 0;         // where the next piece starts
    int m_part = 0;                   // pieces of the current chapter given so far
    int m_parts = 0;                  // pieces of the current chapter in all
};

// What the voice needs to know of the whole text around the piece of `text`
// at `start`, `length` long: what it pauses at as at a chapter heading
// besides its heading lines (where the book's own chapters start within it,
// and whether a chapter, a heading line or one of the book's, starts right
// after it), and the few characters right before and after it, so that a
// word cut across reads as in the whole.
struct PieceContext {
    std::vector<std::size_t> starts;
    bool follows = false;
    std::u16string before, after;
};
PieceContext PieceContextOf(std::u16string_view text, std::size_t start, std::size_t length,
                                const std::vector<BookChapter>& bookChapters);

// The chapters one file of the whole text is marked with: where each starts
// and its title; none when the text has no heading (or the book no chapters
// of its own). The text before the first heading is a chapter too, titled
// "开篇" (its opening), or the book's `title` when all it holds is the book's
// names (platform/base/BookNames.h: its title, its author, 《X》).
std::vector<BookChapter> ChapterMarksOf(std::u16string_view text, const std::vector<BookChapter>& bookChapters,
                                        const std::u16string& title, const std::u16string& author);

// The title of the chapter of the text before a book's first heading.
inline constexpr const char16_t* kOpeningChapterTitle = u"开篇";
