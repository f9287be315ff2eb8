#pragma once
// The text of an EPUB book (EPUB 2 and 3), as a listener would hear it read:
// the documents of its spine in reading order, each block element a line of
// its own, without the pinyin of ruby annotations (<rt>, <rp>), scripts,
// styles or pictures. A book is refused rather than half read when it is
// encrypted, not a valid archive, names a file outside the archive, or
// would hold more text than a text file may.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Where a chapter of the book's own table of contents starts in its text.
struct EpubChapter {
    std::size_t start = 0;  // in UTF-16 units of the text
    std::u16string title;
};

struct EpubText {
    enum class Problem {
        None,
        NotAnArchive,  // not a ZIP archive that can be read, or without the parts a book has
        Encrypted,     // its documents are encrypted (DRM)
        TooLarge,      // its text would pass the limit
        PathOutside,   // it names a file outside the archive
    };
    Problem problem = Problem::None;
    std::u16string text;
    std::u16string title;   // the book's title, when it gives one
    std::u16string author;  // its first creator, when it gives one
    // The top level of its table of contents (the EPUB 3 navigation document,
    // else the EPUB 2 NCX), in the order of the text; an entry that points
    // into a document starts at its anchor. Empty when it has none.
    std::vector<EpubChapter> chapters;
};

// Reads the book whose bytes are `bytes`; at most `limit` bytes of its
// documents are read, whatever sizes the archive declares.
EpubText ReadEpubText(std::string_view bytes, std::uint64_t limit);
