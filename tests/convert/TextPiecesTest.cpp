// Cutting a text for a split save: by count, and at chapter headings.

#include "convert/job/TextPieces.h"
#include "platform/base/Utf.h"

#include <gtest/gtest.h>

namespace {

// A piece as the text it holds and its title, which is what a listener gets.
struct Piece {
    std::u16string text;
    std::u16string title;
    bool operator==(const Piece&) const = default;
};

// Failures print the pieces through Show below.
void PrintTo(const Piece&, std::ostream* out)
{
    *out << "piece";
}

std::vector<Piece> Cut(const std::u16string& text, int count, bool byChapter)
{
    TextPieces pieces(text, count, byChapter);
    std::vector<Piece> out;
    while (auto piece = pieces.Next())
        out.push_back({text.substr(static_cast<size_t>(piece->start), static_cast<size_t>(piece->length)), PieceTitle(*piece)});
    EXPECT_EQ(static_cast<int>(out.size()), pieces.Count());
    return out;
}

std::string Show(const std::vector<Piece>& pieces)
{
    std::string shown;
    for (const Piece& piece : pieces)
        shown += Utf16ToUtf8(u"[" + piece.title + u"] " + piece.text) + "\n";
    return shown;
}

}  // namespace

TEST(TextPiecesTest, ByChapter)
{
    const struct Row {
        const char* what;
        std::u16string text;
        int count;
        std::vector<Piece> pieces;
    } rows[] = {
        {"Chinese and Arabic numbers, 回 章 节, titles or none",
         u"第一回 甲\n一。\n第12章\n二。\n　第三百零五节：丙\n三。\n", 1500,
         {{u"第一回 甲\n一。\n", u"第一回 甲"}, {u"第12章\n二。\n", u"第12章"}, {u"　第三百零五节：丙\n三。\n", u"第三百零五节：丙"}}},
        {"卷 集 部 篇, full-width digits",
         u"第一卷\n甲。\n第２集\n乙。\n第三部 丙\n丙。\n第四篇\n丁。", 1500,
         {{u"第一卷\n甲。\n", u"第一卷"}, {u"第２集\n乙。\n", u"第２集"}, {u"第三部 丙\n丙。\n", u"第三部 丙"}, {u"第四篇\n丁。", u"第四篇"}}},
        {"named headings alone or with a title",
         u"序\n甲。\n楔子 风起\n乙。\n尾声：归\n丙。\n后记\n丁。\n番外 一\n戊。", 1500,
         {{u"序\n甲。\n", u"序"}, {u"楔子 风起\n乙。\n", u"楔子 风起"}, {u"尾声：归\n丙。\n", u"尾声：归"}, {u"后记\n丁。\n", u"后记"},
          {u"番外 一\n戊。", u"番外 一"}}},
        {"prose that only starts like a heading stays prose",
         u"第一章\n序幕拉开了。第一次见面。\n前言不搭后语。\n第二章\n乙。", 1500,
         {{u"第一章\n序幕拉开了。第一次见面。\n前言不搭后语。\n", u"第一章"}, {u"第二章\n乙。", u"第二章"}}},
        {"text before the first heading is a piece of its own; blank space is not",
         u"作者：某人\n\n第一回\n甲。", 1500, {{u"作者：某人\n\n", u""}, {u"第一回\n甲。", u"第一回"}}},
        {"blank space before the first heading joins it", u"\r\n　　\r\n第一回\r\n甲。", 1500,
         {{u"\r\n　　\r\n第一回\r\n甲。", u"第一回"}}},
        {"a table of contents stays with the text before the first chapter, lines between its entries too",
         u"目录\n第一回 甲\n附录 丙\n第二回 乙\n\n某某--第一回 甲\n第一回 甲\n一。\n第二回 乙\n二。", 1500,
         {{u"目录\n第一回 甲\n附录 丙\n第二回 乙\n\n某某--第一回 甲\n", u""}, {u"第一回 甲\n一。\n", u"第一回 甲"},
          {u"第二回 乙\n二。", u"第二回 乙"}}},
        {"a long chapter is cut at its last sentence end within the count, closing quotes kept",
         u"第一回\n甲乙。丙丁“戊己！”庚辛壬癸。", 14,
         {{u"第一回\n甲乙。丙丁“戊己！”", u"第一回（1/2）"}, {u"庚辛壬癸。", u"第一回（2/2）"}}},
        {"and at the count where no sentence end falls within it",
         u"第一回\n甲乙丙丁戊己庚辛壬癸。\n第二回\n子。", 6,
         {{u"第一回\n甲乙", u"第一回（1/3）"}, {u"丙丁戊己庚辛", u"第一回（2/3）"}, {u"壬癸。\n", u"第一回（3/3）"},
          {u"第二回\n子。", u"第二回"}}},
        {"a rest of blank space stays with its piece", u"第一回\n甲乙。\n\n第二回\n丙。", 8,
         {{u"第一回\n甲乙。\n\n", u"第一回"}, {u"第二回\n丙。", u"第二回"}}},
        {"no heading at all: cut by the count", u"甲乙丙丁戊己庚", 3, {{u"甲乙丙", u""}, {u"丁戊己", u""}, {u"庚", u""}}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Cut(row.text, row.count, true), row.pieces) << row.what << "\n" << Show(Cut(row.text, row.count, true));
}

TEST(TextPiecesTest, HeadingLines)
{
    const struct Row {
        std::u16string line;
        bool heading;
    } rows[] = {
        // Numbered, with the units, the numerals and the titles books use.
        {u"第一回　宴桃园豪杰三结义", true}, {u"第12章", true}, {u"第４话 重逢", true}, {u"第二十幕", true},
        {u"第一章风起云涌", true}, {u"第5章 糟了！", true}, {u"第貳章", true}, {u"第參拾陸回", true},
        {u"第一萬兩千章", true}, {u"第廿三回", true}, {u"第卅章 终", true}, {u"第三節", true}, {u"第七話", true},
        // In brackets, with or without a title after them.
        {u"【第4章】", true}, {u"〔第4章〕", true}, {u"[第4章]", true}, {u"［第4章］ 风起", true}, {u"【第4章 风起】", true},
        // Named, alone, numbered or with a title.
        {u"序章 风起", true}, {u"序", true}, {u"楔子", true}, {u"番外一 小师妹", true}, {u"番外1", true},
        {u"尾聲", true}, {u"後記：歸", true},
        // Prose that starts like a heading.
        {u"第一节课就迟到了，老师很生气！", false}, {u"第二天早上，他走了。", false}, {u"第一次见面", false},
        {u"第三部分是这样写的：首先要说明问题的来历，然后再讲清楚解决的办法，最后才是结论和下一步的打算", false},
        {u"序幕拉开了。", false}, {u"番外的故事也很好看", false}, {u"后记里他写道，这是最后一本书", false},
        {u"【重要通知】", false}, {u"[第4章", false}, {u"第章", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ChapterHeading(row.line).has_value(), row.heading) << Utf16ToUtf8(row.line);
}

TEST(TextPiecesTest, ByCountIgnoresHeadings)
{
    const std::u16string text = u"第一回\n甲。\n第二回\n乙。";  // 12 units
    EXPECT_EQ(Cut(text, 5, false), (std::vector<Piece>{{u"第一回\n甲", u""}, {u"。\n第二回", u""}, {u"\n乙。", u""}}));
    EXPECT_EQ(Cut(text, 2147483647, false).size(), 1u);
    EXPECT_TRUE(Cut(u"", 10, true).empty());
}

TEST(TextPiecesTest, TheChaptersAroundAPieceForItsPauses)
{
    const std::u16string text = u"序\n开始了。\n第一章 风起\n他来了。\n山中\n走吧。";
    const std::vector<BookChapter> book = {{0, u"序"}, {19, u"山中"}};
    const struct Row {
        std::size_t start, length;
        std::vector<BookChapter> book;
        std::vector<std::size_t> starts;
        bool follows;
    } rows[] = {
        {0, 7, {}, {}, true},        // the heading line after it
        {0, 14, {}, {}, false},      // a line of words after it
        {0, 19, {}, {}, false},      // 山中 is no heading of its own
        {0, 19, book, {}, true},     // but the book's chapter
        {7, 18, book, {12}, false},  // the book's chapter inside it, and the end of the text
        {19, 6, book, {}, false},    // a chapter where it starts is no chapter inside it
    };
    for (const Row& row : rows) {
        const PieceContext context = PieceContextOf(text, row.start, row.length, row.book);
        EXPECT_EQ(context.starts, row.starts) << row.start << "+" << row.length;
        EXPECT_EQ(context.follows, row.follows) << row.start << "+" << row.length;
    }
    // And the characters around the piece, for the words cut across.
    const PieceContext middle = PieceContextOf(text, 7, 7, {});
    EXPECT_EQ(middle.before, u"序\n开始了。\n");
    EXPECT_EQ(middle.after, u"他来了。\n山中\n");
    EXPECT_EQ(PieceContextOf(text, 19, 6, {}).after, u"");
}
