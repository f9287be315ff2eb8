#include "reading/Surnames.h"

#include "reading/HanText.h"
#include "reading/lists/ReadingLists.h"

#include <algorithm>
#include <array>

namespace reading {

namespace {

using namespace std::string_view_literals;

// What follows a family name as a title or a form of address (解先生, 单老师,
// 曾叔, 任总).
constexpr std::array kTitles = {
    u"先生"sv, u"小姐"sv, u"女士"sv, u"老师"sv, u"同学"sv, u"教授"sv, u"局长"sv, u"经理"sv, u"医生"sv, u"大夫"sv,
    u"将军"sv, u"老爷"sv, u"大人"sv, u"姑娘"sv, u"师傅"sv, u"总"sv,   u"氏"sv,   u"公"sv,   u"兄"sv,   u"家"sv,
    u"某"sv,   u"叔"sv,   u"伯"sv,   u"姨"sv,   u"哥"sv,   u"姐"sv,   u"婶"sv,   u"嫂"sv,   u"爷"sv,   u"叔叔"sv,
    u"伯伯"sv, u"阿姨"sv, u"大哥"sv, u"大姐"sv, u"大爷"sv, u"大妈"sv, u"奶奶"sv, u"爷爷"sv, u"老板"sv, u"书记"sv,
    u"主任"sv, u"队长"sv, u"科长"sv, u"处长"sv, u"县长"sv, u"市长"sv, u"部长"sv, u"厂长"sv, u"校长"sv, u"院长"sv,
    u"班长"sv, u"连长"sv, u"团长"sv, u"警官"sv, u"律师"sv, u"太太"sv, u"夫人"sv, u"少爷"sv, u"公子"sv, u"老弟"sv,
};

// The words of one character that come before a name (和曾国强, 对单老师说).
constexpr std::u16string_view kBeforeNames = u"和与跟同对向给让叫被把找问是见请帮陪带等"sv;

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

bool IsGrammar(std::u16string_view word)
{
    return word.size() == 1 && kGrammar.find(word[0]) != std::u16string_view::npos;
}

// A given name of one or two characters: no word of grammar, no verb, and
// for two characters no word the dictionary knows the sense of (国强, not 一度).
bool CanBeGivenName(const NameContext& context)
{
    if (IsOneCharacter(context.next))
        return !IsGrammar(context.next) && context.nextSense != Dictionary::Sense::CanBeVerb;
    return context.next.size() == 2 && !IsGrammar(context.next.substr(0, 1)) &&
           context.nextSense == Dictionary::Sense::Unknown;
}

}  // namespace

Surnames::Surnames(const Dictionary& dictionary)
{
    for (const auto& entry : lists::Entries(lists::Surnames())) {
        const char32_t c = lists::CharacterField(entry[0]);
        if (c == 0)
            continue;
        const SyllableId reading = entry.size() > 1 ? dictionary.FindSyllable(lists::AsciiField(entry[1])) : kNoSyllable;
        const bool addressed = entry.size() > 2 && entry[2] == u"addressed";
        m_names.push_back({c, reading, addressed});
    }
    // A name listed twice keeps its line with a reading.
    std::sort(m_names.begin(), m_names.end(), [](const Name& a, const Name& b) {
        return a.c != b.c ? a.c < b.c : (a.reading != kNoSyllable && b.reading == kNoSyllable);
    });
    m_names.erase(std::unique(m_names.begin(), m_names.end(), [](const Name& a, const Name& b) { return a.c == b.c; }),
                  m_names.end());
}

bool Surnames::IsFamilyName(char32_t c) const
{
    return std::binary_search(m_names.begin(), m_names.end(), Name{c, kNoSyllable, false},
                              [](const Name& a, const Name& b) { return a.c < b.c; });
}

SyllableId Surnames::Reading(char32_t c, const NameContext& context) const
{
    const auto name = std::lower_bound(m_names.begin(), m_names.end(), Name{c, kNoSyllable, false},
                                       [](const Name& a, const Name& b) { return a.c < b.c; });
    if (name == m_names.end() || name->c != c || name->reading == kNoSyllable)
        return kNoSyllable;
    if (context.previous.ends_with(u"姓"))
        return name->reading;
    const bool addressed = context.previous == u"老" || context.previous == u"小" || context.previous == u"阿";
    // A name starts a run of characters that no word holds: after a lone
    // character the run is some other word the list lacks (蹄盖蕨, 梅乐斯), or
    // the character is a word of its own after a subject (他曾说).
    if (!addressed && IsOneCharacter(context.previous) && kBeforeNames.find(context.previous) == std::u16string_view::npos)
        return kNoSyllable;
    const bool titled = std::find(kTitles.begin(), kTitles.end(), context.next) != kTitles.end();
    if (addressed || titled)
        return name->reading;
    return !name->onlyAddressed && CanBeGivenName(context) ? name->reading : kNoSyllable;
}

}  // namespace reading
