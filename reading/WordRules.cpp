#include "reading/WordRules.h"

#include <algorithm>

namespace reading {

namespace {

struct RuleText {
    std::u16string_view word;
    const char* reading;  // toned syllables, one per character, separated by spaces
    When when;
    std::u16string_view words;
    When also = When::Always;
    std::u16string_view alsoWords = {};
};

// Words that come before a complement of direction but are no verb: after
// them 过去, 出来, 起来 are the verbs themselves (在过去, 他出来了).
constexpr std::u16string_view kNotVerbs =
    u"在|从|的|是|了|这|那|就|都|也|还|又|再|和|与|跟|同|比|把|被|我|你|他|她|它|我们|你们|他们|她们|咱们|大家|"
    u"自己|人们|人|谁|一|才|已经|曾经|将|要|会|能|可以|想|不|没|没有|别|正在|刚|刚刚|马上|立刻|一直|便|却|而|但|"
    u"但是|可是|所以|因为|如果|虽然|年|天|时|时候|之后|以后|后|前|快|该|得|请|来|去";

constexpr When Always = When::Always, NextIs = When::NextIs, NextStarts = When::NextStarts,
               PreviousIs = When::PreviousIs, PreviousIsNot = When::PreviousIsNot, PreviousEnds = When::PreviousEnds,
               AtStart = When::AtStart, AtEnd = When::AtEnd, AfterMaybeVerb = When::AfterMaybeVerb,
               SoonAfter = When::SoonAfter;

// What comes after a plant's name when 种 is the verb, to plant (树种在地里).
constexpr std::u16string_view kAfterPlanting = u"在|了|着|过|满|下|上|到|得|好";

const RuleText kRules[] = {
    // Complements of direction after a verb lose their tones (拿出来, 走过去,
    // 站起来); as the verb itself they keep them (出来吧, 过去的事).
    // After a thing or a time they are the verb too (太阳出来了, 爸爸回来了,
    // 明天回去): those of motion, which follow a quality seldom (过去 and
    // 下去 do: 清醒过来, 坚持下去, so they follow a thing's name as a verb too).
    {u"出来", "chu5 lai5", PreviousIsNot, kNotVerbs, AfterMaybeVerb, u""},
    {u"过去", "guo4 qu5", PreviousIsNot, kNotVerbs},
    {u"过来", "guo4 lai5", PreviousIsNot, kNotVerbs},
    {u"回来", "hui2 lai5", PreviousIsNot, kNotVerbs, AfterMaybeVerb, u""},
    {u"回去", "hui2 qu5", PreviousIsNot, kNotVerbs, AfterMaybeVerb, u""},
    {u"进来", "jin4 lai5", PreviousIsNot, kNotVerbs, AfterMaybeVerb, u""},
    {u"进去", "jin4 qu5", PreviousIsNot, kNotVerbs, AfterMaybeVerb, u""},
    {u"出去", "chu1 qu5", PreviousIsNot, kNotVerbs, AfterMaybeVerb, u""},
    {u"上来", "shang4 lai5", PreviousIsNot, kNotVerbs, AfterMaybeVerb, u""},
    {u"上去", "shang4 qu5", PreviousIsNot, kNotVerbs, AfterMaybeVerb, u""},
    {u"下去", "xia4 qu5", PreviousIsNot, kNotVerbs},
    {u"起来", "qi3 lai5", AtStart, u""},
    {u"起来", "qi3 lai5", PreviousIs, kNotVerbs},
    {u"起来", "qi5 lai5", Always, u""},
    // 个人 after a count is a measure word and a person (三个人), not "individual".
    {u"个人", "ge4 ren2", When::AfterCount, u""},
    // 东西: a thing, but east and west before a direction or a width.
    {u"东西", "dong1 xi1", NextStarts, u"南|方|向|走|两|长|宽|横|纵|之|各|部|端|侧|贯|跨|距|对|文化|合璧|交流"},
    {u"东西", "dong1 xi1", PreviousEnds, u"从|贯|横|纵|自|分"},
    {u"东西", "dong1 xi5", Always, u""},
    // 地方: a place, but local (dìfāng) with government and its affairs.
    {u"地方", "di4 fang1", NextStarts,
     u"政府|官|经济|财政|法|性|主义|特色|戏|口音|病|志|债|部队|势力|当局|保护|工业|企业|干部|民族|粮票|上|领导|党|"
     u"政权|武装|人大|税|利益|话|剧|自治"},
    {u"地方", "di4 fang1", PreviousIs, u"中央|各级|和|与"},
    {u"地方", "di4 fang5", Always, u""},
    // 精神: spirit, but lively (jīngshen) after 很, 真 and the like.
    {u"精神", "jing1 shen5", PreviousIs, u"很|真|挺|好|特别|非常|多|不|怪|蛮|这么|那么|多么|可|更|最|十分|格外"},
    {u"精神", "jing1 shen5", NextStarts, u"头|抖擞"},
    // 多少: how many, but more or less (duōshǎo) before a verb of degree.
    {u"多少", "duo1 shao3", NextStarts, u"有|也|还|会|能|带|受|懂|知|了解|令|让|使|些|总|沾|显得|可以|算"},
    {u"多少", "duo1 shao5", Always, u""},
    // 人家: others, someone, I; a household (rénjiā) after a count or a kind.
    {u"人家", "ren2 jia1", PreviousEnds, u"户|好|穷|富|有|农|几|一|两|三|大|小|通|书|本|正|庄|山|渔|商|官"},
    {u"人家", "ren2 jia5", Always, u""},
    // 利害: terrible (lìhai), but gains and losses (lìhài) in those phrases.
    {u"利害", "li4 hai4", NextStarts, u"关系|冲突|得失|攸关|相关|一致|关"},
    {u"利害", "li4 hai4", PreviousIs, u"权衡|分清|晓以|陈说|明白|知道|计较"},
    {u"利害", "li4 hai5", Always, u""},
    // 土地: land, but the god of the place (tǔdi) and his temple.
    {u"土地", "tu3 di5", NextStarts, u"爷|神|庙|公|婆|老|菩萨"},
    {u"土地", "tu3 di5", PreviousIs, u"拜|请|求|敬"},
    // 不是: is not, but a fault (赔个不是, 是我的不是).
    {u"不是", "bu4 shi5", PreviousEnds, u"个|赔|陪|的", AtEnd, u""},
    // 大意: the gist, but careless (dàyi) after 太, 粗心 and the like.
    {u"大意", "da4 yi5", PreviousIs, u"太|粗心|一时|不可|很|别|不要|千万|过于|麻痹|太过|有点"},
    {u"大意", "da4 yi5", NextIs, u"了|啊|呀"},
    // 地道: a tunnel, but genuine (dìdao) after 很, 正宗 and the like.
    {u"地道", "di4 dao5", PreviousIs, u"很|真|挺|不|太|特别|非常|正宗|最|够"},
    {u"地道", "di4 dao5", NextIs, u"的|了|啊|呀"},
    // 穿着: wearing (chuān zhe), but attire (chuānzhuó) as a noun.
    {u"穿着", "chuan1 zhuo2", NextStarts, u"打扮|得体|朴素|讲究|华丽|简朴|入时|时髦|考究|整洁|随便"},
    {u"穿着", "chuan1 zhuo2", PreviousEnds, u"的|意|在"},
    {u"穿着", "chuan1 zhe5", Always, u""},
    // 都会: a metropolis after its kind (现代都会, 国际都会) and before what
    // belongs to one; else all (都) will (会): 我们都会去.
    {u"都会", "du1 hui4", PreviousEnds, u"大|际|代|华|尚|型|夜"},
    {u"都会", "du1 hui4", NextIs, u"区|圈|报|丽人|风情|男女|剧"},
    {u"都会", "dou1 hui4", Always, u""},
    // A plant and its seed (树种, 花种), or the plant and the verb to plant
    // it: 树种在地里.
    {u"树种", "shu4 zhong4", NextStarts, kAfterPlanting},
    {u"花种", "hua1 zhong4", NextStarts, kAfterPlanting},
    {u"菜种", "cai4 zhong4", NextStarts, kAfterPlanting},
    {u"草种", "cao3 zhong4", NextStarts, kAfterPlanting},
    {u"麦种", "mai4 zhong4", NextStarts, kAfterPlanting},
    {u"稻种", "dao4 zhong4", NextStarts, kAfterPlanting},
    // 落下: là xià, to leave or fall behind (落下了一节课); else luò xià.
    {u"落下", "la4 xia4", SoonAfter, u"东西|课|钥匙|手机|钱包|作业|书包|功课|进度"},
    // 告诉: to tell, with the neutral tone of speech; gàosù is a term of law.
    {u"告诉", "gao4 su5", Always, u""},
};

}  // namespace

WordRules::WordRules(const Dictionary& dictionary)
{
    for (const RuleText& text : kRules) {
        std::vector<SyllableId> reading;
        std::string_view syllables(text.reading);
        while (!syllables.empty()) {
            const std::size_t space = syllables.find(' ');
            reading.push_back(dictionary.FindSyllable(syllables.substr(0, space)));
            syllables = space == std::string_view::npos ? std::string_view() : syllables.substr(space + 1);
        }
        if (reading.size() != text.word.size() ||
            std::find(reading.begin(), reading.end(), kNoSyllable) != reading.end())
            continue;  // a dictionary without these syllables cannot use the rule
        m_rules.push_back({text.word, std::move(reading), text.when, SplitWords(text.words), text.also,
                           SplitWords(text.alsoWords)});
    }
}

std::span<const SyllableId> WordRules::Apply(std::u16string_view word, const RuleContext& context) const
{
    for (const Rule& rule : m_rules)
        if (rule.word == word && Holds(rule.when, rule.words, context) && Holds(rule.also, rule.alsoWords, context))
            return rule.reading;
    return {};
}

}  // namespace reading
