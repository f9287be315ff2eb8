// The pinyin the reader gives Chinese text, before the tone changes of speech.

#include "platform/base/Utf.h"
#include "reading/ReaderFixture.h"

#include <gtest/gtest.h>

using testsupport::TheReader;

namespace {

std::string Pinyin(const std::u16string& text)
{
    std::string out;
    for (const std::string& token : TheReader().PinyinTokens(text))
        out += (out.empty() ? "" : " ") + token;
    return out;
}

struct Row {
    const char16_t* text;
    const char* pinyin;
};

void Check(const Row* rows, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        EXPECT_EQ(Pinyin(rows[i].text), rows[i].pinyin) << Utf16ToUtf8(rows[i].text);
}

}  // namespace

TEST(PinyinTest, WordsGiveTheirCharactersTheirReadings)
{
    const Row rows[] = {
        {u"银行行长", "yin2 hang2 hang2 zhang3"},
        {u"重庆的经济增长", "chong2 qing4 de5 jing1 ji4 zeng1 zhang3"},
        {u"音乐会", "yin1 yue4 hui4"},
        {u"快乐", "kuai4 le4"},
        {u"成长", "cheng2 zhang3"},
        {u"长度", "chang2 du4"},
        {u"重新开始", "chong2 xin1 kai1 shi3"},
        {u"了解", "liao3 jie3"},
        {u"女儿", "nv3 er2"},
        {u"绿色", "lv4 se4"},
        {u"略", "lve4"},
    };
    Check(rows, std::size(rows));
}

TEST(PinyinTest, ContextDecidesSingleCharacters)
{
    const Row rows[] = {
        {u"为人民服务", "wei4 ren2 min2 fu2 wu4"},
        {u"被选为代表", "bei4 xuan3 wei2 dai4 biao3"},
        {u"他认真地说", "ta1 ren4 zhen1 de5 shuo1"},
        {u"这块土地", "zhe4 kuai4 tu3 di4"},
        {u"跑得快", "pao3 de5 kuai4"},
        {u"我得走了", "wo3 dei3 zou3 le5"},
        {u"一只猫", "yi1 zhi1 mao1"},
        {u"他只想睡", "ta1 zhi3 xiang3 shui4"},
        {u"第三行", "di4 san1 hang2"},
        {u"睡着了", "shui4 zhao2 le5"},
        {u"还钱", "huan2 qian2"},
        {u"局长", "ju2 zhang3"},
        {u"绳子很长", "sheng2 zi5 hen3 chang2"},
        {u"上海四十弄", "shang4 hai3 si4 shi2 long4"},
        {u"塞缪尔", "sai4 miu4 er3"},
        {u"伊什特万", "yi1 shi2 te4 wan4"},
    };
    Check(rows, std::size(rows));
}

TEST(PinyinTest, TonesAreTheCharactersOwn)
{
    const Row rows[] = {
        // 一 and 不 before their changes; neutral tones as CC-CEDICT gives them.
        {u"一个", "yi1 ge5"},
        {u"一起", "yi1 qi3"},
        {u"不是", "bu4 shi4"},
        {u"我们的桌子", "wo3 men5 de5 zhuo1 zi5"},
        {u"知识", "zhi1 shi5"},
        {u"头发", "tou2 fa4"},
    };
    Check(rows, std::size(rows));
}

TEST(PinyinTest, NeutralTonesAsTheDictionaryAndTheContextGiveThem)
{
    const Row rows[] = {
        // CC-CEDICT reads these only with a neutral tone.
        {u"朋友先生", "peng2 you5 xian1 sheng5"},
        {u"关系衣服", "guan1 xi5 yi1 fu5"},
        {u"父亲的消息", "fu4 qin5 de5 xiao1 xi5"},
        // Two readings, chosen by the words around them.
        {u"买东西", "mai3 dong1 xi5"},
        {u"东西方向", "dong1 xi1 fang1 xiang4"},
        {u"这个地方", "zhe4 ge5 di4 fang5"},
        {u"地方政府", "di4 fang1 zheng4 fu3"},
        {u"他很精神", "ta1 hen3 jing1 shen5"},
        {u"精神病", "jing1 shen2 bing4"},
        {u"多少钱", "duo1 shao5 qian2"},
        {u"多少有点", "duo1 shao3 you3 dian3"},
        // Complements of direction, 个 after a count, doubled kinship terms, particles.
        {u"拿出来", "na2 chu5 lai5"},
        {u"走过去", "zou3 guo4 qu5"},
        {u"过去的事", "guo4 qu4 de5 shi4"},
        {u"三个人", "san1 ge5 ren2"},
        {u"妈妈舅舅", "ma1 ma5 jiu4 jiu5"},
        {u"好啊，来了呀，走啦", "hao3 a5 - lai2 le5 ya5 - zou3 la5"},
    };
    Check(rows, std::size(rows));
}

TEST(PinyinTest, TraditionalTextIsReadAsSimplified)
{
    const Row rows[] = {
        {u"銀行行長", "yin2 hang2 hang2 zhang3"},
        {u"還錢，住著，重慶", "huan2 qian2 - zhu4 zhe5 - chong2 qing4"},
        // Simplified text is never converted: 著 and 乾 keep their readings.
        {u"著名的乾隆皇帝", "zhu4 ming2 de5 qian2 long2 huang2 di4"},
    };
    Check(rows, std::size(rows));
}

TEST(PinyinTest, PolyphonesByTheirUse)
{
    const Row rows[] = {
        {u"他很在行", "ta1 hen3 zai4 hang2"},
        {u"他还了钱", "ta1 huan2 le5 qian2"},
        {u"穿着大衣", "chuan1 zhe5 da4 yi1"},
        {u"背在背上", "bei1 zai4 bei4 shang4"},
        {u"数了数", "shu3 le5 shu3"},
        {u"种在地里", "zhong4 zai4 di4 li3"},
        // Family names at the start of a person's name, and the same characters elsewhere.
        {u"乐毅说", "yue4 yi4 shuo1"},
        {u"解缙，单雄信，区小姐", "xie4 jin4 - shan4 xiong2 xin4 - ou1 xiao3 jie5"},
        {u"他很乐，查完了，解开", "ta1 hen3 le4 - cha2 wan2 le5 - jie3 kai1"},
        // 柏 in a transliterated name.
        {u"柏妮丝", "bo2 ni1 si1"},
    };
    Check(rows, std::size(rows));
}

TEST(PinyinTest, TheWordsAroundChooseAReading)
{
    const Row rows[] = {
        // 为 for whom or what (wèi), and to be (wéi): 为人 is how one is as a person.
        {u"他为人很好", "ta1 wei2 ren2 hen3 hao3"},
        {u"为人们着想", "wei4 ren2 men5 zhuo2 xiang3"},
        {u"为理想而奋斗", "wei4 li3 xiang3 er2 fen4 dou4"},
        // 了 of a potential complement.
        {u"他来不了", "ta1 lai2 bu4 liao3"},
        // An adverb before a verb, not a word of the list: 都会 is no city here.
        {u"我们都会去", "wo3 men5 dou1 hui4 qu4"},
        {u"现代都会", "xian4 dai4 du1 hui4"},
        {u"把树种在地里", "ba3 shu4 zhong4 zai4 di4 li3"},
        {u"优良的树种", "you1 liang2 de5 shu4 zhong3"},
        // After a thing, 出来 is the verb itself.
        {u"太阳出来了", "tai4 yang5 chu1 lai2 le5"},
        {u"成绩出来了", "cheng2 ji4 chu1 lai2 le5"},
        {u"他拿出来一本书", "ta1 na2 chu5 lai5 yi1 ben3 shu1"},
        // Verbs that change their reading with what follows.
        {u"数钱", "shu3 qian2"},
        {u"把钥匙落在家里", "ba3 yao4 shi5 la4 zai4 jia1 li3"},
        {u"树叶落在地上", "shu4 ye4 luo4 zai4 di4 shang5"},
        {u"他在北京待了八年", "ta1 zai4 bei3 jing1 dai1 le5 ba1 nian2"},
        {u"认真对待", "ren4 zhen1 dui4 dai4"},
        {u"倒了一杯茶", "dao4 le5 yi1 bei1 cha2"},
        {u"他倒了", "ta1 dao3 le5"},
        {u"这倒不错", "zhe4 dao4 bu4 cuo4"},
        {u"背了三首唐诗", "bei4 le5 san1 shou3 tang2 shi1"},
        {u"背了一个包", "bei1 le5 yi1 ge5 bao1"},
        {u"他应了一声", "ta1 ying4 le5 yi1 sheng1"},
        {u"你应该去", "ni3 ying1 gai1 qu4"},
        {u"露了一手", "lou4 le5 yi1 shou3"},
        {u"清晨的露水", "qing1 chen2 de5 lu4 shui3"},
    };
    Check(rows, std::size(rows));
}

TEST(PinyinTest, NamesPlacesAndTransliterations)
{
    const Row rows[] = {
        // A family name where it plainly is one, and the same character elsewhere.
        {u"曾国强笑了", "zeng1 guo2 qiang2 xiao4 le5"},
        {u"老曾，小单，曾叔", "lao3 zeng1 - xiao3 shan4 - zeng1 shu1"},
        {u"我和曾国强", "wo3 he2 zeng1 guo2 qiang2"},
        {u"他曾说过", "ta1 ceng2 shuo1 guo4"},
        {u"曾一度离开", "ceng2 yi1 du4 li2 kai1"},
        {u"任先生", "ren2 xian1 sheng5"},
        {u"任何人", "ren4 he2 ren2"},
        // A doubled given name says both alike; a doubled kinship term keeps its neutral tone.
        {u"张星星", "zhang1 xing1 xing1"},
        {u"刘莉莉", "liu2 li4 li4"},
        {u"王妈妈", "wang2 ma1 ma5"},
        {u"看星星", "kan4 xing1 xing5"},
        {u"狗狗", "gou3 gou3"},
        // Places and names from the lists.
        {u"六安和闵行", "lu4 an1 he2 min3 hang2"},
        {u"茜茜公主", "xi1 xi1 gong1 zhu3"},
        {u"冒顿单于", "mo4 du2 chan2 yu2"},
    };
    Check(rows, std::size(rows));
}

TEST(PinyinTest, EveryCodePointHasOneToken)
{
    const Row rows[] = {
        {u"A1，好。", "- - - hao3 -"},
        {u"", ""},
        {u"\U0002A6A1好", "- hao3"},     // a character outside the plane with no reading
        {u"\U00020000好", "he1 hao3"},  // and one with a reading
        {u"\xD800好", "- hao3"},         // an unpaired surrogate
        {u"〇", "ling2"},
    };
    Check(rows, std::size(rows));
}
