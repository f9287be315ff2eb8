// Audio files at the edges: a full disk, and a file past 4 GiB.

#include "engine/files/AudioFile.h"
#include "support/Audio.h"
#include "support/EngineSpeech.h"
#include "support/Corpus.h"
#include "support/FileSystems.h"

#include <gtest/gtest.h>

#include <sndfile.h>
#include <sys/statvfs.h>

using namespace testsupport;

// Audio files are written up to two limits and then opened again to see what was left on disk. The
// first test speaks a long text onto a small disk and expects a DiskFull error naming the file,
// with playable sound kept. The second writes blocks past 4 GiB and reads the result through
// libsndfile, so the file has to be closed first.
TEST(FileLimitsTest, FullDiskFailsTheSpeechAndLeavesAPlayableFile)
{
    TempDir dir;
    const auto small = dir / "small";
    // Declared after dir, so it is destroyed first, while the folder holding it still exists.
    const SmallDisk disk(small);

    const std::shared_ptr<engine::Voice> voice = MakeEngineVoice();
    ASSERT_TRUE(voice);
    std::u16string text;
    // Forty sentences of 15 characters make 600; the speech has to outgrow the disk or no error
    // would come.
    for (int i = 0; i < 40; ++i)
        text += u"滚滚长江东逝水，浪花淘尽英雄。";
    const auto path = small / "full.wav";
    const engine::Result<> spoken = SpeakIntoWav(*voice, path, engine::PcmFormat(22050, 16, 1), text);
    ASSERT_FALSE(spoken.Ok());
    EXPECT_EQ(spoken.GetError().failure, engine::Failure::DiskFull);
    EXPECT_EQ(spoken.GetError().path, path.string());

    const WavInfo info = ReadWav(path);
    EXPECT_TRUE(info.opened);
    // One second at 22050 Hz, 16 bit and mono is 44,100 bytes of sound.
    EXPECT_GT(info.seconds, 1.0);
}

TEST(FileLimitsTest, FilesPast4GiBBecomeRf64AndReadBackWhole)
{
    TempDir dir;
    struct statvfs fs {};
    ASSERT_EQ(statvfs(dir.path().c_str(), &fs), 0);
    // f_bavail counts blocks open to ordinary users, in units of f_frsize.
    const unsigned long long freeBytes = static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize;
    if (freeBytes < 6ULL << 30)
        GTEST_SKIP() << "needs 6 GiB of free disk space";

    const auto path = dir / "long.wav";
    engine::Result<std::shared_ptr<engine::AudioFile>> created =
        engine::AudioFile::Create(path.string(), engine::FileType::Wav, engine::PcmFormat(48000, 16, 2));
    ASSERT_TRUE(created.Ok());
    engine::AudioFile& file = *created.Value();

    // Silence written straight into the file, as the voice writes speech.
    const std::size_t blockFrames = 1 << 18;
    std::vector<std::int16_t> block(blockFrames * 2);
    block[0] = 1000;  // a marker at the start of every block
    // A stereo 16-bit frame is 4 bytes, so a block is 1 MiB and the loop writes 4096 + 64 = 4160
    // blocks, beyond what a 32-bit size can hold.
    const unsigned long long targetBytes = (4ULL << 30) + (64ULL << 20);
    unsigned long long frames = 0;
    while (frames * 4 < targetBytes) {
        ASSERT_TRUE(file.Write(block.data(), blockFrames).Ok());
        frames += blockFrames;
    }
    ASSERT_TRUE(file.EndOfSpeech(false).Ok());
    ASSERT_TRUE(file.Close().Ok());

    SF_INFO info{};
    SNDFILE* read = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_RF64);
    EXPECT_EQ(static_cast<unsigned long long>(info.frames), frames);
    // The last block reads back from its start.
    sf_seek(read, static_cast<sf_count_t>(frames - blockFrames), SEEK_SET);
    // sf_readf_short counts frames, so one stereo frame needs room for two samples.
    std::int16_t first[2] = {};
    EXPECT_EQ(sf_readf_short(read, first, 1), 1);
    EXPECT_EQ(first[0], 1000);
    sf_close(read);
}
