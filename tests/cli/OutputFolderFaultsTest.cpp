// tembrix-cli convert into a folder where others could plant files: links
// and pipes at the names of its files are never written through or waited
// for, the record to resume by is read only from a regular file, a resumed
// conversion never loses the files it kept, and the record's leftover
// temporary file does not make a folder "not empty".

#include "support/CliRunner.h"
#include "support/Corpus.h"
#include "support/Process.h"

#include "platform/base/Utf.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

// Runs tembrix-cli with `args`, its messages into `messages`; a run that has
// not ended within `seconds` is killed, and its status is then -1.
ProcessResult CliWithin(const std::vector<std::string>& args, const fs::path& messages, double seconds = 90)
{
    std::vector<std::string> argv = {kCli.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    ProcessResult result;
    const int pid = StartProcess(argv, messages.string());
    if (pid <= 0)
        return result;
    int status = 0;
    if (WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, seconds)) {
        result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    } else {
        kill(-pid, SIGKILL);
        WaitForExit(pid);
    }
    result.err = ReadBytes(messages);
    return result;
}

bool IsPipe(const fs::path& path)
{
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
}

}  // namespace

TEST(OutputFolderFaultsTest, PlantedLinksAndPipesAreNeitherFollowedNorWaitedFor)
{
    TempDir dir;
    WriteBytes(dir / "book.txt", Utf16ToUtf8(LongText(100)));
    WriteBytes(dir / "outside", "outside");
    const auto link = [&](const std::string& name) {
        return [&, name](const fs::path& folder) { fs::create_symlink(dir / "outside", folder / name); };
    };
    const auto pipe = [](const std::string& name) {
        return [name](const fs::path& folder) { ASSERT_EQ(mkfifo((folder / name).c_str(), 0644), 0); };
    };
    const std::vector<std::string> overwrite = {"--overwrite"};
    const struct {
        std::string name;
        std::function<void(const fs::path&)> plant;
        std::vector<std::string> args;
        int status;
        std::string message;  // after the folder's path and a slash
    } rows[] = {
        {"link book3.wav", link("book3.wav"), overwrite, 4,
         "book3.wav was not saved whole: it is a symbolic link, and links in a folder of numbered files are not followed"},
        {"link book2.lrc", link("book2.lrc"), {"--overwrite", "--subtitles", "lrc"}, 4,
         "book2.lrc was not saved whole: it is a symbolic link"},
        {"link book.m3u8", link("book.m3u8"), overwrite, 4, "book.m3u8 was not saved whole: it is a symbolic link"},
        {"link .tembrix-resume.new", link(".tembrix-resume.new"), overwrite, 0, ""},
        {"link .tembrix-resume to /dev/zero",
         [](const fs::path& folder) { fs::create_symlink("/dev/zero", folder / ".tembrix-resume"); }, {"--resume"}, 4,
         ".tembrix-resume: it is a symbolic link"},
        {"pipe .tembrix-resume", pipe(".tembrix-resume"), {"--resume"}, 4,
         ".tembrix-resume: it is a pipe (FIFO), not a regular file; use --overwrite to convert anew"},
        {"pipe book3.wav", pipe("book3.wav"), overwrite, 4, "book3.wav was not saved whole: it is a pipe (FIFO)"},
        {"pipe book2.lrc", pipe("book2.lrc"), {"--overwrite", "--subtitles", "lrc"}, 4,
         "book2.lrc was not saved whole: it is a pipe (FIFO)"},
        {"pipe book.m3u8", pipe("book.m3u8"), overwrite, 4, "book.m3u8 was not saved whole: it is a pipe (FIFO)"},
        {"pipe .tembrix-resume.new", pipe(".tembrix-resume.new"), overwrite, 0, ""},
        // All that a conversion killed at its first record leaves: the folder counts as empty.
        {"only .tembrix-resume.new", [](const fs::path& folder) { WriteBytes(folder / ".tembrix-resume.new", "x"); },
         {}, 0, ""},
        {"only .tembrix-resume.new, resumed",
         [](const fs::path& folder) { WriteBytes(folder / ".tembrix-resume.new", "x"); }, {"--resume"}, 0, ""},
    };
    int k = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path folder = dir / std::to_string(++k) / "book";
        fs::create_directories(folder);
        row.plant(folder);
        std::vector<std::string> args = {"convert", "-q", "--split", "20", "--jobs", "1", "-o", folder.string(),
                                         (dir / "book.txt").string()};
        args.insert(args.end(), row.args.begin(), row.args.end());
        const ProcessResult run = CliWithin(args, dir / "messages.txt");
        EXPECT_EQ(run.exitStatus, row.status) << run.err;
        if (row.status != 0) {
            EXPECT_EQ(Contains(run.err, folder.string() + "/" + row.message), "");
        } else {
            EXPECT_EQ(ReadBytes(folder / "book.m3u8").substr(0, 7), "#EXTM3U");
            EXPECT_FALSE(fs::exists(fs::symlink_status(folder / ".tembrix-resume.new")));
            EXPECT_FALSE(fs::exists(fs::symlink_status(folder / ".tembrix-resume")));
        }
    }
    EXPECT_EQ(ReadBytes(dir / "outside"), "outside");

    // A pipe named as the one file to write is said to be one.
    ASSERT_EQ(mkfifo((dir / "pipe.wav").c_str(), 0644), 0);
    const ProcessResult one = CliWithin({"convert", "-q", "--jobs", "1", "-o", (dir / "pipe.wav").string(),
                                         (dir / "book.txt").string()},
                                        dir / "messages.txt");
    EXPECT_EQ(one.exitStatus, 4);
    EXPECT_EQ(Contains(one.err, (dir / "pipe.wav").string() +
                                    " was not saved whole: it is a pipe (FIFO), not a regular file"),
              "");
    EXPECT_TRUE(IsPipe(dir / "pipe.wav"));
}

TEST(OutputFolderFaultsTest, AResumeNeverLosesTheFilesItKept)
{
    TempDir dir;
    std::string book;
    // The third chapter is long, so that a run is surely stopped before it ends.
    const std::pair<const char*, std::size_t> chapters[] = {
        {"第一章 山", 100}, {"第二章 水", 100}, {"第三章 风", 3000}, {"第四章 云", 100}};
    for (const auto& [heading, length] : chapters)
        book += std::string(heading) + "\n" + Utf16ToUtf8(LongText(length)) + "\n";
    WriteBytes(dir / "book.txt", book);
    const fs::path folder = dir / "bk", record = folder / ".tembrix-resume";
    auto convert = [&](std::vector<std::string> more) {
        std::vector<std::string> args = {"convert", "-q", "--chapters", "--split", "10000", "--jobs", "1",
                                         "-o", folder.string(), (dir / "book.txt").string()};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };

    // A pipe where the third file goes stops the conversion after two files.
    fs::create_directory(folder);
    ASSERT_EQ(mkfifo((folder / "bk3.wav").c_str(), 0644), 0);
    ASSERT_EQ(CliWithin(convert({"--overwrite"}), dir / "messages.txt").exitStatus, 4);
    fs::remove(folder / "bk3.wav");
    const std::string listed = ReadBytes(record);
    ASSERT_NE(listed.find("\ndone 1 "), std::string::npos) << listed;
    ASSERT_NE(listed.find("\ndone 2 "), std::string::npos) << listed;
    struct stat second {};
    ASSERT_EQ(stat((folder / "bk2.wav").c_str(), &second), 0);

    // Killed as soon as it has put its own record in place, before its first new file.
    struct stat before {};
    ASSERT_EQ(stat(record.c_str(), &before), 0);
    std::vector<std::string> resume = convert({"--resume"});
    resume.insert(resume.begin(), kCli.string());
    const int pid = StartProcess(resume);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitUntil([&] {
        struct stat now {};
        return stat(record.c_str(), &now) == 0 && now.st_ino != before.st_ino;
    }));
    kill(-pid, SIGKILL);
    WaitForExit(pid);
    const std::string stopped = ReadBytes(record);
    EXPECT_NE(stopped.find("\ndone 1 "), std::string::npos) << stopped;
    EXPECT_NE(stopped.find("\ndone 2 "), std::string::npos) << stopped;

    // A kept file must be a regular file of the folder: a link to a copy of
    // the same size is not kept, and not written through.
    fs::copy_file(folder / "bk1.wav", dir / "copy.wav");
    fs::remove(folder / "bk1.wav");
    fs::create_symlink(dir / "copy.wav", folder / "bk1.wav");
    const ProcessResult linked = CliWithin(convert({"--resume"}), dir / "messages.txt");
    EXPECT_EQ(linked.exitStatus, 4);
    EXPECT_EQ(Contains(linked.err, (folder / "bk1.wav").string() + " was not saved whole: it is a symbolic link"), "");
    EXPECT_EQ(ReadBytes(dir / "copy.wav"), ReadBytes(folder / "bk1.wav"));
    const std::string afterLink = ReadBytes(record);
    EXPECT_EQ(afterLink.find("\ndone 1 "), std::string::npos) << afterLink;
    EXPECT_NE(afterLink.find("\ndone 2 "), std::string::npos) << afterLink;

    // The link gone, the conversion goes on, and the second file is kept as first made.
    fs::remove(folder / "bk1.wav");
    std::vector<std::string> last = convert({"--resume"});
    last.erase(std::find(last.begin(), last.end(), "-q"));
    const ProcessResult resumed = Cli(last);
    ASSERT_EQ(resumed.exitStatus, 0) << resumed.err;
    EXPECT_EQ(Contains(resumed.out, "(4 files, 1 kept from the run resumed, and a playlist)"), "");
    struct stat secondAfter {};
    ASSERT_EQ(stat((folder / "bk2.wav").c_str(), &secondAfter), 0);
    EXPECT_EQ(secondAfter.st_ino, second.st_ino);
    EXPECT_EQ(secondAfter.st_mtim.tv_nsec, second.st_mtim.tv_nsec);
    EXPECT_FALSE(fs::exists(record)) << "nothing is left to resume";
}
