// Saves run without any dialog: the job reports to whoever runs it.

#include "convert/RecordedReport.h"
#include "convert/job/SaveJob.h"
#include "platform/base/LockedFile.h"
#include "support/Audio.h"
#include "support/Corpus.h"
#include "support/Process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <thread>
#include <unistd.h>

using namespace testsupport;

namespace {

SaveJob Job(const std::u16string& text, UINT splitCount)
{
    SaveJob job;
    job.text = CString(text);
    job.voice = MakeVoice();
    job.splitCount = splitCount;
    return job;
}

}  // namespace

TEST(SaveJobTest, OneFileAndSplitFilesWithTheirLogs)
{
    TempDir dir;
    const std::u16string text = u"滚滚长江东逝水，浪花淘尽英雄。是非成败转头空。";  // 23 units

    RecordedReport one;
    const auto file = dir / "one.wav";
    SaveOneFile(Job(text, 1500), CString(file.u16string()), one);
    EXPECT_EQ(one.log, u"音频文件将保存到:\r\n" + file.u16string() + u"\r\n正在保存音频文件...\r\n保存完成！\r\n保存工作已经结束！");
    EXPECT_EQ(one.progress, (std::vector<std::pair<int, int>>{{0, 23}}));
    EXPECT_EQ(one.handOvers, 1);
    EXPECT_GT(ReadWav(file).seconds, 1.0);

    RecordedReport split;
    const auto folder = dir / "book";
    SaveSplitFiles(Job(text, 10), CString(folder.u16string()), CString(u"book"), split);
    std::u16string expected = u"共有3个音频文件将保存到文件夹中:\r\n" + folder.u16string() + u"\r\n";
    for (int k = 1; k <= 3; ++k)
        expected += u"\r\n\r\n正在保存音频文件:\r\n" + (folder / ("book" + std::to_string(k) + ".wav")).u16string() +
                    u"\r\n保存完成！";
    expected += u"\r\n保存工作已经结束！";
    EXPECT_EQ(split.log, expected);
    EXPECT_EQ(split.progress, (std::vector<std::pair<int, int>>{{0, 23}, {10, 23}, {20, 23}}));
    for (int k = 1; k <= 3; ++k)
        EXPECT_TRUE(ReadWav(folder / ("book" + std::to_string(k) + ".wav")).opened) << k;
}

TEST(SaveJobTest, AStopEndsASplitSaveBeforeItsNextFile)
{
    TempDir dir;
    RecordedReport report;
    report.stopAfterFirstFile = true;
    const auto folder = dir / "book";
    SaveSplitFiles(Job(u"一二三四五六七八九十", 2), CString(folder.u16string()), CString(u"book"), report);
    EXPECT_TRUE(ReadWav(folder / "book1.wav").opened);
    EXPECT_FALSE(std::filesystem::exists(folder / "book2.wav"));
    EXPECT_TRUE(report.log.ends_with(u"保存工作已经结束！"));
}

TEST(SaveJobTest, AWorkerThatDiesFailsTheFileWithItsCause)
{
    TempDir dir;
    const auto file = dir / "novel.wav";
    const std::u16string text = LongText(40000);
    RecordedReport report;
    std::thread save([&] { SaveOneFile(Job(text, 1500), CString(file.u16string()), report); });
    const bool started = WaitUntil([&] {
        return !ChildProcesses("tembrix-speech-worker").empty() && std::filesystem::exists(file) &&
               std::filesystem::file_size(file) > 1000000;
    });
    if (started)
        kill(ChildProcesses("tembrix-speech-worker").front(), SIGKILL);
    save.join();
    ASSERT_TRUE(started);
    EXPECT_EQ(report.log, u"音频文件将保存到:\r\n" + file.u16string() +
                              u"\r\n正在保存音频文件...\r\n保存时出现错误\r\n朗读进程意外中止，这个文件只保存了前面的部分。"
                              u"请再保存一次。\r\n保存工作已经结束！");
    EXPECT_TRUE(ChildProcesses("tembrix-speech-worker").empty());
    EXPECT_GT(ReadWav(file).seconds, 10.0);
}

TEST(SaveJobTest, AFileAnotherSaveIsWritingIsLeftAlone)
{
    TempDir dir;
    const auto folder = dir / "book";
    std::filesystem::create_directory(folder);
    // Another save holds the second file and the one file.
    int error = 0;
    const int held = CreateLockedFile((folder / "book2.wav").string(), error);
    const int heldOne = CreateLockedFile((dir / "one.wav").string(), error);
    ASSERT_GE(held, 0);
    ASSERT_GE(heldOne, 0);
    ASSERT_EQ(::write(held, "RIFF", 4), 4);

    RecordedReport one;
    SaveOneFile(Job(u"你好。", 1500), CString((dir / "one.wav").u16string()), one);
    EXPECT_NE(one.log.find(u"保存时出现错误\r\n访问 " + (dir / "one.wav").u16string() + u" 时遇到了共享冲突。"),
              std::u16string::npos);

    RecordedReport split;
    SaveSplitFiles(Job(u"一二三四五六七八九", 3), CString(folder.u16string()), CString(u"book"), split);
    EXPECT_TRUE(ReadWav(folder / "book1.wav").opened);
    EXPECT_NE(split.log.find((folder / "book2.wav").u16string() + u"\r\n保存时出现错误\r\n访问 " +
                             (folder / "book2.wav").u16string() + u" 时遇到了共享冲突。"),
              std::u16string::npos);
    EXPECT_FALSE(std::filesystem::exists(folder / "book3.wav")) << "files after a failed one are skipped";
    EXPECT_EQ(ReadBytes(folder / "book2.wav"), "RIFF") << "the other save's file is untouched";
    ::close(held);
    ::close(heldOne);
}

TEST(SaveJobTest, ASplitSaveNamesEveryFileBeforeItStarts)
{
    SaveJob job;
    job.text = CString(u"第一回\n甲。\n第二回\n乙。");
    job.byChapter = true;
    job.fileType = sapi::AudioFileType::Mp3;
    const std::vector<CString> targets = SplitSaveTargets(job, CString(u"/out/书"), CString(u"书"));
    ASSERT_EQ(targets.size(), 3u);
    EXPECT_EQ(targets[0].Str(), u"/out/书/书1.mp3");
    EXPECT_EQ(targets[1].Str(), u"/out/书/书2.mp3");
    EXPECT_EQ(targets[2].Str(), u"/out/书/书.m3u8");
}
