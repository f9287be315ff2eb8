#pragma once
// A book's cover as the tagged file types carry it (ID3 APIC, MP4 cover art,
// FLAC's PICTURE block, METADATA_BLOCK_PICTURE in Ogg): a JPEG or PNG image
// of at most 10 MB, taken only once FFmpeg's own decoder has decoded it, so
// that no player is handed what it cannot show.

#include "platform/base/BookCover.h"

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

struct CoverImage {
    std::string bytes;     // the file as it was, not encoded again
    std::string mimeType;  // "image/jpeg" or "image/png"
    unsigned width = 0, height = 0;
    unsigned depth = 0;    // bits a pixel, as the decoder gives them
};

enum class CoverProblem {
    None,
    NotJpegOrPng,   // another kind of file, or no image at all
    TooLarge,       // more than kLargestCoverBytes (platform/base/BookCover.h)
    DoesNotDecode,  // a JPEG or PNG that its decoder cannot read whole
};

struct CoverCheck {
    std::shared_ptr<const CoverImage> image;  // set when usable
    CoverProblem problem = CoverProblem::None;
};

// Checks the bytes of an image file. Any thread.
CoverCheck CheckCoverImage(std::string bytes);

// The body of a FLAC PICTURE block holding `cover` as the front cover, as
// FLAC files carry it and, in base64, the METADATA_BLOCK_PICTURE comment of
// Ogg files.
std::string FlacPictureBody(const CoverImage& cover);

}  // namespace engine
