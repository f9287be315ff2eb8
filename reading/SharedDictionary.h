#pragma once
// The dictionary the program reads with, loaded once and shared by every
// reader in the process. It is found in share/tembrix/ beside the program's
// bin/ folder, installed or in the build tree (platform/base/InstalledFiles.h);
// TEMBRIX_READING_DICTIONARY names another file.

#include "reading/Dictionary.h"

#include <memory>
#include <string>

namespace reading {

inline constexpr const char* kDictionaryFileName = "reading-dictionary.bin";

// Where the dictionary is looked for now.
std::string DictionaryPath();

struct SharedDictionaryLoad {
    std::shared_ptr<const Dictionary> dictionary;  // null when it could not be loaded
    DictionaryError error;
};

// The dictionary at DictionaryPath(), loaded on the first call and again only
// when that path changes. Safe to call from any thread.
SharedDictionaryLoad SharedDictionary();

}  // namespace reading
