/*
 * Cuts and joins path strings without asking the file system; OutputPathFor builds on the other
 * functions to name an input's output.
 */
#include "cli/OutputNames.h"

namespace cli {

std::string LastNameOf(const std::string& path)
{
    std::string trimmed = path;
    // The size test leaves a path of "/" alone whole.
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    const std::size_t slash = trimmed.find_last_of('/');
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string TitleOf(const std::string& path)
{
    std::string name = LastNameOf(path);
    // A leading dot starts a hidden name, not an extension.
    const std::size_t dot = name.find_last_of('.');
    // Only the last extension goes: "a.b.txt" gives "a.b", while ".txt" stays as it is.
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name;
}

std::string OutputPathFor(const std::string& input, const std::string& output, bool outputIsFolderOfMany,
                          const std::string& extension)
{
    if (!output.empty() && !outputIsFolderOfMany)
        return output;
    const std::string folder = output.empty() ? FolderOf(input) : output;
    // The folder is not empty here, as back() needs: FolderOf gives at least ".".
    return (folder.back() == '/' ? folder : folder + "/") + TitleOf(input) + extension;
}

}  // namespace cli
