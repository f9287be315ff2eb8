// tembrix-cli pinyin and normalize, run as a user runs them.

#include "support/CliRunner.h"
#include "support/Corpus.h"
#include "support/Process.h"

#include <gtest/gtest.h>

using namespace testsupport;

TEST(ReadingCommandsTest, LinesInLinesOut)
{
    const struct Row {
        std::vector<std::string> command;
        std::string input;
        std::string output;
    } rows[] = {
        {{"pinyin"}, "银行行长\n2个\n\n", "yin2 hang2 hang2 zhang3\n- ge4\n\n"},
        {{"pinyin"}, "为了A，\r\n", "wei4 le5 - -\n"},  // CR LF ends a line as LF does
        {{"pinyin"}, "一行", "yi1 hang2\n"},           // the last line needs no line break
        {{"normalize"}, "第1回\n3.5元，20%\n", "第一回\n三点五元，百分之二十\n"},
        {{"normalize"}, "", ""},
        // What is said: the tone changes of 一 and 不, numbers as words, English apart.
        {{"pinyin", "--spoken"}, "一个不好\n第2章，共3个人。\nCEO说：hello！\n",
         "一个不好\tyi2 ge5 bu4 hao3\n第二章，共三个人。\tdi4 er4 zhang1 gong4 san1 ge5 ren2\n"
         "CEO说：hello！\t[CEO] shuo1 [hello]\n"},
    };
    for (const Row& row : rows) {
        const ProcessResult result = Cli(row.command, row.input);
        EXPECT_EQ(result.exitStatus, 0) << row.command[0] << ": " << result.err;
        EXPECT_EQ(result.out, row.output) << row.command[0] << " " << row.input;
        EXPECT_EQ(result.err, "");
    }
}

TEST(ReadingCommandsTest, BadInputAndAMissingDictionaryAreReported)
{
    const ProcessResult invalid = Cli({"pinyin"}, "你好\n\xE4\xBD\n再见\n");
    EXPECT_NE(invalid.exitStatus, 0);
    EXPECT_EQ(invalid.out, "ni3 hao3\n");
    EXPECT_NE(invalid.err.find("line 2"), std::string::npos) << invalid.err;

    TempDir dir;
    const std::string missing = (dir / "none.bin").string();
    const ProcessResult noDictionary = Cli({"pinyin"}, "你好\n", {{"TEMBRIX_READING_DICTIONARY", missing}});
    EXPECT_NE(noDictionary.exitStatus, 0);
    EXPECT_EQ(noDictionary.out, "");
    EXPECT_NE(noDictionary.err.find(missing), std::string::npos) << noDictionary.err;
    // Numbers need no dictionary.
    const ProcessResult normalize = Cli({"normalize"}, "3个\n", {{"TEMBRIX_READING_DICTIONARY", missing}});
    EXPECT_EQ(normalize.exitStatus, 0);
    EXPECT_EQ(normalize.out, "三个\n");

    EXPECT_NE(Cli({}, "").exitStatus, 0) << "a command is required";
    EXPECT_NE(Cli({"nonsense"}, "").exitStatus, 0);
}
