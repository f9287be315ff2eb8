#include "app/text/TextFileReading.h"

#include "app/text/EpubText.h"
#include "app/text/FileContent.h"
#include "app/text/TextFileDecoding.h"

#include "platform/base/WholeFile.h"

namespace {

using Problem = TextFileRead::Problem;

Problem ProblemOf(WholeFileProblem problem)
{
    switch (problem) {
    case WholeFileProblem::None: return Problem::None;
    case WholeFileProblem::CannotRead: return Problem::CannotRead;
    case WholeFileProblem::NotRegular: return Problem::NotRegular;
    case WholeFileProblem::TooLarge: return Problem::TooLarge;
    case WholeFileProblem::Interrupted: return Problem::Interrupted;
    }
    return Problem::CannotRead;
}

// Decodes what was read, unless it is plainly not text.
void Decode(const std::string& bytes, DamagedParts damaged, TextFileRead& read)
{
    switch (ContentOf(bytes)) {
    case FileContent::Binary: read.problem = Problem::NotText; return;
    case FileContent::Epub: {
        EpubText book = ReadEpubText(bytes, kMaxTextFileBytes, damaged);
        read.leftOut = std::move(book.leftOut);
        switch (book.problem) {
        case EpubText::Problem::None: break;
        case EpubText::Problem::NotAnArchive:
        case EpubText::Problem::DamagedPart: read.problem = Problem::EpubDamaged; return;
        case EpubText::Problem::Encrypted: read.problem = Problem::EpubEncrypted; return;
        case EpubText::Problem::TooLarge: read.problem = Problem::EpubTooLarge; return;
        case EpubText::Problem::PathOutside: read.problem = Problem::EpubOutside; return;
        case EpubText::Problem::NoPackage: read.problem = Problem::EpubNoPackage; return;
        }
        read.cut = std::move(book.cut);
        read.text = std::move(book.text);
        read.title = std::move(book.title);
        read.author = std::move(book.author);
        read.chapters = std::move(book.chapters);
        return;
    }
    case FileContent::Text: break;
    }
    read.text = DecodeTextFile(bytes);
}

}  // namespace

TextFileRead ReadTextFile(const std::string& path, DamagedParts damaged)
{
    TextFileRead read;
    std::string bytes;
    const WholeFile file = ReadWholeFile(path, kMaxTextFileBytes, bytes);
    read.problem = ProblemOf(file.problem);
    read.error = file.error;
    if (read.problem == Problem::None) {
        read.identity = file.identity;
        Decode(bytes, damaged, read);
    }
    return read;
}

TextFileRead ReadTextStream(int fd, const std::function<bool()>& interrupted, DamagedParts damaged)
{
    TextFileRead read;
    std::string bytes;
    read.problem = ProblemOf(ReadToEnd(fd, kMaxTextFileBytes, bytes, read.error, interrupted));
    if (read.problem == Problem::None)
        Decode(bytes, damaged, read);
    return read;
}
