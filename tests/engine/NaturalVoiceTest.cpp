// Natural voices as the program offers and speaks them: the folders found
// and checked by the real worker program (a broken voice left out with its
// reason, the program unharmed), one voice a speaker, texts read through the
// front end and said by the worker processes at the voice's own rate with
// the engine's pauses, a preview whose workers keep the voice loaded, and
// the split of the cores a voice's size leaves.

#include "engine/device/DeviceOutput.h"
#include "engine/files/AudioFile.h"
#include "engine/neural/NeuralRuntime.h"
#include "engine/neural/VoiceCheckCache.h"
#include "engine/neural/VoiceFolders.h"
#include "engine/voice/NaturalVoices.h"
#include "engine/voice/Voice.h"
#include "platform/base/InstalledFiles.h"
#include "platform/base/Utf.h"
#include "support/Audio.h"
#include "support/Corpus.h"
#include "support/Process.h"
#include "support/TinyVoices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace testsupport;
namespace neural = engine::neural;

namespace {

#define SKIP_WITHOUT_RUNTIME()                                                                                     \
    if (!std::filesystem::exists(neural::NeuralRuntimeLibraryPath()))                                             \
    GTEST_SKIP() << "the runtime of natural voices was not fetched (scripts/fetch-neural-runtime.sh)"

std::string Worker()
{
    return InstalledFilePath(InstalledFolder::Programs, "tembrix-speech-worker");
}

// The folders of `data`/voices/ as the program finds them, checked with
// `worker` within `bound`, with no cache of checks before.
engine::NaturalVoiceList Find(const std::filesystem::path& data, const std::string& worker,
                              std::optional<std::chrono::milliseconds> bound = std::nullopt)
{
    neural::VoiceCheckCache cache;
    engine::NaturalVoiceSearch search;
    search.bound = bound;
    return engine::FindNaturalVoices(neural::FindVoiceFolders({data.string()}), cache, worker, search);
}

// A voice of two speakers, checked and found as the program finds it.
std::vector<engine::VoiceInfo> TwoSpeakers(const TempDir& data)
{
    EXPECT_EQ(MakeTinyVits(data / "voices" / "tiny", {"--speakers", "2"}), "");
    const engine::NaturalVoiceList found = Find(data.path(), Worker());
    EXPECT_EQ(found.voices.size(), 2u);
    return found.voices;
}

// The samples of a 16 kHz mono WAV file a voice spoke `text` into.
std::vector<std::int16_t> Spoken(engine::Voice& voice, const std::u16string& text, const std::filesystem::path& path)
{
    {
        // The voice's release of the file, once it has spoken, is its last and closes it.
        auto file = engine::AudioFile::Create(path.string(), engine::FileType::Wav, engine::PcmFormat(16000, 16, 1));
        EXPECT_TRUE(file.Ok());
        if (!file.Ok())
            return {};
        EXPECT_TRUE(voice.Speak(text, file.Value()).Ok());
    }
    const engine::Result<> done = voice.WaitUntilDone();
    EXPECT_TRUE(done.Ok()) << done.GetError().detail;
    const std::vector<short> samples = ReadSamples(path);
    return {samples.begin(), samples.end()};
}

}  // namespace

TEST(NaturalVoiceTest, CoresAreSharedOutByTheVoicesSizeAndTheMemory)
{
    constexpr std::uint64_t MB = 1 << 20;
    const struct {
        std::uint64_t model;
        unsigned jobs, cores;
        std::uint64_t available;
        unsigned workers, threads;
    } cases[] = {
        {120 * MB, 0, 2, 16384 * MB, 2, 1},   // one a core, as measured fastest
        {120 * MB, 0, 16, 16384 * MB, 16, 1},
        {120 * MB, 1, 8, 16384 * MB, 1, 8},   // --jobs 1: the cores go to its threads
        {330 * MB, 0, 16, 4096 * MB, 4, 4},   // half of 4 GiB holds four of 460 MB
        {2000 * MB, 0, 8, 1024 * MB, 1, 8},   // one at least, whatever the memory
        {120 * MB, 0, 4, 0, 4, 1},            // memory not known
    };
    for (const auto& c : cases) {
        const engine::NaturalVoiceSplit split = engine::SplitForNaturalVoice(c.model, c.jobs, c.cores, c.available);
        EXPECT_EQ(split.workers, c.workers) << c.model / MB << " MB, " << c.cores << " cores";
        EXPECT_EQ(split.threads, c.threads) << c.model / MB << " MB, " << c.cores << " cores";
    }
}

// Each broken voice is left out with its reason, the good one offered a
// voice a speaker; none of them stops this process.
TEST(NaturalVoiceTest, BrokenVoicesAreLeftOutWithTheirReason)
{
    SKIP_WITHOUT_RUNTIME();
    TempDir data;
    const std::filesystem::path voices = data / "voices";
    ASSERT_EQ(MakeTinyVits(voices / "good", {"--speakers", "2"}), "");
    std::ofstream(voices / "good" / "tembrix-voice.txt") << "name=小小\nspeaker.1=乙\n";
    for (const char* name : {"corrupt", "notokens", "nolexicon", "nosamplerate", "wronginputs", "huge"})
        ASSERT_EQ(MakeTinyVits(voices / name, std::string(name) == "nosamplerate"  ? std::vector<std::string>{"--broken", "sample_rate"}
                                              : std::string(name) == "wronginputs" ? std::vector<std::string>{"--broken", "inputs"}
                                                                                    : std::vector<std::string>{}),
                  "");
    WriteBytes(voices / "corrupt" / "model.onnx", "not a model at all");
    std::filesystem::remove(voices / "notokens" / "tokens.txt");
    std::filesystem::remove(voices / "nolexicon" / "lexicon.txt");
    std::filesystem::resize_file(voices / "huge" / "model.onnx", std::uint64_t{2} << 30);  // sparse
    std::filesystem::create_directory_symlink(voices / "loop", voices / "loop");

    const engine::NaturalVoiceList found = Find(data.path(), Worker());
    std::vector<std::string> offered;
    for (const engine::VoiceInfo& voice : found.voices)
        offered.push_back(voice.id + " " + Utf16ToUtf8(voice.chineseName));
    EXPECT_EQ(offered, (std::vector<std::string>{"neural:good:0 小小（说话人 0）", "neural:good:1 小小（乙）"}));
    ASSERT_EQ(found.voices.size(), 2u);
    EXPECT_EQ(found.voices[1].natural->speaker, 1u);
    EXPECT_EQ(found.voices[1].natural->sampleRate, 16000u);

    std::map<std::string, neural::VoiceFolderProblem> unrecognised;
    for (const neural::VoiceFolder& folder : found.unrecognised)
        unrecognised[folder.name] = folder.problem;
    EXPECT_EQ(unrecognised, (std::map<std::string, neural::VoiceFolderProblem>{
                                {"huge", neural::VoiceFolderProblem::TooLarge},
                                {"loop", neural::VoiceFolderProblem::CannotRead},
                                {"nolexicon", neural::VoiceFolderProblem::NoLexicon},
                                {"notokens", neural::VoiceFolderProblem::NoTokens}}));
    // The loader's own words, or how it ended the checker.
    std::map<std::string, std::string> failed;
    for (const auto& [folder, check] : found.failed)
        failed[folder.name] = check.reason + " / " + WorkerFailure(check.end).detail;
    ASSERT_EQ(failed.size(), 3u) << ::testing::PrintToString(failed);
    for (const char* name : {"corrupt", "nosamplerate", "wronginputs"}) {
        ASSERT_TRUE(failed.count(name)) << name;
        EXPECT_NE(failed[name], " / ") << name << ": no reason";
    }
    EXPECT_NE(failed["nosamplerate"].find("sample_rate"), std::string::npos) << failed["nosamplerate"];
    EXPECT_TRUE(found.notChecked.empty());
    EXPECT_FALSE(found.noWorker);
}

// The window checks within a bound: a check not done by then leaves its
// folder out, to be checked by tembrix-cli; without a worker of this build
// nothing is checked or offered.
TEST(NaturalVoiceTest, FoldersNotCheckedInTimeOrWithoutAWorkerAreLeftOut)
{
    TempDir data;
    ASSERT_EQ(MakeTinyVits(data / "voices" / "slow"), "");
    // A worker that starts as the real one and hangs when it checks a voice.
    const std::filesystem::path slow = data / "slow-worker.sh";
    WriteBytes(slow, "#!/bin/sh\n[ \"$1\" = --check-voice ] && exec sleep 600\nexec '" + Worker() + "' \"$@\"\n");
    std::filesystem::permissions(slow, std::filesystem::perms::owner_all);
    const auto started = std::chrono::steady_clock::now();
    const engine::NaturalVoiceList bounded = Find(data.path(), slow.string(), std::chrono::milliseconds(1500));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
    EXPECT_TRUE(bounded.voices.empty());
    ASSERT_EQ(bounded.notChecked.size(), 1u);
    EXPECT_EQ(bounded.notChecked[0].name, "slow");
    EXPECT_TRUE(bounded.failed.empty());

    const engine::NaturalVoiceList none = Find(data.path(), "/nonexistent/tembrix-speech-worker");
    EXPECT_TRUE(none.voices.empty());
    ASSERT_TRUE(none.noWorker);
    EXPECT_EQ(none.noWorker->outcome, engine::WorkerProgramCheck::Outcome::CannotStart);
    EXPECT_TRUE(none.notChecked.empty());
}

// The front end reads; the voice's speaker says each syllable's tokens, the
// user's word as the entry says, "hello" from its lexicon and "world" with
// eSpeak NG's English; each clause is followed by the engine's pause, at the
// voice's rate. Two workers share the clauses.
TEST(NaturalVoiceTest, TextIsSaidAsTheFrontEndReadsItWithTheEnginesPauses)
{
    SKIP_WITHOUT_RUNTIME();
    TempDir data;
    const std::vector<engine::VoiceInfo> voices = TwoSpeakers(data);
    ASSERT_EQ(voices.size(), 2u);
    engine::VoiceOptions options;
    options.synthesisJobs = 2;
    auto voice = engine::CreateVoice(options);
    ASSERT_TRUE(voice.Ok());
    voice.Value()->SetVoice(voices[1]);
    voice.Value()->SetUserDictionary(std::make_shared<const reading::UserDictionary>(
        std::vector<reading::UserDictionaryFileEntries>{
            {"user.txt",
             std::make_shared<const std::vector<reading::UserEntry>>(
                 std::vector<reading::UserEntry>{{u"乐天", "yue4 tian1", true}}),
             0}}));
    const std::vector<std::string> tokens = TinyVitsTokens();
    const std::vector<std::int16_t> samples =
        Spoken(*voice.Value(), u"银行行长说，第2章很重要。\n乐天说hello", data / "said.wav");
    EXPECT_EQ(HeardTokens(samples, tokens, 16000),
              "1: ^ in2 #0 h ang2 #0 h ang2 #0 zh ang3 #0 sh uo1 #0 <0.25> "
              "1: d i4 #0 ^ er4 #0 zh ang1 #0 h en3 #0 zh ong4 #0 ^ iao4 #0 <0.80> "
              "1: ^ ve4 #0 t ian1 #0 sh uo1 #0 h ai1");

    // A word the voice does not know is said by eSpeak NG, not left out.
    const std::vector<std::int16_t> english = Spoken(*voice.Value(), u"说world。", data / "english.wav");
    const std::string heard = HeardTokens(english, tokens, 16000);
    EXPECT_EQ(heard.rfind("1: sh uo1 #0 ", 0), 0u) << heard;
    const std::size_t said = 3 * 3 * kTinySamplesPerToken;  // sh uo1 #0
    const std::size_t pause = 16000 * 6 / 10;
    ASSERT_GT(english.size(), said + pause);
    EXPECT_GT(english.size() - said - pause, 16000u / 5) << "a fifth of a second of English at least";
}

// A preview stopped for the next one leaves the workers running with the
// voice loaded: the next starts without loading it again.
TEST(NaturalVoiceTest, APreviewKeepsItsWorkersAndTheirVoice)
{
    SKIP_WITHOUT_RUNTIME();
    TempDir data;
    const std::vector<engine::VoiceInfo> voices = TwoSpeakers(data);
    ASSERT_FALSE(voices.empty());
    engine::VoiceOptions options;
    options.synthesisJobs = 2;
    auto voice = engine::CreateVoice(options);
    ASSERT_TRUE(voice.Ok());
    voice.Value()->SetVoice(voices[0]);
    auto device = std::make_shared<engine::DeviceOutput>();
    std::u16string longText;
    for (int i = 0; i < 200; ++i)
        longText += u"银行行长说，第2章很重要。";
    ASSERT_TRUE(voice.Value()->Speak(longText, device).Ok());
    // Both workers have started: the second takes the second clause.
    ASSERT_TRUE(WaitUntil([] { return ChildProcesses("tembrix-speech-worker").size() == 2; }));
    const std::vector<int> before = ChildProcesses("tembrix-speech-worker");
    voice.Value()->Purge();
    ASSERT_TRUE(voice.Value()->Speak(u"很重要。", device).Ok());
    const engine::Result<> done = voice.Value()->WaitUntilDone();
    EXPECT_TRUE(done.Ok()) << done.GetError().detail;
    EXPECT_EQ(ChildProcesses("tembrix-speech-worker"), before);
}
