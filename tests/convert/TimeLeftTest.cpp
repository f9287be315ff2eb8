// The time left of a save, from its pace so far.

#include "convert/job/TimeLeft.h"
#include "convert/log/TimeLeftText.h"

#include <gtest/gtest.h>

TEST(TimeLeftTest, FromThePaceSoFar)
{
    EXPECT_FALSE(SecondsLeft(10, 0, 100)) << "nothing done: no pace yet";
    EXPECT_FALSE(SecondsLeft(1, 50, 100)) << "too soon to tell";
    EXPECT_DOUBLE_EQ(*SecondsLeft(30, 25, 100), 90);
    EXPECT_DOUBLE_EQ(*SecondsLeft(30, 120, 100), 0) << "done past the total";

    const struct Row {
        double seconds;
        std::u16string text;
    } rows[] = {
        {0.2, u"剩余约 1 秒"}, {42.3, u"剩余约 43 秒"}, {59.5, u"剩余约 1 分钟"}, {61, u"剩余约 2 分钟"}, {3600, u"剩余约 60 分钟"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(TimeLeftText(row.seconds).Str(), row.text) << row.seconds;
}
