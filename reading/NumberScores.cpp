/*
 * Reads two numbers joined by a hyphen or an ASCII colon as the score of a match, 3-2 → 三比二, when
 * the words around them speak of one. ReadScore first checks the shape of the numbers, then looks
 * for one of four signs: a word right before, a word right after, a result verb earlier in the
 * sentence, or a team on both sides. Without a sign it returns false and leaves pos and out alone,
 * so the digits can be read another way.
 */
#include "reading/NumberScores.h"

#include "reading/NumberWords.h"

#include <algorithm>
#include <array>

namespace reading {

namespace {

using namespace std::string_view_literals;

// Right before the score.
constexpr std::array kScoreBefore = {u"比分为"sv, u"比分是"sv, u"比分"sv, u"以"sv, u"总比分"sv};
// Earlier in the clause: the match's result comes after the teams.
constexpr std::array kResultVerbs = {u"战胜"sv, u"负于"sv, u"逼平"sv, u"击败"sv, u"战平"sv, u"打败"sv,
                                     u"输给"sv, u"赢了"sv, u"不敌"sv, u"力克"sv, u"横扫"sv, u"完胜"sv};
// Right after it.
constexpr std::array kScoreAfter = {u"战胜"sv, u"击败"sv, u"获胜"sv, u"取胜"sv, u"战平"sv, u"告负"sv, u"落败"sv,
                                    u"大胜"sv, u"险胜"sv, u"力克"sv, u"负于"sv, u"的比分"sv, u"胜"sv, u"负"sv,
                                    u"赢"sv,   u"输"sv,   u"逆转"sv, u"逼平"sv, u"不敌"sv, u"完胜"sv};
// What a team's name ends with.
constexpr std::u16string_view kTeamEnds = u"队"sv;
constexpr std::size_t kClauseReach = 12;
constexpr std::size_t kTeamReach = 8;

bool IsClauseEnd(char16_t c)
{
    return u"，。！？；：,.!?;:\n"sv.find(c) != std::u16string_view::npos;
}

// Unlike IsClauseEnd, leaves out commas and colons, so the search backwards for a verb can cross
// the comma in 勇士战胜湖人，3-2.
bool IsSentenceEnd(char16_t c)
{
    return u"。！？；.!?;\n"sv.find(c) != std::u16string_view::npos;
}

// Whether a verb of the match's result stands in the sentence shortly
// before `start` (勇士战胜湖人，3-2).
bool VerbEarlierInClause(const NumberText& text, std::size_t start)
{
    std::size_t b = start;
    while (b > 0 && start - b < kClauseReach && !IsSentenceEnd(text.At(b - 1)))
        --b;
    const std::u16string_view clause = text.From(b).substr(0, start - b);
    return std::any_of(kResultVerbs.begin(), kResultVerbs.end(),
                       [&](std::u16string_view verb) { return clause.find(verb) != std::u16string_view::npos; });
}

// Whether the score stands between two teams: 湖人队3-2勇士队.
bool BetweenTeams(const NumberText& text, std::size_t start, std::size_t end)
{
    // start is tested first, since start - 1 would wrap around at 0.
    if (start == 0 || kTeamEnds.find(text.At(start - 1)) == std::u16string_view::npos)
        return false;
    // In 湖人队3-2勇士队 end is 6 and the second 队 is found at 8, within the eight characters allowed.
    // The 0 needs its own test because IsClauseEnd does not match it.
    for (std::size_t p = end; p < end + kTeamReach && !IsClauseEnd(text.At(p)) && text.At(p) != 0; ++p)
        if (kTeamEnds.find(text.At(p)) != std::u16string_view::npos)
            return true;
    return false;
}

}  // namespace

bool ReadScore(const NumberText& text, std::size_t start, std::size_t& pos, const std::string& first,
               std::u16string& out)
{
    const char16_t sign = text.At(pos);
    if ((sign != u'-' && sign != u':') || !NumberText::IsDigit(text.At(pos + 1)) || first.size() > 3)
        return false;
    std::size_t p = pos + 1;
    const std::string second = text.DigitsAt(p);
    // The same sign after the second number means a longer chain such as 3-2-1, not a score.
    if (second.size() > 3 || NumberText::IsDigit(text.At(p)) || text.At(p) == sign)
        return false;
    const bool before = std::any_of(kScoreBefore.begin(), kScoreBefore.end(),
                                    [&](std::u16string_view word) { return text.EndsWithBefore(start, word); });
    const bool after = std::any_of(kScoreAfter.begin(), kScoreAfter.end(),
                                   [&](std::u16string_view word) { return text.From(p).starts_with(word); });
    if (!before && !after && !VerbEarlierInClause(text, start) && !BetweenTeams(text, start, p))
        return false;
    out = IntegerWords(first) + u"比" + IntegerWords(second);
    pos = p;
    return true;
}

}  // namespace reading
