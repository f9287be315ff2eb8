#pragma once
// A book's cover as it was found, before it is checked to be an image a
// player can show (engine/files/CoverImage.h): where it comes from, for what
// the user is told, and its bytes.

#include <cstdint>
#include <string>

// The largest cover taken: 10 MB, far past a book's cover at any size a
// player shows it.
inline constexpr std::uint64_t kLargestCoverBytes = 10 * 1024 * 1024;

struct BookCover {
    std::string origin;     // a file's path, or "BOOK.epub: OEBPS/cover.jpg" (bytes, as the system names it)
    std::string bytes;      // empty when it could not be read, or is too large
    bool tooLarge = false;  // past kLargestCoverBytes, and not read whole
    int error = 0;          // errno, when the file could not be read
};
