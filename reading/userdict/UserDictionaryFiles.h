#pragma once
// Where a user keeps dictionaries, and reading them again only when they
// change, so that a name fixed in the file is read right at the next preview
// or save without a restart. The program never writes these files.

#include "reading/Dictionary.h"
#include "reading/userdict/UserDictionaryFile.h"

#include <memory>
#include <string>
#include <vector>

namespace reading {

// The dictionary for every book: $XDG_CONFIG_HOME/tembrix/读音词典.txt, or
// ~/.config/tembrix/读音词典.txt when XDG_CONFIG_HOME is unset or not an
// absolute path. Empty when HOME is not set either.
std::string GlobalUserDictionaryPath();

// The dictionary of one book, beside its text file, the text file's last
// extension replaced: 三国.txt → 三国.读音.txt, 三国 → 三国.读音.txt.
std::string BookUserDictionaryPath(const std::string& textPath);

struct UserDictionaryFileWanted {
    std::string path;
    bool required = false;  // a missing file is reported (one the user named)
};

// The files a text is read with: the one for every book, then the book's own
// beside `textPath` (none for typed text, an empty path), which wins.
std::vector<UserDictionaryFileWanted> UserDictionaryFilesFor(const std::string& textPath);

// A file that could not be read, or that holds lines that cannot be used.
struct UserDictionaryFileReport {
    std::string path;
    UserDictionaryFileError error;
    std::vector<UserDictionaryProblem> problems;
};

class UserDictionaryFiles {
public:
    // Reading syllables are checked against the dictionary's, or only for
    // their shape without one.
    explicit UserDictionaryFiles(std::shared_ptr<const Dictionary> dictionary);

    struct Refreshed {
        // Null when no file gives an entry.
        std::shared_ptr<const UserDictionary> dictionary;
        // The files read by this call that could not be read or hold lines
        // that cannot be used; a file unchanged since it was last read is
        // not reported again.
        std::vector<UserDictionaryFileReport> reports;
    };

    // The dictionary of `files`, later files winning over earlier ones. Each
    // is read again only when it changed since the last call named it
    // (another file, another size, time of change or owner).
    Refreshed Refresh(const std::vector<UserDictionaryFileWanted>& files);

private:
    struct Stamp {
        bool present = false;
        std::uint64_t device = 0, inode = 0, size = 0;
        std::int64_t modified = 0, changed = 0;  // nanoseconds
        friend bool operator==(const Stamp&, const Stamp&) = default;
    };
    struct Cached {
        std::string path;
        Stamp stamp;
        // Shared by the calls that find the file unchanged.
        std::shared_ptr<const std::vector<UserEntry>> entries;
        std::uint64_t fingerprint = 0;  // of the bytes they were parsed from
    };
    static Stamp StampOf(const std::string& path);

    WrittenPinyin m_pinyin;
    std::vector<Cached> m_files;  // as of the last call, in its order
    std::shared_ptr<const UserDictionary> m_dictionary;
};

}  // namespace reading
