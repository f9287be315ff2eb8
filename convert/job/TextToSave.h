#pragma once
// A save request begun from a text that was read, the same way for the
// command line and the save dialog: the text, where it came from and what a
// book says of itself, spoken by a voice with the user's dictionaries. Where
// the files go and how the text is cut are the caller's to add.

#include "convert/job/SaveJob.h"
#include "platform/base/BookChapter.h"
#include "platform/base/BookCover.h"
#include "platform/base/FileIdentity.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

struct TextToSave {
    std::u16string text;
    std::u16string fileTitle;            // the album tag, unless the book names its title
    std::optional<FileIdentity> file;    // the file it came from, never written over; none for a stream
    // What an EPUB book says of itself; empty for a text file. Its chapters
    // only while its text is as it was read.
    std::u16string bookTitle, bookAuthor;
    std::vector<BookChapter> bookChapters;
    // The cover found for it: an EPUB's own, an image beside a text file,
    // or one the user named; none for none.
    std::optional<BookCover> cover;
    bool epub = false;  // the text is an EPUB book's, which names itself
};

// The request to save `text` with `voice`, reading with the user's `words`
// (null for none), into files of `format`. A text that is no EPUB book's is
// named by its head (platform/base/BookNames.h): its title and author lines.
// The cover is checked, and left out with its reason when it cannot be used.
SaveRequest SaveRequestFor(TextToSave text, std::shared_ptr<engine::Voice> voice,
                           std::shared_ptr<const reading::UserDictionary> words,
                           engine::Result<engine::AudioFormat> format);
