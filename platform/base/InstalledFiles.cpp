#include "platform/base/InstalledFiles.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace {

// The folders under the prefix, as the install rules and the build tree lay
// them out (engine/synthesis/worker/ and reading/ put their files there).
constexpr const char* kProgramsFolder = "libexec/tembrix";
constexpr const char* kDataFolder = "share/tembrix";

std::filesystem::path Prefix()
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path folder = error ? std::filesystem::current_path(error) : program.parent_path();
    // The programs the program starts lie one folder deeper (libexec/tembrix).
    if (folder.filename() == "tembrix" && folder.parent_path().filename() == "libexec")
        return folder.parent_path().parent_path();
    return folder.parent_path();
}

// The value of an environment variable, empty when it is unset.
std::string Variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

std::string InstalledFolderPath(InstalledFolder folder)
{
    return (Prefix() / (folder == InstalledFolder::Programs ? kProgramsFolder : kDataFolder))
        .lexically_normal()
        .string();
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
        // The base directory specification takes relative paths for unset.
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
