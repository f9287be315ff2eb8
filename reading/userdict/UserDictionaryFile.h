#pragma once
// A user's dictionary file: UTF-8 text (a byte-order mark allowed), an entry
// a line, '#' at the start of a line or after a space begins a comment,
// blank lines are skipped.
//   WORD READING   乐毅 yue4 yi4, 乐毅 yuè yì: pinyin, a syllable for each
//                  Chinese character of WORD (syllables numbered may also be
//                  written together: yue4yi4)
//   WORD = TEXT    NASA = 美国航天局: TEXT is read instead of WORD
// A line that cannot be used is reported with what is wrong and left out;
// the other lines still count.

#include "reading/UserDictionary.h"
#include "reading/WrittenPinyin.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace reading {

// Longer lines are no entries: they are taken for a file that is not a
// dictionary.
inline constexpr std::size_t kLongestUserDictionaryLine = 4096;  // bytes
// Some hundred times a dictionary of every name in a long series.
inline constexpr std::uint64_t kLargestUserDictionary = 64ULL * 1024 * 1024;

struct UserDictionaryProblem {
    enum class Kind {
        InvalidUtf8,     // the line is not UTF-8
        LineTooLong,     // longer than kLongestUserDictionaryLine
        NoWord,          // "= TEXT" with nothing before the sign
        NoReading,       // a word alone, or "WORD =" with nothing after
        NotChinese,      // a reading for a word that is not all Chinese characters
        SyllableCount,   // not one syllable for each character
        NotMandarin,     // a syllable that Mandarin does not have
        ToneOutOfRange,  // a tone number other than 1 to 5
    };
    std::size_t line = 0;  // from 1
    Kind kind = Kind::InvalidUtf8;
    std::string syllable;  // NotMandarin, ToneOutOfRange: as written
    std::size_t syllables = 0, characters = 0;  // SyllableCount
};

struct UserDictionaryText {
    std::vector<UserEntry> entries;  // in the order of the lines
    std::vector<UserDictionaryProblem> problems;
};

UserDictionaryText ParseUserDictionary(std::string_view content, const WrittenPinyin& pinyin);

struct UserDictionaryFileError {
    enum class Kind {
        None,
        NotFound,    // no such file: nothing to read
        NotAFile,    // a folder, a device, a pipe
        TooLarge,    // over kLargestUserDictionary
        Unreadable,  // the system refused; systemError says why
    };
    Kind kind = Kind::None;
    int systemError = 0;
    explicit operator bool() const { return kind != Kind::None; }
};

// The bytes of the file at `path`, or why it cannot be read.
UserDictionaryFileError ReadUserDictionaryFile(const std::string& path, std::string& content);

}  // namespace reading
