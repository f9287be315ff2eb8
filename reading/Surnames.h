#pragma once
// Family names that read otherwise than the character does in words: 解 Xiè
// (解缙), 仇 Qiú, 乐 Yuè (乐毅), 单 Shàn (单雄信), 朴 Piáo, 区 Ōu, 盖 Gě, 查 Zhā.

#include "reading/Dictionary.h"

#include <string_view>
#include <vector>

namespace reading {

// Where a character stands among the words of its text.
struct NameContext {
    std::u16string_view previous;  // the word before, empty at the start
    std::u16string_view next;      // the word after, empty at the end
};

class Surnames {
public:
    explicit Surnames(const Dictionary& dictionary);

    // The family-name reading of `c`, a word by itself, where what follows
    // makes it the start of a person's name: a given name of one or two
    // characters that no word holds and that is no word of grammar (乐毅,
    // 单雄信), or a title (解先生); or
    // where 姓 comes before it. kNoSyllable otherwise.
    SyllableId Reading(char32_t c, const NameContext& context) const;

private:
    std::vector<std::pair<char32_t, SyllableId>> m_readings;
};

}  // namespace reading
