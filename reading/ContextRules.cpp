#include "reading/ContextRules.h"


namespace reading {

namespace {

// One rule as written below: the character, the reading, the condition and
// its words separated by '|', and optionally a second condition.
struct RuleText {
    char32_t c;
    const char* reading;
    int when;
    std::u16string_view words;
    int also = 0;
    std::u16string_view alsoWords = {};
};

// Keep in step with reading::When.
enum : int {
    Always,
    NextIs,
    NextStarts,
    AfterNextStarts,
    PreviousIs,
    PreviousIsNot,
    PreviousEnds,
    AfterLongWord,
    AfterCount,
    NextIsChinese,
    Alone,
    AtEnd,
    AtStart,
    EarlierInClause,
    SoonAfter,
    AfterMaybeVerb
};

constexpr std::u16string_view kPronouns = u"我|你|他|她|它|我们|你们|他们|她们|咱们|大家|自己|人家";

// The rules, tried in order for each character; the first that holds decides.
// A character with no rule that holds keeps the dictionary's reading.
const RuleText kRules[] = {
    // Particles at the end of a sentence or clause have the neutral tone
    // (好啊, 来了呀, 走吧); standing alone they are interjections (啊！).
    {U'啊', "a5", PreviousEnds, u"", AtEnd, u""},
    {U'呀', "ya5", PreviousEnds, u"", AtEnd, u""},
    {U'啦', "la5", PreviousEnds, u"", AtEnd, u""},
    {U'哦', "o5", PreviousEnds, u"", AtEnd, u""},
    {U'吧', "ba5", PreviousEnds, u"", AtEnd, u""},
    {U'呢', "ne5", PreviousEnds, u"", AtEnd, u""},
    {U'吗', "ma5", PreviousEnds, u"", AtEnd, u""},
    {U'嘛', "ma5", PreviousEnds, u"", AtEnd, u""},
    {U'呗', "bei5", PreviousEnds, u"", AtEnd, u""},
    // 背: bèi, to learn by heart, with what is learnt (背了三首唐诗, 背单词);
    // bēi, to carry on the back, before where or how; else bèi.
    {U'背', "bei4", NextIs, u"单词|课文|台词|公式|口诀|诗|古诗|唐诗|英语|稿子|文章|答案|书"},
    {U'背', "bei4", NextIs, u"了|过|完|会|熟|下|下来|得", SoonAfter,
     u"首|篇|遍|课文|单词|诗|台词|公式|口诀|稿|段|乘法|文章|经|词"},
    {U'背', "bei1", NextIs, u"在|着|起|上|包|书包|孩子|回|走|过|了|篓|不动|起来|到|进|出"},
    // 柏: bó in transliterated names (柏林, 柏妮丝); bǎi, the cypress, elsewhere.
    {U'柏', "bo2", NextStarts, u"林|拉|妮|莎|格|克|尔|德|特|斯|瑞|丽|里|利|兰|娜|杰|纳|丝|蒂"},
    // 著: alone after a word it is the Traditional form of 着 (住著).
    {U'著', "zhe5", PreviousEnds, u"", NextIsChinese, u""},
    {U'著', "zhe5", PreviousEnds, u"", AtEnd, u""},
    // 为: "for" before whom or what it is for; otherwise "to be, to act as" (改为, 被选为, 以…为).
    // 为人 is to be as a person (他为人很好, 为人师表); 为人民, 为人们 are for.
    {U'为', "wei4", NextIs, u"了|着|什么|何|此|人民|人们|人类|大家|自己|我|你|他|她|它|我们|你们|他们|她们|国|国家|民|谁|这|那|"
                            u"孩子|父母|朋友|家人|祖国|百姓|群众|他人|别人|社会|公司|集体|子孙|后代|家乡|亲人"},
    // 为…而: what is done for a cause (为理想而奋斗).
    {U'为', "wei4", AfterNextStarts, u"而"},
    {U'为', "wei2", Always, u""},
    // 地: the adverb marker after a word and before what it modifies (认真地说); else earth, place.
    {U'地', "de5", AfterLongWord, u"", NextIsChinese, u""},
    // 得: dé before what is got; děi (must) after a subject; de after a verb (跑得快).
    {U'得', "de2", NextIs, u"了|到|以|出|知|分|奖|益|罪|病|胜|手|失|逞|意|志|势|名|票|利|宠|救|道|计"},
    {U'得', "dei3", PreviousIs, kPronouns, NextIsChinese, u""},
    {U'得', "dei3", PreviousIs, u"就|还|总|都|也|又|非|只|可|倒|才"},
    {U'得', "de5", PreviousEnds, u""},
    {U'得', "de2", Always, u""},
    // 着: zháo as the result of some verbs (睡着了, 找着); else the aspect particle.
    {U'着', "zhao2", PreviousIs, u"睡|找|猜|打|点|烧|够|摸|见|碰|沾|挨|用|着|借|逮", NextIs, u"了|啦|呢|吗|吧|没"},
    {U'着', "zhao2", PreviousIs, u"睡|找|猜|点|烧|够|逮", AtEnd, u""},
    {U'着', "zhe5", Always, u""},
    // 还: huán (give back) with what is given back or where to; else hái (still, also).
    {U'还', "huan2", NextIs, u"给|钱|款|债|清|原|乡|俗|手|击|礼|愿|本|贷|账|书|回|我|魂|阳|家|俗|都"},
    {U'还', "huan2", NextIs, u"了|过", AfterNextStarts, u"钱|债|款|书|账|贷|礼|给|他|她|我|你|回|清|本|东西"},
    {U'还', "huan2", PreviousIs, u"归|偿|退|返|送|交|奉|生|遣|索|追|璧|放|往|赎"},
    {U'还', "hai2", Always, u""},
    // 长: zhǎng as the head of something (局长) or as growing; else cháng (long).
    {U'长', "zhang3", PreviousEnds, u"部|局|校|院|所|处|科|厂|站|队|社|团|会|行|班|组|司|署|厅|馆|省|市|县|区|乡|镇|村|州|首|家|酋|族|船|机|舰|师|旅|营|连|排|军|兄|议|室|董|馆|店|庭|坊|寨|里|堂"},
    {U'长', "zhang3", NextIs, u"大|高|出|满|成|胖|肉|膘|进|势|相|辈|得|子|孙|老|官|者|女|兄|姐|房|孙|疮|芽|毛"},
    {U'长', "chang2", Always, u""},
    // 行: háng as a row or trade (第三行, 两行字, 行业); else xíng.
    {U'行', "hang2", AfterCount, u""},
    {U'行', "hang2", NextIs, u"业|列|情|家|长|距|伍|当|货|规|话|道"},
    // 在行 (good at it): háng at the end of a phrase or before a particle.
    {U'行', "hang2", PreviousIs, u"在", AtEnd, u""},
    {U'行', "hang2", PreviousIs, u"在", NextIs, u"吗|呢|啊|的|了|啦|呀|吧"},
    {U'行', "xing2", Always, u""},
    // 重: chóng (again, layers) before the deed done again, or after a count; else zhòng.
    {U'重', "chong2", NextIs, u"新|复|建|来|写|做|演|修|装|开|读|选|录|播|拍|印|见|回|逢|游|审|启|订|排|算|组|申|返|置|铸|塑|生|整|刊|版|映|述|提|编|制|温|蹈|犯|叠|围|洗|考|唱|聚|现|振|操|归|设|定|译|订|绘|画|造|构|做|返|获|掌|入|出|修"},
    {U'重', "chong2", AfterCount, u""},
    {U'重', "zhong4", Always, u""},
    // 发: fà (hair) after what has or cuts it; else fā.
    {U'发', "fa4", PreviousIs, u"头|理|毛|白|黑|金|假|卷|短|长|削|束|剃|染|烫|秀|怒|银|鬓|须|散|披|华|遗|结|落|美|护|一"},
    {U'发', "fa1", Always, u""},
    // 都: dū (capital) in names of capitals and their offices; else dōu.
    {U'都', "du1", NextIs, u"城|市|督|护|统|尉|府|邑|察|司"},
    // 都会, a metropolis, after its kind (现代都会); else all will (都会去).
    {U'都', "du1", NextIs, u"会", PreviousEnds, u"际|代|华|尚|型|夜"},
    {U'都', "du1", PreviousIs, u"首|古|京|国|建|定|迁|陪|旧|故|帝|奠|立"},
    {U'都', "dou1", Always, u""},
    // 种: zhòng (to plant) before what is planted or an aspect; else zhǒng (kind, seed).
    {U'种', "zhong4", NextIs, u"地|田|树|菜|花|粮|稻|麦|草|瓜|豆|植|下|上|了|着|过|出|好|棉|果|庄稼|痘|牛痘|茶|竹|桑|药|菌|在|进|满|活"},
    {U'种', "zhong3", Always, u""},
    // 当: dàng (as, the very same) in 当作, 当天, 当晚; else dāng.
    {U'当', "dang4", NextIs, u"作|做|成|真|天|晚|日|铺|票|夜|回事"},
    {U'当', "dang1", Always, u""},
    // 便: pián only in 便宜; else biàn.
    {U'便', "pian2", NextIs, u"宜"},
    {U'便', "bian4", Always, u""},
    // 只: zhī as the measure word after a count (三只, 这只); else zhǐ (only).
    {U'只', "zhi1", AfterCount, u""},
    {U'只', "zhi3", Always, u""},
    // 将: jiàng (general) in its titles; else jiāng.
    {U'将', "jiang4", PreviousIs, u"参|副|裨|骁|偏|牙|宿|骑|猛|名|武|守|大|主|部|勇|良|战|虎|败|降|众|诸|点|拜|封|遣|命|儒|女|老|小"},
    {U'将', "jiang4", NextIs, u"军|领|士|帅|官|校|佐|门|才|略|兵"},
    {U'将', "jiang1", Always, u""},
    // 量: liáng (to measure) before what is measured; else liàng (amount).
    {U'量', "liang2", NextIs, u"体温|一下|了|过|身高|血压|出|尺寸|好|衣|体|度|杯|腰|米|地"},
    {U'量', "liang4", Always, u""},
    // 什: shén only in 什么; else shí (什锦, and in foreign names).
    {U'什', "shen2", NextStarts, u"么|麽|麼"},
    {U'什', "shi2", Always, u""},
    // 哩: lǐ (a mile) after a number or inside a name; li at the end as a particle.
    {U'哩', "li3", AfterCount, u""},
    {U'哩', "li5", AtEnd, u""},
    {U'哩', "li3", Always, u""},
    // 咳: hāi as an interjection standing alone; else ké (cough).
    {U'咳', "hai1", Alone, u""},
    {U'咳', "ke2", Always, u""},
    // 率: shuài (to lead) before whom it leads; else lǜ (rate).
    {U'率', "shuai4", NextIsChinese, u""},
    {U'率', "lv4", Always, u""},
    // 曲: qǔ (tune, song) after a count or a kind of music; else qū (bent).
    {U'曲', "qu3", AfterCount, u""},
    {U'曲', "qu3", PreviousEnds, u"部|首|歌|作|名|组|序|舞|乐|戏|元|散|套|插|词|谱|琴|剧|金|单|新|神|昆|杂|终|奏|唱|编|演"},
    {U'曲', "qu3", NextIs, u"子|谱|目|艺|调|牌|式|库|风|作|名"},
    {U'曲', "qu1", Always, u""},
    // 藏: zàng (Tibet, a treasure store) in those senses; else cáng (to hide).
    {U'藏', "zang4", NextIs, u"族|语|文|区|传|医|药|戏|历|羚|獒|北|南|东|西|人|军|王|经|香|胞|式|袍|地|民|兵|汉"},
    {U'藏', "zang4", PreviousEnds, u"川|青|西|康|卫|入|援|驻|涉|宝|道|佛|蒙|汉|滇|经|秘|库|宝"},
    {U'藏', "cang2", Always, u""},
    // 教: jiāo (to teach someone something); else jiào (teaching, religion).
    {U'教', "jiao1", NextIs, u"我|你|他|她|它|我们|你们|他们|她们|学生|孩子|人|书|课|学|大家|会|给|导"},
    {U'教', "jiao4", Always, u""},
    // 少: shào (young) in those words; else shǎo (few).
    {U'少', "shao4", NextIs, u"年|女|将|校|尉|爷|妇|儿|帅|主|男|壮|林"},
    {U'少', "shao3", Always, u""},
    // 数: shǔ (to count) before an aspect or result; else shù (number, several).
    {U'数', "shu3", PreviousIs, u"了|一|地"},  // 数了数, 数一数, 一个一个地数
    {U'数', "shu3", NextIs, u"着|了|过|到|落|出|清|不清|不胜|得|一数|一下|数|钱|星星|日子|羊|票子|钞票|手指|人头|"
                             u"绵羊|脉搏|台阶|步子|秒|指头"},
    {U'数', "shu4", Always, u""},
    // 应: yìng (to answer, to meet) in those senses, and before an aspect,
    // which the modal yīng never takes (应了一声); else yīng (should).
    {U'应', "ying4", NextIs, u"对|用|付|聘|邀|试|届|声|答|征|变|急|运|酬|战|验|召|承|允|和|援|约|景|考|诺|时|了|着|过|下|下来"},
    {U'应', "ying1", Always, u""},
    // 好: hào (to be fond of) before what is liked; else hǎo.
    {U'好', "hao4", NextIs, u"学|客|奇|色|战|动|胜|酒|读|事|利|斗|善|恶|大喜功|为人师"},
    // 了: liǎo (to end, to understand) at the end after 不 or 得 (走不了, 受得了).
    {U'了', "liao3", PreviousIs, u"不|得|未|没完没|了|明|知", AtEnd, u""},
    {U'了', "le5", Always, u""},
    // 的: a particle unless in a word of its own (的确, 目的).
    {U'的', "de5", Always, u""},
    // 和: hé, except in words the list has (暖和, 附和, 和面).
    {U'和', "he2", Always, u""},
    // 弄: lòng (a lane) after a number, as in Shanghai addresses (四十弄); else nòng.
    {U'弄', "long4", AfterCount, u""},
    // 钉: dìng (to nail) before where or how; else dīng (a nail).
    {U'钉', "ding4", NextIs, u"在|上|进|住|死|牢|入|成|好|起|到"},
    {U'钉', "ding4", PreviousIs, u"被|把|将"},
    // 燕: yān, the state and its lands (燕王, 燕赵, 前燕); else yàn (a swallow).
    {U'燕', "yan1", NextIs, u"王|国|京|山|地|赵|云|州|都|军|人|太子"},
    {U'燕', "yan1", PreviousIs, u"前|后|南|北|西|幽|辽|入|伐|攻|灭"},
    // 攒: cuán (to gather) in roofs and crowds (攒尖, 攒聚); else zǎn (to save up).
    {U'攒', "cuan2", NextIs, u"尖|尖顶|聚|簇|集|动|射|眉"},
    // 削: xuē in the written senses (削籍, 削除, 削弱); else xiāo (to pare).
    {U'削', "xue1", NextIs, u"去|除|减|弱|职|籍|官|爵|地|藩|平|夺|发|封|足|壁"},
    // 轧: zhá (to roll steel) in metalwork (冷轧, 轧制); else yà.
    {U'轧', "zha2", PreviousIs, u"冷|热|连|精|粗"},
    {U'轧', "zha2", NextIs, u"制|钢|机|辊|材|件|板|管"},
    // 咽: yān (the pharynx) as a part of the body; else yàn (to swallow).
    {U'咽', "yan1", NextIs, u"痛|部|喉|炎|头|峡|腔|鼓|囊|壁|癌"},
    // 晕: yùn (a halo, motion sickness) in those senses; else yūn (dizzy, to faint).
    {U'晕', "yun4", NextIs, u"轮|圈|染|车|船|机|眩|影|光"},
    {U'晕', "yun4", PreviousEnds, u"系|日|月|光|星|洞|色|红|墨|酒"},
    // 缝: féng (to sew) before where or what; else fèng (a seam, a crack).
    {U'缝', "feng2", NextIs, u"于|在|上|制|合|补|纫|好|成|衣|着|了|进|住|起|针"},
    // 拧: nǐng (to twist, to screw) with what is turned; else níng (to wring).
    {U'拧', "ning3", NextIs, u"紧|开|松|接|断|动|上|下|螺丝|成|转|拉"},
    // 扇: shàn (a fan) as a thing or a shape; else shān (to fan).
    {U'扇', "shan4", NextIs, u"状|形|面|叶|贝|区|骨|子|门|窗|页"},
    {U'扇', "shan4", PreviousIs, u"海|折|团|羽|蒲|纸|铁|电|风|一|两"},
    // 调: diào (to transfer, a tune) in an official's career and in music; else tiáo.
    {U'调', "diao4", NextIs, u"任|往|入|出|离|职|至|知|回|动|派|兵|集|查|度|研|遣|令|升|补|署"},
    // 铺: pū (to lay) before what is laid or how; else pù (a shop, a bed).
    {U'铺', "pu1", NextIs, u"设|通|路|轨|开|满|上|成|垫|散|展|陈|张|平|在|好|着|了"},
    // 累: lěi (to accumulate, one after another) in careers and sums; else lèi (tired).
    {U'累', "lei3", NextIs, u"迁|转|积|计|加|次|年|月|世|代|官|赠|进|升|擢|官至|任"},
    // 汗: hán, a khan, after a name or before his realm; else hàn (sweat).
    {U'汗', "han2", NextIs, u"国|位|廷|庭|王|号|帐"},
    {U'汗', "han2", PreviousEnds, u"可|思|藏|木|尔|台|赤|别|吉|孛|拔|窝|阔|蒙|丹|巴|汪|哈|鲁|兀|罕|塔"},
    // 侗: dòng, the Dong people; else tóng (as in names).
    {U'侗', "dong4", NextIs, u"族|语|文|寨|乡|家|戏|歌|人|区|锦"},
    {U'侗', "tong2", Always, u""},
    // 僮: zhuàng, the old name of the Zhuang people; else tóng (a servant boy).
    {U'僮', "zhuang4", NextIs, u"族|语|文|人|锦|家"},
    // 哟: a particle at the end of a phrase; yō as an interjection.
    {U'哟', "yo5", PreviousEnds, u"", AtEnd, u""},
    // 落: là, to leave behind or to fall behind (把书落在家里, 落了一样东西,
    // 落在后面); else luò (to fall).
    {U'落', "la4", NextIs, u"在|下|了", EarlierInClause, u"把"},
    {U'落', "la4", NextIs, u"在", AfterNextStarts, u"家|屋|宿舍|教室|办公室|学校|公司|后"},
    {U'落', "la4", NextIs, u"下|了", SoonAfter, u"东西|课|钥匙|手机|钱包|作业|书包|功课|进度"},
    // 待: dāi, to stay (待了八年, 待一会儿, 待在家里); else dài (to treat, to wait).
    {U'待', "dai1", NextIs, u"了|一会儿|一会|一下|着|在|过|多久|几天|不住|下去|够|会|会儿|半天|这儿|那儿|家里|久"},
    // 倒: dào, to pour (倒水, 倒了一杯茶) and the adverb of contrast (倒也,
    // 倒不如, 你倒说说); else dǎo (to fall).
    {U'倒', "dao4", NextIs, u"水|茶|酒|咖啡|汤|油|垃圾|掉|进|入|给|满|出|杯"},
    {U'倒', "dao4", NextIs, u"了|上", SoonAfter, u"杯|碗|水|茶|酒|咖啡|汤|油|饮料|垃圾|盆"},
    {U'倒', "dao4", NextStarts, u"是|也|不|没|很|挺|还|真|像|要|想|会|有|觉|可|让|愿|好|说"},
    // 露: lòu in speech, with an aspect and in the set phrases (露了一手,
    // 露馅); else lù (dew; to reveal, in writing).
    {U'露', "lou4", NextIs, u"了|出|出来|一手|馅|脸|头|面|富|底|怯|马脚|个|点|两手"},
    // 觉: jué (to feel), except 睡觉 and a sleep (一觉).
    {U'觉', "jiao4", PreviousIs, u"睡|午|一|懒|大|小"},
    {U'觉', "jue2", Always, u""},
};

}  // namespace

ContextRules::ContextRules(const Dictionary& dictionary)
{
    for (const RuleText& text : kRules) {
        const SyllableId reading = dictionary.FindSyllable(text.reading);
        if (reading == kNoSyllable)
            continue;  // a dictionary without it cannot use the rule
        m_rules.push_back({text.c, reading, static_cast<When>(text.when), SplitWords(text.words),
                           static_cast<When>(text.also), SplitWords(text.alsoWords)});
    }
}

SyllableId ContextRules::Apply(char32_t c, const RuleContext& context) const
{
    for (const Rule& rule : m_rules) {
        if (rule.c != c)
            continue;
        if (Holds(rule.when, rule.words, context) && Holds(rule.also, rule.alsoWords, context))
            return rule.reading;
    }
    return kNoSyllable;
}

}  // namespace reading
