/*
 * Moves the parts of a text that was read into a save request, taking the names of a text that is
 * no EPUB book's from its own opening.
 */
#include "convert/job/TextToSave.h"

#include "platform/base/BookNames.h"

SaveRequest SaveRequestFor(TextToSave text, std::shared_ptr<engine::Voice> voice,
                           std::shared_ptr<const reading::UserDictionary> words,
                           engine::Result<engine::AudioFormat> format)
{
    SaveRequest request;
    request.text = std::move(text.text);
    request.voice = std::move(voice);
    request.userWords = std::move(words);
    request.format = std::move(format);
    request.album = std::move(text.fileTitle);
    request.textFile = text.file;
    // Searches request.text because text.text has already been moved from. Whatever names the
    // caller set for such a text are overwritten; an EPUB keeps its own.
    if (!text.epub) {
        BookNames names = BookNamesInHead(request.text);
        text.bookTitle = std::move(names.title);
        text.bookAuthor = std::move(names.author);
    }
    request.bookTitle = std::move(text.bookTitle);
    request.bookAuthor = std::move(text.bookAuthor);
    request.bookChapters = std::move(text.bookChapters);
    request.cover = CoverForSave(std::move(text.cover));
    return request;
}
