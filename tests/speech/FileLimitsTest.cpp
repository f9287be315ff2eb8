// File streams at the edges: a full disk, and a file past 4 GiB.

#include "platform/com/WinError.h"
#include "platform/sapi/FileStream.h"
#include "support/Audio.h"
#include "support/Corpus.h"
#include "support/FileSystems.h"

#include <gtest/gtest.h>

#include <sndfile.h>
#include <sys/statvfs.h>

using namespace testsupport;

// Pushes WAV output to two limits and then reads the file back independently of the code that
// wrote it. The first test speaks onto a disk too small for the text; the second writes silence
// through the stream's AudioSink until the data passes 4 GiB, which a plain RIFF header's 32-bit
// sizes cannot hold. In both, the header left behind must describe the samples that were really
// written.
TEST(FileLimitsTest, FullDiskFailsTheSpeechAndLeavesAPlayableFile)
{
    TempDir dir;
    const auto small = dir / "small";
    // Declared after dir, so it is torn down before the directory that holds it is removed.
    const SmallDisk disk(small);

    CComPtr<ISpVoice> voice = MakeVoice();
    ASSERT_TRUE(voice);
    std::u16string text;
    // 40 sentences of 15 characters give 600 characters.
    for (int i = 0; i < 40; ++i)
        text += u"滚滚长江东逝水，浪花淘尽英雄。";
    const auto path = small / "full.wav";
    const HRESULT hr = SpeakToFile(voice, path, PcmFormat(22050, 16, 1), text);
    EXPECT_EQ(hr, HRESULT_FROM_WIN32(ERROR_DISK_FULL));

    const WavInfo info = ReadWav(path);
    EXPECT_TRUE(info.opened);
    EXPECT_GT(info.seconds, 1.0);
}

TEST(FileLimitsTest, FilesPast4GiBBecomeRf64AndReadBackWhole)
{
    TempDir dir;
    struct statvfs fs {};
    ASSERT_EQ(statvfs(dir.path().c_str(), &fs), 0);
    // f_bavail counts blocks of f_frsize bytes. The cast comes first so that the product is
    // computed in 64 bits.
    const unsigned long long freeBytes = static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize;
    if (freeBytes < 6ULL << 30)
        GTEST_SKIP() << "needs 6 GiB of free disk space";

    const auto path = dir / "long.wav";
    CComPtr<ISpStream> stream = BindFile(path, PcmFormat(48000, 16, 2));
    ASSERT_TRUE(stream);

    // Silence written straight into the stream, as the voice writes speech.
    auto* sink = dynamic_cast<sapi::AudioSink*>(static_cast<ISpStream*>(stream));
    // The rest needs the sink behind the COM interface, since frames are written without a voice.
    ASSERT_NE(sink, nullptr);
    const std::size_t blockFrames = 1 << 18;
    std::vector<std::int16_t> block(blockFrames * 2);
    block[0] = 1000;  // a marker at the start of every block
    // 64 MiB beyond 4 GiB. A frame is 4 bytes (two channels of 16 bits), so a block of 262144
    // frames is 1 MiB and the loop writes 4160 blocks.
    const unsigned long long targetBytes = (4ULL << 30) + (64ULL << 20);
    unsigned long long frames = 0;
    while (frames * 4 < targetBytes) {
        ASSERT_EQ(sink->Write(block.data(), blockFrames), S_OK);
        frames += blockFrames;
    }
    // The end of speech is signalled before Close, in the order the sink sees after real speech.
    ASSERT_EQ(sink->EndOfSpeech(false), S_OK);
    ASSERT_EQ(stream->Close(), S_OK);

    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_RF64);
    EXPECT_EQ(static_cast<unsigned long long>(info.frames), frames);
    // The last block reads back from its start.
    sf_seek(file, static_cast<sf_count_t>(frames - blockFrames), SEEK_SET);
    // One stereo frame is two samples; the marker is in the first.
    std::int16_t first[2] = {};
    EXPECT_EQ(sf_readf_short(file, first, 1), 1);
    EXPECT_EQ(first[0], 1000);
    sf_close(file);
}
