/*
 * Turns failure values into English phrases and hands them back as strings; nothing is printed
 * here. CauseOf explains an output that was not written, looking at the disk again where the error
 * alone says too little, and ReadFailure picks by layer between the file, its text and the book
 * inside it. WorkerEndWords and ListedInWords are the shared building blocks. Apart from CauseOf,
 * the functions that return one string give an empty one when there is nothing to tell, so a
 * caller has to allow for that before adding punctuation.
 */
#include "cli/FailureText.h"

#include "cli/OutputNames.h"
#include "engine/BuildIdentity.h"
#include "engine/synthesis/WorkerEnd.h"
#include "platform/base/PathText.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace cli {

namespace {

// Why a file could not be made where no such file or folder was found: the
// folder's own state, or the system's reason where the folder is there.
std::string NotFoundCause(const std::string& path)
{
    const std::string folder = FolderOf(path);
    struct stat info {};
    // stat follows symbolic links, so a link to a folder counts as that folder, and a link whose
    // target is gone is told as a folder that does not exist.
    if (stat(folder.c_str(), &info) != 0) {
        if (errno == ENOENT)
            return "its folder " + PathForDisplay(folder) + " does not exist";
        return "its folder " + PathForDisplay(folder) + " cannot be used (" + std::strerror(errno) + ")";
    }
    if (!S_ISDIR(info.st_mode))
        return PathForDisplay(folder) + " is not a folder";
    // stat succeeded, so errno tells nothing here; the constant ENOENT supplies the system's words
    // for the failure first reported.
    return "the system does not let a file be made in " + PathForDisplay(folder) + " (" + std::strerror(ENOENT) + ")";
}

// What stands at `path` where a regular file was to be, as it is now; it is
// neither opened nor changed.
std::string NotRegularCause(const std::string& path)
{
    struct stat info {};
    // lstat looks at the link itself; stat would follow it, and the S_ISLNK test below could not
    // succeed.
    if (lstat(path.c_str(), &info) == 0) {
        if (S_ISLNK(info.st_mode))
            return "it is a symbolic link, and links in a folder of numbered files are not followed";
        if (S_ISFIFO(info.st_mode))
            return "it is a pipe (FIFO), not a regular file";
        if (S_ISSOCK(info.st_mode))
            return "it is a socket, not a regular file";
        if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
            return "it is a device, not a regular file";
    }
    // Also the answer for a folder, and when lstat fails or finds a regular file because the path
    // changed after the failure.
    return "it is not a regular file";
}

// How a synthesis worker failed, as "(…)" after the failure, or nothing when
// that is not known.
std::string WorkerEndText(const engine::Error& error)
{
    const std::string words = WorkerEndWords(engine::WorkerEndOf(error));
    // The leading space lets the result be appended straight to a sentence, and an unknown end
    // leaves no empty brackets.
    return words.empty() ? std::string() : " (" + words + ")";
}

// Parts of a book by their paths in its archive: "a, b and c".
std::string PartList(const std::vector<std::string>& parts)
{
    std::vector<std::string> shown;
    for (const std::string& part : parts)
        shown.push_back(PathForDisplay(part));
    return ListedInWords(shown);
}

}  // namespace

std::string WorkerEndWords(const engine::WorkerEnd& end)
{
    using How = engine::WorkerEnd::How;
    // The meaning of end.number follows end.how: an exit status, a signal number, or milliseconds
    // of silence.
    switch (end.how) {
    case How::Exited: return "it exited with status " + std::to_string(end.number);
    case How::Signalled: {
        const std::string name = end.SignalName();
        return "it was killed by signal " + std::to_string(end.number) + (name.empty() ? "" : ", " + name);
    }
    case How::Silent:
        // Whole seconds and one decimal, cut rather than rounded: 12380 gives 12380 / 1000 = 12
        // and 380 / 100 = 3, so "12.3 seconds".
        return "it gave no answer for " + std::to_string(end.number / 1000) + "." +
               std::to_string(end.number % 1000 / 100) + " seconds";
    case How::BadReply: return "it sent a reply that could not be read";
    case How::Unknown: break;
    }
    return {};
}

std::string ListedInWords(const std::vector<std::string>& items)
{
    std::string list;
    // The separator goes before an item. For a, b, c: i = 0 adds none, i = 1 adds ", " because 2
    // is not 3, and i = 2 adds " and ". The test for i == 0 comes first, so a single item gets no
    // " and "; an empty list gives an empty string.
    for (std::size_t i = 0; i < items.size(); ++i)
        list += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
    return list;
}

std::string CauseOf(const engine::Error& error, const std::string& path)
{
    using engine::Failure;
    switch (error.failure) {
    case Failure::WorkerFailed:
        return "a synthesis worker process stopped unexpectedly" + WorkerEndText(error) + "; convert it again";
    case Failure::UnsupportedFormat: return "this output format cannot be written to a file; choose another with --format";
    case Failure::DiskFull: return "the disk is full";
    case Failure::AccessDenied: return "permission denied";
    case Failure::FileNotFound:
    // The path matters for this case and for NotRegularFile; both look at the disk now, so the
    // answer describes the present state, which may differ from that at the failure.
    case Failure::PathNotFound: return NotFoundCause(path);
    case Failure::BadName: return "the file system does not take this name";
    case Failure::NotRegularFile: return NotRegularCause(path);
    case Failure::NameTooLong: return "the name is too long";
    case Failure::InUse: return "the file is in use";
    case Failure::TooManyFiles: return "too many files are open";
    case Failure::OutOfMemory: return "there is not enough memory";
    case Failure::NoThread: return "no thread could be started (see ulimit -u)";
    // Told by what the system or the library said, below.
    case Failure::FileExists:
    case Failure::DeviceError:
    case Failure::NotSupported:
    case Failure::WriteFault:
    case Failure::SystemError:
    case Failure::NoEngine:
    case Failure::NoSuchVoice:
    case Failure::DeviceUnavailable:
    case Failure::DeviceLost:
    case Failure::NotReady:
    case Failure::InvalidArgument:
    case Failure::Failed: break;
    }
    std::string cause = "it could not be written";
    // The system's error number goes before the library's text, and at most one of them is shown.
    // With neither, the sentence stands without brackets.
    if (error.systemError != 0)
        cause += std::string(" (") + std::strerror(error.systemError) + ")";
    else if (!error.detail.empty())
        cause += " (" + error.detail + ")";
    return cause;
}

std::string CoverLeftOut(const SaveCover& cover)
{
    const std::string origin = PathForDisplay(cover.origin);
    switch (cover.use) {
    case CoverUse::None:
    case CoverUse::Used: break;
    // An error of 0 means no system reason is known; strerror(0) would put a misleading word of
    // success in the brackets.
    case CoverUse::Unreadable:
        return "the cover " + origin + " cannot be read" +
               (cover.error != 0 ? std::string(" (") + std::strerror(cover.error) + ")" : std::string()) +
               "; converting without a cover";
    case CoverUse::NotJpegOrPng: return "the cover " + origin + " is not a JPEG or PNG image; converting without a cover";
    case CoverUse::TooLarge: return "the cover " + origin + " is larger than 10 MB; converting without a cover";
    case CoverUse::DoesNotDecode:
        return "the cover " + origin + " cannot be decoded (the image is damaged); converting without a cover";
    }
    return {};
}

std::string WorkerProgramProblem(const engine::WorkerProgramCheck& check)
{
    using Outcome = engine::WorkerProgramCheck::Outcome;
    const std::string worker = "the synthesis worker program " + PathForDisplay(check.program);
    switch (check.outcome) {
    case Outcome::Starts: break;
    case Outcome::CannotStart: return worker + " cannot start";
    case Outcome::OtherBuild:
        // An empty identity gives nothing to compare, so the sentence says that instead of showing
        // empty brackets; both sentences give this program's own identity.
        if (check.identity.empty())
            return worker + " is of an earlier build, which does not say which (this program is " +
                   engine::BuildIdentity() + "), and is not used";
        return worker + " is of another build (" + check.identity + ", this program is " + engine::BuildIdentity() +
               ") and is not used";
    }
    return {};
}

namespace {

// Why the bytes of an input could not be read.
std::string FileFailure(WholeFileProblem problem, int error, const std::string& inputName)
{
    switch (problem) {
    case WholeFileProblem::CannotRead:
        return "cannot read " + inputName + ": " + (error == EISDIR ? "it is a folder" : std::strerror(error));
    case WholeFileProblem::NotRegular:
        return "cannot read " + inputName + ": it is not a regular file but a device, a pipe or a socket (use - to "
                                            "read a pipe)";
    case WholeFileProblem::TooLarge: return "cannot read " + inputName + ": it is larger than 256 MB";
    // An interrupted read gives no words, just like None, so an empty result does not prove that
    // the file was read.
    case WholeFileProblem::Interrupted:
    case WholeFileProblem::None: break;
    }
    return {};
}

// Why the EPUB book an input holds could not be read.
std::string BookFailure(const TextFileRead& read, const std::string& inputName)
{
    switch (read.book) {
    case EpubText::Problem::Encrypted:
        return "cannot read " + inputName + ": it is an encrypted (DRM) EPUB book";
    case EpubText::Problem::NotAnArchive:
    case EpubText::Problem::DamagedPart: {
        // Both problems share this sentence. The hint at --allow-damaged is added only along with
        // the list of parts that could not be read.
        std::string message =
            "cannot read " + inputName + ": it is not a valid EPUB book (a damaged archive, or parts missing)";
        if (!read.leftOut.empty())
            message += ": " + PartList(read.leftOut) + " cannot be read; --allow-damaged converts the rest";
        return message;
    }
    case EpubText::Problem::PathOutside:
        return "cannot read " + inputName + ": the EPUB book names a file outside its archive";
    case EpubText::Problem::TooLarge:
        return "cannot read " + inputName + ": the EPUB book unpacks past the 256 MB limit";
    case EpubText::Problem::NoPackage:
        return "cannot read " + inputName + ": the EPUB book's package (the list of its parts) cannot be read";
    case EpubText::Problem::None: break;
    }
    return {};
}

}  // namespace

std::string ReadFailure(const TextFileRead& read, const std::string& inputName)
{
    // read.problem decides which other fields are used: file and error for File, book and leftOut
    // for Book.
    switch (read.problem) {
    case TextFileRead::Problem::File: return FileFailure(read.file, read.error, inputName);
    case TextFileRead::Problem::NotText: return inputName + " is not a text file";
    case TextFileRead::Problem::Book: return BookFailure(read, inputName);
    case TextFileRead::Problem::None: break;
    }
    return {};
}

std::vector<std::string> ReadWarnings(const TextFileRead& read, const std::string& inputName)
{
    std::vector<std::string> warnings;
    if (!read.leftOut.empty())
        warnings.push_back("warning: " + inputName + " is damaged: " + PartList(read.leftOut) +
                           " cannot be read and " + (read.leftOut.size() == 1 ? "is" : "are") + " left out");
    for (const EpubText::Cut cut : read.cut) {
        // Whatever is neither Title nor Author is called chapter titles, so a new kind of cut
        // needs a branch here.
        const char* what = cut == EpubText::Cut::Title    ? "title"
                           : cut == EpubText::Cut::Author ? "author"
                                                          : "chapter titles";
        warnings.push_back("warning: " + inputName + ": the book's " + what + " longer than " +
                           std::to_string(kLongestEpubName) + " characters " +
                           (cut == EpubText::Cut::ChapterTitle ? "are" : "is") + " cut to the first " +
                           std::to_string(kLongestEpubName));
    }
    return warnings;
}

}  // namespace cli
