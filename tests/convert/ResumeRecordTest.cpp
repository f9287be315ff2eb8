// The record a stopped conversion resumes by is read as what anyone may have
// written: a record out of bounds is named as damaged, and nothing but a
// regular file of the folder, no larger than a record can be, is read.

#include "convert/job/Playlist.h"
#include "convert/job/ResumeRecord.h"
#include "support/Corpus.h"
#include "support/Process.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

const std::string kHead = "tembrix-resume 1\nsetting voice=zh\n";

}  // namespace

// Each text is parsed directly, without a file. Bounds are tried on both sides:
// 9223372036854775807 bytes and 1000000000 seconds are read, while 9223372036854775808 bytes and
// 1000000000.001 seconds are damage. As file numbers, 0 and 2147483648 are refused, but bytes and
// seconds may be 0. A first line that is wrong or lacks its line end makes the text no record at
// all; later faults are reported with their line.
TEST(ResumeRecordTest, ValuesOutOfBoundsAreDamage)
{
    const struct {
        std::string text;
        std::string detail;  // empty: read
    } rows[] = {
        {kHead + "done 1 4096 12.5 book1.wav\ndone 2 0 0 a b\\nc.wav\n", ""},
        {kHead + "done 1 9223372036854775807 1000000000 book1.wav\n", ""},
        {"", "it is not a record of a conversion"},
        {"tembrix-resume 1", "it is not a record of a conversion"},
        {"tembrix-resume 2\n", "it is not a record of a conversion"},
        {std::string("\0\0\0\0", 4), "it is not a record of a conversion"},
        {kHead + "done 1 4096 1e45 book1.wav\n", "the record is damaged (line 3)"},
        {kHead + "done 1 4096 1e300 book1.wav\n", "the record is damaged (line 3)"},
        {kHead + "done 1 4096 1000000000.001 book1.wav\n", "the record is damaged (line 3)"},
        {kHead + "done 1 4096 nan book1.wav\n", "the record is damaged (line 3)"},
        {kHead + "done 1 4096 inf book1.wav\n", "the record is damaged (line 3)"},
        {kHead + "done 1 4096 -1.5 book1.wav\n", "the record is damaged (line 3)"},
        {kHead + "done 1 4096 0x10 book1.wav\n", "the record is damaged (line 3)"},
        {kHead + "done 1 -1 1.5 book1.wav\n", "the record is damaged (line 3)"},
        {kHead + "done 1 9223372036854775808 1.5 book1.wav\n", "the record is damaged (line 3)"},
        {kHead + "done 1 99999999999999999999999 1.5 book1.wav\n", "the record is damaged (line 3)"},
        {kHead + "done 0 4096 1.5 book1.wav\n", "the record is damaged (line 3)"},
        {kHead + "done -3 4096 1.5 book1.wav\n", "the record is damaged (line 3)"},
        {kHead + "done 2147483648 4096 1.5 book1.wav\n", "the record is damaged (line 3)"},
        {kHead + "done 1 4096 1.5\n", "the record is damaged (line 3)"},
        {kHead + "done 1 4096 1.5 \n", "the record is damaged (line 3)"},
        {kHead + "done 1  4096 1.5 book1.wav\n", "the record is damaged (line 3)"},
        {kHead + "done 1 4096 1.5 book1.wav", "the record is damaged (line 3)"},
        {kHead + "setting rate\n", "the record is damaged (line 3)"},
        {kHead + "\ndone 1 4096 1.5 book1.wav\nfinished\n", "the record is damaged (line 5)"},
    };
    for (const auto& row : rows) {
        const engine::Result<ResumeRecord> record = ParseResumeRecord(row.text);
        if (row.detail.empty()) {
            // Fatal, because the checks below reach into the record, which exists only if the
            // parse succeeded.
            ASSERT_TRUE(record.Ok()) << row.text << ": " << record.GetError().detail;
            EXPECT_EQ(record->settings, RunSettings({{"voice", "zh"}}));
            EXPECT_FALSE(record->finished.empty());
        } else {
            ASSERT_FALSE(record.Ok()) << row.text;
            EXPECT_EQ(record.GetError().failure, engine::Failure::Failed);
            EXPECT_EQ(record.GetError().detail, row.detail) << row.text;
        }
    }
    // The loop has already shown that row 0 can be read, and would have ended the test otherwise,
    // so the result is used without asking Ok again.
    const engine::Result<ResumeRecord> first = ParseResumeRecord(rows[0].text);
    ASSERT_EQ(first->finished.size(), 2u);
    EXPECT_EQ(first->finished[0].number, 1);
    EXPECT_EQ(first->finished[0].bytes, 4096u);
    EXPECT_EQ(first->finished[0].seconds, 12.5);
    // The name is the rest of the line, so its space is kept, and the backslash and n in the
    // record come back as one line feed.
    EXPECT_EQ(first->finished[1].fileName, u"a b\nc.wav");
}

// Writes six lengths and reads them back. Put down as they are, 1e45 or a NaN would make the whole
// record damaged at the next read, as the rows above show, so each has to be brought into range on
// writing.
TEST(ResumeRecordTest, SecondsAreWrittenWithinTheBoundsTheyAreReadIn)
{
    TempDir dir;
    const double written[] = {1e45, 1e300, -5, std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity(), 3599.9996};
    // The value holds a line feed and a backslash, which a format of one setting per line can only
    // carry escaped; the settings must compare equal after the round trip.
    ResumeRecord record{{{"text", "a\nb\\c"}}, {}};
    // The number comes from the size before the entry is added, so the entries run from 1 to 6; a
    // 0 would be refused on reading.
    for (const double seconds : written)
        record.finished.push_back({static_cast<int>(record.finished.size()) + 1, 10, seconds, u"book.wav"});
    ASSERT_TRUE(WriteResumeRecord(dir.path().u16string(), record).Ok());
    const engine::Result<ResumeRecord> read = ReadResumeRecord(dir.path().u16string());
    ASSERT_TRUE(read.Ok()) << read.GetError().detail;
    EXPECT_EQ(read->settings, record.settings);
    // In the order of the lengths written: too large and infinite become the longest length,
    // negative and NaN become 0, and 3599.9996 comes back as 3600 because its fraction is rounded
    // on the way.
    const double expected[] = {kLongestFileSeconds, kLongestFileSeconds, 0, 0, kLongestFileSeconds, 3600};
    std::vector<PlaylistEntry> playlist;
    ASSERT_EQ(read->finished.size(), std::size(expected));
    for (std::size_t k = 0; k < std::size(expected); ++k) {
        EXPECT_EQ(read->finished[k].seconds, expected[k]) << k;
        playlist.push_back({read->finished[k].fileName, read->finished[k].seconds, u"t"});
    }
    // The longest length has to appear in plain digits, not with an exponent, and no entry may
    // carry a minus sign.
    EXPECT_NE(PlaylistText(playlist).find("#EXTINF:1000000000,t\n"), std::string::npos);
    EXPECT_EQ(PlaylistText(playlist).find("#EXTINF:-"), std::string::npos);
}

// Each row has a folder of its own with something different under the record's name, and the read
// must fail with exactly the row's failure and detail.
TEST(ResumeRecordTest, OnlyARegularFileOfTheFolderIsRead)
{
    TempDir dir;
    WriteBytes(dir / "outside", kHead);
    const auto record = [&](const std::string& folder) { return dir / folder / ".tembrix-resume"; };
    const struct {
        std::string folder;
        // Called with the record's path once its folder exists. The large row puts
        // kLargestRecordBytes line feeds after the 34 bytes of the head, so it is 34 bytes over;
        // blank lines are no damage, so only the size can fail it.
        std::function<void(const fs::path&)> plant;
        engine::Failure failure;
        std::string detail;
    } rows[] = {
        {"none", [](const fs::path&) {}, engine::Failure::FileNotFound, ""},
        {"fifo", [](const fs::path& at) { ASSERT_EQ(mkfifo(at.c_str(), 0644), 0); }, engine::Failure::NotRegularFile, ""},
        {"zero", [](const fs::path& at) { fs::create_symlink("/dev/zero", at); }, engine::Failure::NotRegularFile, ""},
        {"link", [&](const fs::path& at) { fs::create_symlink(dir / "outside", at); }, engine::Failure::NotRegularFile,
         ""},
        {"folder", [](const fs::path& at) { fs::create_directory(at); }, engine::Failure::NotRegularFile, ""},
        {"large", [](const fs::path& at) { WriteBytes(at, kHead + std::string(kLargestRecordBytes, '\n')); },
         engine::Failure::Failed, "it is larger than a record of a conversion can be"},
        {"damaged", [](const fs::path& at) { WriteBytes(at, kHead + "done 1 1 1e300 a.wav\n"); },
         engine::Failure::Failed, "the record is damaged (line 3)"},
    };
    for (const auto& row : rows) {
        fs::create_directory(dir / row.folder);
        row.plant(record(row.folder));
        // In a child with a deadline, so that a read that waits or never ends fails the row.
        const pid_t child = fork();
        if (child == 0) {
            // The signal ends the child if the read hangs, which the parent sees as no normal
            // exit. The fifo has no writer and /dev/zero has no end, so opening or reading either
            // could go on forever.
            alarm(20);
            const engine::Result<ResumeRecord> read = ReadResumeRecord((dir / row.folder).u16string());
            // The verdict travels as the exit status, since an expectation that failed in the
            // child would not reach the parent's results. Leaving by _exit keeps the child from
            // going on to the remaining rows or running the parent's exit handlers.
            _exit(!read.Ok() && read.GetError().failure == row.failure && read.GetError().detail == row.detail ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // WEXITSTATUS means something only after a normal exit, so WIFEXITED is asked first.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << row.folder;
    }
    EXPECT_EQ(ReadBytes(dir / "outside"), kHead);
}
