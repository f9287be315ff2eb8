// Saves run without any dialog: the job reports its events to whoever runs
// it, and the save dialog's log is made from them.

#include "convert/RecordedSave.h"
#include "platform/base/FileIdentity.h"
#include "platform/base/LockedFile.h"
#include "support/Audio.h"
#include "support/Corpus.h"
#include "support/Process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <thread>
#include <unistd.h>

using namespace testsupport;

// The same text is saved whole and then in files of 10 units. Its 23 units make three files, of
// 10, 10 and 3, starting at 0, 10 and 20.
TEST(SaveJobTest, OneFileAndSplitFilesWithTheirLogs)
{
    TempDir dir;
    const std::u16string text = u"滚滚长江东逝水，浪花淘尽英雄。是非成败转头空。";  // 23 units

    RecordedSave one;
    const auto file = dir / "one.wav";
    RunSave(one, OneFile(Request(text), file));
    // The log is compared whole, so an extra, missing or reordered message fails the test.
    EXPECT_EQ(one.view.log, u"音频文件将保存到:\r\n" + file.u16string() + u"\r\n正在保存音频文件...\r\n保存完成！\r\n保存工作已经结束！");
    EXPECT_EQ(one.view.handOvers, 1);
    EXPECT_EQ(one.summary.FilesSaved(), 1);
    EXPECT_GT(ReadWav(file).seconds, 1.0);

    RecordedSave split;
    const auto folder = dir / "book";
    RunSave(split, NumberedFiles(Request(text, 10), folder, u"book"));
    // Built in the order the log grows: the count and the folder, then a block for each file, then
    // one closing line for the whole save.
    std::u16string expected = u"共有3个音频文件将保存到文件夹中:\r\n" + folder.u16string() + u"\r\n";
    for (int k = 1; k <= 3; ++k)
        expected += u"\r\n\r\n正在保存音频文件:\r\n" + (folder / ("book" + std::to_string(k) + ".wav")).u16string() +
                    u"\r\n保存完成！";
    expected += u"\r\n保存工作已经结束！";
    EXPECT_EQ(split.view.log, expected);
    for (int k = 1; k <= 3; ++k)
        EXPECT_TRUE(ReadWav(folder / ("book" + std::to_string(k) + ".wav")).opened) << k;
    EXPECT_EQ(split.summary.playlist->path, (folder / "book.m3u8").u16string());

    // The progress reaches the start of every file, and never goes back.
    std::vector<long long> done;
    // ProgressSoFar returns a copy taken under the lock, so the list cannot change during the
    // loop. Positions and total count through the whole text, so the total is 23 in every report,
    // whichever file is being written.
    for (const auto& [characters, total] : split.view.ProgressSoFar()) {
        EXPECT_EQ(total, 23);
        if (!done.empty()) {
            EXPECT_GE(characters, done.back());
        }
        done.push_back(characters);
    }
    // A report has to fall exactly on each file's start; passing over 10 or 20 is not enough.
    for (long long start : {0, 10, 20})
        EXPECT_NE(std::find(done.begin(), done.end(), start), done.end()) << start;
}

// Ten characters at two a file would make five files. The observer asks for the stop inside
// FileEnded of the first one, so the request is in place before the second file is begun.
TEST(SaveJobTest, AStopEndsASplitSaveBeforeItsNextFile)
{
    TempDir dir;
    RecordedSave save;
    const auto folder = dir / "book";
    RunSave(save, NumberedFiles(Request(u"一二三四五六七八九十", 2), folder, u"book"), true);
    EXPECT_TRUE(ReadWav(folder / "book1.wav").opened);
    EXPECT_FALSE(std::filesystem::exists(folder / "book2.wav"));
    EXPECT_TRUE(save.summary.stopped);
    // A stopped save still closes its log with the usual last line.
    EXPECT_TRUE(save.view.log.ends_with(u"保存工作已经结束！"));
}

TEST(SaveJobTest, AWorkerThatDiesFailsTheFileWithItsCause)
{
    // The log says how the worker ended: here by the signal it was killed with.
    TempDir dir;
    const auto file = dir / "novel.wav";
    RecordedSave save;
    // RunSave returns only when the job is done, so it gets a thread of its own while this one
    // looks for the worker. The long text keeps the worker busy until it can be killed.
    std::thread saving([&] { RunSave(save, OneFile(Request(LongText(40000)), file)); });
    // At 22 kHz, 16 bits and mono, 1000000 bytes are over 22 seconds of sound, so the kill falls
    // well inside the file and more than the 10 seconds asked for below are there.
    const bool started = WaitUntil([&] {
        return !ChildProcesses("tembrix-speech-worker").empty() && std::filesystem::exists(file) &&
               std::filesystem::file_size(file) > 1000000;
    });
    // Without a started worker the list may be empty, and front() must not be called on it.
    if (started)
        kill(ChildProcesses("tembrix-speech-worker").front(), SIGKILL);
    // Joined before the fatal check, because leaving the test with a thread still joinable would
    // terminate the program. Until the join, the other thread may still be filling in the save
    // that is read below.
    saving.join();
    ASSERT_TRUE(started);
    EXPECT_EQ(save.view.log, u"音频文件将保存到:\r\n" + file.u16string() +
                                 u"\r\n正在保存音频文件...\r\n保存时出现错误\r\n"
                                 u"朗读进程意外中止（被信号 9 SIGKILL 终止），这个文件只保存了前面的部分。"
                                 u"请再保存一次。\r\n保存工作已经结束！");
    ASSERT_EQ(save.summary.files.size(), 1u);
    EXPECT_EQ(save.summary.files[0].error->failure, engine::Failure::WorkerFailed);
    EXPECT_TRUE(ChildProcesses("tembrix-speech-worker").empty());
    EXPECT_GT(ReadWav(file).seconds, 10.0);
}

// A refused worker is reported as an event of its own, not as the file's error, so the log carries
// a notice and the file still counts as saved.
TEST(SaveJobTest, AWorkerProgramOfAnotherBuildIsToldAndTheFileSavedWithoutIt)
{
    TempDir dir;
    const auto file = dir / "novel.wav";
    engine::VoiceOptions options;
    options.workerProgram = TEMBRIX_OTHER_BUILD_WORKER;
    SaveRequest request = Request(u"滚滚长江东逝水，浪花淘尽英雄。");
    // Replaces the voice that Request made, since the worker program is chosen by the options a
    // voice is made with.
    request.voice = MakeEngineVoice(options);
    RecordedSave save;
    RunSave(save, OneFile(std::move(request), file));
    EXPECT_EQ(save.summary.FilesSaved(), 1);
    // Only the front of the notice is compared, up to the version of the other program; what
    // follows is left open.
    EXPECT_NE(save.view.log.find(u"\r\n朗读进程的程序 " + std::filesystem::path(TEMBRIX_OTHER_BUILD_WORKER).u16string() +
                                 u" 与本程序不是同一版本（它是 0.9.0+0123456789abcdef，"),
              std::u16string::npos);
    EXPECT_TRUE(save.view.log.ends_with(u"\r\n保存完成！\r\n保存工作已经结束！"));
    EXPECT_GT(ReadWav(file).seconds, 1.0);
}

TEST(SaveJobTest, AFileAnotherSaveIsWritingIsLeftAlone)
{
    TempDir dir;
    const auto folder = dir / "book";
    std::filesystem::create_directory(folder);
    // Another save holds the second file and the one file.
    int error = 0;
    // Both descriptors stay open until the end of the test, so the files remain held during both
    // saves.
    const int held = CreateLockedFile((folder / "book2.wav").string(), error);
    const int heldOne = CreateLockedFile((dir / "one.wav").string(), error);
    ASSERT_GE(held, 0);
    ASSERT_GE(heldOne, 0);
    // Four bytes that would be lost if the save truncated or overwrote the file; they are read
    // back at the end.
    ASSERT_EQ(::write(held, "RIFF", 4), 4);

    RecordedSave one;
    RunSave(one, OneFile(Request(u"你好。"), dir / "one.wav"));
    EXPECT_NE(one.view.log.find(u"保存时出现错误\r\n访问 " + (dir / "one.wav").u16string() + u" 时遇到了共享冲突。"),
              std::u16string::npos);

    RecordedSave split;
    // Nine characters at three a file: book1 is saved, book2 meets the held file, and book3 is not
    // begun.
    RunSave(split, NumberedFiles(Request(u"一二三四五六七八九", 3), folder, u"book"));
    EXPECT_TRUE(ReadWav(folder / "book1.wav").opened);
    EXPECT_NE(split.view.log.find((folder / "book2.wav").u16string() + u"\r\n保存时出现错误\r\n访问 " +
                                  (folder / "book2.wav").u16string() + u" 时遇到了共享冲突。"),
              std::u16string::npos);
    EXPECT_FALSE(std::filesystem::exists(folder / "book3.wav")) << "files after a failed one are skipped";
    // Skipped files are listed too, so there are three entries although one file was saved.
    ASSERT_EQ(split.summary.files.size(), 3u);
    EXPECT_EQ(split.summary.files[1].error->failure, engine::Failure::InUse);
    EXPECT_EQ(split.summary.files[2].outcome, FileOutcome::NotTried);
    EXPECT_EQ(ReadBytes(folder / "book2.wav"), "RIFF") << "the other save's file is untouched";
    ::close(held);
    ::close(heldOne);
}

TEST(SaveJobTest, NoTargetIsTheTextFile)
{
    // Nothing is saved here, SaveTargets only works out the paths. The two chapters give two
    // numbered files with the extension of the file type, and the playlist follows under the base
    // name.
    SaveRequest chapters = NumberedFiles(Request(u"第一回\n甲。\n第二回\n乙。"), "/out/书", u"书");
    chapters.byChapter = true;
    chapters.fileType = engine::FileType::Mp3;
    EXPECT_EQ(SaveTargets(chapters), (std::vector<std::u16string>{u"/out/书/书1.mp3", u"/out/书/书2.mp3", u"/out/书/书.m3u8"}));

    // The text's file under the name of the one file, of a numbered file, or of the folder.
    TempDir dir;
    const auto text = dir / "book.txt";
    WriteBytes(text, "text");
    std::filesystem::create_directory(dir / "book");
    // A second name for the same file, which comparing paths would miss; it is recognised by the
    // file's identity.
    std::filesystem::create_hard_link(text, dir / "book" / "book2.wav");
    const struct Row {
        const char* what;
        SaveRequest request;
        // The path as the save would use it: for the numbered file this is the name of the hard
        // link, not that of the text file.
        std::filesystem::path refused;
    } rows[] = {
        {"the one file", OneFile(Request(u"你好"), dir / "book.txt"), dir / "book.txt"},
        {"a numbered file", NumberedFiles(Request(u"一二三四", 2), dir / "book", u"book"), dir / "book" / "book2.wav"},
        {"the folder", NumberedFiles(Request(u"一二三四", 2), dir / "book.txt", u"book"), dir / "book.txt"},
    };
    for (const Row& row : rows) {
        SaveRequest request = row.request;
        request.textFile = IdentityOfPath(text.string());
        RecordedSave save;
        RunSave(save, request);
        EXPECT_EQ(save.summary.refusedTarget, row.refused.u16string()) << row.what;
        EXPECT_TRUE(save.view.log.empty()) << row.what << ": nothing was reported";
        // In the numbered row book1.wav comes before the refused book2.wav, so its absence shows
        // that the targets are compared before any file is begun.
        EXPECT_FALSE(std::filesystem::exists(dir / "book" / "book1.wav")) << row.what << ": nothing was written";
        EXPECT_EQ(ReadBytes(text), "text") << row.what;
    }
}
