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
    // A resumed save kept the first half from the run it resumes: only what
    // it spoke itself sets the pace.
    EXPECT_DOUBLE_EQ(*SecondsLeft(10, 60, 100, 50), 40);
    EXPECT_EQ(*CharactersPerSecond(10, 60, 50), 1);
    EXPECT_FALSE(SecondsLeft(10, 50, 100, 50)) << "nothing spoken yet: no pace";
    EXPECT_FALSE(CharactersPerSecond(10, 50, 50));
    EXPECT_FALSE(CharactersPerSecond(0.2, 50));

    const struct Row {
        double seconds;
        std::u16string text;
    } rows[] = {
        {0.2, u"剩余约 1 秒"}, {42.3, u"剩余约 43 秒"}, {59.5, u"剩余约 1 分钟"}, {61, u"剩余约 2 分钟"}, {3600, u"剩余约 60 分钟"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(TimeLeftText(row.seconds).Str(), row.text) << row.seconds;
}
