// tembrix-cli convert under faults: its own text as an output, two
// conversions to one file, names that are not UTF-8, output that must be the
// same on every run, a pipe that never writes, no threads, a broken worker
// program and a missing dictionary.

#include "support/Audio.h"
#include "support/CliRunner.h"
#include "support/Corpus.h"
#include "support/Process.h"

#include "platform/base/Utf.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace testsupport;
namespace fs = std::filesystem;

TEST(ConvertFaultsTest, ASplitNeverWritesOverItsOwnText)
{
    TempDir dir;
    fs::create_directory(dir / "bk");
    const fs::path text = dir / "bk" / "bk1.wav";  // the text, named as the first file of the split will be
    const std::string book = Utf16ToUtf8(LongText(40));
    WriteBytes(text, book);
    const ProcessResult refused = Cli({"convert", "--split", "5", "-o", (dir / "bk").string(), text.string()});
    EXPECT_EQ(refused.exitStatus, 4) << "an output that may not be written over, not a wrong command line";
    EXPECT_EQ(Contains(refused.err, "the folder " + (dir / "bk").string() + " exists and is not empty"), "");
    const ProcessResult overwriting =
        Cli({"convert", "--split", "5", "--overwrite", "-o", (dir / "bk").string(), text.string()});
    EXPECT_EQ(overwriting.exitStatus, 2);
    EXPECT_EQ(Contains(overwriting.err, text.string() + " is the text being converted"), "");
    EXPECT_EQ(ReadBytes(text), book);
    EXPECT_FALSE(fs::exists(dir / "bk" / "bk2.wav"));

    // --overwrite writes into a folder that holds other files.
    fs::create_directory(dir / "full");
    WriteBytes(dir / "full" / "notes.txt", "x");
    WriteBytes(dir / "book.txt", book);
    const ProcessResult into = Cli({"convert", "-q", "--split", "20", "--overwrite", "-o", (dir / "full").string(),
                                    (dir / "book.txt").string()});
    EXPECT_EQ(into.exitStatus, 0) << into.err;
    EXPECT_TRUE(fs::exists(dir / "full" / "full1.wav"));
    EXPECT_EQ(ReadBytes(dir / "full" / "notes.txt"), "x");
}

TEST(ConvertFaultsTest, TwoConversionsToOneFileLeaveTheFirstWhole)
{
    TempDir dir;
    WriteBytes(dir / "long.txt", Utf16ToUtf8(LongText(60000)));
    WriteBytes(dir / "short.txt", "你好，世界。");
    const fs::path out = dir / "out.wav";
    const int first = StartProcess({kCli, "convert", "-q", "--jobs", "1", (dir / "long.txt").string(), "-o", out.string()});
    ASSERT_GT(first, 0);
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(out) && fs::file_size(out) > 100000; }));
    const ProcessResult second = Cli({"convert", "-q", (dir / "short.txt").string(), "-o", out.string()});
    EXPECT_EQ(second.exitStatus, 4);
    EXPECT_EQ(Contains(second.err, out.string() + " was not saved whole: the file is in use"), "");
    ASSERT_EQ(WaitForExit(first), 0);
    const WavInfo info = ReadWav(out);
    ASSERT_TRUE(info.opened);
    EXPECT_EQ(info.decodedFrames, info.frames);
    EXPECT_GT(info.seconds, 600.0) << "the first conversion's speech, whole";
}

TEST(ConvertFaultsTest, NamesThatAreNotUtf8AreKeptAsTheyAre)
{
    TempDir dir;
    WriteBytes(dir / "book.txt", "第一章\n你好，世界。\n第二章\n今天的天气很好。\n");
    const std::string file = (dir / "out\xff.wav").string();
    const ProcessResult one = Cli({"convert", "-q", (dir / "book.txt").string(), "-o", file});
    EXPECT_EQ(one.exitStatus, 0) << one.err;
    EXPECT_TRUE(ReadWav(file).opened);
    EXPECT_FALSE(fs::exists(dir / "out\xEF\xBF\xBD.wav"));

    const std::string folder = (dir / "book\xff").string();
    const ProcessResult split =
        Cli({"convert", (dir / "book.txt").string(), "--chapters", "--type", "mp3", "-o", folder});
    EXPECT_EQ(split.exitStatus, 0) << split.err;
    EXPECT_TRUE(fs::exists(folder + "/book\xff" "1.mp3"));
    EXPECT_TRUE(fs::exists(folder + "/book\xff" "2.mp3"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 3) << "no second folder";
    // Messages show the byte as U+FFFD; the playlist names the files in a URI's way.
    EXPECT_EQ(Contains(split.out, (dir / "book\xEF\xBF\xBD").string()), "");
    EXPECT_EQ(Contains(ReadBytes(folder + "/book\xff.m3u8"), "\nbook%FF1.mp3\n"), "");
}

TEST(ConvertFaultsTest, TheSameConversionGivesTheSameBytes)
{
    TempDir dir;
    // Chapters longer than a piece of speech (200 characters): the workers speak them.
    WriteBytes(dir / "book.txt", Utf16ToUtf8(u"第一章\n" + LongText(450) + u"\n第二章\n" + LongText(300)));
    for (const char* jobs : {"1", "2"})
        for (const char* type : {"wav", "mp3", "opus", "ogg", "flac", "m4b"}) {
            std::string bytes[2];
            for (int run = 0; run < 2; ++run) {
                const fs::path folder = dir / ("run" + std::to_string(run)) / "book";
                fs::create_directories(folder.parent_path());
                const ProcessResult result =
                    Cli({"convert", "-q", "--jobs", jobs, "--chapters", "--type", type, "-o", folder.string(),
                         (dir / "book.txt").string()});
                ASSERT_EQ(result.exitStatus, 0) << result.err;
                for (const char* file : {"book1", "book2"})
                    bytes[run] += ReadBytes(folder / (std::string(file) + "." + type));
                fs::remove_all(folder.parent_path());
            }
            EXPECT_GT(bytes[0].size(), 10000u);
            EXPECT_TRUE(bytes[0] == bytes[1]) << type << " with --jobs " << jobs;
        }
}

TEST(ConvertFaultsTest, APipeThatNeverWritesIsRefusedOrStoppedBySigterm)
{
    TempDir dir;
    // A named pipe as input is refused at once.
    ASSERT_EQ(mkfifo((dir / "fifo.txt").c_str(), 0644), 0);
    const ProcessResult fifo = Cli({"convert", (dir / "fifo.txt").string()});
    EXPECT_EQ(fifo.exitStatus, 1);
    EXPECT_EQ(Contains(fifo.err, "not a regular file"), "");

    // Standard input that never comes ends with the first SIGTERM.
    int pipeEnds[2];
    ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
    const fs::path messages = dir / "messages.txt";
    const int pid =
        StartProcess({kCli, "convert", "-", "-o", (dir / "out.wav").string()}, messages.string(), pipeEnds[0]);
    ASSERT_GT(pid, 0);
    // Once it waits for its input, its engine is up: its voice thread runs.
    ASSERT_TRUE(WaitUntil([&] {
        return fs::exists("/proc/" + std::to_string(pid) + "/task") &&
               std::distance(fs::directory_iterator("/proc/" + std::to_string(pid) + "/task"), fs::directory_iterator()) > 1;
    }));
    kill(pid, SIGTERM);
    EXPECT_EQ(WaitForExit(pid), 143);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
}

TEST(ConvertFaultsTest, NoThreadsAndABrokenWorkerAreReported)
{
    TempDir dir;
    WriteBytes(dir / "book.txt", Utf16ToUtf8(LongText(1000)));
    // Every thread refused, as under a low process limit: a clear message, not an abort.
    // (In a sanitizer build the sanitizer's own library would ask to come first.)
    const ProcessResult noThreads =
        Cli({"convert", (dir / "book.txt").string()}, {},
            {{"LD_PRELOAD", TEMBRIX_NO_THREADS}, {"ASAN_OPTIONS", "verify_asan_link_order=0"}});
    EXPECT_EQ(noThreads.exitStatus, 5) << noThreads.err;
    EXPECT_EQ(Contains(noThreads.err, "cannot start a thread"), "");

    // A worker program that cannot run: one warning, then the text converted on one core.
    const fs::path bin = dir / "bin";
    const fs::path worker = dir / "libexec" / "tembrix" / "tembrix-speech-worker";
    fs::create_directories(bin);
    fs::create_directories(worker.parent_path());
    fs::copy_file(kCli, bin / "tembrix-cli");
    WriteBytes(worker, "#!/bin/sh\nexit 1\n");
    fs::permissions(worker, fs::perms::owner_all);
    const std::string dictionary = (kCli.parent_path() / ".." / "share" / "tembrix" / "reading-dictionary.bin").string();
    const ProcessResult broken = RunProcess({(bin / "tembrix-cli").string(), "convert", "-q", "--jobs", "2",
                                             (dir / "book.txt").string()},
                                            {}, {{"TEMBRIX_READING_DICTIONARY", dictionary}});
    EXPECT_EQ(broken.exitStatus, 0) << broken.err;
    EXPECT_EQ(Contains(broken.err, "worker program " + worker.string() + " cannot start; converting on one core"),
              "");
    EXPECT_GT(ReadWav(dir / "book.wav").seconds, 100.0);

    // A worker of another build, as a program left running across an upgrade
    // would find: refused with what it is, then the text converted on one core.
    const ProcessResult otherBuild =
        Cli({"convert", "-q", "--jobs", "2", (dir / "book.txt").string(), "-o", (dir / "other.wav").string()}, {},
            {{"TEMBRIX_SPEECH_WORKER", TEMBRIX_OTHER_BUILD_WORKER}});
    EXPECT_EQ(otherBuild.exitStatus, 0) << otherBuild.err;
    EXPECT_EQ(Contains(otherBuild.err, "worker program " TEMBRIX_OTHER_BUILD_WORKER
                                       " is of another build (0.9.0+0123456789abcdef, this program is "),
              "");
    EXPECT_EQ(Contains(otherBuild.err, ") and is not used; converting on one core."), "");
    EXPECT_GT(ReadWav(dir / "other.wav").seconds, 100.0);

    // A worker killed while it reads: the file fails, and the message says how.
    const fs::path messages = dir / "messages.txt";
    WriteBytes(dir / "long.txt", Utf16ToUtf8(LongText(40000)));
    const int pid = StartProcess({kCli, "convert", "-q", "--jobs", "2", (dir / "long.txt").string()}, messages);
    ASSERT_GT(pid, 0);
    const bool started = WaitUntil([&] {
        return !ChildProcesses("tembrix-speech-worker", pid).empty() && fs::exists(dir / "long.wav") &&
               fs::file_size(dir / "long.wav") > 1000000;
    });
    if (started)
        kill(ChildProcesses("tembrix-speech-worker", pid).front(), SIGKILL);
    EXPECT_EQ(WaitForExit(pid), 4);
    ASSERT_TRUE(started);
    EXPECT_EQ(Contains(ReadBytes(messages), "a synthesis worker process stopped unexpectedly (it was killed by signal "
                                            "9, SIGKILL); convert it again"),
              "");

    // A missing dictionary is said once; Mandarin is then read by the engine itself.
    const ProcessResult noDictionary =
        Cli({"convert", "-q", (dir / "book.txt").string(), "-o", (dir / "plain.wav").string()}, {},
            {{"TEMBRIX_READING_DICTIONARY", (dir / "none.bin").string()}});
    EXPECT_EQ(noDictionary.exitStatus, 0) << noDictionary.err;
    EXPECT_EQ(Contains(noDictionary.err, "the reading dictionary " + (dir / "none.bin").string() + " is missing"), "");
    EXPECT_TRUE(ReadWav(dir / "plain.wav").opened);
}

TEST(ConvertFaultsTest, AStoppedConversionResumesWhereItStopped)
{
    TempDir dir;
    std::string book;
    // The third chapter is long, so that the conversion is surely killed in it.
    const std::pair<const char*, std::size_t> chapters[] = {
        {"第一章 山", 300}, {"第二章 水", 300}, {"第三章 风", 6000}, {"第四章 云", 300}};
    for (const auto& [heading, length] : chapters)
        book += std::string(heading) + "\n" + Utf16ToUtf8(LongText(length)) + "\n";
    WriteBytes(dir / "book.txt", book);
    auto convert = [&](const std::string& folder, std::vector<std::string> more = {}) {
        std::vector<std::string> args = {"convert", "--chapters", "--split", "10000", "--jobs", "1",
                                         "-o", (dir / folder).string(), (dir / "book.txt").string()};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    // The whole conversion, to compare with.
    ASSERT_EQ(Cli(convert("whole", {"-q"})).exitStatus, 0);

    // Killed, as by a power cut, while its third file is being written.
    std::vector<std::string> killed = convert("bk", {"-q"});
    killed.insert(killed.begin(), kCli.string());
    const int pid = StartProcess(killed);
    ASSERT_GT(pid, 0);
    const fs::path record = dir / "bk" / ".tembrix-resume";
    ASSERT_TRUE(WaitUntil([&] { return ReadBytes(record).find("\ndone 2 ") != std::string::npos; }, 120));
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(dir / "bk" / "bk3.wav") && fs::file_size(dir / "bk" / "bk3.wav") > 0; }));
    kill(pid, SIGKILL);
    WaitForExit(pid);
    ASSERT_EQ(ReadBytes(record).find("\ndone 3 "), std::string::npos) << "killed in its third file";
    struct stat first {}, second {};
    ASSERT_EQ(stat((dir / "bk" / "bk1.wav").c_str(), &first), 0);
    ASSERT_EQ(stat((dir / "bk" / "bk2.wav").c_str(), &second), 0);

    // What --resume refuses, leaving the folder as it is.
    fs::create_directory(dir / "other");
    WriteBytes(dir / "other" / "notes.txt", "x");
    const struct {
        std::vector<std::string> args;
        int status;
        std::string message;
    } refusals[] = {
        {convert("bk", {"--resume", "--overwrite"}), 2, "--overwrite excludes --resume"},
        {convert("other", {"--resume"}), 4, "holds no record of a conversion that stopped"},
        {convert("bk", {"--resume", "--rate", "3", "--type", "mp3"}), 2,
         "its rate and type differ from the run that stopped;"},
        {convert("bk", {"--resume", "--volume", "50"}), 2, "its volume differs from the run that stopped;"},
        {convert("bk", {"--resume", "--pause-scale", "2"}), 2, "its pause scale differs from the run that stopped;"},
    };
    for (const auto& row : refusals) {
        const ProcessResult refused = Cli(row.args);
        EXPECT_EQ(refused.exitStatus, row.status) << row.message;
        EXPECT_EQ(Contains(refused.err, row.message), "");
    }

    const ProcessResult resumed = Cli(convert("bk", {"--resume"}));
    ASSERT_EQ(resumed.exitStatus, 0) << resumed.err;
    EXPECT_EQ(Contains(resumed.out, "(4 files, 2 kept from the run resumed, and a playlist)"), "");
    // The files made again are those of the whole conversion, to the byte:
    // every text is read by an engine that has read nothing before it.
    for (int k = 1; k <= 4; ++k) {
        const std::string made = ReadBytes(dir / "bk" / ("bk" + std::to_string(k) + ".wav"));
        EXPECT_GT(made.size(), 100000u) << "file " << k;
        EXPECT_TRUE(made == ReadBytes(dir / "whole" / ("whole" + std::to_string(k) + ".wav"))) << "file " << k;
    }
    auto withoutLengths = [](std::string playlist) {
        for (std::size_t at = 0; (at = playlist.find("#EXTINF:", at)) != std::string::npos;)
            playlist.erase(at + 8, playlist.find(',', at) - at - 8), at += 8;
        return playlist;
    };
    std::string playlist = ReadBytes(dir / "whole" / "whole.m3u8");
    for (std::size_t at; (at = playlist.find("whole")) != std::string::npos;)
        playlist.replace(at, 5, "bk");
    EXPECT_EQ(withoutLengths(ReadBytes(dir / "bk" / "bk.m3u8")), withoutLengths(playlist));
    struct stat firstAfter {}, secondAfter {};
    ASSERT_EQ(stat((dir / "bk" / "bk1.wav").c_str(), &firstAfter), 0);
    ASSERT_EQ(stat((dir / "bk" / "bk2.wav").c_str(), &secondAfter), 0);
    EXPECT_EQ(firstAfter.st_ino, first.st_ino);
    EXPECT_EQ(firstAfter.st_mtim.tv_nsec, first.st_mtim.tv_nsec);
    EXPECT_EQ(secondAfter.st_mtim.tv_nsec, second.st_mtim.tv_nsec);
    EXPECT_FALSE(fs::exists(record)) << "nothing is left to resume";
}
