#pragma once
// Readings that the word list cannot settle: a common character that stands
// as a word of its own and reads differently by what comes before or after it
// (为 wéi or wèi, 得 dé, de or děi, 长 cháng or zhǎng, 只 zhǐ or zhī, ...).

#include "reading/Dictionary.h"
#include "reading/RuleConditions.h"

#include <string_view>
#include <vector>

namespace reading {

class ContextRules {
public:
    explicit ContextRules(const Dictionary& dictionary);

    // The reading the rules give `c` here, or kNoSyllable when none applies.
    SyllableId Apply(char32_t c, const RuleContext& context) const;

private:
    struct Rule {
        char32_t c;
        SyllableId reading;
        When when;
        std::vector<std::u16string_view> words;  // for the word and character conditions
        When also;                               // a second condition that must hold too
        std::vector<std::u16string_view> alsoWords;
    };
    std::vector<Rule> m_rules;  // in the order they are tried; the first that holds wins
};

}  // namespace reading
