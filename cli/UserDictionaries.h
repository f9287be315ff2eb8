#pragma once
// The user's dictionaries of readings for a command: the one for every book,
// the one beside the text being converted, and those named by --dictionary,
// later ones winning; none with --no-dictionary. Lines that cannot be used
// are told as FILE:LINE: what is wrong, and skipped.

#include "reading/userdict/UserDictionaryFiles.h"

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace cli {

struct UserDictionaryOptions {
    std::vector<std::string> files;  // --dictionary, in the order given
    bool none = false;               // --no-dictionary
};

class CommandDictionaries {
public:
    CommandDictionaries(UserDictionaryOptions options, std::shared_ptr<const reading::Dictionary> dictionary);

    // The words to read a text from `textPath` with (empty for standard input
    // or for a command without a text file); null for none. Files are read
    // again only when they changed, and told about once. False when a file
    // named by --dictionary cannot be read (said on `messages`).
    bool For(const std::string& textPath, std::ostream& messages,
             std::shared_ptr<const reading::UserDictionary>& words);

private:
    UserDictionaryOptions m_options;
    reading::UserDictionaryFiles m_files;
};

}  // namespace cli
