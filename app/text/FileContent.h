#pragma once
// Whether a file the user opens is text at all. A picture, an archive or a
// program read as text would be spoken as hours of noise.

#include <string_view>

enum class FileContent {
    Text,
    Binary,  // the signature of a binary format, or full of control characters
    Epub,    // an EPUB book: a ZIP archive with a container and an entry "mimetype" saying so
};

// Plainly not text: the bytes start with the signature of a known binary
// format (archives, documents, pictures, sound, programs), or their first
// 65 536 characters are more than 1 % control characters other than tab and
// line breaks. A stray NUL in a novel leaves it text.
FileContent ContentOf(std::string_view bytes);
