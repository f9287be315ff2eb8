/*
 * Turns a path or an open descriptor into decoded text in two steps: the bytes are read whole, up
 * to a limit, then handled by what they contain, whatever the file is called. Both entry points
 * share the second step, which runs only when the first succeeded and records its outcome in the
 * caller's result.
 */
#include "app/text/TextFileReading.h"

#include "app/text/EpubText.h"
#include "app/text/FileContent.h"
#include "app/text/TextFileDecoding.h"

namespace {

using Problem = TextFileRead::Problem;

// Decodes what was read, unless it is plainly not text.
void Decode(const std::string& bytes, DamagedParts damaged, TextFileRead& read)
{
    switch (ContentOf(bytes)) {
    case FileContent::Binary: read.problem = Problem::NotText; return;
    case FileContent::Epub: {
        EpubText book = ReadEpubText(bytes, kMaxTextFileBytes, damaged);
        // Moved before the problem is checked, since a refused book must name its unreadable
        // documents too.
        read.leftOut = std::move(book.leftOut);
        if (book.problem != EpubText::Problem::None) {
            read.problem = Problem::Book;
            read.book = book.problem;
            return;
        }
        read.cut = std::move(book.cut);
        read.text = std::move(book.text);
        read.title = std::move(book.title);
        read.author = std::move(book.author);
        read.chapters = std::move(book.chapters);
        read.epub = true;
        read.cover = std::move(book.cover);
        return;
    }
    case FileContent::Text: break;
    }
    // No problem is set here: an empty file gives empty text.
    read.text = DecodeTextFile(bytes);
}

}  // namespace

TextFileRead ReadTextFile(const std::string& path, DamagedParts damaged)
{
    TextFileRead read;
    std::string bytes;
    const WholeFile file = ReadWholeFile(path, kMaxTextFileBytes, bytes);
    read.file = file.problem;
    read.error = file.error;
    if (read.file != WholeFileProblem::None) {
        read.problem = Problem::File;
        return read;
    }
    // Set before decoding, so a file refused as binary still carries its identity.
    read.identity = file.identity;
    Decode(bytes, damaged, read);
    // A book's cover is told by the book and its place in it.
    if (read.cover)
        read.cover->origin = path + ": " + read.cover->origin;
    return read;
}

TextFileRead ReadTextStream(int fd, const std::function<bool()>& interrupted, DamagedParts damaged)
{
    TextFileRead read;
    std::string bytes;
    read.file = ReadToEnd(fd, kMaxTextFileBytes, bytes, read.error, interrupted);
    if (read.file != WholeFileProblem::None) {
        read.problem = Problem::File;
        return read;
    }
    // With no path to put in front, a cover's origin stays its path in the archive.
    Decode(bytes, damaged, read);
    return read;
}
