// Subtitle lines: the sentences of a text as written, and the two file forms.

#include "convert/job/Subtitles.h"
#include "platform/base/Utf.h"

#include <gtest/gtest.h>

namespace {

// `start` counts UTF-16 units from the beginning of the text, skipped ones included. In the second
// row the heading takes 7 units, the line breaks 4 and the indent 2, so the next sentence starts
// at 13.
struct SentenceRow {
    const char16_t* text;
    std::vector<std::pair<std::size_t, std::u16string>> sentences;  // start, line
};

}  // namespace

TEST(SubtitlesTest, SentencesAreTheTextAsWritten)
{
    const SentenceRow rows[] = {
        {u"他说：“走吧。”我们就走了！", {{0, u"他说：“走吧。”"}, {8, u"我们就走了！"}}},
        {u"第一回 宴桃园\r\n\r\n　　话说天下大势……分久必合？", {{0, u"第一回 宴桃园"}, {13, u"话说天下大势……"}, {21, u"分久必合？"}}},
        {u"圆周率是3.14，约等于22/7. Next line", {{0, u"圆周率是3.14，约等于22/7."}, {18, u"Next line"}}},
        {u"“……”\n——\n\n好。", {{9, u"好。"}}},  // lines of nothing but punctuation are not lines
        {u"没有句号的结尾", {{0, u"没有句号的结尾"}}},
        {u"", {}},
    };
    for (const SentenceRow& row : rows) {
        std::vector<std::pair<std::size_t, std::u16string>> got;
        for (const Sentence& sentence : SentencesOf(row.text))
            got.emplace_back(sentence.start, sentence.text);
        EXPECT_EQ(got, row.sentences) << Utf16ToUtf8(row.text);
    }
}

TEST(SubtitlesTest, LrcAndSrtTimes)
{
    const std::vector<TimedLine> lines = {{0.004, u"第一句。"}, {61.235, u"第二句。"}, {6000.5, u"很久以后。"}};
    // LRC rounds to hundredths, 61.235 becoming 01:01.24, and its minutes run past 59: 6000.5
    // seconds are 100:00.50.
    EXPECT_EQ(LrcText({u"三国演义", u"中文（普通话）", u"三国"}, lines),
              "[ti:三国演义]\n[ar:中文（普通话）]\n[al:三国]\n"
              "[00:00.00]第一句。\n[01:01.24]第二句。\n[100:00.50]很久以后。\n");
    // SRT keeps milliseconds and carries into hours. Each line lasts until the next one starts,
    // and the last until the total given, here 6002 seconds or 01:40:02.
    EXPECT_EQ(SrtText(lines, 6002),
              "1\n00:00:00,004 --> 00:01:01,235\n第一句。\n\n"
              "2\n00:01:01,235 --> 01:40:00,500\n第二句。\n\n"
              "3\n01:40:00,500 --> 01:40:02,000\n很久以后。\n\n");
}
