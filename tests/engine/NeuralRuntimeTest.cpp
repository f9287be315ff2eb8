// The runtime of natural voices: the pinned library is found in the build
// tree beside the test program, as a program finds it beside itself, and
// speaks a tiny voice; anything else in its place — nothing, a file that is no
// library, a library of another version or one lacking functions, the library
// without the ONNX Runtime beside it — is refused with its reason as a value.

#include "engine/neural/NeuralRuntime.h"
#include "support/Corpus.h"
#include "support/Process.h"
#include "support/TinyVoices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

using namespace engine::neural;
using namespace testsupport;

// The ONNX Runtime keeps what it learns of the processor for the life of the
// process in memory it never frees, and the eSpeak NG built into the runtime's
// library the voice it was set to for Kokoro's English: not leaks of ours, in
// a build with the address sanitizer.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libonnxruntime.so\nleak:libsherpa-onnx-c-api.so\n";
}

namespace {

// The runtime the build copied from the set-up step's cache, or a reason to skip.
bool PinnedRuntimeBuilt()
{
    return std::filesystem::exists(NeuralRuntimeLibraryPath());
}

#define SKIP_WITHOUT_RUNTIME()                                                                                     \
    if (!PinnedRuntimeBuilt())                                                                                     \
    GTEST_SKIP() << "the runtime of natural voices was not fetched (scripts/fetch-neural-runtime.sh), so "        \
                 << NeuralRuntimeLibraryPath() << " is not there"

TEST(NeuralRuntimeTest, PinnedRuntimeFromTheBuildTreeIsAccepted)
{
    SKIP_WITHOUT_RUNTIME();
    const RuntimeLoad load = LoadNeuralRuntime();
    ASSERT_TRUE(load.Ok()) << static_cast<int>(load.problem) << " " << load.detail;
    EXPECT_EQ(load.runtime->version, kSherpaOnnxVersion);
    EXPECT_FALSE(load.runtime->gitId.empty());
    EXPECT_EQ(load.runtime->path, NeuralRuntimeLibraryPath());
    EXPECT_EQ(std::filesystem::path(load.runtime->path).parent_path().filename(), "tembrix");
}

TEST(NeuralRuntimeTest, WhatIsNotThePinnedRuntimeIsRefusedWithItsReason)
{
    TempDir dir;
    {
        std::ofstream(dir / "libsherpa-onnx-c-api.so") << "not a library\n";
    }
    struct Case {
        const char* what;
        std::string path;
        RuntimeProblem problem;
        std::string detail;  // empty: any
    };
    const Case cases[] = {
        {"nothing there", (dir / "missing" / "libsherpa-onnx-c-api.so").string(), RuntimeProblem::Missing, ""},
        {"a file that is no library", (dir / "libsherpa-onnx-c-api.so").string(), RuntimeProblem::CannotLoad, ""},
        {"another version", TEMBRIX_RUNTIME_OTHER_VERSION, RuntimeProblem::OtherVersion, "0.0.1"},
        {"the pinned version lacking functions", TEMBRIX_RUNTIME_INCOMPLETE, RuntimeProblem::MissingFunction,
         "SherpaOnnxGetGitSha1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RuntimeLoad load = LoadNeuralRuntime(c.path);
        EXPECT_FALSE(load.Ok());
        EXPECT_EQ(load.runtime, nullptr);
        EXPECT_EQ(load.problem, c.problem);
        EXPECT_EQ(load.path, c.path);
        if (c.detail.empty())
            EXPECT_EQ(load.detail.empty(), c.problem == RuntimeProblem::Missing) << load.detail;
        else
            EXPECT_EQ(load.detail, c.detail);
        // Asked again, it says the same.
        EXPECT_EQ(LoadNeuralRuntime(c.path).problem, c.problem);
    }
}

TEST(NeuralRuntimeTest, RuntimeWithoutTheOnnxRuntimeBesideItIsRefused)
{
    SKIP_WITHOUT_RUNTIME();
    TempDir dir;
    const auto alone = dir / "libsherpa-onnx-c-api.so";
    std::filesystem::copy_file(NeuralRuntimeLibraryPath(), alone);
    const RuntimeLoad load = LoadNeuralRuntime(alone.string());
    EXPECT_EQ(load.problem, RuntimeProblem::CannotLoad);
    EXPECT_NE(load.detail.find("libonnxruntime.so"), std::string::npos) << load.detail;
}

// A voice of the VITS family made at test time, whose audio holds each token
// id it was given as a level of id / 1000 for four samples.
TEST(NeuralRuntimeTest, TinyVitsVoiceSpeaksTheTokensItsLexiconMapsTo)
{
    SKIP_WITHOUT_RUNTIME();
    const RuntimeLoad load = LoadNeuralRuntime();
    ASSERT_TRUE(load.Ok()) << load.detail;
    const SherpaOnnxFunctions& api = load.runtime->api;

    // Private-use characters stand for toned syllables, as the front end will
    // send them; the voice's lexicon maps each to the model's tokens.
    const std::string ni = "\xee\x80\x80";   // U+E000
    const std::string hao = "\xee\x80\x81";  // U+E001
    TempDir dir;
    const ProcessResult made = RunProcess({"/usr/bin/python3", TinyVitsScript(), dir.path().string(),
                                           "_=0", "ni3=17", "hao3=42", "--", ni + "=ni3", hao + "=hao3,ni3"},
                                          "");
    ASSERT_EQ(made.exitStatus, 0) << made.err;

    const std::string model = (dir / "model.onnx").string();
    const std::string tokens = (dir / "tokens.txt").string();
    const std::string lexicon = (dir / "lexicon.txt").string();
    SherpaOnnxOfflineTtsConfig config{};
    config.model.vits.model = model.c_str();
    config.model.vits.tokens = tokens.c_str();
    config.model.vits.lexicon = lexicon.c_str();
    config.model.num_threads = 1;
    const SherpaOnnxOfflineTts* tts = api.CreateOfflineTts(&config);
    ASSERT_NE(tts, nullptr);
    EXPECT_EQ(api.OfflineTtsSampleRate(tts), 16000);
    EXPECT_EQ(api.OfflineTtsNumSpeakers(tts), 1);

    SherpaOnnxGenerationConfig generation{};
    generation.silence_scale = 1;  // every sample as the model made it
    generation.speed = 1;
    const std::string text = ni + hao + ni;
    const SherpaOnnxGeneratedAudio* audio =
        api.OfflineTtsGenerateWithConfig(tts, text.c_str(), &generation, nullptr, nullptr);
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->sample_rate, 16000);
    std::vector<long> levels;
    for (int32_t i = 0; i < audio->n; ++i)
        levels.push_back(std::lround(audio->samples[i] * 1000));
    const std::vector<long> expected = {17, 17, 17, 17, 42, 42, 42, 42, 17, 17, 17, 17, 17, 17, 17, 17};
    EXPECT_EQ(levels, expected);
    api.DestroyOfflineTtsGeneratedAudio(audio);

    // A file the configuration names that is not there: no voice, and no end of the process.
    const std::string missing = (dir / "missing.onnx").string();
    config.model.vits.model = missing.c_str();
    EXPECT_EQ(api.CreateOfflineTts(&config), nullptr);
    api.DestroyOfflineTts(tts);
}

}  // namespace
