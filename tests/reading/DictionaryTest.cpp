// Loading the reading dictionary: every way a file can be wrong is an error
// that says so, never a crash.

#include "reading/Dictionary.h"
#include "reading/SharedDictionary.h"
#include "support/Corpus.h"

#include <gtest/gtest.h>

#include <cstring>

using reading::Dictionary;
using reading::DictionaryError;
using namespace testsupport;

namespace {

// The FNV-1a checksum the file carries at byte 48, over its 64-bit words after the header.
void Reseal(std::string& bytes)
{
    std::uint64_t h = 0xCBF29CE484222325ULL;
    // Starts past the 64-byte header, so writing the sum at byte 48 does not change it. Fewer than
    // 8 bytes left at the end are not hashed.
    for (std::size_t i = 64; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        h = (h ^ word) * 0x100000001B3ULL;
    }
    std::memcpy(bytes.data() + 48, &h, 8);
}

}  // namespace

TEST(DictionaryTest, TheInstalledDictionaryLoads)
{
    DictionaryError error;
    const auto dictionary = Dictionary::Load(reading::DictionaryPath(), error);
    ASSERT_TRUE(dictionary) << error.detail;
    EXPECT_FALSE(error);
    // Goes from spelling to index and back, so both directions have to agree.
    EXPECT_EQ(dictionary->Syllable(dictionary->FindSyllable("zhuang4")), "zhuang4");
    EXPECT_EQ(dictionary->FindSyllable("xyz9"), reading::kNoSyllable);
    reading::CharReadings readings;
    ASSERT_TRUE(dictionary->FindChar(U'行', readings));
    EXPECT_GE(readings.all.size(), 2u);
    EXPECT_FALSE(dictionary->FindChar(U'A', readings));
    EXPECT_TRUE(dictionary->IsTraditionalOnly(U'銀'));
    // 著 is also written in Simplified text, as in 著名, so it must not count as Traditional only.
    EXPECT_FALSE(dictionary->IsTraditionalOnly(U'著'));
    EXPECT_FALSE(dictionary->IsTraditionalOnly(U'银'));
}

TEST(DictionaryTest, BadFilesAreReportedAsSuch)
{
    TempDir dir;
    const std::string good = ReadBytes(reading::DictionaryPath());
    // Makes sure that the fixed offsets used below lie inside the data and that its middle is past
    // the header.
    ASSERT_GT(good.size(), 1000u);
    std::string wrongVersion = good;
    wrongVersion[8] = 3;
    // Byte 8 is in the header, outside the sum; with the sum right, the version alone is left to
    // object to.
    Reseal(wrongVersion);
    std::string badMagic = good;
    badMagic[0] = 'X';
    std::string flipped = good;
    // Not resealed, so the stored checksum no longer fits the data.
    flipped[good.size() / 2] ^= 0x40;
    std::string wordOutside = good;  // a word's offset far past the text, with a valid checksum
    {
        std::uint32_t counts[4];
        std::memcpy(counts, wordOutside.data() + 12, sizeof counts);  // syllables, groups, words, units
        // Finds the first word record: the header, then 8 bytes a syllable and 12 a group, each
        // section padded to a multiple of 8. Three groups take 36 bytes, and (36 + 7) & ~7 makes
        // that 40.
        const std::size_t words = 64 + ((counts[0] * 8 + 7) & ~7u) + ((counts[1] * 12 + 7) & ~7u);
        const std::uint32_t far = 0x7FFFFFFF;
        std::memcpy(wordOutside.data() + words, &far, 4);
        Reseal(wordOutside);
    }

    const struct Row {
        const char* what;
        std::string bytes;  // empty: no file at all
        DictionaryError::Kind kind;
    } rows[] = {
        {"missing", "", DictionaryError::Kind::NotFound},
        {"empty", std::string(), DictionaryError::Kind::Damaged},
        {"cut short", good.substr(0, good.size() / 2), DictionaryError::Kind::Damaged},
        {"not a dictionary", std::string(4096, 'x'), DictionaryError::Kind::Damaged},
        {"wrong magic", badMagic, DictionaryError::Kind::Damaged},
        {"a later version", wrongVersion, DictionaryError::Kind::Damaged},
        {"one bit flipped", flipped, DictionaryError::Kind::Damaged},
        {"an index out of range", wordOutside, DictionaryError::Kind::Damaged},
    };
    for (const Row& row : rows) {
        const auto path = dir / (std::string(row.what) + ".bin");
        // The missing and the empty row hold the same empty string, so the kind decides whether a
        // file is written.
        if (row.kind != DictionaryError::Kind::NotFound)
            WriteBytes(path, row.bytes);
        DictionaryError error;
        EXPECT_FALSE(Dictionary::Load(path.string(), error)) << row.what;
        EXPECT_EQ(error.kind, row.kind) << row.what << ": " << error.detail;
        EXPECT_EQ(error.path, path.string());
    }
    // A folder in its place cannot be read as one.
    DictionaryError error;
    EXPECT_FALSE(Dictionary::Load(dir.path().string(), error));
    EXPECT_EQ(error.kind, DictionaryError::Kind::Unreadable);
}
