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
        // 一 and 不 before their changes; neutral tones only on particles and suffixes.
        {u"一个", "yi1 ge4"},
        {u"一起", "yi1 qi3"},
        {u"不是", "bu4 shi4"},
        {u"我们的桌子", "wo3 men5 de5 zhuo1 zi5"},
        {u"知识", "zhi1 shi2"},
        {u"头发", "tou2 fa4"},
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
