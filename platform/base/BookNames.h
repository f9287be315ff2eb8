#pragma once
// What the head of a text says of its book, as novels are passed around:
// among its first 30 lines, a line `书名：X` (書名, a full-width or an ASCII
// colon, blank space around either) or a line that is `《X》` alone gives the
// title; a line `作者：X` (著者 too) the author. A name is a short phrase: a
// line that goes on into a sentence (it holds 。！？, or the title is longer
// than 40 characters, the author than 20) names nothing, and nothing is
// taken from prose.

#include <string>
#include <string_view>

struct BookNames {
    std::u16string title, author;  // empty when the head gives none
};

// The first title and the first author the text's head gives.
BookNames BookNamesInHead(std::u16string_view text);

// Whether every line of `text` that is not blank names the book: a title or
// author line as above, or a line that is the book's own `title` or
// `author` (an EPUB's title page). False for blank text.
bool HoldsOnlyBookNames(std::u16string_view text, std::u16string_view title, std::u16string_view author);
