// tembrix-cli pinyin and normalize, run as a user runs them.

#include "support/CliRunner.h"
#include "support/Corpus.h"
#include "support/Process.h"

#include <gtest/gtest.h>

using namespace testsupport;

// Each row is one run of the program. Its input goes to standard input, and the exit status,
// standard output and standard error are compared whole, so a stray warning fails a row just as a
// wrong reading does.
TEST(ReadingCommandsTest, LinesInLinesOut)
{
    // In the first row 银行行长 shows 行 read as hang2 twice, and 2个 becomes "- ge4": plain pinyin
    // writes "-" for a character it has no reading for. The empty third line gives an empty line,
    // so output lines stay level with input lines.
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
    // E4 BD are the first two bytes of a three-byte UTF-8 character, cut off by the line break.
    // The line before it has been answered by then and stays in the output; 再见 after it is not
    // read out.
    const ProcessResult invalid = Cli({"pinyin"}, "你好\n\xE4\xBD\n再见\n");
    EXPECT_NE(invalid.exitStatus, 0);
    EXPECT_EQ(invalid.out, "ni3 hao3\n");
    EXPECT_NE(invalid.err.find("line 2"), std::string::npos) << invalid.err;

    TempDir dir;
    const std::string missing = (dir / "none.bin").string();
    // The variable puts a path with no file in place of the built-in dictionary. The message must
    // name that path, and not even a partial line may reach standard output.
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

TEST(ReadingCommandsTest, TheUsersDictionariesAndTheirBadLines)
{
    TempDir dir;
    std::filesystem::create_directories(dir / "config/tembrix");
    // The two kinds of entry: a word with its pinyin, and a word with "=" and the text to say
    // instead.
    WriteBytes(dir / "config/tembrix/读音词典.txt", "乐天 le4 tian1\nNASA = 美国航天局\n");
    const std::string mine = (dir / "mine.txt").string();
    // Line by line: 1 is a comment behind a byte order mark, 2 is good and uses tone marks, 3 to
    // 10 are each wrong in a way of their own, 11 is blank, and 12 is good and ends in CR LF.
    WriteBytes(mine, "\xEF\xBB\xBF# 我的词典\n"
                     "乐天 yuè tiān  # 人名\n"
                     "\xFF\xFE\n" +
                         std::string(5000, 'a') +
                         "\n"
                         "= 空\n"
                         "单\n"
                         "NASA yue4\n"
                         "乐天 yue4\n"
                         "乐天 yue4 xx1\n"
                         "乐天 yue7 tian1\n"
                         "\r\n"
                         "重楼 zhong4lou2\r\n");
    const std::string badLines =
        mine + ":3: not valid UTF-8\n" +
        mine + ":4: longer than 4096 bytes\n" +
        mine + ":5: no word before '='\n" +
        mine + ":6: no reading after the word: give its pinyin (乐毅 yue4 yi4) or '= TEXT'\n" +
        mine + ":7: pinyin is for words of Chinese characters; write 'WORD = TEXT' for others\n" +
        mine + ":8: 1 syllable for 2 characters; give one syllable for each character\n" +
        mine + ":9: 'xx1' is not a Mandarin syllable\n" +
        mine + ":10: the tone of 'yue7' is not 1 to 5 (5: neutral)\n";
    const std::string missing = (dir / "none.txt").string();
    // Bad lines are reported yet leave the status 0. The row with --spoken shows both files at
    // work: NASA is replaced from the default file while 乐天 is read yue4 from the named one.
    const struct Row {
        std::vector<std::string> command;
        std::string input;
        int status;
        std::string output;
        std::string messages;
    } rows[] = {
        // The file for every book is read by default; one named wins over it.
        {{"pinyin"}, "乐天\n", 0, "le4 tian1\n", ""},
        {{"pinyin", "--dictionary", mine}, "乐天重楼\n", 0, "yue4 tian1 zhong4 lou2\n", badLines},
        {{"pinyin", "--no-dictionary"}, "NASA乐天\n", 0, "- - - - le4 tian1\n", ""},
        // Replacements in what is normalised and spoken; plain pinyin keeps a token a code point.
        {{"normalize"}, "NASA有2个\n", 0, "美国航天局有两个\n", ""},
        {{"pinyin"}, "NASA\n", 0, "- - - -\n", ""},
        {{"pinyin", "--spoken", "--dictionary", mine}, "NASA的乐天\n", 0,
         "美国航天局的乐天\tmei3 guo2 hang2 tian1 ju2 de5 yue4 tian1\n", badLines},
        // A dictionary the user names must be read, or nothing is.
        {{"pinyin", "--dictionary", missing}, "乐天\n", 1, "",
         "tembrix-cli: " + missing + ": cannot read the dictionary: No such file or directory; stopping, as a "
         "dictionary named with --dictionary must be readable.\n"},
        {{"normalize", "--dictionary", "/dev/zero"}, "乐天\n", 1, "",
         "tembrix-cli: /dev/zero: not a regular file; stopping, as a dictionary named with --dictionary must be "
         "readable.\n"},
    };
    for (const Row& row : rows) {
        const ProcessResult result = Cli(row.command, row.input, {{"XDG_CONFIG_HOME", (dir / "config").string()}});
        EXPECT_EQ(result.exitStatus, row.status) << row.input;
        EXPECT_EQ(result.out, row.output) << row.input;
        EXPECT_EQ(result.err, row.messages) << row.input;
    }
}
