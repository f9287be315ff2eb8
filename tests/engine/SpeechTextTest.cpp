// Cutting a long text into the pieces the voice speaks one after another.

#include "platform/base/Utf.h"
#include "engine/synthesis/SpeechText.h"

#include <gtest/gtest.h>

namespace {

// The views are copied into strings, so the list does not depend on how long Next keeps them
// valid. What Next reports in endsClause is ignored here: the rows compare the cuts alone.
std::vector<std::u16string> Pieces(std::u16string_view text, std::size_t maxUnits)
{
    engine::SpeechTextPieces pieces(text, maxUnits);
    std::vector<std::u16string> out;
    std::u16string_view piece;
    bool endsClause = false;
    while (pieces.Next(piece, endsClause))
        out.emplace_back(piece);
    return out;
}

}  // namespace

TEST(SpeechTextTest, PiecesEndAtSentencesAndNeverInsideANumber)
{
    const struct Row {
        const char* what;
        std::u16string text;
        // Counted in UTF-16 units, not characters. In the last row the surrogate pair takes units
        // 7 and 8, so a limit of 7 would split it; the cut falls after unit 6 instead.
        std::size_t maxUnits;
        std::vector<std::u16string> pieces;
    } rows[] = {
        {"a sentence end", u"一二三四五。六七八九十", 8, {u"一二三四五。", u"六七八九十"}},
        {"a clause when no sentence ends", u"一二三四五，六七八九十", 8, {u"一二三四五，", u"六七八九十"}},
        {"not at the comma of 1,234", u"价格是1,234元", 6, {u"价格是", u"1,234元"}},
        {"not at the point of 3.5", u"一二三四3.5四五", 6, {u"一二三四", u"3.5四五"}},
        {"not at the colon of 12:30", u"现在是下午12:30", 8, {u"现在是下午", u"12:30"}},
        {"through a number that fills the piece", u"1234567890", 6, {u"123456", u"7890"}},
        {"nor inside a surrogate pair", u"一二三四五六\U00020000七", 7, {u"一二三四五六", u"\U00020000七"}},
    };
    for (const Row& row : rows) {
        const auto pieces = Pieces(row.text, row.maxUnits);
        EXPECT_EQ(pieces, row.pieces) << row.what;
        std::u16string joined;
        for (const auto& p : pieces)
            joined += p;
        // When the comparison above fails, this tells a cut that moved from text that was dropped
        // or repeated.
        EXPECT_EQ(joined, row.text) << row.what << ": nothing lost";
    }
}
