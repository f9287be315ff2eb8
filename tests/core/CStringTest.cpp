/*
 * Checks the string class that the program's texts pass through: cutting, formatting and
 * conversion from and to UTF-8. Positions and lengths count UTF-16 units.
 */
#include "platform/afxcore/CString.h"

#include <gtest/gtest.h>

TEST(CStringTest, LeftAndMidClampTheirArgumentsIntoTheString)
{
    // A negative start moves to 0 without shortening the count, so Mid(-2, 3) gives the first
    // three characters, not one.
    const CString text(u"一二三四五");
    struct Row {
        const char* what;
        CString got;
        const char16_t* want;
    } rows[] = {
        {"Left(-1)", text.Left(-1), u""},
        {"Left(0)", text.Left(0), u""},
        {"Left(2)", text.Left(2), u"一二"},
        {"Left(99)", text.Left(99), u"一二三四五"},
        {"Mid(3)", text.Mid(3), u"四五"},
        {"Mid(1,2)", text.Mid(1, 2), u"二三"},
        {"Mid(4,10)", text.Mid(4, 10), u"五"},
        {"Mid(5,1)", text.Mid(5, 1), u""},
        {"Mid(9,1)", text.Mid(9, 1), u""},
        {"Mid(-2,3)", text.Mid(-2, 3), u"一二三"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.got.Str(), std::u16string(row.want)) << row.what;
}

TEST(CStringTest, FormatFillsNumbersAndText)
{
    CString s;
    s.Format(u"共有%d个音频文件将保存到文件夹中:\r\n", 3);
    EXPECT_EQ(s.Str(), u"共有3个音频文件将保存到文件夹中:\r\n");

    const CString folder(u"/tmp/书");
    s.Format(u"%s/%s%d.wav", folder.GetString(), CString(u"book"), 10);
    EXPECT_EQ(s.Str(), u"/tmp/书/book10.wav");

    // The largest 32-bit unsigned value would come out as -1 if %u were read as signed.
    s.Format(u"%u %d %x %%", 4294967295u, -5, 255);
    EXPECT_EQ(s.Str(), u"4294967295 -5 ff %");
}

TEST(CStringTest, Utf8RoundTripKeepsCharactersOutsideTheBasicPlane)
{
    const std::string utf8 = "西游记 𠀀 notes.2024";
    const CString text = CString::FromUtf8(utf8);
    EXPECT_EQ(text.GetLength(), 17);  // the CJK Extension B character is two units
    EXPECT_EQ(text.ToUtf8(), utf8);
    // The literal is split because b is a hexadecimal digit and would otherwise be taken into the
    // \x escape.
    EXPECT_EQ(CString::FromUtf8("a\xFF" "b").Str(), u"a\uFFFDb");
}
