/*
 * Loads the reading dictionary under a lock and hands each caller a copy of the result, which
 * shares the one dictionary.
 */
#include "reading/SharedDictionary.h"

#include "platform/base/InstalledFiles.h"

#include <mutex>

namespace reading {

std::string DictionaryPath()
{
    return InstalledFilePath(InstalledFolder::Data, kDictionaryFileName, "TEMBRIX_READING_DICTIONARY");
}

SharedDictionaryLoad SharedDictionary()
{
    static std::mutex lock;
    static std::string loadedPath;
    static SharedDictionaryLoad loaded;
    const std::string path = DictionaryPath();
    std::lock_guard guard(lock);
    // The second test covers the first call; a failure that set an error is kept until the path
    // changes.
    if (path != loadedPath || (!loaded.dictionary && !loaded.error)) {
        loaded.dictionary = Dictionary::Load(path, loaded.error);
        loadedPath = path;
    }
    return loaded;
}

}  // namespace reading
