// tembrix-cli with natural voices a user added, run as a user runs it: a tiny
// voice of each family (tests/engine/voices/) in the user's data folder,
// listed by `voices` a speaker an entry and converted into every file type
// with chapter marks; a conversion that stopped is not resumed once the
// voice's files have changed.

#include "support/Audio.h"
#include "support/CliRunner.h"
#include "support/Environment.h"
#include "support/Corpus.h"
#include "support/Process.h"
#include "support/TinyVoices.h"

#include <gtest/gtest.h>

#include <csignal>

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

// A user's data and cache folders, holding a tiny voice of two speakers.
struct UserWithVoice {
    TempDir dir;
    std::map<std::string, std::string> environment = {{"XDG_DATA_HOME", (dir / "data").string()},
                                                      {"XDG_CACHE_HOME", (dir / "cache").string()}};
    fs::path voice = dir / "data" / "tembrix" / "voices" / "tiny";

    std::string Made() { return MakeTinyVits(voice, {"--speakers", "2"}); }
    ProcessResult Run(const std::vector<std::string>& args) { return Cli(args, "", environment); }
};

}  // namespace

TEST(NaturalVoiceConvertTest, AVoiceOfEachFamilyIsListedAndConvertsIntoEveryFileType)
{
    UserWithVoice user;
    for (const std::string& family : kTinyFamilies)
        ASSERT_EQ(MakeTinyVoiceOfFamily(family, user.voice.parent_path()), "") << family;
    const ProcessResult listed = user.Run({"voices"});
    ASSERT_EQ(listed.exitStatus, 0) << listed.err;
    EXPECT_EQ(Contains(listed.out, "\nneural:kokoro\t中文（kokoro）\nneural:matcha\t中文（matcha）\n"
                                   "neural:vits:0\t中文（vits，说话人 0）\nneural:vits:1\t中文（vits，说话人 1）\n"),
              "");
    EXPECT_EQ(listed.out.rfind("cmn-latn-pinyin\t", 0), 0u) << "the default voice stays first";
    EXPECT_EQ(listed.err, "");

    WriteBytes(user.dir / "book.txt", "第1章 银行\n银行行长说，第2章很重要。\n第2章 很好\n很好。hello world！\n");
    for (const char* voice : {"neural:vits:1", "neural:matcha", "neural:kokoro"}) {
        const fs::path wav = user.dir / "book.wav";
        const ProcessResult made =
            user.Run({"convert", "-q", "--voice", voice, "-o", wav.string(), (user.dir / "book.txt").string()});
        ASSERT_EQ(made.exitStatus, 0) << voice << ": " << made.err;
        const double seconds = DecodedSeconds(wav);
        ASSERT_GT(seconds, 3.0) << voice << ": the words and the pauses";
        for (const char* type : {"mp3", "opus", "ogg", "flac", "m4b"}) {
            const fs::path file = user.dir / (std::string("book.") + type);
            const ProcessResult converted = user.Run({"convert", "-q", "--voice", voice, "--subtitles", "lrc", "-o",
                                                      file.string(), (user.dir / "book.txt").string()});
            ASSERT_EQ(converted.exitStatus, 0) << voice << " " << type << ": " << converted.err;
            EXPECT_NEAR(DecodedSeconds(file), seconds, 0.1) << voice << " " << type;
            const auto chapters = ChaptersOf(file);
            ASSERT_EQ(chapters.size(), 2u) << voice << " " << type;
            EXPECT_EQ(chapters[0].second, "第1章 银行") << voice << " " << type;
            EXPECT_EQ(chapters[1].second, "第2章 很好") << voice << " " << type;
            EXPECT_GT(chapters[1].first, 1.0) << voice << " " << type;
            EXPECT_EQ(Contains(ReadBytes(user.dir / "book.lrc"), "很重要。"), "") << voice << " " << type;
        }
    }
    const ProcessResult unknown = user.Run({"convert", "--voice", "neural:vits:2", (user.dir / "book.txt").string()});
    EXPECT_EQ(unknown.exitStatus, 2);
    EXPECT_EQ(Contains(unknown.err, "there is no voice \"neural:vits:2\""), "");
}

TEST(NaturalVoiceConvertTest, AConversionIsNotResumedWithAVoiceWhoseFilesChanged)
{
    UserWithVoice user;
    ASSERT_EQ(user.Made(), "");
    std::string book;
    for (int chapter = 1; chapter <= 3000; ++chapter)
        book += "第" + std::to_string(chapter) + "章\n银行行长说，很重要。\n";
    WriteBytes(user.dir / "book.txt", book);
    const std::vector<std::string> convert = {"convert", "-q", "--chapters", "--jobs", "1", "--voice", "neural:tiny:0",
                                              "-o", (user.dir / "bk").string(), (user.dir / "book.txt").string()};

    // Stopped, as by a power cut, after its first file.
    std::vector<std::string> argv = {kCli.string()};
    argv.insert(argv.end(), convert.begin(), convert.end());
    int pid = -1;
    {
        // The environment of a started program is this process's own.
        ScopedEnvironment data("XDG_DATA_HOME", user.environment["XDG_DATA_HOME"]);
        ScopedEnvironment cache("XDG_CACHE_HOME", user.environment["XDG_CACHE_HOME"]);
        pid = StartProcess(argv);
    }
    ASSERT_GT(pid, 0);
    const fs::path record = user.dir / "bk" / ".tembrix-resume";
    const bool stopped = WaitUntil([&] { return ReadBytes(record).find("\ndone 1 ") != std::string::npos; }, 60);
    kill(pid, SIGKILL);
    WaitForExit(pid);
    ASSERT_TRUE(stopped);
    EXPECT_EQ(Contains(ReadBytes(record), "voice model"), "");

    // The same voice's name, another voice: its lexicon has changed.
    WriteBytes(user.voice / "lexicon.txt", ReadBytes(user.voice / "lexicon.txt") + "world w o3\n");
    std::vector<std::string> resume = convert;
    resume.push_back("--resume");
    const ProcessResult refused = user.Run(resume);
    EXPECT_EQ(refused.exitStatus, 2);
    EXPECT_EQ(Contains(refused.err, "its voice model differs from the run that stopped"), "");
}
