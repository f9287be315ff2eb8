#pragma once
// A syllable of pinyin as a user writes it, read as the voice takes it:
// with a tone mark (yuè) or a tone number (yue4), ü as ü, v or u:, in either
// case; no tone or 5 for the neutral tone. Marks may be precomposed or
// combining.

#include "reading/Dictionary.h"

#include <string>
#include <string_view>
#include <unordered_set>

namespace reading {

struct WrittenSyllable {
    enum class Problem {
        None,
        NotMandarin,     // not a syllable of Mandarin
        ToneOutOfRange,  // a tone number other than 1 to 5
    };
    Problem problem = Problem::None;
    std::string toned;  // "yue4", "lv3", "de5"; empty on a problem
};

class WrittenPinyin {
public:
    // Syllables are those the dictionary reads with, in any tone.
    explicit WrittenPinyin(const Dictionary& dictionary);
    // Without a dictionary only the shape is checked: letters and a tone.
    WrittenPinyin() = default;

    WrittenSyllable Read(std::string_view written) const;

    // Whether `c` is a letter with a tone mark (or ü), which no English word has.
    static bool IsMarkedLetter(char32_t c);

private:
    std::unordered_set<std::string> m_toneless;  // empty: any letters
};

}  // namespace reading
