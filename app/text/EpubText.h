#pragma once
// The text of an EPUB book (EPUB 2 and 3), as a listener would hear it read:
// the documents of its spine in reading order, each block element a line of
// its own, without the pinyin of ruby annotations (<rt>, <rp>), scripts,
// styles or pictures. A book is refused rather than half read when it is
// encrypted, not a valid archive, names a file outside the archive, has a
// package document that cannot be read, unpacks past the limit, or has a
// document in its spine that cannot be read (unless the caller lets such
// parts be left out: then it names them). Nothing is left out in silence.

#include "platform/base/BookChapter.h"
#include "platform/base/BookCover.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A chapter of the book's own table of contents, where it starts in its text.
using EpubChapter = BookChapter;

// A title, an author or a chapter's title longer than this many characters
// is cut: a book's names become tags and file names.
inline constexpr std::size_t kLongestEpubName = 1000;

// What is done with a book whose spine names a document that cannot be read
// (its data damaged, its checksum wrong, or missing from the archive).
enum class DamagedParts {
    Refuse,    // the book is refused, naming them
    LeaveOut,  // the rest is read, and they are named
};

struct EpubText {
    enum class Problem {
        None,
        NotAnArchive,  // not a ZIP archive that can be read, or without a container naming its package
        Encrypted,     // its documents are encrypted (DRM)
        TooLarge,      // it unpacks past the limit: its documents' markup, or their text
        PathOutside,   // it names a file outside the archive
        NoPackage,     // its package document is missing or cannot be read, or its spine names nothing
        DamagedPart,   // a document of its spine cannot be read (`leftOut` names them)
    };
    // A name cut to kLongestEpubName characters.
    enum class Cut { Title, Author, ChapterTitle };

    Problem problem = Problem::None;
    std::u16string text;
    std::u16string title;   // the book's title, when it gives one
    std::u16string author;  // its first creator, when it gives one
    // The top level of its table of contents (the EPUB 3 navigation document,
    // else the EPUB 2 NCX), in the order of the text; an entry that points
    // into a document starts at its anchor, else at its document. Empty when
    // it has none.
    std::vector<BookChapter> chapters;
    // The spine's documents that could not be read, as paths in the archive:
    // left out of the text, or why the book was refused.
    std::vector<std::string> leftOut;
    std::vector<Cut> cut;  // each kind of name that was cut, once
    // The cover its package names (its origin the path in the archive), as
    // read: whether it is an image is checked where it is used.
    std::optional<BookCover> cover;
};

// Reads the book whose bytes are `bytes`; its documents may unpack to at
// most `limit` bytes of markup together, and hold at most `limit` bytes of
// text as it is held (UTF-16), whatever sizes the archive declares.
EpubText ReadEpubText(std::string_view bytes, std::uint64_t limit, DamagedParts damaged = DamagedParts::Refuse);
