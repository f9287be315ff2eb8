// The user's own dictionaries: entries read as written in the files, the
// longest word first, the book's over the one for every book, in either
// writing, and winning over the word list, the rules and numbers.

#include "platform/base/Fingerprint.h"
#include "platform/base/Utf.h"
#include "reading/ReaderFixture.h"
#include "reading/SharedDictionary.h"
#include "reading/userdict/UserDictionaryFiles.h"
#include "support/Corpus.h"
#include "support/Environment.h"

#include <gtest/gtest.h>

#include <sstream>

using testsupport::TheReader;

namespace {

// The syllables said, English words in brackets, pauses left out.
std::string Said(const std::u16string& text, const reading::UserDictionary* words)
{
    std::string out;
    for (const reading::SpokenPart& part : TheReader().Speak(text, words)) {
        std::istringstream tokens(part.text);
        for (std::string token; tokens >> token;) {
            while (!token.empty() && std::string_view(",.!?;:").find(token.back()) != std::string_view::npos)
                token.pop_back();
            if (token.empty())
                continue;
            if (part.language == reading::SpokenPart::Language::English)
                token = "[" + token + "]";
            out += (out.empty() ? "" : " ") + token;
        }
    }
    return out;
}

std::shared_ptr<const reading::Dictionary> TheDictionary()
{
    return reading::SharedDictionary().dictionary;
}

}  // namespace

TEST(UserDictionaryTest, EntriesAreReadAsTheFilesSay)
{
    const struct Row {
        const char* global;  // the file for every book
        const char* book;    // the book's own file
        const char16_t* text;
        const char* said;
    } rows[] = {
        // Readings, with tone numbers or marks, and the neutral tone either
        // way; each differs from what the word list and the rules say.
        {"", "乐天 yue4 tian1\n", u"乐天笑了", "yue4 tian1 xiao4 le5"},
        {"单小鱼 shàn xiǎo yú\n", "", u"单小鱼", "shan4 xiao3 yu2"},
        {"", "东西 dong1 xi1\n", u"东西", "dong1 xi1"},
        {"", "朋友 peng2 you\n", u"朋友", "peng2 you5"},
        // A reading wins over the rules: 一 keeps the tone it is given.
        {"", "一个人 yi1 ge4 ren2\n", u"一个人", "yi1 ge4 ren2"},
        // Replacements, Latin words in either case and only whole.
        {"NASA = 美国航天局\n", "", u"nasa和NASAL", "mei3 guo2 hang2 tian1 ju2 he2 [NASAL]"},
        {"X教授 = 艾克斯教授\n", "", u"ｘ教授", "ai4 ke4 si1 jiao4 shou4"},
        {"yyds = 永远的神\n", "", u"他yyds！", "ta1 yong3 yuan3 de5 shen2"},
        // The longest word wins; a shorter one still reads where it stands alone.
        {"乐 yue4\n乐天 le4 tian1\n", "", u"乐天很乐", "le4 tian1 hen3 yue4"},
        // The book's entry wins over the one for every book.
        {"乐天 le4 tian1\n", "乐天 yue4 tian1\n", u"乐天", "yue4 tian1"},
        // Simplified and Traditional spellings both match.
        {"乐天 yue4 tian1\n", "", u"樂天", "yue4 tian1"},
        {"樂天 yue4 tian1\n", "", u"乐天", "yue4 tian1"},
        // Beside a number, and a number inside a word.
        {"", "乐天 yue4 tian1\n", u"第2章乐天2个", "di4 er4 zhang1 yue4 tian1 liang3 ge5"},
        {"3D = 三维\n", "", u"3D电影，13D", "san1 wei2 dian4 ying3 shi2 san1 [D]"},
    };
    testsupport::TempDir dir;
    for (const Row& row : rows) {
        testsupport::WriteBytes(dir / "global.txt", row.global);
        testsupport::WriteBytes(dir / "book.读音.txt", row.book);
        reading::UserDictionaryFiles files(TheDictionary());
        const auto refreshed = files.Refresh({{(dir / "global.txt").string()}, {(dir / "book.读音.txt").string()}});
        EXPECT_TRUE(refreshed.reports.empty()) << Utf16ToUtf8(row.text);
        EXPECT_EQ(Said(row.text, refreshed.dictionary.get()), row.said) << Utf16ToUtf8(row.text);
    }
}

TEST(UserDictionaryTest, SyllablesAsUsersWriteThem)
{
    const reading::WrittenPinyin pinyin(*TheDictionary());
    const struct Row {
        const char* written;
        const char* toned;  // empty when refused
        reading::WrittenSyllable::Problem problem;
    } rows[] = {
        {"yue4", "yue4", reading::WrittenSyllable::Problem::None},
        {"Yuè", "yue4", reading::WrittenSyllable::Problem::None},
        {"yue\xCC\x80", "yue4", reading::WrittenSyllable::Problem::None},  // a combining grave accent
        {"lü3", "lv3", reading::WrittenSyllable::Problem::None},
        {"lǚ", "lv3", reading::WrittenSyllable::Problem::None},
        {"lu:3", "lv3", reading::WrittenSyllable::Problem::None},
        {"lv3", "lv3", reading::WrittenSyllable::Problem::None},
        {"ma", "ma5", reading::WrittenSyllable::Problem::None},
        {"ma5", "ma5", reading::WrittenSyllable::Problem::None},
        {"yue6", "", reading::WrittenSyllable::Problem::ToneOutOfRange},
        {"yue0", "", reading::WrittenSyllable::Problem::ToneOutOfRange},
        {"xx3", "", reading::WrittenSyllable::Problem::NotMandarin},
        {"yu4e", "", reading::WrittenSyllable::Problem::NotMandarin},
        {"yuè2", "", reading::WrittenSyllable::Problem::NotMandarin},
    };
    for (const Row& row : rows) {
        const reading::WrittenSyllable read = pinyin.Read(row.written);
        EXPECT_EQ(read.toned, row.toned) << row.written;
        EXPECT_EQ(read.problem, row.problem) << row.written;
    }
}

TEST(UserDictionaryTest, ForEveryBookAndBesideTheBook)
{
    {
        testsupport::ScopedEnvironment config("XDG_CONFIG_HOME", "/home/u/cfg");
        EXPECT_EQ(reading::GlobalUserDictionaryPath(), "/home/u/cfg/tembrix/读音词典.txt");
    }
    {
        testsupport::ScopedEnvironment config("XDG_CONFIG_HOME", "relative");
        testsupport::ScopedEnvironment home("HOME", "/home/u");
        EXPECT_EQ(reading::GlobalUserDictionaryPath(), "/home/u/.config/tembrix/读音词典.txt");
    }
    const struct Row {
        const char* text;
        const char* book;
    } rows[] = {
        {"/书/三国.txt", "/书/三国.读音.txt"},
        {"/书/三国.演义.txt", "/书/三国.演义.读音.txt"},
        {"/书/三国", "/书/三国.读音.txt"},
        {"/书.d/三国", "/书.d/三国.读音.txt"},
        {"/书/.txt", "/书/.txt.读音.txt"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(reading::BookUserDictionaryPath(row.text), row.book) << row.text;
}

TEST(UserDictionaryTest, ASourceCarriesTheFingerprintOfTheBytesParsed)
{
    // The fingerprint resume records have always written: FNV-1a of the file's bytes.
    EXPECT_EQ(FingerprintText(FingerprintOf("")), "cbf29ce484222325");
    EXPECT_EQ(FingerprintText(FingerprintOf("a")), "af63dc4c8601ec8c");

    testsupport::TempDir dir;
    const std::string path = (dir / "book.读音.txt").string();
    const std::string first = "\xEF\xBB\xBF乐天 yue4 tian1\n", second = "乐天 le4 tian1\n单小鱼 shàn xiǎo yú\n";
    testsupport::WriteBytes(path, first);
    reading::UserDictionaryFiles files(TheDictionary());
    const auto parsed = files.Refresh({{path}}).dictionary;
    ASSERT_NE(parsed, nullptr);
    // The file changes once it was read: what was parsed is still what the source describes.
    testsupport::WriteBytes(path, second);
    ASSERT_EQ(parsed->Sources().size(), 1u);
    EXPECT_EQ(parsed->Sources()[0].fingerprint, FingerprintOf(first));
    const auto again = files.Refresh({{path}}).dictionary;
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->Sources().size(), 1u);
    EXPECT_EQ(again->Sources()[0].entries, 2u);
    EXPECT_EQ(again->Sources()[0].fingerprint, FingerprintOf(second));
}
