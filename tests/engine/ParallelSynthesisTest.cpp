// A long text spoken into a file is synthesised by worker processes: the audio
// is the same as with one engine, in text order, and the workers end with the
// text when one of them fails, hangs or the speech is stopped; the failure
// says how the worker ended. A worker of another build is refused, and the
// text is synthesised in the program.

#include "engine/files/AudioFile.h"
#include "engine/BuildIdentity.h"
#include "engine/synthesis/SynthesisWorkers.h"
#include "support/Audio.h"
#include "support/EngineSpeech.h"
#include "support/Corpus.h"
#include "support/Environment.h"
#include "support/Process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>

using namespace testsupport;

namespace {

constexpr const char* kWorker = "tembrix-speech-worker";

std::u16string Repeat(const std::u16string& text, int times)
{
    std::u16string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// Sentences without commas whose lengths differ, so that the lengths of the
// stretches of speech between the pauses show their order.
std::u16string SentencesOfDifferentLengths()
{
    const std::u16string words = u"天下大势分久必合合久必分周末七国分争并入于秦及秦灭之后楚汉分争又并入于汉"
                                 u"汉朝自高祖斩白蛇而起义一统天下后来光武中兴传至献帝遂分为三国";
    std::u16string text;
    for (int length : {6, 30, 12, 44, 18, 36, 9, 26, 50, 15, 33, 21, 40, 8, 28, 47, 11, 24})
        text += words.substr(0, static_cast<std::size_t>(length)) + (length % 3 ? u"。" : u"有3个人说OK。");
    return text;
}

// The lengths, in 10 ms windows, of the stretches of speech between pauses of
// a quarter second or more.
std::vector<int> SentenceLengths(const std::vector<short>& samples)
{
    constexpr std::size_t window = 220;
    std::vector<int> lengths;
    int speech = 0, silence = 0;
    for (std::size_t start = 0; start + window <= samples.size(); start += window) {
        int peak = 0;
        for (std::size_t i = start; i < start + window; ++i)
            peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
        if (peak > 300) {
            if (silence >= 25 && speech > 0) {
                lengths.push_back(speech);
                speech = 0;
            }
            speech += 1 + (speech > 0 ? silence : 0);
            silence = 0;
        } else {
            ++silence;
        }
    }
    if (speech > 0)
        lengths.push_back(speech);
    return lengths;
}

void ExpectSameSentences(const std::vector<int>& one, const std::vector<int>& many, const char* name)
{
    ASSERT_EQ(many.size(), one.size()) << name;
    for (std::size_t i = 0; i < one.size(); ++i)
        EXPECT_NEAR(many[i], one[i], 3 + one[i] / 20) << name << ", sentence " << i;
}

const engine::AudioFormat kMono = engine::PcmFormat(22050, 16, 1);

class ParallelSynthesisTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(engine::SynthesisWorkerProgram().empty());
        // A test program left from an earlier build refuses the worker built since.
        const engine::WorkerProgramCheck check = engine::CheckSynthesisWorkerProgram(engine::SynthesisWorkerProgram());
        ASSERT_EQ(check.outcome, engine::WorkerProgramCheck::Outcome::Starts)
            << "the worker is of build " << check.identity << ", this test program of " << engine::BuildIdentity()
            << ": build both again";
    }
};

// Starts speaking a long text into `path` with two workers, and waits until
// both run and the file has grown past a megabyte.
struct LongSpeech {
    std::shared_ptr<engine::Voice> voice;
    std::shared_ptr<engine::AudioFile> file;
};

LongSpeech StartLongSpeech(const std::filesystem::path& path, const engine::VoiceOptions& options)
{
    LongSpeech speech{MakeEngineVoice(options), nullptr};
    engine::Result<std::shared_ptr<engine::AudioFile>> file =
        engine::AudioFile::Create(path.string(), engine::FileType::Wav, kMono);
    if (!speech.voice || !file.Ok())
        return {};
    speech.file = file.Value();
    if (!speech.voice->Speak(LongText(40000), speech.file).Ok())
        return {};
    if (!WaitUntil([] { return ChildProcesses(kWorker).size() == 2; }) ||
        !WaitUntil([&] { return std::filesystem::file_size(path) > 1000000; }))
        return {};
    return speech;
}

engine::VoiceOptions TwoWorkers()
{
    engine::VoiceOptions options;
    options.synthesisJobs = 2;
    return options;
}

}  // namespace

TEST_F(ParallelSynthesisTest, WorkersGiveTheSameAudioInTextOrder)
{
    const struct Row {
        const char* name;
        std::u16string text;
        bool sentencesInOrder;
    } rows[] = {
        {"sentences of different lengths, numbers and English words", SentencesOfDifferentLengths(), true},
        {"one long sentence without a sentence end", Repeat(u"我们一起去公园散步看花", 50), false},
        {"a text shorter than a piece", u"你好，世界。", true},
    };
    TempDir dir;
    for (const Row& row : rows) {
        std::shared_ptr<engine::Voice> single = MakeEngineVoice(1);
        ASSERT_TRUE(SpeakIntoWav(*single, dir / "single.wav", kMono, row.text).Ok()) << row.name;
        single.reset();

        std::shared_ptr<engine::Voice> parallel = MakeEngineVoice(2);
        ASSERT_TRUE(SpeakIntoWav(*parallel, dir / "parallel.wav", kMono, row.text).Ok()) << row.name;
        // Every text for a file is read by workers, a short one too; they
        // stay for the voice's next text, and end with the voice.
        EXPECT_FALSE(ChildProcesses(kWorker).empty()) << row.name;
        parallel.reset();
        EXPECT_TRUE(ChildProcesses(kWorker).empty()) << row.name;

        const std::vector<short> one = ReadSamples(dir / "single.wav");
        const std::vector<short> many = ReadSamples(dir / "parallel.wav");
        ASSERT_GT(one.size(), 22050u) << row.name;
        // Every piece is the same engine call wherever it runs, so a piece out
        // of place or a block lost or doubled shows as a difference.
        EXPECT_NEAR(static_cast<double>(many.size()), static_cast<double>(one.size()), one.size() * 0.005) << row.name;
        // eSpeak NG carries a little state from one call to the next, so the
        // samples differ slightly with the engine a piece meets; the length
        // and the order of the sentences do not.
        EXPECT_EQ(SentenceLengths(many).size(), SentenceLengths(one).size()) << row.name;
        if (row.sentencesInOrder)
            ExpectSameSentences(SentenceLengths(one), SentenceLengths(many), row.name);
    }
}

TEST_F(ParallelSynthesisTest, AKilledOrHungWorkerFailsTheTextAndLeavesNoWorkerBehind)
{
    engine::VoiceOptions hangsSoon = TwoWorkers();
    hangsSoon.workerHangTimeout = std::chrono::milliseconds(1500);
    using How = engine::WorkerEnd::How;
    const struct Row {
        const char* what;
        int signal;
        engine::VoiceOptions options;
        bool readerOnly;  // the signal reaches only the process reading the text
        How how;          // what the failure says
    } rows[] = {
        {"killed", SIGKILL, TwoWorkers(), false, How::Signalled},
        // A crash in the reader (SIGUSR1 ends it as a crash would, leaving no core).
        {"its reader ended by a signal", SIGUSR1, TwoWorkers(), true, How::Signalled},
        {"stopped: silent past the pool's hang timeout", SIGSTOP, hangsSoon, false, How::Silent},
    };
    for (const Row& row : rows) {
        TempDir dir;
        const LongSpeech speech = StartLongSpeech(dir / "failed.wav", row.options);
        ASSERT_TRUE(speech.voice) << row.what;

        // A worker reads each text in a process of its own, forked from it:
        // the signal goes to both, as a hang or a crash may come in either.
        const int worker = ChildProcesses(kWorker).front();
        const std::vector<int> readers = ChildProcesses(kWorker, worker);
        ASSERT_FALSE(readers.empty()) << row.what;
        if (!row.readerOnly)
            kill(worker, row.signal);
        for (const int reader : readers)
            kill(reader, row.signal);
        const engine::Result<> spoken = speech.voice->WaitUntilDone();
        ASSERT_FALSE(spoken.Ok()) << row.what;
        EXPECT_EQ(spoken.GetError().failure, engine::Failure::WorkerFailed) << row.what;
        EXPECT_TRUE(ChildProcesses(kWorker).empty()) << row.what;
        // The failure says how the worker ended: by the signal, whichever of
        // its processes got it, or stopped by the pool once it had been
        // silent too long.
        const engine::WorkerEnd end = engine::WorkerEndOf(spoken.GetError());
        EXPECT_EQ(end.how, row.how) << row.what << ": " << spoken.GetError().detail;
        if (row.how == How::Signalled) {
            EXPECT_EQ(end.number, row.signal) << row.what;
        } else {
            EXPECT_GT(end.number, 1500) << row.what;
        }

        // What was written before the failure is a whole file.
        EXPECT_TRUE(speech.file->Close().Ok()) << row.what;
        const WavInfo failed = ReadWav(dir / "failed.wav");
        ASSERT_TRUE(failed.opened) << row.what;
        EXPECT_GT(failed.seconds, 10.0) << row.what;
        EXPECT_EQ(failed.decodedFrames, failed.frames) << row.what;

        // The next text starts new workers.
        EXPECT_TRUE(SpeakIntoWav(*speech.voice, dir / "after.wav", kMono, LongText(1000)).Ok()) << row.what;
        EXPECT_FALSE(ChildProcesses(kWorker).empty()) << row.what;
    }
}

TEST_F(ParallelSynthesisTest, StoppingTheSpeechStopsEveryWorker)
{
    TempDir dir;
    const LongSpeech speech = StartLongSpeech(dir / "stopped.wav", TwoWorkers());
    ASSERT_TRUE(speech.voice);

    speech.voice->Purge();
    EXPECT_TRUE(speech.voice->WaitUntilDone().Ok());
    EXPECT_TRUE(ChildProcesses(kWorker).empty());
    EXPECT_TRUE(speech.file->Close().Ok());
    const WavInfo stopped = ReadWav(dir / "stopped.wav");
    ASSERT_TRUE(stopped.opened);
    EXPECT_EQ(stopped.decodedFrames, stopped.frames);
}

TEST_F(ParallelSynthesisTest, AWorkerOfAnotherBuildIsRefusedAndTheTextIsSynthesisedHere)
{
    // The same worker program, made with another build's identity.
    const engine::WorkerProgramCheck other = engine::CheckSynthesisWorkerProgram(TEMBRIX_OTHER_BUILD_WORKER);
    EXPECT_EQ(other.outcome, engine::WorkerProgramCheck::Outcome::OtherBuild);
    EXPECT_EQ(other.version, engine::kSynthesisProtocolVersion);
    EXPECT_EQ(other.identity, "0.9.0+0123456789abcdef");
    EXPECT_NE(other.identity, engine::BuildIdentity());
    // A worker of the first protocol said Ready with nothing after it: the
    // record's kind and a length of 0, in the host's byte order.
    TempDir dir;
    const std::uint32_t ready[2] = {static_cast<std::uint32_t>(engine::ReplyKind::Ready), 0};
    WriteBytes(dir / "ready", std::string(reinterpret_cast<const char*>(ready), sizeof ready));
    const std::filesystem::path firstProtocol = dir / "first-protocol-worker";
    WriteBytes(firstProtocol, "#!/bin/sh\ncat '" + (dir / "ready").string() + "' >&0\nexec sleep 60\n");
    std::filesystem::permissions(firstProtocol, std::filesystem::perms::owner_all);
    const engine::WorkerProgramCheck first = engine::CheckSynthesisWorkerProgram(firstProtocol.string());
    EXPECT_EQ(first.outcome, engine::WorkerProgramCheck::Outcome::OtherBuild);
    EXPECT_EQ(first.version, 1u);
    EXPECT_EQ(first.identity, "");
    EXPECT_TRUE(ChildProcesses(kWorker).empty());

    // A voice given it synthesises every text in the program, as without a
    // worker, and the speech is the same as a worker's.
    engine::VoiceOptions options = TwoWorkers();
    options.workerProgram = TEMBRIX_OTHER_BUILD_WORKER;
    std::shared_ptr<engine::Voice> refusing = MakeEngineVoice(options);
    const std::u16string text = SentencesOfDifferentLengths();
    for (const char* name : {"first.wav", "second.wav"}) {
        ASSERT_TRUE(SpeakIntoWav(*refusing, dir / name, kMono, text).Ok()) << name;
        EXPECT_TRUE(ChildProcesses(kWorker).empty()) << name;
    }
    std::shared_ptr<engine::Voice> single = MakeEngineVoice(1);
    ASSERT_TRUE(SpeakIntoWav(*single, dir / "single.wav", kMono, text).Ok());
    const std::vector<short> here = ReadSamples(dir / "second.wav");
    const std::vector<short> worker = ReadSamples(dir / "single.wav");
    EXPECT_NEAR(static_cast<double>(here.size()), static_cast<double>(worker.size()), worker.size() * 0.005);
    ExpectSameSentences(SentenceLengths(worker), SentenceLengths(here), "synthesised here");
}

TEST(SynthesisWorkerProgramTest, TheWorkerProgramIsFoundAsTheProgramStarts)
{
    // Each test runs in a process of its own: this is the first time it is
    // asked for. What changes after the start (here the variable that names
    // the worker; for an installed program, a package upgrade) is not seen.
    const ScopedEnvironment later("TEMBRIX_SPEECH_WORKER", TEMBRIX_OTHER_BUILD_WORKER);
    const std::filesystem::path bin = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    EXPECT_EQ(engine::SynthesisWorkerProgram(),
              (bin / ".." / "libexec" / "tembrix" / "tembrix-speech-worker").lexically_normal().string());
}
