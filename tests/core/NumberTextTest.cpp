/*
 * Typed text is parsed as a signed or an unsigned number, and both the success flag and the value
 * are checked against tables. Leading digits are enough for success, trailing text is ignored, and
 * values out of range stop at the limit of the type.
 */
#include "platform/afxcore/NumberText.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>

namespace {

struct SignedRow {
    const char16_t* typed;
    std::optional<int> read;  // nullopt: not a number
};

struct UnsignedRow {
    const char16_t* typed;
    std::optional<UINT> read;
};

}  // namespace

TEST(NumberTextTest, SignedFieldsReadAsPercentD)
{
    // White space may come before the sign but not after it: "  \t-5" reads as -5, while "- 5" is
    // no number.
    const SignedRow rows[] = {
        {u"20", 20},
        {u"15abc", 15},
        {u"  \t-5", -5},
        {u"+7", 7},
        {u"0", 0},
        {u"2147483647", INT_MAX},
        {u"99999999999", INT_MAX},      // saturates instead of wrapping
        {u"-99999999999", INT_MIN},
        {u"abc", std::nullopt},
        {u"", std::nullopt},
        {u"-", std::nullopt},
        {u"- 5", std::nullopt},
        {u"１５", std::nullopt},         // full-width digits are not digits to scanf
    };
    for (const SignedRow& row : rows) {
        // No row expects 12345, so a parser that reports success without storing a value is
        // caught.
        int value = 12345;
        const bool ok = AfxParseSigned(CString(row.typed), value);
        EXPECT_EQ(ok, row.read.has_value()) << CString(row.typed).ToUtf8();
        if (ok && row.read) {
            EXPECT_EQ(value, *row.read) << CString(row.typed).ToUtf8();
        }
    }
}

TEST(NumberTextTest, UnsignedFieldsReadAsPercentU)
{
    // The wrapped rows work out as 2^32 - 1 = 4294967295 and 2^32 - 2^31 = 2147483648.
    const UnsignedRow rows[] = {
        {u"1500", 1500u},
        {u"12abc", 12u},
        {u"   8", 8u},
        {u"-1", 4294967295u},          // a minus sign wraps modulo 2^32
        {u"-2147483648", 2147483648u},
        {u"4294967295", 4294967295u},
        {u"99999999999", 4294967295u},  // saturates
        {u"0", 0u},
        {u"abc", std::nullopt},
        {u"", std::nullopt},
    };
    for (const UnsignedRow& row : rows) {
        UINT value = 12345;
        const bool ok = AfxParseUnsigned(CString(row.typed), value);
        EXPECT_EQ(ok, row.read.has_value()) << CString(row.typed).ToUtf8();
        // An empty optional must not be dereferenced, so the value is compared only when both
        // sides have one.
        if (ok && row.read) {
            EXPECT_EQ(value, *row.read) << CString(row.typed).ToUtf8();
        }
    }
}
