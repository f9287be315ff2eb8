#pragma once
// The words a user's own dictionaries read their way: a word said with the
// pinyin given (乐毅 yue4 yi4), or said as another text (NASA = 美国航天局).
// Words match in Simplified or Traditional writing and Latin letters in
// either case; a word that begins or ends with a Latin letter or digit
// matches only where no other letter or digit goes on beside it. Where
// several words match at one place the longest wins, and the first place
// that matches wins over a longer word that would overlap it.

#include "reading/WordFolding.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace reading {

struct UserEntry {
    std::u16string word;  // as written in the file
    // A reading: one toned syllable ("yue4", "de5") for each character of
    // the word, separated by spaces ("yue4 yi4"). A replacement: what to say
    // instead of the word. UTF-8.
    std::string text;
    bool isReading = false;

    bool IsReading() const { return isReading; }
    // The syllable of the word's character `k` (from 0); empty past the last,
    // and for a replacement.
    std::string_view Syllable(std::size_t k) const;
    // What a replacement says, as UTF-16.
    std::u16string Replacement() const;
};

// The entries of one file, in the order of its lines.
struct UserDictionaryFileEntries {
    std::string path;  // as the system names it
    std::shared_ptr<const std::vector<UserEntry>> entries;
    // The fingerprint (platform/base/Fingerprint.h) of the bytes the entries
    // were parsed from: the file may change again after it was read.
    std::uint64_t fingerprint = 0;
};

// A file whose entries are in a dictionary, for telling the user and for
// telling whether a later run reads the same words.
struct UserDictionarySource {
    std::string path;          // as the system names it
    std::size_t entries = 0;   // entries it gave, whether or not a later file overrode them
    std::uint64_t fingerprint = 0;  // of the bytes they were parsed from
};

struct UserMatch {
    std::uint32_t start;   // in UTF-16 units of the text
    std::uint32_t length;
    const UserEntry* entry;
};

class UserDictionary {
public:
    // Of entries for the same word, the later one is kept: later files win
    // over earlier ones, and later lines over earlier lines. The files'
    // entries are shared, not copied.
    explicit UserDictionary(std::vector<UserDictionaryFileEntries> files,
                            std::shared_ptr<const WordFolding> folding = WordFolding::Shared());

    // The words of the text that the dictionary reads, in order, none
    // overlapping. With `readingsOnly`, replacements are not looked for.
    void FindMatches(std::u16string_view text, std::vector<UserMatch>& matches, bool readingsOnly = false) const;

    // The words it reads, each once.
    std::size_t Size() const { return m_keys.size(); }
    // The files it was made of that gave entries, in their order.
    const std::vector<UserDictionarySource>& Sources() const { return m_sources; }

private:
    // The longest entry that matches at text[pos], or null.
    const UserEntry* LongestAt(std::u16string_view text, std::size_t pos, bool readingsOnly, std::size_t& length) const;

    struct Key {
        std::uint32_t offset;  // of its folded units in m_units
        std::uint32_t length;
        const UserEntry* entry;
    };
    std::vector<UserDictionaryFileEntries> m_files;  // keep the entries the keys point to
    std::vector<UserDictionarySource> m_sources;
    std::shared_ptr<const WordFolding> m_folding;
    std::u16string m_units;             // the folded words, one after another
    std::vector<Key> m_keys;            // sorted by their folded units
    // For each first folded unit, where its keys begin in m_keys; the next
    // entry of this table is where they end.
    std::vector<std::uint32_t> m_firsts;
};

}  // namespace reading
