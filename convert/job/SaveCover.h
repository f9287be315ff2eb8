#pragma once
// The cover a save's files carry (every file of a split save alike), and
// what is told of it: the cover found beside the text, in the book or named
// by the user, checked to be a JPEG or PNG image of at most 10 MB that
// decodes (engine/files/CoverImage.h). A cover that cannot be used is left
// out with its reason, and the save goes on without one.

#include "engine/files/CoverImage.h"
#include "platform/base/BookCover.h"

#include <memory>
#include <optional>
#include <string>

enum class CoverUse {
    None,           // there was no cover to use
    Used,
    Unreadable,     // the file could not be read (`error`), or the book's entry is missing or damaged
    NotJpegOrPng,   // no JPEG or PNG image
    TooLarge,       // past the largest a cover may be
    DoesNotDecode,  // a JPEG or PNG that cannot be decoded
};

struct SaveCover {
    std::string origin;  // where it came from (bytes, as the system names it); empty for none
    CoverUse use = CoverUse::None;
    int error = 0;       // errno, for Unreadable
    std::shared_ptr<const engine::CoverImage> image;  // when Used
};

// The cover `found`, checked; none for none.
SaveCover CoverForSave(std::optional<BookCover> found);
