#pragma once
// The cover of a book kept as a text file: an image beside it, as readers
// keep them, or an image the user names; read within the largest a cover may
// be. Whether it is an image a player can show is checked where it is used
// (engine/files/CoverImage.h).

#include "platform/base/BookCover.h"

#include <optional>
#include <string>

// The first of these beside the text file at `textPath` (bytes, as the
// system names it): its name with .jpg, .jpeg or .png in place of its
// extension (三国.txt → 三国.jpg), then cover.jpg, cover.jpeg, cover.png,
// 封面.jpg, 封面.jpeg and 封面.png in its folder. None when there is none.
std::optional<BookCover> CoverBesideText(const std::string& textPath);

// The image file at `path`: its bytes, or why there are none.
BookCover ReadCoverFile(const std::string& path);
