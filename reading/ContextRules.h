#pragma once
// Readings that the word list cannot settle: a common character that stands
// as a word of its own and reads differently by what comes before or after it
// (为 wéi or wèi, 得 dé, de or děi, 长 cháng or zhǎng, 只 zhǐ or zhī, ...).

#include "reading/Dictionary.h"

#include <string_view>
#include <vector>

namespace reading {

// The neighbourhood of a character that is a word by itself.
struct RuleContext {
    std::u16string_view previous;  // the word before, empty at the start of a run of Chinese text
    std::u16string_view next;      // the word after, empty at the end of it
};

class ContextRules {
public:
    explicit ContextRules(const Dictionary& dictionary);

    // The reading the rules give `c` here, or kNoSyllable when none applies.
    SyllableId Apply(char32_t c, const RuleContext& context) const;

private:
    enum class When {
        Always,
        NextIs,         // the next word is one of the words listed
        NextStarts,     // the next word starts with one of the characters listed
        PreviousIs,     // the previous word is one of the words listed
        PreviousEnds,   // the previous word ends with one of the characters listed (any, if none are)
        AfterLongWord,  // the previous word has two characters or more
        AfterCount,     // the previous word ends with a numeral or a word such as 这, 每, 几
        NextIsChinese,  // more Chinese text follows
        Alone,          // no Chinese text before or after: an interjection, a particle at the end
        AtEnd,          // no Chinese text follows
    };
    struct Rule {
        char32_t c;
        SyllableId reading;
        When when;
        std::vector<std::u16string_view> words;  // for the word and character conditions
        When also;                               // a second condition that must hold too
        std::vector<std::u16string_view> alsoWords;
    };
    static bool Holds(When when, const std::vector<std::u16string_view>& words, const RuleContext& context);

    std::vector<Rule> m_rules;  // in the order they are tried; the first that holds wins
};

}  // namespace reading
