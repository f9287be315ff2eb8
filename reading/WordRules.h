#pragma once
// Words that read two ways, chosen by the words around them: with a neutral
// tone or a full one (东西 dōngxi, a thing, or dōngxī, east and west; 地方,
// 精神, 多少, 人家), a verb's complement (拿出来, 走过去) or the verb itself,
// and words such as 穿着 (chuān zhe, wearing; chuānzhuó, attire).

#include "reading/Dictionary.h"
#include "reading/RuleConditions.h"

#include <span>
#include <string_view>
#include <vector>

namespace reading {

class WordRules {
public:
    explicit WordRules(const Dictionary& dictionary);

    // The reading the rules give `word` here, one syllable per UTF-16 unit,
    // or an empty span when none applies and the dictionary's reading stands.
    std::span<const SyllableId> Apply(std::u16string_view word, const RuleContext& context) const;

private:
    struct Rule {
        std::u16string_view word;
        std::vector<SyllableId> reading;
        When when;
        std::vector<std::u16string_view> words;
        When also;
        std::vector<std::u16string_view> alsoWords;
    };
    std::vector<Rule> m_rules;  // tried in order; the first that holds wins
};

}  // namespace reading
