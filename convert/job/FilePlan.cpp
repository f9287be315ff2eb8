/*
 * Works out the names, paths, tags and kept files of a save from its request, writing nothing to
 * disk. PlanFiles settles what the files share, and FileOf then derives one file from that plan,
 * its index and its piece. SaveTargets builds its list from the request alone, so both sides go
 * through NumberedFileName to agree on names. TargetThatIsTheText compares that list with the
 * text's own file.
 */
#include "convert/job/FilePlan.h"

#include "convert/job/SaveJob.h"
#include "platform/base/PathText.h"
#include "platform/base/Utf.h"

#include <algorithm>
#include <sys/stat.h>

using engine::FileType;

namespace {

// A name or path without the extension of a file type, if it ends in one.
std::u16string WithoutTypeExtension(std::u16string name)
{
    // The erase relies on a recognised extension: with no dot in the name, find_last_of would give
    // npos and erase would throw. An ending that is no known type stays part of the name.
    if (engine::FileTypeOfName(name))
        name.erase(name.find_last_of(u'.'));
    return name;
}

// The name of a file without its folder and its known extension.
std::u16string FileTitleOf(const std::u16string& path)
{
    const std::size_t slash = path.find_last_of(u'/');
    return WithoutTypeExtension(slash == std::u16string::npos ? path : path.substr(slash + 1));
}

// "<base><n><extension>": numbers without leading zeros, from 1.
std::u16string NumberedFileName(const std::u16string& baseName, int number, FileType type)
{
    return baseName + Utf8ToUtf16Replacing(std::to_string(number)) + std::u16string(engine::InfoOf(type).extension);
}

// The type of the one file: its name's extension, if it names one.
FileType OneFileType(const SaveRequest& request)
{
    return engine::FileTypeOfName(request.destination).value_or(request.fileType);
}

// The files of `finished` still in `folder` as an earlier run left them:
// each a regular file of the folder, of its number's name and its size.
std::vector<FinishedFile> StillFinished(const std::vector<FinishedFile>& finished, const std::u16string& folder,
                                        const std::u16string& baseName, FileType type, int fileCount)
{
    std::vector<FinishedFile> still;
    for (const FinishedFile& file : finished) {
        // Of several records with one number the first that passes every check is kept; a record
        // that failed does not block a later one.
        const bool listed = std::any_of(still.begin(), still.end(),
                                        [&](const FinishedFile& f) { return f.number == file.number; });
        // A changed base name or file type alters the expected name, so older files drop out, as
        // do numbers beyond the new count. A missing file or a link has no size to match.
        if (!listed && file.number <= fileCount && file.fileName == NumberedFileName(baseName, file.number, type) &&
            FileSize(folder + u"/" + file.fileName) == file.bytes)
            still.push_back(file);
    }
    return still;
}

}  // namespace

// `pieces` must be cut from this same request, as its count bounds the numbered files. The type is
// settled first, since the tags and the kept files depend on it.
FilePlan PlanFiles(const SaveRequest& request, const TextPieces& pieces)
{
    FilePlan plan;
    plan.oneFile = request.kind == SaveKind::OneFile;
    plan.fileCount = plan.oneFile ? 1 : pieces.Count();
    plan.type = plan.oneFile ? OneFileType(request) : request.fileType;
    if (request.voice)
        plan.format = request.format;
    // The voice is asked for its name only when the file type carries tags.
    const std::u16string voiceName = request.voice && engine::InfoOf(plan.type).tagged
                                         ? request.voice->CurrentVoice().chineseName
                                         : std::u16string();
    plan.artist = request.bookAuthor.empty() ? voiceName : request.bookAuthor;
    plan.comment = request.bookAuthor.empty() ? std::u16string() : voiceName;
    plan.album = request.bookTitle.empty() ? request.album : request.bookTitle;
    plan.place = plan.oneFile ? FilePlace::Named : FilePlace::InFolder;
    plan.recorded = !plan.oneFile && !request.recordSettings.empty();
    if (!plan.oneFile)
        plan.kept = StillFinished(request.resumeFrom, request.destination, request.baseName, plan.type, plan.fileCount);
    return plan;
}

// The cast needs a splitCount within int; the save dialog refuses 0 and anything above INT_MAX
// before it gathers a request.
TextPieces PiecesOf(const SaveRequest& request)
{
    return TextPieces(request.text, static_cast<int>(request.splitCount), request.byChapter, request.bookChapters);
}

// `index` counts from 0 and names from 1: index 0 with base "book" gives "book1" plus the
// extension. The path is set before the title, which may fall back on it.
PlannedFile FileOf(const SaveRequest& request, const FilePlan& plan, int index, const TextPiece& piece)
{
    PlannedFile file;
    if (!plan.oneFile)
        file.fileName = NumberedFileName(request.baseName, index + 1, plan.type);
    file.path = plan.oneFile ? request.destination : request.destination + u"/" + file.fileName;
    // A chapter cut into pieces names each piece apart: "第一回（2/4）"; one
    // file of a book is the book.
    file.pieceTitle = PieceTitle(piece);
    if (plan.oneFile && !request.bookTitle.empty())
        file.title = request.bookTitle;
    else
        file.title = file.pieceTitle.empty() ? FileTitleOf(file.path) : file.pieceTitle;
    return file;
}

std::u16string BesideFile(const std::u16string& path, std::u16string_view extension)
{
    return WithoutTypeExtension(path) + std::u16string(extension);
}

std::vector<std::u16string> SaveTargets(const SaveRequest& request)
{
    // One file returns before the text is cut, as cutting is needed only to count the numbered
    // files.
    if (request.kind == SaveKind::OneFile)
        return {request.destination};
    std::vector<std::u16string> targets;
    const int count = PiecesOf(request).Count();
    for (int number = 1; number <= count; ++number)
        targets.push_back(request.destination + u"/" + NumberedFileName(request.baseName, number, request.fileType));
    targets.push_back(PlaylistPath(request));
    return targets;
}

std::optional<std::u16string> TargetThatIsTheText(const SaveRequest& request)
{
    if (!request.textFile)
        return std::nullopt;
    std::vector<std::u16string> targets = SaveTargets(request);
    // The folder goes in front, so it is compared first and is the one returned if it matches.
    if (request.kind == SaveKind::NumberedFiles)
        targets.insert(targets.begin(), request.destination);
    for (const std::u16string& target : targets)
        if (IdentityOfPath(PathFromUtf16(target)) == request.textFile)
            return target;
    return std::nullopt;
}

// Takes the destination as a folder, so it is meaningful for numbered files only.
std::u16string PlaylistPath(const SaveRequest& request)
{
    return request.destination + u"/" + request.baseName + u".m3u8";
}

std::optional<unsigned long long> FileSize(const std::u16string& path)
{
    struct stat info {};
    // lstat looks at a link itself rather than its target, so a link fails the regular file test.
    // An empty file gives 0, which differs from no size.
    if (::lstat(PathFromUtf16(path).c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return static_cast<unsigned long long>(info.st_size);
}
