#include "reading/Surnames.h"

#include "reading/HanText.h"

#include <algorithm>
#include <array>

namespace reading {

namespace {

using namespace std::string_view_literals;

struct SurnameReading {
    char32_t c;
    const char* syllable;
};
constexpr SurnameReading kReadings[] = {
    {U'解', "xie4"}, {U'仇', "qiu2"}, {U'乐', "yue4"}, {U'单', "shan4"},
    {U'朴', "piao2"}, {U'区', "ou1"},  {U'盖', "ge3"},  {U'查', "zha1"},
};

// What follows a family name as a title (解先生, 单老师).
constexpr std::array kTitles = {u"先生"sv, u"小姐"sv, u"女士"sv, u"老师"sv, u"同学"sv, u"教授"sv, u"局长"sv, u"经理"sv,
                                u"医生"sv, u"大夫"sv, u"将军"sv, u"老爷"sv, u"大人"sv, u"姑娘"sv, u"师傅"sv, u"总"sv,
                                u"氏"sv,   u"公"sv,   u"兄"sv,   u"家"sv,   u"某"sv};

// Words of grammar, pronouns, places and the complements of verbs, which are
// no part of a given name (解了, 乐在其中, 查他, 区里, 查完).
constexpr std::u16string_view kGrammar =
    u"了着过的地得在是和与也都就还又把被给向往从到不没很太更最吗呢吧啊呀之而其我你他她它您这那"
    u"里上下内外中前后完好出起开住掉成遍来去对为以于"sv;

bool IsOneCharacter(std::u16string_view word)
{
    std::size_t units = 0;
    return !word.empty() && (CodePointAt(word, 0, units), units == word.size());
}

bool CanBeGivenName(std::u16string_view word)
{
    return IsOneCharacter(word) && kGrammar.find(word[0]) == std::u16string_view::npos;
}

}  // namespace

Surnames::Surnames(const Dictionary& dictionary)
{
    for (const SurnameReading& r : kReadings)
        if (const SyllableId id = dictionary.FindSyllable(r.syllable); id != kNoSyllable)
            m_readings.emplace_back(r.c, id);
}

SyllableId Surnames::Reading(char32_t c, const NameContext& context) const
{
    const auto reading = std::find_if(m_readings.begin(), m_readings.end(), [c](const auto& r) { return r.first == c; });
    if (reading == m_readings.end())
        return kNoSyllable;
    const bool afterXing = context.previous.ends_with(u"姓");
    // A name starts a run of characters that no word holds: after a lone
    // character the run is some other word the list lacks (蹄盖蕨, 梅乐斯).
    if (!afterXing && IsOneCharacter(context.previous))
        return kNoSyllable;
    const bool titled = std::find(kTitles.begin(), kTitles.end(), context.next) != kTitles.end();
    // A given name of one or two characters that no word holds.
    const bool named = CanBeGivenName(context.next);
    return afterXing || titled || named ? reading->second : kNoSyllable;
}

}  // namespace reading
