#include "app/text/CoverFiles.h"

#include "platform/base/WholeFile.h"

#include <sys/stat.h>

#include <vector>

namespace {

constexpr const char* kImageEndings[] = {".jpg", ".jpeg", ".png"};
constexpr const char* kCoverNames[] = {"cover", "封面"};

bool IsFile(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

}  // namespace

BookCover ReadCoverFile(const std::string& path)
{
    BookCover cover;
    cover.origin = path;
    const WholeFile read = ReadWholeFile(path, kLargestCoverBytes, cover.bytes);
    if (read.problem != WholeFileProblem::None)
        cover.bytes.clear();
    cover.tooLarge = read.problem == WholeFileProblem::TooLarge;
    cover.error = read.problem == WholeFileProblem::CannotRead ? read.error : 0;
    return cover;
}

std::optional<BookCover> CoverBesideText(const std::string& textPath)
{
    const std::size_t slash = textPath.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : textPath.substr(0, slash + 1);
    const std::string name = textPath.substr(folder.size());
    const std::size_t dot = name.find_last_of('.');
    const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    std::vector<std::string> candidates;
    for (const char* ending : kImageEndings)
        candidates.push_back(folder + stem + ending);
    for (const char* cover : kCoverNames)
        for (const char* ending : kImageEndings)
            candidates.push_back(folder + cover + ending);
    for (const std::string& candidate : candidates)
        if (IsFile(candidate))
            return ReadCoverFile(candidate);
    return std::nullopt;
}
