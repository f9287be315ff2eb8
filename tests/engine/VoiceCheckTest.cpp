// The check of a natural voice in a throwaway process, with stand-in checker
// programs (shell scripts) that pass, fail with a message, crash, flood their
// messages, hang, or leave a child holding their messages open; and the
// checks kept in the cache file by the voice's files' sizes and times.

#include "engine/neural/VoiceCheck.h"
#include "engine/neural/VoiceCheckCache.h"
#include "support/Corpus.h"
#include "support/Process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

using namespace engine::neural;
using namespace testsupport;

namespace {

// Flattens a check into one line that a table can compare. A usable check is "usable" whatever its
// other fields hold; otherwise the end comes first and the reason after a colon, so Exited with 3
// and "broken" gives "exit 3: broken". An empty reason leaves the colon out.
std::string Summary(const VoiceCheck& check)
{
    if (check.usable)
        return "usable";
    std::string text;
    switch (check.end.how) {
    case engine::WorkerEnd::How::Exited: text = "exit " + std::to_string(check.end.number); break;
    case engine::WorkerEnd::How::Signalled: text = "signal " + std::to_string(check.end.number); break;
    case engine::WorkerEnd::How::Silent: text = "stopped after " + std::to_string(check.end.number) + " ms"; break;
    case engine::WorkerEnd::How::BadReply:
    // These ends show startError instead of end.number, as a program that never ran has no exit
    // status to show.
    case engine::WorkerEnd::How::Unknown: text = "not started, errno " + std::to_string(check.startError); break;
    }
    return check.reason.empty() ? text : text + ": " + check.reason;
}

// The file name is fixed, so a second script in the same folder replaces the first; the table
// below makes a new TempDir for each row.
std::filesystem::path Script(const TempDir& dir, const std::string& body)
{
    const std::filesystem::path path = dir / "checker.sh";
    WriteBytes(path, "#!/bin/sh\n" + body + "\n");
    // The script is started by its path, which needs the execute bit; without it the start itself
    // would fail and no row would reach its body.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
}

// The default report serves the tests that compare only the verdict.
VoiceCheck Usable(VoiceReport report = {16000, 1, {}})
{
    VoiceCheck check;
    check.usable = true;
    check.report = std::move(report);
    return check;
}

VoiceCheck Failed(engine::WorkerEnd end, std::string reason)
{
    VoiceCheck check;
    check.end = end;
    check.reason = std::move(reason);
    return check;
}

// Writes just enough files for the folder to be recognised; the model is no real one, as the
// checkers here are scripts. The returned VoiceFolder holds the sizes and times of this moment, so
// it goes stale when a test rewrites a file and the folder has to be examined again.
VoiceFolder MadeVoice(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    WriteBytes(folder / "model.onnx", "1");
    WriteBytes(folder / "tokens.txt", "a 1\n");
    WriteBytes(folder / "lexicon.txt", "x a\n");
    return ExamineVoiceFolder(folder.string());
}

}  // namespace

TEST(VoiceCheckTest, WorkerEndAndLastLineOfMessagesAreTheReason)
{
    // Echoed 2000 times with its line end, this makes 2,002,000 bytes of messages. The row's
    // expected text holds only while kVoiceCheckReasonLimit is no more than these 1000 characters.
    const std::string longLine(1000, 'x');
    const struct {
        // The script gets --check-voice as $1 and the voice's folder as $2; the first row exits
        // with 7 if either is wrong. "$2/../left" lies beside the voice's folder, so writing it
        // leaves the voice's own files alone.
        std::string body;
        // The reason is the last line with text in it, so trailing blank lines are passed over,
        // and the escape byte is dropped while the rest of its colour code stays.
        std::string found;
    } cases[] = {
        {"[ \"$1\" = --check-voice ] && [ -f \"$2/model.onnx\" ] && exit 0; exit 7", "usable"},
        {"echo first >&2; printf 'the model is broken\\n\\n' >&2; exit 3", "exit 3: the model is broken"},
        {"kill -SEGV $$", "signal " + std::to_string(SIGSEGV)},
        {"printf 'colour \\033[31mred\\n' >&2; kill -ABRT $$", "signal " + std::to_string(SIGABRT) + ": colour [31mred"},
        // Megabytes of messages: only the end is kept, and the line is cut.
        {"i=0; while [ $i -lt 2000 ]; do echo " + longLine + " >&2; i=$((i+1)); done; exit 1",
         "exit 1: " + std::string(kVoiceCheckReasonLimit, 'x')},
        // A child left holding the messages open does not keep the check waiting.
        // Nothing it started is left running.
        {"sleep 600 & echo $! > \"$2/../left\"; exit 0", "usable"},
        // A hang is stopped at the limit, with whatever it started.
        {"sleep 600 & echo $! > \"$2/../left\"; sleep 600", "stopped after 1000 ms"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const VoiceFolder voice = MadeVoice(dir / "voice");
        const VoiceCheck check =
            CheckVoice(Script(dir, c.body).string(), voice.path, std::chrono::milliseconds(1000));
        // The body is cut to 80 characters because one row carries the 1000-character line.
        EXPECT_EQ(Summary(check), c.found) << c.body.substr(0, 80);
        // Only the rows that start a background sleep write this file, with the sleep's process
        // number in it.
        if (std::filesystem::exists(dir / "left")) {
            const pid_t left = std::stoi(ReadBytes(dir / "left"));
            // Signal 0 delivers nothing and only asks whether the process exists. A killed process
            // still counts until it is reaped, so the test waits for it to go instead of asking
            // once.
            if (!WaitUntil([&] { return kill(left, 0) != 0; })) {
                ADD_FAILURE() << "left running: " << c.body;
                kill(left, SIGKILL);
            }
        }
    }
    const VoiceCheck missing = CheckVoice("/nonexistent/worker", "/tmp", std::chrono::milliseconds(1000));
    EXPECT_EQ(Summary(missing), "not started, errno " + std::to_string(ENOENT));
}

TEST(VoiceCheckTest, CacheKeepsChecksUntilAFileChanges)
{
    TempDir dir;
    // Neither "cache" nor "tembrix" exists yet, so Write has to make both folders.
    const std::string path = (dir / "cache" / "tembrix" / "voice-checks.txt").string();
    const VoiceFolder good = MadeVoice(dir / "good");
    const VoiceFolder bad = MadeVoice(dir / "bad");
    // Tabs separate the fields of a line in the cache file, so this path could not be read back
    // from one.
    const VoiceFolder tabbed = MadeVoice(dir / "tab\there");
    VoiceCheckCache cache;
    // Differs from the default report of Usable in its second number and its names, so a report
    // lost on the way shows.
    const VoiceReport report{16000, 174, {"hm1", "hm2"}};
    cache.Keep(good, Usable(report));
    cache.Keep(bad, Failed({engine::WorkerEnd::How::Signalled, SIGSEGV}, "no sample_rate"));
    cache.Keep(tabbed, Usable());
    // A checker that did not start says nothing about the voice; keeping this would condemn a
    // voice nobody looked at.
    VoiceCheck notStarted;
    notStarted.startError = ENOENT;
    cache.Keep(MadeVoice(dir / "unchecked"), notStarted);
    int error = 0;
    ASSERT_TRUE(cache.Write(path, error)) << error;

    // Read into a second object, so what is found below comes from the file and not from the cache
    // in memory.
    const VoiceCheckCache read = VoiceCheckCache::Read(path);
    EXPECT_EQ(Summary(read.Find(good).value_or(VoiceCheck{})), "usable");
    EXPECT_EQ(read.Find(good).value_or(VoiceCheck{}).report, report) << "what the worker found is kept";
    EXPECT_EQ(Summary(read.Find(bad).value_or(VoiceCheck{})),
              "signal " + std::to_string(SIGSEGV) + ": no sample_rate");
    EXPECT_FALSE(read.Find(tabbed)) << "a path with a tab is not written";
    EXPECT_FALSE(read.Find(ExamineVoiceFolder((dir / "unchecked").string()))) << "a check not made is not kept";

    // Renamed, the folder's files keep their key; changed, they do not.
    EXPECT_EQ(VoiceCheckKey(good), VoiceCheckKey(ExamineVoiceFolder(good.path, "other")));
    const std::filesystem::path tokens = dir / "good" / "tokens.txt";
    // The time is moved by a whole second because a rewrite could fall within the same tick of the
    // file system's clock. The size stays at 4 bytes, so only the time can tell.
    std::filesystem::last_write_time(tokens, std::filesystem::last_write_time(tokens) + std::chrono::seconds(1));
    EXPECT_FALSE(read.Find(ExamineVoiceFolder(good.path))) << "same size, another time";
    WriteBytes(dir / "good" / "tokens.txt", "a 12\n");
    EXPECT_FALSE(read.Find(ExamineVoiceFolder(good.path)));

    // A damaged cache file is as none: everything is checked again.
    const std::string kept = ReadBytes(path);
    // The rows are plain text, the kept file without its first line, an entry with a made-up key,
    // and 5 MiB without a line end. They look for the bad voice because its files are unchanged;
    // the good one would be missed even in an undamaged file.
    for (const std::string& damaged : {std::string("garbage"), kept.substr(kept.find('\n') + 1),
                                       std::string("tembrix voice checks 2\n") + bad.path + "\tkey\tunusable\n",
                                       std::string(5 << 20, 'x')}) {
        WriteBytes(path, damaged);
        EXPECT_FALSE(VoiceCheckCache::Read(path).Find(bad));
    }
    EXPECT_FALSE(VoiceCheckCache::Read((dir / "none").string()).Find(bad));
}

TEST(VoiceCheckTest, FoldersAreSortedByWhatTheCacheSaysWithoutChecking)
{
    TempDir dir;
    const VoiceFolder good = MadeVoice(dir / "good");
    const VoiceFolder bad = MadeVoice(dir / "bad");
    const VoiceFolder changed = MadeVoice(dir / "changed");
    const VoiceFolder fresh = MadeVoice(dir / "fresh");
    // Without a model it is no voice at all, so it must not land among the unchecked ones.
    std::filesystem::create_directories(dir / "empty");
    VoiceCheckCache cache;
    cache.Keep(good, Usable());
    cache.Keep(bad, Failed({engine::WorkerEnd::How::Exited, 3}, "broken"));
    cache.Keep(changed, Usable());
    // The lexicon grows from 4 to 8 bytes after its check was kept, so that check no longer counts
    // and the voice is unchecked again, like the fresh one.
    WriteBytes(dir / "changed" / "lexicon.txt", "x a\ny b\n");

    std::vector<VoiceFolder> folders;
    // Examined anew, as the VoiceFolder values above still carry the sizes from before the change.
    for (const char* name : {"bad", "changed", "empty", "fresh", "good"})
        folders.push_back(ExamineVoiceFolder((dir / name).string()));
    const CachedVoices sorted = SortByCache(folders, cache);
    // Each name is followed by a space, hence the space at the end of the expected texts.
    auto names = [](const std::vector<VoiceFolder>& voices) {
        std::string text;
        for (const VoiceFolder& voice : voices)
            text += voice.name + " ";
        return text;
    };
    EXPECT_EQ(names(sorted.usable), "good ");
    EXPECT_EQ(names(sorted.unchecked), "changed fresh ");
    EXPECT_EQ(names(sorted.unrecognised), "empty ");
    ASSERT_EQ(sorted.failed.size(), 1u);
    EXPECT_EQ(sorted.failed[0].first.name, "bad");
    EXPECT_EQ(Summary(sorted.failed[0].second), "exit 3: broken");
}
