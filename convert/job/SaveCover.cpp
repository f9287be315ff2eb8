/*
 * Sorts a found cover into one to carry or a reason for leaving it out; only a cover that passes
 * the image check gets an image.
 */
#include "convert/job/SaveCover.h"

SaveCover CoverForSave(std::optional<BookCover> found)
{
    SaveCover cover;
    if (!found)
        return cover;
    cover.origin = found->origin;
    // Comes before the empty check, so an oversized cover without bytes is TooLarge, not
    // Unreadable.
    if (found->tooLarge) {
        cover.use = CoverUse::TooLarge;
        return cover;
    }
    if (found->bytes.empty()) {
        cover.use = CoverUse::Unreadable;
        cover.error = found->error;
        return cover;
    }
    // The bytes are moved from here, so nothing below may read them.
    const engine::CoverCheck check = engine::CheckCoverImage(std::move(found->bytes));
    switch (check.problem) {
    case engine::CoverProblem::None:
        cover.use = CoverUse::Used;
        cover.image = check.image;
        break;
    case engine::CoverProblem::NotJpegOrPng: cover.use = CoverUse::NotJpegOrPng; break;
    case engine::CoverProblem::TooLarge: cover.use = CoverUse::TooLarge; break;
    case engine::CoverProblem::DoesNotDecode: cover.use = CoverUse::DoesNotDecode; break;
    }
    return cover;
}
