#pragma once
// A chapter a book names itself (an EPUB's table of contents): where it
// starts in the book's text, and its title. The reader of a book finds them,
// the window moves them with the editor's line breaks, and a save cuts its
// files and marks its chapters at them; all of these share this one type.

#include <cstddef>
#include <string>

struct BookChapter {
    std::size_t start = 0;  // in UTF-16 units of the text
    std::u16string title;
};
