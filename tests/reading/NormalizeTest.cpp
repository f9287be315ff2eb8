// Numbers and symbols as the reader says them.

#include "platform/base/Utf.h"
#include "reading/Normalizer.h"

#include <gtest/gtest.h>

TEST(NormalizeTest, NumbersAndSymbolsBecomeWords)
{
    const struct Row {
        const char16_t* text;
        const char16_t* said;
    } rows[] = {
        // Integers, 两, and Chinese numerals left alone.
        {u"100，101，110，1001，10010", u"一百，一百零一，一百一十，一千零一，一万零一十"},
        {u"100000，1000000，10000000", u"十万，一百万，一千万"},
        {u"2个人，2万，2000元，200", u"两个人，两万，两千元，二百"},
        {u"三十二", u"三十二"},
        {u"1,234,567", u"一百二十三万四千五百六十七"},
        // Years, dates and times.
        {u"1998年", u"一九九八年"},
        {u"2024年3月5日", u"二〇二四年三月五日"},
        {u"2024-03-05，2024/3/5", u"二〇二四年三月五日，二〇二四年三月五日"},
        {u"12:30，10:05，8:00，12:30:45", u"十二点三十分，十点零五分，八点，十二点三十分四十五秒"},
        {u"比分3:2", u"比分三比二"},
        // Decimals, percentages, fractions, ranges.
        {u"3.5元，0.5", u"三点五元，零点五"},
        {u"20%，2.5%", u"百分之二十，百分之二点五"},
        {u"50%～60%，50～60%", u"百分之五十到百分之六十，百分之五十到六十"},
        {u"3/4", u"四分之三"},
        {u"3-5天", u"三到五天"},
        {u"1+1=2", u"一加一等于二"},
        // Signs, temperatures, currencies and units.
        {u"-5℃，-5°C，零下-5℃", u"零下五摄氏度，零下五摄氏度，零下五摄氏度"},
        {u"温差为-3", u"温差为负三"},
        {u"¥100，￥100元，$20", u"一百元，一百元，二十美元"},
        {u"10km，5kg，3m长，60km/h", u"十公里，五千克，三米长，六十公里每小时"},
        {u"10 men", u"十 men"},
        // Digit strings.
        {u"13800138000", u"一三八零零一三八零零零"},
        {u"010-12345678", u"零一零 一二三四五六七八"},
        {u"007", u"零零七"},
        // Full-width forms, ordinals, numbers beside Latin letters.
        {u"第１２回，ＡＢＣ", u"第十二回，ABC"},
        {u"第1回", u"第一回"},
        {u"MP3，H1N1，COVID-19", u"MP三，H一N一，COVID-十九"},
        // Text without numbers is unchanged.
        {u"hello world，你好", u"hello world，你好"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Utf16ToUtf8(reading::Normalize(row.text)), Utf16ToUtf8(row.said)) << Utf16ToUtf8(row.text);
}
