#include "reading/SharedDictionary.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace reading {

std::string DictionaryPath()
{
    if (const char* path = std::getenv("TEMBRIX_READING_DICTIONARY"); path && *path)
        return path;
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path folder = error ? std::filesystem::current_path() : program.parent_path();
    // Installed: bin/ and share/ side by side. In a build tree the programs sit
    // in the build folder or one below it, and share/ in the build folder.
    const std::filesystem::path candidates[] = {
        folder / ".." / "share" / "tembrix" / kDictionaryFileName,
        folder / "share" / "tembrix" / kDictionaryFileName,
    };
    for (const auto& candidate : candidates)
        if (std::filesystem::is_regular_file(candidate, error))
            return candidate.lexically_normal().string();
    return candidates[0].lexically_normal().string();
}

SharedDictionaryLoad SharedDictionary()
{
    static std::mutex lock;
    static std::string loadedPath;
    static SharedDictionaryLoad loaded;
    const std::string path = DictionaryPath();
    std::lock_guard guard(lock);
    if (path != loadedPath || (!loaded.dictionary && !loaded.error)) {
        loaded.dictionary = Dictionary::Load(path, loaded.error);
        loadedPath = path;
    }
    return loaded;
}

}  // namespace reading
