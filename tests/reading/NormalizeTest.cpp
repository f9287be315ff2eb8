// Numbers and symbols as a listener expects to hear them, by what they are.
// Each row is a reading a listener would hear as wrong before.

#include "platform/base/Utf.h"
#include "reading/Normalizer.h"

#include <gtest/gtest.h>

namespace {

// Both members point at UTF-16 literals, so a row is two pointers and copying it into the
// initializer list costs nothing.
struct Row {
    const char16_t* text;
    const char16_t* said;
};

// Compares in UTF-8 so that a failure prints readable text, and appends the input to name the row.
// EXPECT_EQ lets the remaining rows run after a mismatch.
void ExpectSaid(std::initializer_list<Row> rows)
{
    for (const Row& row : rows)
        EXPECT_EQ(Utf16ToUtf8(reading::Normalize(row.text)), Utf16ToUtf8(row.said)) << Utf16ToUtf8(row.text);
}

}  // namespace

// Pins where zeros and signs are spoken: 1001 closes its gap with one 零, and 10010 keeps 一 before
// the final 十. A percent sign written once after a range is said once, so 50～60% becomes 百分之五十到六十.
TEST(NormalizeTest, IntegersDecimalsAndTheirSigns)
{
    ExpectSaid({
        {u"100，101，110，1001，10010", u"一百，一百零一，一百一十，一千零一，一万零一十"},
        {u"100000，1000000，10000000", u"十万，一百万，一千万"},
        {u"三十二", u"三十二"},
        {u"1,234,567", u"一百二十三万四千五百六十七"},
        {u"3.5元，0.5", u"三点五元，零点五"},
        {u"20%，2.5%，5‰", u"百分之二十，百分之二点五，千分之五"},
        {u"50%～60%，50～60%", u"百分之五十到百分之六十，百分之五十到六十"},
        {u"3/4，5又2分之1，2分之1", u"四分之三，五又二分之一，二分之一"},
        {u"3-5天", u"三到五天"},
        {u"温差为-3，+5，±5，−5%", u"温差为负三，正五，正负五，负百分之五"},
        {u"第１２回，ＡＢＣ，第1回", u"第十二回，ABC，第一回"},
        {u"MP3，H1N1，COVID-19", u"MP三，H一N一，COVID-十九"},
        {u"hello world，你好", u"hello world，你好"},
    });
}

// The word after the digit decides: 2年级 names a grade and takes 二, 2年 is a duration and takes 两. A
// leading 2 also changes with its place, 二百 for 200 but 两千 for 2000, while 22万 keeps 二十二.
TEST(NormalizeTest, TwoIsErOrLiangByWhatItCounts)
{
    ExpectSaid({
        // Ordinals, dates, names of things and fractions: 二.
        {u"第2章，第2天，第2次", u"第二章，第二天，第二次"},
        {u"2月2日，公元2年，2年级", u"二月二日，公元二年，二年级"},
        {u"2号线，2楼，初2，星期2", u"二号线，二楼，初二，星期二"},
        {u"200，2，2.5倍", u"二百，二，二点五倍"},
        // Counts before a measure word, and before 千, 万, 亿: 两.
        {u"2个人，2本书，2级台阶，2年，2倍", u"两个人，两本书，两级台阶，两年，两倍"},
        {u"2000元，2万，2亿，22万", u"两千元，两万，两亿，二十二万"},
        {u"2kg，前2名", u"两千克，前两名"},
    });
}

// In phone, room and flight numbers 1 becomes 幺, but in dotted addresses and versions it stays 一.
// The same 110 is 幺幺零 after 请拨 and 一百一十 before 个人, so neither length nor value alone can settle
// it.
TEST(NormalizeTest, CodesAreSaidDigitByDigit)
{
    ExpectSaid({
        {u"13812345678，138 1234 5678", u"幺三八幺二三四五六七八，幺三八 幺二三四 五六七八"},
        {u"400-800-8888，(010) 6275 1234", u"四零零 八零零 八八八八，零幺零 六二七五 幺二三四"},
        {u"010-12345678，007", u"零幺零 幺二三四五六七八，零零七"},
        {u"报警请拨110，急救120，火警119", u"报警请拨幺幺零，急救幺二零，火警幺幺九"},
        {u"110个人", u"一百一十个人"},
        {u"邮编100080，尾号1234，尾号为5678", u"邮编幺零零零八零，尾号幺二三四，尾号为五六七八"},
        {u"CA1234航班，G123次列车，302房间，1201室", u"CA幺二三四航班，G幺二三次列车，三零二房间，幺二零幺室"},
        {u"192.168.1.1，v1.2.3，版本2.10.1", u"一九二点一六八点一点一，v一点二点三，版本二点一零点一"},
        {u"90后，00后", u"九零后，零零后"},
        // Amounts stay amounts.
        {u"12345678元，1234567890123456人", u"一千二百三十四万五千六百七十八元，一千二百三十四万五千六百七十八亿九千零一十二万三千四百五十六人"},
    });
}

// Years are said digit by digit with 〇, whereas codes use 零. Times drop minutes of zero, as in
// 8:00, and give 零 to minutes below ten, as in 3:04. An am or pm mark moves in front of the hour
// as 上午 or 下午.
TEST(NormalizeTest, DatesAndTimes)
{
    ExpectSaid({
        {u"1998年，2024年3月5日，3月5号", u"一九九八年，二〇二四年三月五日，三月五号"},
        {u"08月08日，2008/08/08，2008-8-8", u"八月八日，二〇〇八年八月八日，二〇〇八年八月八日"},
        {u"08/08/2008，2008.08.08", u"二〇〇八年八月八日，二〇〇八年八月八日"},
        {u"2020—2023年，2020-2023年", u"二〇二〇到二〇二三年，二〇二〇到二〇二三年"},
        {u"12:30，10:05，8:00，12:30:45", u"十二点三十分，十点零五分，八点，十二点三十分四十五秒"},
        {u"22：58，3:04", u"二十二点五十八分，三点零四分"},
        {u"10:30 am，3pm，8:00 p.m.，9 a.m.", u"上午十点三十分，下午三点，下午八点，上午九点"},
    });
}

// A hyphen has several meanings here: spaced and followed by an equals sign it is 减, beside 比分 or
// 战胜 it is 比, and 03-08 after 生日 is a date.
TEST(NormalizeTest, Mathematics)
{
    ExpectSaid({
        {u"1+1=2，1 + 1 = 2", u"一加一等于二，一加一等于二"},
        {u"5 - 3 = 2，3 × 4，12÷4=3，3*4", u"五减三等于二，三乘四，十二除以四等于三，三乘四"},
        {u"1≠2，x ≈ 3.14，5 > 3，2<3", u"一不等于二，x约等于三点一四，五大于三，二小于三"},
        {u"x ≤ 10，y≥0", u"x小于等于十，y大于等于零"},
        {u"2^10，√2，3²", u"二的十次方，根号二，三的平方"},
        {u"比分3:2，以3-1战胜，2-2战平", u"比分三比二，以三比一战胜，二比二战平"},
        {u"比分是1-1，生日是03-08", u"比分是一比一，生日是三月八日"},  // a score before a day of a month
    });
}

// The letter w is watts after 功率 but 万 before 字 or 人, and the m of "men" must not turn into
// metres. A currency named twice, as in ￥100元, is said once, and $1.5万 puts 美元 after the 万.
TEST(NormalizeTest, UnitsAndCurrencies)
{
    ExpectSaid({
        {u"1 kg，5 KG，10km，3m长，60 km/h", u"一千克，五千克，十公里，三米长，六十公里每小时"},
        {u"100m²，5 mg/L，98.6℉，-5℃，零下-5℃", u"一百平方米，五毫克每升，九十八点六华氏度，零下五摄氏度，零下五摄氏度"},
        {u"功率300W，300w字，10w+，5w人", u"功率三百瓦，三百万字，十万加，五万人"},
        {u"10 men", u"十 men"},
        {u"¥100，￥100元，$20，£3，€2.5", u"一百元，一百元，二十美元，三英镑，二点五欧元"},
        {u"HK$100，NT$50，A$20，C$5，₩1000，₽500", u"一百港元，五十新台币，二十澳元，五加元，一千韩元，五百卢布"},
        {u"100 USD，EUR 20，50HKD，$1.5万，¥3亿", u"一百美元，二十欧元，五十港元，一点五万美元，三亿元"},
    });
}

// Adjacent circled numbers are converted one by one with nothing between them, so ⑩⑳ gives 十二十.
TEST(NormalizeTest, Symbols)
{
    ExpectSaid({
        {u"①②⑩⑳", u"一二十二十"},
        {u"第Ⅲ卷，Ⅻ", u"第三卷，十二"},
        {u"№5，30°", u"五号，三十度"},
    });
}

// Words nearby outweigh length: 20003000 alone is an amount, yet eight digits after 号码是 or 微信 are
// a code. In the last row 电话 stands in an earlier clause and must not turn 200 into one.
TEST(NormalizeTest, LongNumbersAreAmountsUnlessTheyLookLikeCodes)
{
    ExpectSaid({
        {u"20003000，第123456789名", u"两千万三千，第一亿两千三百四十五万六千七百八十九名"},
        {u"他有123456789012元", u"他有一千二百三十四亿五千六百七十八万九千零一十二元"},
        {u"10000000000000，1234567890123", u"十万亿，幺二三四五六七八九零幺二三"},  // 13 digits: an amount only of ten thousands
        {u"13812345678，19912345678，0123456789", u"幺三八幺二三四五六七八，幺九九幺二三四五六七八，零幺二三四五六七八九"},
        {u"订单号码是20240101，微信：87654321", u"订单号码是二零二四零幺零幺，微信：八七六五四三二幺"},
        {u"2019 2020 2021", u"二〇一九 二〇二〇 二〇二一"},
        // Service numbers where the call follows them; a code asked about, to the sentence's end.
        {u"有事就给12345打电话，120很快就到了", u"有事就给幺二三四五打电话，幺二零很快就到了"},
        {u"尾号是多少来着？6217还是6222？", u"尾号是多少来着？六二幺七还是六二二二？"},
        {u"电话很贵，花了200", u"电话很贵，花了二百"},
    });
}

// A slash or hyphen pair needs a date's context, so 07/15 after 生日 is a day but 3/4 before 杯 is a
// fraction. For 98年 the surrounding words choose between the year 九八年 and the span 九十八年.
TEST(NormalizeTest, DatesWrittenWithNumbersOnly)
{
    ExpectSaid({
        {u"2019/07，2019-07，2019.07，07/2019", u"二〇一九年七月，二〇一九年七月，二〇一九年七月，二〇一九年七月"},
        {u"于07-15，生日07/15，07-15周一见", u"于七月十五日，生日七月十五日，七月十五日周一见"},
        {u"3/4杯，3-5天，2019.5万", u"四分之三杯，三到五天，两千零一十九点五万"},  // no date can be there
        {u"07年，03年5月，98年我去了北京", u"零七年，零三年五月，九八年我去了北京"},
        {u"他活了98年，20年前，80年代", u"他活了九十八年，二十年前，八十年代"},
        {u"1066 AD，200 B.C.，50bc，AD", u"公元一〇六六年，公元前二〇〇年，公元前五〇年，AD"},
    });
}

// Two-character operators have to be taken whole: 1==1 says 等于 once. In the last row the bare 3-2
// after a comma is a score because of 战胜 in the clause before it.
TEST(NormalizeTest, ComparisonsScoresAndTheWebNovelsW)
{
    ExpectSaid({
        {u"a<=b，3>=2，x!=y，1==1", u"a小于等于b，三大于等于二，x不等于y，一等于一"},
        {u"人数≥50人，≤3天", u"人数大于等于五十人，小于等于三天"},
        {u"500w张，20w人，8w块", u"五百万张，二十万人，八万块"},
        {u"湖人队3-2勇士队，以3:2击败，勇士战胜湖人，3-2", u"湖人队三比二勇士队，以三比二击败，勇士战胜湖人，三比二"},
    });
}

TEST(NormalizeTest, MoneyWithDecimalsDropsItsTrailingZeros)
{
    ExpectSaid({
        {u"¥1,286.50，39.80元，¥0.50，12.00元，$1.50", u"一千二百八十六点五元，三十九点八元，零点五元，十二元，一点五美元"},
        {u"3.50米", u"三点五零米"},  // no money: the digits as written
    });
}

// A 2 between letters is "to" in B2C, but A1B2 reads its digits in Chinese. Letters joined to a
// digit run, as in xinghe2020, are spelled out singly. The 丫 row guards against narrowing to a
// byte: 丫 is U+4E2B and '+' is 0x2B.
TEST(NormalizeTest, LatinTokensAreReadByTheirParts)
{
    ExpectSaid({
        {u"B2C，P2P，4S店，5G，3D", u"B to C，P to P，四S店，五G，三D"},
        {u"xinghe2020，abc123456，A1B2", u"x i n g h e二零二零，a b c一二三四五六，A一B二"},
        {u"用C++写，C#和.NET", u"用C plus plus写，C sharp和dot net"},
        {u"学C丫丫", u"学C丫丫"},  // 丫 is no '+', whatever its low byte
        {u"邮箱是test@163.example.com。", u"邮箱是test at 一六三点example点com。"},
        {u"网址https://www.example.com/b_c，请访问", u"网址h t t p s 冒号斜杠斜杠www点example点com斜杠b下划线c，请访问"},
    });
}
