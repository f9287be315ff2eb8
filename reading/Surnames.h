#pragma once
// Family names (reading/lists/surnames.txt): the common ones, and those that
// read otherwise than the character does in words: 曾 Zēng (曾国藩), 解 Xiè
// (解缙), 单 Shàn (单雄信), 乐 Yuè (乐毅), 薄 Bó, 覃 Qín, 任 Rén (老任) ...

#include "reading/Dictionary.h"

#include <string_view>
#include <vector>

namespace reading {

// Where a character stands among the words of its text.
struct NameContext {
    std::u16string_view previous;  // the word before, empty at the start
    std::u16string_view next;      // the word after, empty at the end
    Dictionary::Sense nextSense = Dictionary::Sense::Unknown;  // what the dictionary says the next word is
};

class Surnames {
public:
    explicit Surnames(const Dictionary& dictionary);

    // The family-name reading of `c`, a word by itself, where it is plainly
    // a name: after 姓, after 老, 小 or 阿 (老曾, 小单), before a title (解先生,
    // 曾叔); or, but for the family names so common as words that they are
    // read so only there (任, 宁, 华), at the start of a name, before a given
    // name of one or two characters that no word of grammar and no verb is
    // (乐毅, 单雄信, 曾国强), and not after a word of one character other than
    // a preposition (他曾说, 蹄盖蕨). kNoSyllable otherwise.
    SyllableId Reading(char32_t c, const NameContext& context) const;

    // Whether `c` is a family name of the list.
    bool IsFamilyName(char32_t c) const;

private:
    struct Name {
        char32_t c;
        SyllableId reading;  // kNoSyllable where it is the character's usual one
        bool onlyAddressed;
    };
    std::vector<Name> m_names;  // sorted by character
};

}  // namespace reading
