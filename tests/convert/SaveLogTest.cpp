// The save dialog's log for the events a real save cannot be made to give on
// demand: a text the voice refuses, a playlist or subtitles that cannot be
// written, an output format that cannot be read, the ways a synthesis worker
// fails, a worker program of another build.

#include "convert/RecordedSave.h"
#include "engine/BuildIdentity.h"
#include "engine/synthesis/WorkerEnd.h"

#include <gtest/gtest.h>

namespace {

// Builds the end of one file as a job would report it. The subtitles keep their default, so the
// row about unwritten subtitles sets them on the result itself. With no error given, the outcome
// alone has to decide the line.
FileEnd Ended(int index, const std::u16string& path, FileOutcome outcome, std::optional<engine::Error> error = {})
{
    FileEnd end;
    end.index = index;
    end.path = path;
    end.outcome = outcome;
    end.error = std::move(error);
    return end;
}

}  // namespace

// Runs no save: each row hands made-up events to a LoggedSave, which passes them through SaveLog
// to a RecordedLog, and the whole text is compared. The events keep a save's order: SaveStarted
// first, FileStarted before its FileEnded, SaveEnded last.
TEST(SaveLogTest, EventsBecomeTheLinesOfTheLog)
{
    const engine::Error refused{engine::Failure::Failed};
    // Begins with its own line break, so it can directly follow either the "..." of a one-file
    // save or the path line of a numbered one.
    const std::u16string kRefused =
        u"\r\n转换时发生错误，这可能由于字数过多，或者当前选择的语音不可用\r\n请做相应更改后再试.";
    using How = engine::WorkerEnd::How;
    // Asked of the engine at run time, so the expected text holds for whichever build the test is
    // compiled into.
    const std::u16string kOwnBuild = CString::FromUtf8(engine::BuildIdentity()).Str();
    // Starts in mid-sentence: the last row puts the worker's path and "与本程序" before it.
    const std::u16string kOtherBuild = u"不是同一版本（它是 0.9.0+0123456789abcdef，本程序是 " + kOwnBuild +
                                       u"），没有使用，改由本程序自己朗读，保存会慢一些。如果刚升级过 Tembrix，请重新启动本程序。";
    const struct Row {
        const char* what;
        std::function<void(SaveObserver&)> events;
        // The complete log, breaks included. Lines are parted by CR LF, and none follows the
        // closing line.
        std::u16string log;
    } rows[] = {
        {"one file the voice refused, read with two dictionaries of the user's",
         [&](SaveObserver& o) {
             // The byte \xff is not valid UTF-8, so the second dictionary's name must show U+FFFD
             // in its place. The dictionary lines come before the destination, and the empty cover
             // adds no line.
             o.SaveStarted({SaveKind::OneFile, u"/o/a.wav", 1, {{"/c/读音词典.txt", 1}, {"/书/\xff.读音.txt", 12}}, {}});
             o.FileStarted({0, u"/o/a.wav", {}});
             // In a one-file save the refusal is followed by the general error lines; the next
             // row, with numbered files, expects the refusal alone.
             o.FileEnded(Ended(0, u"/o/a.wav", FileOutcome::NotHandedOver, refused));
             o.SaveEnded({});
         },
         u"使用读音词典：/c/读音词典.txt（1 条）\r\n使用读音词典：/书/\uFFFD.读音.txt（12 条）\r\n"
         u"音频文件将保存到:\r\n/o/a.wav\r\n正在保存音频文件..." + kRefused +
             u"\r\n保存时出现错误\r\n访问 /o/a.wav 时发生了意外错误。\r\n保存工作已经结束！"},
        {"the voice refused the second file, and the playlist of the first cannot be written",
         [&](SaveObserver& o) {
             // The 3 in the opening line comes from this plan, not from the files that follow:
             // only two are started, and the third leaves no trace in the log.
             o.SaveStarted({SaveKind::NumberedFiles, u"/o/b", 3, {}, {}});
             o.FileStarted({0, u"/o/b/b1.wav", u"第一回"});
             o.FileEnded(Ended(0, u"/o/b/b1.wav", FileOutcome::Saved));
             o.FileStarted({1, u"/o/b/b2.wav", {}});
             o.FileEnded(Ended(1, u"/o/b/b2.wav", FileOutcome::NotHandedOver, refused));
             // The error holds no path, yet the message names the playlist, so the path is taken
             // from the event.
             o.PlaylistWritten({u"/o/b/b.m3u8", engine::Error{engine::Failure::DiskFull, 28}});
             o.SaveEnded({});
         },
         u"共有3个音频文件将保存到文件夹中:\r\n/o/b\r\n\r\n\r\n正在保存音频文件:\r\n/o/b/b1.wav 第一回\r\n保存完成！"
         u"\r\n\r\n正在保存音频文件:\r\n/o/b/b2.wav" + kRefused +
             u"\r\n\r\n播放列表保存时出现错误:\r\n/o/b/b.m3u8\r\n写入 /o/b/b.m3u8 时磁盘已满。\r\n保存工作已经结束！"},
        {"an output format that cannot be read fails the first file; the others are not tried",
         [&](SaveObserver& o) {
             o.SaveStarted({SaveKind::NumberedFiles, u"/o/c", 2, {}, {}});
             o.FileStarted({0, u"/o/c/c1.wav", {}});
             o.FileEnded(Ended(0, u"/o/c/c1.wav", FileOutcome::Failed, engine::Error{engine::Failure::UnsupportedFormat}));
             o.FileStarted({1, u"/o/c/c2.wav", {}});
             // Carries no error: the outcome NotTried is enough to give the line about an earlier
             // file.
             o.FileEnded(Ended(1, u"/o/c/c2.wav", FileOutcome::NotTried));
             o.SaveEnded({});
         },
         u"共有2个音频文件将保存到文件夹中:\r\n/o/c\r\n\r\n\r\n正在保存音频文件:\r\n/o/c/c1.wav\r\n保存时出现错误"
         u"\r\n当前选择的输出格式无法保存为文件，请在主窗口的“输出格式”中另选一种格式。"
         u"\r\n\r\n正在保存音频文件:\r\n/o/c/c2.wav\r\n保存时出现错误\r\n前面的文件出错，这个文件没有保存。\r\n保存工作已经结束！"},
        {"a file saved whose subtitles could not be written",
         [&](SaveObserver& o) {
             o.SaveStarted({SaveKind::OneFile, u"/o/d.mp3", 1, {}, {}});
             o.FileStarted({0, u"/o/d.mp3", {}});
             FileEnd end = Ended(0, u"/o/d.mp3", FileOutcome::Saved);
             // The outcome stays Saved, so the log still says the audio is complete and adds the
             // subtitle failure after it.
             end.subtitles = SideFileEnd{u"/o/d.lrc", engine::Error{engine::Failure::DiskFull, 28}};
             o.FileEnded(end);
             o.SaveEnded({});
         },
         u"音频文件将保存到:\r\n/o/d.mp3\r\n正在保存音频文件...\r\n保存完成！"
         u"\r\n字幕保存时出现错误:\r\n/o/d.lrc\r\n写入 /o/d.lrc 时磁盘已满。\r\n保存工作已经结束！"},
        {"the cover used",
         [&](SaveObserver& o) {
             // No file is started here, yet "正在保存音频文件..." is expected: a one-file save shows it
             // without waiting for FileStarted.
             o.SaveStarted({SaveKind::OneFile, u"/o/m.mp3", 1, {}, {"/书/封面.jpg", CoverUse::Used, 0, nullptr}});
             o.SaveEnded({});
         },
         u"使用封面：/书/封面.jpg\r\n音频文件将保存到:\r\n/o/m.mp3\r\n正在保存音频文件...\r\n保存工作已经结束！"},
        {"a cover left out",
         [&](SaveObserver& o) {
             o.SaveStarted(
                 {SaveKind::OneFile, u"/o/n.mp3", 1, {}, {"/书/书.epub: cover.gif", CoverUse::NotJpegOrPng, 0, nullptr}});
             o.SaveEnded({});
         },
         u"封面 /书/书.epub: cover.gif 不是 JPEG 或 PNG 图片，没有使用封面。\r\n音频文件将保存到:\r\n/o/n.mp3\r\n"
         u"正在保存音频文件...\r\n保存工作已经结束！"},
        {"a link or a pipe where a file of the folder goes",
         [&](SaveObserver& o) {
             o.SaveStarted({SaveKind::NumberedFiles, u"/o/e", 1, {}, {}});
             o.FileStarted({0, u"/o/e/e1.wav", {}});
             o.FileEnded(Ended(0, u"/o/e/e1.wav", FileOutcome::Failed,
                               engine::Error{engine::Failure::NotRegularFile, 0, "/o/e/e1.wav"}));
             o.SaveEnded({});
         },
         u"共有1个音频文件将保存到文件夹中:\r\n/o/e\r\n\r\n\r\n正在保存音频文件:\r\n/o/e/e1.wav\r\n保存时出现错误"
         u"\r\n/o/e/e1.wav 不是普通文件（而是符号链接、管道或设备），没有写入。\r\n保存工作已经结束！"},
        {"synthesis workers that failed, each way one is told",
         [&](SaveObserver& o) {
             o.SaveStarted({SaveKind::NumberedFiles, u"/o/f", 4, {}, {}});
             // The second value is read by kind: Exited 3 shows as exit status 3, Silent 30000 is
             // milliseconds and shows as 30.0 seconds. The last, default end gives the message
             // with no cause in brackets.
             const engine::WorkerEnd ends[] = {{How::Exited, 3}, {How::Silent, 30000}, {How::BadReply}, {}};
             for (int i = 0; i < 4; ++i) {
                 // One digit made from the index: 0 gives f1.wav, 3 gives f4.wav. It would go
                 // wrong past nine files.
                 const std::u16string path = u"/o/f/f" + std::u16string(1, u'1' + i) + u".wav";
                 o.FileStarted({i, path, {}});
                 o.FileEnded(Ended(i, path, FileOutcome::Failed, engine::WorkerFailure(ends[i])));
             }
             o.SaveEnded({});
         },
         u"共有4个音频文件将保存到文件夹中:\r\n/o/f\r\n"
         u"\r\n\r\n正在保存音频文件:\r\n/o/f/f1.wav\r\n保存时出现错误\r\n朗读进程意外中止（退出状态 3），"
         u"这个文件只保存了前面的部分。请再保存一次。"
         u"\r\n\r\n正在保存音频文件:\r\n/o/f/f2.wav\r\n保存时出现错误\r\n朗读进程意外中止（30.0 秒没有回应），"
         u"这个文件只保存了前面的部分。请再保存一次。"
         u"\r\n\r\n正在保存音频文件:\r\n/o/f/f3.wav\r\n保存时出现错误\r\n朗读进程意外中止（回复无法读取），"
         u"这个文件只保存了前面的部分。请再保存一次。"
         u"\r\n\r\n正在保存音频文件:\r\n/o/f/f4.wav\r\n保存时出现错误\r\n朗读进程意外中止，"
         u"这个文件只保存了前面的部分。请再保存一次。\r\n保存工作已经结束！"},
        {"a worker program of another build, told once for the files synthesised without it",
         [&](SaveObserver& o) {
             const engine::WorkerProgramCheck other{engine::WorkerProgramCheck::Outcome::OtherBuild,
                                                    "/usr/libexec/tembrix/tembrix-speech-worker", 2,
                                                    "0.9.0+0123456789abcdef"};
             o.SaveStarted({SaveKind::NumberedFiles, u"/o/g", 2, {}, {}});
             for (int i = 0; i < 2; ++i) {
                 const std::u16string path = u"/o/g/g" + std::u16string(1, u'1' + i) + u".wav";
                 o.FileStarted({i, path, {}});
                 // Sent for both files, but expected only under g1.wav: the log must drop the
                 // repeat.
                 o.WorkerRefused(other);
                 o.FileEnded(Ended(i, path, FileOutcome::Saved));
             }
             o.SaveEnded({});
         },
         u"共有2个音频文件将保存到文件夹中:\r\n/o/g\r\n\r\n\r\n正在保存音频文件:\r\n/o/g/g1.wav"
         u"\r\n朗读进程的程序 /usr/libexec/tembrix/tembrix-speech-worker 与本程序" + kOtherBuild +
             u"\r\n保存完成！\r\n\r\n正在保存音频文件:\r\n/o/g/g2.wav\r\n保存完成！\r\n保存工作已经结束！"},
    };
    for (const Row& row : rows) {
        // A new view and log for each row, so that neither text nor what has already been told
        // carries over to the next.
        RecordedLog view;
        LoggedSave log(view);
        row.events(log);
        EXPECT_EQ(view.log, row.log) << row.what;
    }
}
