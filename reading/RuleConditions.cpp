/*
 * Decides whether one condition of a reading rule is met by the words around a given word.
 * SplitWords cuts the rule's list into views, and Holds tests that list against a RuleContext with
 * the small helpers for whole words, first characters and prefixes. The views point into the
 * caller's string, which must outlive them. Nothing is kept between calls.
 */
#include "reading/RuleConditions.h"

#include "reading/HanText.h"

#include <algorithm>

namespace reading {

namespace {

char32_t FirstChar(std::u16string_view word)
{
    std::size_t units = 0;
    return word.empty() ? 0 : CodePointAt(word, 0, units);
}

char32_t LastChar(std::u16string_view word)
{
    if (word.empty())
        return 0;
    std::size_t i = word.size() - 1;
    // A character beyond U+FFFF takes two units, so from its low surrogate step back to decode the
    // pair whole.
    if (i > 0 && word[i] >= 0xDC00 && word[i] <= 0xDFFF)
        --i;
    std::size_t units = 0;
    return CodePointAt(word, i, units);
}

bool Contains(const std::vector<std::u16string_view>& words, std::u16string_view word)
{
    return std::find(words.begin(), words.end(), word) != words.end();
}

bool ContainsChar(const std::vector<std::u16string_view>& words, char32_t c)
{
    return std::any_of(words.begin(), words.end(), [c](std::u16string_view w) { return FirstChar(w) == c; });
}

bool StartsWithAny(const std::vector<std::u16string_view>& words, std::u16string_view word)
{
    return !word.empty() && std::any_of(words.begin(), words.end(), [&](std::u16string_view w) { return word.starts_with(w); });
}

}  // namespace

std::vector<std::u16string_view> SplitWords(std::u16string_view words)
{
    std::vector<std::u16string_view> out;
    while (!words.empty()) {
        const std::size_t bar = words.find(u'|');
        out.push_back(words.substr(0, bar));
        // The last word has no bar after it; without this break, npos + 1 would wrap to 0 and the
        // loop would never end.
        if (bar == std::u16string_view::npos)
            break;
        words.remove_prefix(bar + 1);
    }
    return out;
}

bool Holds(When when, const std::vector<std::u16string_view>& words, const RuleContext& context)
{
    switch (when) {
    case When::Always: return true;
    case When::NextIs: return Contains(words, context.next);
    case When::NextStarts: return StartsWithAny(words, context.next);
    case When::AfterNextStarts: return StartsWithAny(words, context.afterNext);
    case When::PreviousIs: return Contains(words, context.previous);
    case When::PreviousIsNot: return !context.previous.empty() && !Contains(words, context.previous);
    case When::PreviousEnds:
        // An empty list accepts any previous word, but the start of a run still fails.
        return !context.previous.empty() && (words.empty() || ContainsChar(words, LastChar(context.previous)));
    case When::AfterLongWord: {
        std::size_t units = 0;
        // The decoding runs first, for the units it sets: a lone surrogate pair fills its two
        // units and is not long.
        return !context.previous.empty() && (CodePointAt(context.previous, 0, units), units < context.previous.size());
    }
    case When::AfterCount: {
        const char32_t last = LastChar(context.previous);
        return IsChineseNumeral(last) || std::u32string_view(U"几每这那哪各某半数").find(last) != std::u32string_view::npos;
    }
    case When::NextIsChinese: return !context.next.empty();
    case When::Alone: return context.previous.empty() && context.next.empty();
    case When::AtEnd: return context.next.empty();
    case When::AtStart: return context.previous.empty();
    case When::EarlierInClause: {
        // The min keeps the subtraction from wrapping: 10 units before give the last 6, from index
        // 4, and 3 give all 3. A listed word must lie wholly inside.
        const std::u16string_view near = context.before.substr(context.before.size() - std::min(context.before.size(), kClauseReach));
        return std::any_of(words.begin(), words.end(), [&](std::u16string_view w) { return near.find(w) != near.npos; });
    }
    case When::SoonAfter: {
        const std::u16string_view near = context.after.substr(0, kClauseReach);
        return std::any_of(words.begin(), words.end(), [&](std::u16string_view w) { return near.find(w) != near.npos; });
    }
    case When::AfterMaybeVerb:
        // An Unknown sense passes too.
        return !context.previous.empty() && context.previousSense != Dictionary::Sense::NeverVerb;
    }
    return false;
}

}  // namespace reading
