// tembrix-cli voices --add, --check and --all, run as a user runs them, with
// voice archives made by a script of the tests and a stand-in for the worker
// program's check of a voice (TEMBRIX_SPEECH_WORKER): a shell script that
// notes each folder it checks, crashes on a voice whose lexicon says
// "crash", fails with a message on one whose lexicon says "fail", and hangs
// on one whose lexicon says "hang".

#include "support/CliRunner.h"
#include "support/Corpus.h"
#include "support/Environment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <csignal>
#include <sys/stat.h>

using namespace testsupport;

namespace {

// The folder is logged before anything else, so a check that crashes or fails is counted too. A
// crash is the shell killing itself with a real SIGSEGV. A failure writes two lines, of which the
// listing is expected to quote the last. A hang leaves a background sleep and writes down its
// process id, so that a test can see whether the checker's children are stopped as well. The text
// starts right after the opening bracket because "#!" must be the first bytes of the script.
const char* const kChecker = R"(#!/bin/sh
echo "$2" >> "$TEMBRIX_TEST_CHECK_LOG"
[ "$1" = --check-voice ] || exit 9
if grep -q crash "$2/lexicon.txt"; then kill -SEGV $$; fi
if grep -q hang "$2/lexicon.txt"; then
  sleep 600 &
  echo $! > "$TEMBRIX_TEST_CHECK_LOG.sleeping"
  wait
fi
if grep -q fail "$2/lexicon.txt"; then
  echo "loading the model" >&2
  echo "the model's metadata has no sample_rate" >&2
  exit 3
fi
exit 0
)";

// A user's data and cache folders of their own, and the stand-in checker.
class VoicesHome {
public:
    // The script must be executable, as it is run as a program. The log is made empty at once, so
    // that Checked() has a file to read even when no voice has got as far as its check.
    VoicesHome()
    {
        WriteBytes(m_dir / "checker.sh", kChecker);
        std::filesystem::permissions(m_dir / "checker.sh", std::filesystem::perms::owner_all);
        WriteBytes(m_dir / "checks.log", "");
    }

    // Where a user's voices go below XDG_DATA_HOME. The folder is not made here: adding the first
    // voice has to create it, and Entries() copes with its absence.
    std::filesystem::path Voices() const { return m_dir / "data" / "tembrix" / "voices"; }
    std::filesystem::path Path(const std::string& name) const { return m_dir / name; }

    // Every folder the program is told of lies in the temporary folder, so voices and cached
    // checks of the machine's real user cannot change a result. "system" is not created, so there
    // are no system voices.
    std::map<std::string, std::string> Environment() const
    {
        return {{"XDG_DATA_HOME", (m_dir / "data").string()},
                {"XDG_CACHE_HOME", (m_dir / "cache").string()},
                {"XDG_DATA_DIRS", (m_dir / "system").string()},
                {"TEMBRIX_SPEECH_WORKER", (m_dir / "checker.sh").string()},
                {"TEMBRIX_TEST_CHECK_LOG", (m_dir / "checks.log").string()}};
    }

    ProcessResult Run(const std::vector<std::string>& args) const { return Cli(args, {}, Environment()); }

    // The folders the checker was asked to check, one a line.
    std::string Checked() const { return ReadBytes(m_dir / "checks.log"); }

    // The script makes an archive whose contents depend on `kind`, and the extension is part of
    // the path it is given. If it fails, the test is marked as failed but the path is still
    // returned, and the run that follows will fail too.
    std::string Archive(const std::string& kind, const std::string& extension) const
    {
        const std::string path = (m_dir / (kind + extension)).string();
        const ProcessResult made = RunProcess({"/usr/bin/python3", TEMBRIX_VOICE_ARCHIVE_SCRIPT, path, kind}, {});
        EXPECT_EQ(made.exitStatus, 0) << made.err;
        return path;
    }

    // What the voices folder holds, hidden entries too.
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        // With an error code, a folder that does not exist gives an empty list instead of an
        // exception, which is what a refused first voice may leave.
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(Voices(), error))
            names.push_back(entry.path().filename().string());
        // A directory is read in no particular order, so the names are sorted before they are
        // compared.
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    TempDir m_dir;
};

// The search goes on one character after each find, so overlapping finds count: "aa" is in "aaa"
// twice. Counting "\n" in the checker's log gives the number of checks made.
std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

}  // namespace

TEST(VoicesCommandTest, ArchivesAreUnpackedWhenSafeAndRefusedByTheirEntryOtherwise)
{
    const struct {
        const char* kind;
        const char* extension;
        // The exit status: 0 for a voice added, 1 for an archive refused or a voice that fails its
        // check. The "crash" row is one that unpacks without complaint and is only turned away by
        // the checker.
        int status;
        const char* said;  // in the messages, or in the output when it worked
    } cases[] = {
        {"good", ".tar.gz", 0, "added the VITS voice neural:tiny-voice (小声音)"},
        {"good", ".tar.bz2", 0, "added the VITS voice neural:tiny-voice (小声音)"},
        {"good", ".zip", 0, "added the VITS voice neural:tiny-voice (小声音)"},
        {"dotdot", ".tar.gz", 1, "the entry \"tiny-voice/../escaped.txt\" has an absolute path, a \"..\""},
        {"dotdot", ".zip", 1, "the entry \"tiny-voice/../escaped.txt\" has an absolute path, a \"..\""},
        {"absolute", ".tar.gz", 1, "the entry \"/tmp/tembrix-absolute-entry.txt\" has an absolute path"},
        {"symlink", ".tar.gz", 1, "the entry \"tiny-voice/special\" is a link"},
        {"hardlink", ".tar.gz", 1, "the entry \"tiny-voice/special\" is a link"},
        {"fifo", ".tar.gz", 1, "the entry \"tiny-voice/special\" is a device, a pipe or a socket"},
        {"device", ".tar.gz", 1, "the entry \"tiny-voice/special\" is a device, a pipe or a socket"},
        {"oversized", ".tar.gz", 1, "the entry \"tiny-voice/big.onnx\" is larger than 2 GiB"},
        {"notop", ".tar.gz", 1, "a voice's archive holds one folder, and the entry \"loose.txt\" is not in it"},
        {"notvoice", ".tar.gz", 1, "holds no voice: no tokens.txt"},
        {"crash", ".tar.gz", 1, "tiny-voice cannot be used: its check failed (it was killed by signal 11, SIGSEGV)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + c.extension);
        // A home for each case, so that a voice added by one row is not "there already" for the
        // next.
        const VoicesHome home;
        // What an adding killed on the way left: gone after a day, not before.
        std::filesystem::create_directories(home.Voices() / ".adding-killed" / "sub");
        std::filesystem::create_directories(home.Voices() / ".adding-running");
        // The time is set last, since making "sub" inside the folder would have renewed it. At 25
        // hours it is just past the day; .adding-running keeps the present time.
        std::filesystem::last_write_time(home.Voices() / ".adding-killed",
                                         std::filesystem::file_time_type::clock::now() - std::chrono::hours(25));
        const std::string archive = home.Archive(c.kind, c.extension);
        const ProcessResult added = home.Run({"voices", "--add", archive});
        EXPECT_EQ(added.exitStatus, c.status) << added.err;
        EXPECT_EQ(Contains(c.status == 0 ? added.out : added.err, c.said), "");
        // The removal gives true only if the folder was still there. It also clears the folder
        // away, so that the exact lists below need not mention it.
        EXPECT_TRUE(std::filesystem::remove(home.Voices() / ".adding-running")) << "another adding's folder stays";
        if (c.status == 0) {
            // An exact list, hidden names included: it shows that both the day-old .adding-killed
            // and this run's own working folder are gone.
            EXPECT_EQ(home.Entries(), std::vector<std::string>{"tiny-voice"});
            EXPECT_EQ(ReadBytes(home.Voices() / "tiny-voice" / "tokens.txt"), "a 1\nb 2\n");
            // Readable by all, as unpacked folders are.
            EXPECT_EQ(std::filesystem::status(home.Voices() / "tiny-voice").permissions(),
                      std::filesystem::perms(0755));
        } else {
            // The day-old folder is cleared away even when the new voice is refused.
            EXPECT_EQ(home.Entries(), std::vector<std::string>{}) << "nothing of a refused voice is left behind";
        }
        EXPECT_FALSE(std::filesystem::exists(home.Path("escaped.txt")));
        // This path is outside the temporary folder and shared by the whole machine, so a file of
        // that name from elsewhere would fail the test as well.
        EXPECT_FALSE(std::filesystem::exists("/tmp/tembrix-absolute-entry.txt"));
    }
}

TEST(VoicesCommandTest, FolderIsCopiedAndReplacesAVoiceOnlyWhenAsked)
{
    const VoicesHome home;
    const std::filesystem::path source = home.Path("downloads") / "my-voice";
    std::filesystem::create_directories(source / "espeak-ng-data");
    for (const char* file : {"model.onnx", "voices.bin", "tokens.txt", "lexicon-zh.txt", "espeak-ng-data/phontab"})
        WriteBytes(source / file, "1\n");
    // The closing slash matters: the last part of such a path is empty, and the voice must still
    // be named my-voice.
    ProcessResult added = home.Run({"voices", "--add", source.string() + "/"});
    ASSERT_EQ(added.exitStatus, 0) << added.err;
    EXPECT_EQ(added.out, "added the Kokoro voice neural:my-voice (中文（my-voice）) in " +
                             (home.Voices() / "my-voice").string() + "\n");
    EXPECT_EQ(ReadBytes(home.Voices() / "my-voice" / "espeak-ng-data" / "phontab"), "1\n");

    // From here the contents tell the copies apart: "1" is the voice as first added, "2" the
    // changed source.
    WriteBytes(source / "tokens.txt", "2\n");
    added = home.Run({"voices", "--add", source.string()});
    EXPECT_EQ(added.exitStatus, 4);
    EXPECT_EQ(Contains(added.err, "a voice named my-voice is there already"), "");
    EXPECT_EQ(Contains(added.err, "--overwrite replaces it"), "");
    // The refused run has left the installed voice as it was.
    EXPECT_EQ(ReadBytes(home.Voices() / "my-voice" / "tokens.txt"), "1\n");

    added = home.Run({"voices", "--add", source.string(), "--overwrite"});
    EXPECT_EQ(added.exitStatus, 0) << added.err;
    EXPECT_EQ(ReadBytes(home.Voices() / "my-voice" / "tokens.txt"), "2\n");
    EXPECT_EQ(home.Entries(), std::vector<std::string>{"my-voice"});

    // A link in a folder is refused as in an archive.
    std::filesystem::create_symlink("/etc/passwd", source / "lexicon.txt");
    added = home.Run({"voices", "--add", source.string(), "--overwrite"});
    EXPECT_EQ(added.exitStatus, 1);
    EXPECT_EQ(Contains(added.err, "the entry \"my-voice/lexicon.txt\" is a link"), "");
    // Even with --overwrite, the old voice must stay until the new one has been accepted. The
    // source now holds a link, so the installed copy still reads "2".
    EXPECT_EQ(ReadBytes(home.Voices() / "my-voice" / "tokens.txt"), "2\n");
    EXPECT_EQ(home.Entries(), std::vector<std::string>{"my-voice"});
}

TEST(VoicesCommandTest, ChecksAreKeptUntilAFileChanges)
{
    const VoicesHome home;
    ASSERT_EQ(home.Run({"voices", "--add", home.Archive("good", ".tar.gz")}).exitStatus, 0);
    const std::string voice = (home.Voices() / "tiny-voice").string();
    // The log holds the path the checker was given. A path with "/.adding-" in it shows that the
    // voice was checked in its working folder, before it had its final name.
    EXPECT_EQ(Count(home.Checked(), "/.adding-"), 1u) << "checked once, before it was put in place";
    // The columns, parted by tabs: identifier, display name, kind, state and folder.
    const std::string usable = "neural:tiny-voice\t小声音\tVITS\tusable\t" + voice + "\n";

    // Unchanged: listed from the cache, not checked again.
    ProcessResult all = home.Run({"voices", "--all"});
    EXPECT_EQ(all.exitStatus, 0) << all.err;
    EXPECT_EQ(all.out, usable);
    // Still the one check made while adding: its result holds for the voice under its final path,
    // although it was made under another.
    EXPECT_EQ(Count(home.Checked(), "\n"), 1u);

    // A file of it changed: checked again, once.
    WriteBytes(home.Voices() / "tiny-voice" / "lexicon.txt", "x a\ny b\n");
    all = home.Run({"voices", "--all"});
    EXPECT_EQ(all.out, usable);
    all = home.Run({"voices", "--all"});
    EXPECT_EQ(all.out, usable);
    // Counting the final path leaves out the check made while adding, which was logged under a
    // working folder. Two listings after the change have cost one check.
    EXPECT_EQ(Count(home.Checked(), voice + "\n"), 1u);

    // --check checks again whatever the cache says.
    const ProcessResult checked = home.Run({"voices", "--check"});
    EXPECT_EQ(checked.exitStatus, 0) << checked.err;
    EXPECT_EQ(checked.out, usable);
    EXPECT_EQ(Count(home.Checked(), voice + "\n"), 2u);
}

TEST(VoicesCommandTest, VoiceThatFailsItsCheckIsListedWithTheReasonOnlyByAll)
{
    const VoicesHome home;
    // Folders put in place by hand, as a system's voices are.
    const struct {
        const char* name;
        const char* lexicon;
        const char* state;
    } voices[] = {
        {"crashes", "crash a\n", "not usable: its check failed (it was killed by signal 11, SIGSEGV)"},
        {"fails", "fail a\n",
         "not usable: its check failed: the model's metadata has no sample_rate (it exited with status 3)"},
        {"good", "x a\n", "usable"},
    };
    // A map sorts by name, which gives the order bad, crashes, empty, fails, good however the
    // entries are put in.
    std::map<std::string, std::string> lines;  // listed in the order of the folders' names
    for (const auto& v : voices) {
        const std::filesystem::path folder = home.Voices() / v.name;
        std::filesystem::create_directories(folder);
        WriteBytes(folder / "model.onnx", "1");
        WriteBytes(folder / "tokens.txt", "a 1\n");
        WriteBytes(folder / "lexicon.txt", v.lexicon);
        lines[v.name] = std::string("neural:") + v.name + "\t中文（" + v.name + "）\tVITS\t" + v.state + "\t" +
                    folder.string() + "\n";
    }
    // A name that would break the list's lines.
    std::filesystem::create_directories(home.Voices() / "bad\nname");
    // The line break is shown as "?" in the identifier, the name and the path, so the entry stays
    // on one line. The kind is "-", as for the folder without a model.
    lines["bad\nname"] = "neural:bad?name\t中文（bad?name）\t-\tnot usable: the folder's name is not UTF-8 text\t" +
                         home.Voices().string() + "/bad?name\n";
    std::filesystem::create_directories(home.Voices() / "empty");
    lines["empty"] = "neural:empty\t中文（empty）\t-\tnot usable: no model (an .onnx file that is no vocoder)\t" +
                (home.Voices() / "empty").string() + "\n";
    std::string expected;
    for (const auto& [name, line] : lines)
        expected += line;

    // The first run has the voices checked, the second must give the same text from what was kept.
    for (int run = 0; run < 2; ++run) {
        const ProcessResult all = home.Run({"voices", "--all"});
        EXPECT_EQ(all.exitStatus, 0) << all.err;
        EXPECT_EQ(all.out, expected);
    }
    // Three checks for five folders and two runs: the folder with the bad name and the one without
    // a model are turned down before the checker is asked.
    EXPECT_EQ(Count(home.Checked(), "\n"), 3u) << "failed checks are kept too";

    const ProcessResult listed = home.Run({"voices"});
    EXPECT_EQ(listed.exitStatus, 0);
    EXPECT_EQ(listed.out.find("neural:crashes"), std::string::npos);
    EXPECT_EQ(listed.out.find("neural:fails"), std::string::npos);
}

TEST(VoicesCommandTest, CtrlCWhileAVoiceIsCheckedLeavesNothingBehind)
{
    const VoicesHome home;
    const std::string archive = home.Archive("hang", ".tar.gz");
    // The process is started without a map of variables, so they are set in the test's own
    // environment, from which it inherits them. The objects have to live until it has been
    // started.
    std::vector<std::unique_ptr<ScopedEnvironment>> environment;
    for (const auto& [name, value] : home.Environment())
        environment.push_back(std::make_unique<ScopedEnvironment>(name.c_str(), value));
    const std::string messages = home.Path("messages.txt").string();
    const int pid = StartProcess({TEMBRIX_CLI_PATH, "voices", "--add", archive}, messages);
    ASSERT_GT(pid, 0);
    const std::filesystem::path sleeping = home.Path("checks.log.sleeping");
    // The shell creates the file before echo fills it, so existing is not enough: more than one
    // byte means a process id has been written. The result is only kept here and asserted after
    // the process has ended, so that a failed wait does not leave it running.
    const bool checking = WaitUntil([&] { return std::filesystem::exists(sleeping) && ReadBytes(sleeping).size() > 1; });
    // As a terminal sends it: to the job, whose checker runs in a group of its own.
    kill(-pid, SIGINT);
    // 130 is 128 + 2, the usual status for a program ended by SIGINT.
    EXPECT_EQ(WaitForExit(pid), 130);
    ASSERT_TRUE(checking);
    EXPECT_EQ(Contains(ReadBytes(messages), "stopped: no voice was added"), "");
    EXPECT_EQ(home.Entries(), std::vector<std::string>{});
    // This is the id of the checker's background sleep, not of its shell. Left alone it would live
    // for ten minutes.
    const pid_t checker = std::stoi(ReadBytes(sleeping));
    // Signal 0 sends nothing and only asks whether the process exists. It is asked repeatedly, as
    // the process may take a moment to disappear.
    EXPECT_TRUE(WaitUntil([&] { return kill(checker, 0) != 0; })) << "the checker is stopped with its children";
}
