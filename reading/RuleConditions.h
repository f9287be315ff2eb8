#pragma once
// What the rules of reading look at around a word: the words before and after
// it in the segmented text, and the conditions they test.

#include "reading/Dictionary.h"

#include <string_view>
#include <vector>

namespace reading {

// The neighbourhood of a word (or of a character that is a word by itself).
struct RuleContext {
    std::u16string_view previous;   // the word before, empty at the start of a run of Chinese text
    std::u16string_view next;       // the word after, empty at the end of it
    std::u16string_view afterNext;  // the word after that
    std::u16string_view before;     // the run's text before the word
    std::u16string_view after;      // the run's text after the word
    Dictionary::Sense previousSense = Dictionary::Sense::Unknown;  // what the dictionary says the previous word is
};

// How far the conditions that look about a word reach, in UTF-16 units.
inline constexpr std::size_t kClauseReach = 6;

enum class When {
    Always,
    NextIs,          // the next word is one of the words listed
    NextStarts,      // the next word starts with one of the characters listed
    AfterNextStarts, // the word after the next one starts with one of them
    PreviousIs,      // the previous word is one of the words listed
    PreviousIsNot,   // a word comes before, and it is none of the words listed
    PreviousEnds,    // the previous word ends with one of the characters listed (any, if none are)
    AfterLongWord,   // the previous word has two characters or more
    AfterCount,      // the previous word ends with a numeral or a word such as 这, 每, 几
    NextIsChinese,   // more Chinese text follows
    Alone,           // no Chinese text before or after: an interjection, a particle at the end
    AtEnd,           // no Chinese text follows
    AtStart,         // no Chinese text comes before
    EarlierInClause, // one of the words listed comes shortly before, in the same run of Chinese text (把书落在)
    SoonAfter,       // one of the words listed comes shortly after, in the same run (背了三首唐诗)
    AfterMaybeVerb,  // a word comes before that the dictionary does not say is never a verb (拿出来, not 太阳出来)
};

// The words of a condition, written "a|b|c".
std::vector<std::u16string_view> SplitWords(std::u16string_view words);

bool Holds(When when, const std::vector<std::u16string_view>& words, const RuleContext& context);

}  // namespace reading
