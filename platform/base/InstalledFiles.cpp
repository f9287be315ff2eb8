#include "platform/base/InstalledFiles.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace {

// The folders under the prefix, as the install rules and the build tree lay
// them out (engine/synthesis/worker/ and reading/ put their files there).
constexpr const char* kProgramsFolder = "libexec/tembrix";
constexpr const char* kDataFolder = "share/tembrix";
constexpr const char* kLibrariesFolder = "lib/tembrix";

const char* FolderUnderPrefix(InstalledFolder folder)
{
    switch (folder) {
    case InstalledFolder::Programs: return kProgramsFolder;
    case InstalledFolder::Data: return kDataFolder;
    case InstalledFolder::Libraries: return kLibrariesFolder;
    }
    return kDataFolder;
}

std::filesystem::path Prefix()
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path folder = error ? std::filesystem::current_path(error) : program.parent_path();
    return PrefixOfProgramFolder(folder.string());
}

// The value of an environment variable, empty when it is unset.
std::string Variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

std::string PrefixOfProgramFolder(std::string_view programFolder)
{
    std::filesystem::path folder = std::filesystem::path(programFolder).lexically_normal();
    if (folder.filename().empty())  // "…/bin/"
        folder = folder.parent_path();
    const bool startedByTheProgram = folder.filename() == "tembrix" && folder.parent_path().filename() == "libexec";
    return (startedByTheProgram ? folder.parent_path().parent_path() : folder.parent_path()).string();
}

std::string InstalledFolderPath(InstalledFolder folder)
{
    return (Prefix() / FolderUnderPrefix(folder)).lexically_normal().string();
}

std::string InstalledFilePath(InstalledFolder folder, std::string_view name, const char* variable)
{
    if (variable)
        if (std::string path = Variable(variable); !path.empty())
            return path;
    return (std::filesystem::path(InstalledFolderPath(folder)) / name).lexically_normal().string();
}

std::vector<std::string> DataFolders()
{
    std::vector<std::string> folders;
    auto add = [&](const std::filesystem::path& folder) {
        // A relative path in an XDG variable counts as unset, so that no
        // data is looked for below whatever the current folder happens to be.
        if (!folder.is_absolute())
            return;
        const std::string path = (folder / "tembrix").lexically_normal().string();
        if (std::find(folders.begin(), folders.end(), path) == folders.end())
            folders.push_back(path);
    };
    if (const std::filesystem::path home = Variable("XDG_DATA_HOME"); home.is_absolute())
        add(home);
    else if (const std::string user = Variable("HOME"); !user.empty())
        add(std::filesystem::path(user) / ".local" / "share");
    add(std::filesystem::path(InstalledFolderPath(InstalledFolder::Data)).parent_path());
    std::string system = Variable("XDG_DATA_DIRS");
    if (system.empty())
        system = "/usr/local/share/:/usr/share/";
    for (std::size_t start = 0; start <= system.size();) {
        const std::size_t end = std::min(system.find(':', start), system.size());
        add(system.substr(start, end - start));
        start = end + 1;
    }
    return folders;
}
