// What the Mandarin voice is handed: pinyin with the tone changes of 一 and
// 不, pauses at punctuation, and Latin words apart, in English.

#include "platform/base/Utf.h"
#include "reading/ReaderFixture.h"

#include <gtest/gtest.h>

using reading::SpokenPart;
using testsupport::TheReader;

namespace {

// The parts as "zh:" or "en:" followed by the text, one a line.
std::string Parts(const std::u16string& text)
{
    std::string out;
    for (const SpokenPart& part : TheReader().Speak(text))
        out += (part.language == SpokenPart::Language::English ? "en: " : "zh: ") + part.text + "\n";
    return out;
}

struct Row {
    const char16_t* text;
    const char* said;
};

template <std::size_t N>
void Check(const Row (&rows)[N])
{
    for (const Row& row : rows)
        EXPECT_EQ(Parts(row.text), row.said) << Utf16ToUtf8(row.text);
}

}  // namespace

TEST(SpokenPartsTest, YiAndBuChangeTheirTonesBeforeTheNextSyllable)
{
    const Row rows[] = {
        {u"一个", "zh: yi2 ge5\n"},
        {u"一起", "zh: yi4 qi3\n"},
        {u"一天", "zh: yi4 tian1\n"},
        {u"第一次", "zh: di4 yi1 ci4\n"},
        {u"十一", "zh: shi2 yi1\n"},
        {u"1998年", "zh: yi1 jiu3 jiu3 ba1 nian2\n"},
        {u"统一", "zh: tong3 yi1\n"},
        {u"一楼", "zh: yi1 lou2\n"},
        {u"统一战线", "zh: tong3 yi1 zhan4 xian4\n"},
        {u"不是", "zh: bu2 shi4\n"},
        {u"不好", "zh: bu4 hao3\n"},
        {u"一", "zh: yi1\n"},
        // A count at the end of a clause follows its measure word; the
        // second 一 of 唯一一 counts; a date keeps its 一.
        {u"叹了一声", "zh: tan4 le5 yi4 sheng1\n"},
        {u"唯一一次", "zh: wei2 yi1 yi2 ci4\n"},
        {u"五月一日", "zh: wu3 yue4 yi1 ri4\n"},
    };
    Check(rows);
}

TEST(SpokenPartsTest, PunctuationPausesAndEnglishIsReadApart)
{
    const Row rows[] = {
        {u"银行行长说：“你好。”", "zh: yin2 hang2 hang2 zhang3 shuo1: ni3 hao3.\n"},
        {u"你好，世界！再见？", "zh: ni3 hao3, shi4 jie4! zai4 jian4?\n"},
        {u"《三国》（小说）", "zh: san1 guo2, xiao3 shuo1,\n"},
        {u"他是CEO，也看NBA。", "zh: ta1 shi4\nen: CEO,\nzh: ye3 kan4\nen: NBA.\n"},
        {u"I can see a long man.", "en: I can see a long man.\n"},
        {u"don't e-mail U.S. staff", "en: don't e-mail U.S. staff\n"},
        {u"第一章\n正文", "zh: di4 yi1 zhang1. zheng4 wen2\n"},
        {u"价格是¥3.5。", "zh: jia4 ge2 shi4 san1 dian3 wu3 yuan2.\n"},
        {u"★☆", ""},
        // An ellipsis is the longest pause, written as such, however it is typed.
        {u"他说……我不知道", "zh: ta1 shuo1... wo3 bu4 zhi1 dao4\n"},
        {u"他说...我。", "zh: ta1 shuo1... wo3.\n"},
    };
    Check(rows);
}

TEST(SpokenPartsTest, ErhuaIsOneSyllableAndWrittenPinyinIsSaidAsWritten)
{
    const Row rows[] = {
        {u"你去哪儿呢", "zh: ni3 qu4 nar3 ne5\n"},
        {u"等一会儿，有点事儿", "zh: deng3 yi2 huir4, you3 dian3 shir4\n"},
        {u"哥们儿", "zh: ge1 menr5\n"},
        // 儿 as a word of its own keeps its syllable.
        {u"女儿和儿子", "zh: nv3 er2 he2 er2 zi5\n"},
        {u"这个字读qín嘛", "zh: zhe4 ge5 zi4 du2 qin2 ma5\n"},
        {u"café", "en: café\n"},
    };
    Check(rows);
}
