// Natural voices read through our front end: the syllables it writes mapped
// onto each family's tokens, the third-tone change of the voices trained
// with it, and tiny voices made at test time (tests/engine/voices/) whose
// audio holds each token id that reached the model as a level, so that the
// tokens of polyphones, numbers, a user's word, English and pauses can be
// read back; and the worker's check of a voice folder, good and broken.

#include "engine/neural/NeuralSynthesizer.h"
#include "engine/neural/NeuralVoiceCheck.h"
#include "engine/neural/StandInLexicon.h"
#include "engine/neural/SyllableTokens.h"
#include "engine/neural/ToneSandhi.h"
#include "platform/base/InstalledFiles.h"
#include "platform/base/Utf.h"
#include "reading/SharedDictionary.h"
#include "support/Corpus.h"
#include "support/Process.h"
#include "support/TinyVoices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>

using namespace engine::neural;
using namespace testsupport;

namespace {

std::shared_ptr<const reading::Dictionary> TheDictionary()
{
    return reading::SharedDictionary().dictionary;
}

std::string Joined(const std::vector<std::string>& words)
{
    std::string out;
    for (const std::string& word : words)
        out += (out.empty() ? "" : " ") + word;
    return out;
}

std::vector<std::string> Split(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string word; in >> word;)
        out.push_back(word);
    return out;
}

TEST(NeuralSynthesizerTest, SyllablesMapOntoEachFamilysTokens)
{
    // aishell3's layout (icefall's pinyin_dict.py: "^" for no initial, iii
    // after zh ch sh r, ii after z c s, v after j q x, iou uei uen), a layout
    // with "y" and "w" as initials and the finals as pinyin writes them, and
    // baker's.
    auto vitsTokens = [&](const std::string& initials, const std::string& finals) {
        std::unordered_set<std::string> tokens = {"#0"};
        for (const std::string& initial : Split(initials))
            tokens.insert(initial);
        for (const std::string& final : Split(finals))
            for (char tone = '1'; tone <= '5'; ++tone)
                tokens.insert(final + tone);
        return tokens;
    };
    const std::unordered_set<std::string> aishell3 =
        vitsTokens("^ zh z h d j l s", "a ang e en er i ii iii in iou uei v ve u uo");
    // The second has r-coloured finals of its own.
    const std::unordered_set<std::string> withYw =
        vitsTokens("y w zh z h d j l s", "a ang e er i in iu ui u ue uo ar");
    const std::unordered_set<std::string> baker = {"zhang3", "de", "lv4", "er", "yin2", "nv3", "nar4"};
    const struct Case {
        VoiceFamily family;
        const std::unordered_set<std::string>* tokens;
        const char* syllable;
        const char* spelled;  // empty: not mapped
    } cases[] = {
        {VoiceFamily::Vits, &aishell3, "zhang3", "zh ang3 #0"},
        {VoiceFamily::Vits, &aishell3, "yin2", "^ in2 #0"},
        {VoiceFamily::Vits, &aishell3, "yue4", "^ ve4 #0"},
        {VoiceFamily::Vits, &aishell3, "wei4", "^ uei4 #0"},
        {VoiceFamily::Vits, &aishell3, "you3", "^ iou3 #0"},
        {VoiceFamily::Vits, &aishell3, "yo1", "^ iou1 #0"},
        {VoiceFamily::Vits, &aishell3, "zhi1", "zh iii1 #0"},
        {VoiceFamily::Vits, &aishell3, "zi4", "z ii4 #0"},
        {VoiceFamily::Vits, &aishell3, "di4", "d i4 #0"},
        {VoiceFamily::Vits, &aishell3, "ju3", "j v3 #0"},
        {VoiceFamily::Vits, &aishell3, "lv4", "l v4 #0"},
        {VoiceFamily::Vits, &aishell3, "liu2", "l iou2 #0"},
        {VoiceFamily::Vits, &aishell3, "hui4", "h uei4 #0"},
        {VoiceFamily::Vits, &aishell3, "de5", "d e5 #0"},
        {VoiceFamily::Vits, &aishell3, "r5", "^ er5 #0"},  // erhua
        {VoiceFamily::Vits, &aishell3, "er2", "^ er2 #0"},
        {VoiceFamily::Vits, &aishell3, "hm1", ""},
        {VoiceFamily::Vits, &aishell3, "ng2", "^ en2 #0"},
        {VoiceFamily::Vits, &aishell3, "shi4", ""},  // no "sh" token
        // An r-coloured syllable: by the voice's own final, else as the
        // syllable and er with the neutral tone, with no word boundary between.
        {VoiceFamily::Vits, &aishell3, "dar4", "d a4 ^ er5 #0"},
        {VoiceFamily::Vits, &aishell3, "shir4", ""},
        {VoiceFamily::Vits, &withYw, "dar4", "d ar4 #0"},
        {VoiceFamily::Matcha, &baker, "nar4", "nar4"},
        {VoiceFamily::Matcha, &baker, "zhangr3", "zhang3 er"},
        {VoiceFamily::Vits, &withYw, "yin2", "y in2 #0"},
        {VoiceFamily::Vits, &withYw, "zhi1", "zh i1 #0"},
        {VoiceFamily::Vits, &withYw, "ju3", "j u3 #0"},
        {VoiceFamily::Vits, &withYw, "liu2", "l iu2 #0"},
        {VoiceFamily::Vits, &withYw, "yue4", "y ue4 #0"},
        {VoiceFamily::Matcha, &baker, "zhang3", "zhang3"},
        {VoiceFamily::Matcha, &baker, "de5", "de"},  // the neutral tone without a digit
        {VoiceFamily::Matcha, &baker, "lv4", "lv4"},
        {VoiceFamily::Matcha, &baker, "r5", "er"},
        {VoiceFamily::Matcha, &baker, "zhang1", ""},
        {VoiceFamily::Kokoro, &baker, "zhang3", ""},
    };
    for (const Case& c : cases) {
        const SyllableTable table = MapSyllables(c.family, *c.tokens, {c.syllable});
        const auto found = table.find(c.syllable);
        EXPECT_EQ(found == table.end() ? "" : Joined(found->second), c.spelled)
            << static_cast<int>(c.family) << " " << c.syllable;
        EXPECT_EQ(UnmappedSyllables(table, {c.syllable}).size(), *c.spelled ? 0u : 1u);
    }
    // A line with one field is the space; the ids do not matter here.
    EXPECT_EQ(ReadTokenSymbols("a1 3\n 4\n#0 5\n\n"), (std::unordered_set<std::string>{"a1", " ", "#0"}));
}

// Each syllable gets a Chinese character of its own, in the table's order,
// from U+4E00 on; of the voice's own lexicon only the Latin words stay, each once.
TEST(NeuralSynthesizerTest, StandInLexiconGivesEachSyllableACharacter)
{
    const SyllableTable table = {{"hang2", {"h", "ang2", "#0"}}, {"yin2", {"^", "in2", "#0"}}};
    const StandInLexicon lexicon(table, "银 ^ in2 #0\nHello HH AH0\nhello X\nwi-fi W AY\nmp3 EH M\n");
    EXPECT_EQ(lexicon.Text(), "一 h ang2 #0\n丁 ^ in2 #0\nHello HH AH0\nwi-fi W AY\n");
    EXPECT_EQ(lexicon.StandIn("hang2"), "一");
    EXPECT_EQ(lexicon.StandIn("yin2"), "丁");
    EXPECT_EQ(lexicon.StandIn("zhang3"), "");
    EXPECT_TRUE(lexicon.HasWord("hello"));
    EXPECT_TRUE(lexicon.HasWord("wi-fi"));
    EXPECT_FALSE(lexicon.HasWord("mp3"));
}

TEST(NeuralSynthesizerTest, FrontEndSyllablesAreTheDictionarysInEveryTone)
{
    const auto dictionary = TheDictionary();
    ASSERT_NE(dictionary, nullptr);
    const std::vector<std::string> all = FrontEndSyllables(*dictionary);
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
    EXPECT_EQ(all.size() % 5, 0u);
    for (const char* syllable : {"zhang3", "lv4", "nve4", "de5", "r5", "er2", "a1", "yo5", "nar4", "dianr3", "menr5"})
        EXPECT_TRUE(std::binary_search(all.begin(), all.end(), syllable)) << syllable;
    for (const char* syllable : {"err2", "rr5"})
        EXPECT_FALSE(std::binary_search(all.begin(), all.end(), syllable)) << syllable;
    for (std::size_t id = 0; id < dictionary->SyllableCount(); ++id) {
        const std::string syllable(dictionary->Syllable(static_cast<reading::SyllableId>(id)));
        EXPECT_TRUE(std::binary_search(all.begin(), all.end(), syllable)) << syllable;
    }
}

TEST(NeuralSynthesizerTest, ThirdTonesBeforeThirdTonesBecomeSecond)
{
    const struct {
        const char* before;
        const char* after;
    } cases[] = {
        {"ni3 hao3", "ni2 hao3"},
        {"zhan3 lan3 guan3", "zhan2 lan2 guan3"},
        {"hao3 de5 ni3", "hao3 de5 ni3"},
        {"ni3", "ni3"},
        {"", ""},
    };
    for (const auto& c : cases) {
        std::vector<std::string> syllables = Split(c.before);
        ApplyThirdToneSandhi(syllables);
        EXPECT_EQ(Joined(syllables), c.after) << c.before;
    }
}

// The runtime the build copied from the set-up step's cache, or a reason to skip.
bool PinnedRuntimeBuilt()
{
    return std::filesystem::exists(NeuralRuntimeLibraryPath());
}

#define SKIP_WITHOUT_RUNTIME()                                                                                     \
    if (!PinnedRuntimeBuilt())                                                                                     \
    GTEST_SKIP() << "the runtime of natural voices was not fetched (scripts/fetch-neural-runtime.sh), so "        \
                 << NeuralRuntimeLibraryPath() << " is not there"

// A tiny voice made by a script of tests/engine/voices/, with its tokens by id.
struct TinyVoice {
    TempDir dir;
    std::map<long, std::string> names;  // token id → token
};

void MakeTinyVoice(TinyVoice& voice, const std::string& script, const std::vector<std::string>& tokens,
                   const std::vector<std::string>& words, bool noisy = false)
{
    for (std::size_t id = 0; id < tokens.size(); ++id)
        voice.names[static_cast<long>(id)] = tokens[id];
    const std::string failed = testsupport::MakeTinyVoice(script, voice.dir.path(), tokens, words,
                                                          noisy ? std::vector<std::string>{"--noisy"}
                                                                : std::vector<std::string>{});
    ASSERT_EQ(failed, "");
}

// The tokens of aishell3's layout the sentences below need ("^": no initial).
std::vector<std::string> VitsTokens()
{
    std::vector<std::string> tokens = {"_", "#0", "，", "。"};
    for (const char* initial : {"^", "d", "h", "sh", "t", "zh"})
        tokens.push_back(initial);
    for (const char* final : {"in2", "ang1", "ang2", "ang3", "i4", "er4", "ve4", "ian1", "uo1", "ai1", "en3", "ong4",
                              "iao4"})
        tokens.push_back(final);
    return tokens;
}

// What a piece became: the tokens of each run of samples, a Latin piece for
// eSpeak NG in brackets, and what was not said.
std::string Heard(const TinyVoice& voice, const NeuralPiece& piece, std::size_t samplesPerToken)
{
    std::string out;
    for (const NeuralSpeech& speech : piece.speech) {
        out += out.empty() ? "" : " | ";
        if (speech.kind == NeuralSpeech::Kind::English) {
            out += "[" + speech.english + "]";
            continue;
        }
        std::vector<std::string> tokens;
        for (std::size_t i = 0; i < speech.samples.size(); i += samplesPerToken) {
            const long id = std::lround(speech.samples[i] * 1000);
            const auto name = voice.names.find(id);
            tokens.push_back(name == voice.names.end() ? "?" + std::to_string(id) : name->second);
        }
        out += Joined(tokens);
    }
    if (!piece.unsaid.empty())
        out += " (unsaid: " + Joined(piece.unsaid) + ")";
    return out;
}

std::unique_ptr<NeuralSynthesizer> LoadTiny(const NeuralVoiceFiles& files, const NeuralOptions& options = {})
{
    const RuntimeLoad runtime = LoadNeuralRuntime();
    EXPECT_TRUE(runtime.Ok()) << runtime.detail;
    if (!runtime.Ok())
        return nullptr;
    auto reader = std::make_shared<const reading::Reader>(TheDictionary());
    auto voice = NeuralSynthesizer::Load(runtime.runtime, files, reader, *TheDictionary(), options);
    EXPECT_TRUE(voice.Ok()) << voice.GetError().detail << " " << voice.GetError().path;
    return voice.Ok() ? std::move(voice).Value() : nullptr;
}

TEST(NeuralSynthesizerTest, TinyVitsVoiceHearsWhatTheFrontEndRead)
{
    SKIP_WITHOUT_RUNTIME();
    TinyVoice voice;
    MakeTinyVoice(voice, TinyVitsScript(), VitsTokens(), {"hello=h,ai1"});
    const NeuralVoiceFiles files = VoiceFilesIn(voice.dir.path().string()).Value();
    ASSERT_EQ(files.family, VoiceFamily::Vits);
    const auto synthesizer = LoadTiny(files);
    ASSERT_NE(synthesizer, nullptr);
    EXPECT_EQ(synthesizer->SampleRate(), 16000);

    const reading::UserDictionary words({{"user.txt",
                                          std::make_shared<const std::vector<reading::UserEntry>>(
                                              std::vector<reading::UserEntry>{{u"乐天", "yue4 tian1", true}}),
                                          0}});
    const struct {
        const char16_t* text;
        const char* heard;
    } cases[] = {
        {u"银行行长", "^ in2 #0 h ang2 #0 h ang2 #0 zh ang3 #0"},                  // polyphones
        {u"第2章", "d i4 #0 ^ er4 #0 zh ang1 #0"},                                 // a number
        {u"乐天", "^ ve4 #0 t ian1 #0"},                                           // the user's word
        {u"说hello", "sh uo1 #0 h ai1"},                                           // in the voice's lexicon
        {u"说hello world", "sh uo1 #0 | [hello world]"},                           // not all of it: eSpeak NG's
        {u"银行，行长。", "^ in2 #0 h ang2 #0 ， h ang2 #0 zh ang3 #0"},          // a pause inside, none at the end
        {u"很好", "h en3 #0 (unsaid: hao3)"},                                     // no third-tone change for VITS
        {u"很重要", "h en3 #0 zh ong4 #0 ^ iao4 #0"},
        {u"说了", "sh uo1 #0 (unsaid: le5)"},                                      // a syllable the voice lacks
    };
    for (const auto& c : cases) {
        const auto piece = synthesizer->Speak(c.text, {}, {}, &words, 0, 1.0);
        ASSERT_TRUE(piece.Ok()) << Utf16ToUtf8(c.text);
        EXPECT_EQ(Heard(voice, piece.Value(), 4), c.heard) << Utf16ToUtf8(c.text);
    }
    // Faster speech is asked of the model as its speed: fewer samples a token.
    const auto fast = synthesizer->Speak(u"第2章", {}, {}, nullptr, 0, NeuralSpeedFor(350));
    ASSERT_TRUE(fast.Ok());
    EXPECT_FALSE(fast.Value().speech.empty());
}

TEST(NeuralSynthesizerTest, TinyMatchaVoiceHearsWholeSyllablesWithTheThirdToneChange)
{
    SKIP_WITHOUT_RUNTIME();
    TinyVoice voice;
    MakeTinyVoice(voice, TinyMatchaScript(),
                  {"_", "，", "ni2", "ni3", "hao3", "de", "yin2", "hang2", "zhang3", "di4", "er4", "zhang1", "lao2", "shu3"}, {});
    const NeuralVoiceFiles files = VoiceFilesIn(voice.dir.path().string()).Value();
    ASSERT_EQ(files.family, VoiceFamily::Matcha);
    const auto synthesizer = LoadTiny(files);
    ASSERT_NE(synthesizer, nullptr);
    EXPECT_EQ(synthesizer->SampleRate(), 22050);
    const struct {
        const char16_t* text;
        const char* heard;
    } cases[] = {
        // The loader puts the pad token around every token.
        {u"你好", "_ ni2 _ hao3 _"},
        {u"你，好的", "_ ni3 _ ， _ _ hao3 _ de _"},  // the change stops at the pause
        {u"你好老鼠", "_ ni2 _ hao3 _ lao2 _ shu3 _"},  // and between words
        {u"银行行长", "_ yin2 _ hang2 _ hang2 _ zhang3 _"},
        {u"第2章", "_ di4 _ er4 _ zhang1 _"},
    };
    for (const auto& c : cases) {
        const auto piece = synthesizer->Speak(c.text, {}, {}, nullptr, 0, 1.0);
        ASSERT_TRUE(piece.Ok()) << Utf16ToUtf8(c.text);
        EXPECT_EQ(Heard(voice, piece.Value(), 4), c.heard) << Utf16ToUtf8(c.text);
    }
}

// Kokoro's tokens are learnt from its lexicon: characters our dictionary reads
// one way only show each syllable's spelling and each tone's token, and the
// other syllables are spelled from them; the voice's reading of a polyphone
// (行 xing2 here) is not used.
TEST(NeuralSynthesizerTest, TinyKokoroVoiceHearsSyllablesLearntFromItsLexicon)
{
    SKIP_WITHOUT_RUNTIME();
    TinyVoice voice;
    std::vector<std::string> tokens = {"$", " ", ",", ".", "!", "?", ";", ":"};
    // Its tokens are single characters, as the loader requires: initials
    // (z for zh, s for sh), finals (N in, A ang, R er, O ao, U uo, G ing) and tones.
    for (const char* phoneme : {"y", "N", "h", "A", "z", "d", "i", "R", "n", "O", "s", "U", "x", "G", "1", "2", "3", "4",
                                "5", "l"})
        tokens.push_back(phoneme);
    MakeTinyVoice(voice, TinyKokoroScript(), tokens,
                  {"银=y,N,2", "航=h,A,2", "掌=z,A,3", "章=z,A,1", "第=d,i,4", "二=R,4", "你=n,i,3", "郝=h,O,3",
                   "硕=s,U,4", "行=x,G,2"});
    std::filesystem::create_directory_symlink("/usr/lib/x86_64-linux-gnu/espeak-ng-data",
                                              voice.dir / "espeak-ng-data");
    const NeuralVoiceFiles files = VoiceFilesIn(voice.dir.path().string()).Value();
    ASSERT_EQ(files.family, VoiceFamily::Kokoro);
    const auto synthesizer = LoadTiny(files);
    ASSERT_NE(synthesizer, nullptr);
    EXPECT_EQ(synthesizer->SampleRate(), 24000);
    const struct {
        const char16_t* text;
        const char* heard;
    } cases[] = {
        // The loader puts token 0 at both ends.
        {u"银行行长", "$ y N 2 h A 2 h A 2 z A 3 $"},
        {u"第2章", "$ d i 4 R 4 z A 1 $"},
        {u"你好", "$ n i 2 h O 3 $"},  // the third-tone change, as misaki made the lexicon
        {u"银行，行长。", "$ y N 2 h A 2 , h A 2 z A 3 $"},
    };
    for (const auto& c : cases) {
        const auto piece = synthesizer->Speak(c.text, {}, {}, nullptr, 0, 1.0);
        ASSERT_TRUE(piece.Ok()) << Utf16ToUtf8(c.text);
        EXPECT_EQ(Heard(voice, piece.Value(), 4), c.heard) << Utf16ToUtf8(c.text);
    }
    // English is Kokoro's own: read by its eSpeak NG into its phonemes, in
    // the same run as the Chinese around it.
    const auto english = synthesizer->Speak(u"说hello", {}, {}, nullptr, 0, 1.0);
    ASSERT_TRUE(english.Ok());
    const std::string heard = Heard(voice, english.Value(), 4);
    EXPECT_EQ(heard.rfind("$ s U 1 ", 0), 0u) << heard;
    EXPECT_NE(heard.find(" h "), std::string::npos) << heard;
    EXPECT_EQ(heard.find("["), std::string::npos) << heard;
}

// The runtime draws a model's noise anew for each reading, so that a text read
// twice sounds different; with the noise turned off it sounds the same, and
// as its tokens alone make it.
TEST(NeuralSynthesizerTest, WithoutNoiseATextGivesTheSameSamplesEveryTime)
{
    SKIP_WITHOUT_RUNTIME();
    TinyVoice voice;
    MakeTinyVoice(voice, TinyVitsScript(), VitsTokens(), {}, true);
    const NeuralVoiceFiles files = VoiceFilesIn(voice.dir.path().string()).Value();
    for (const bool noNoise : {false, true}) {
        NeuralOptions options;
        options.noNoise = noNoise;
        const auto synthesizer = LoadTiny(files, options);
        ASSERT_NE(synthesizer, nullptr);
        const auto first = synthesizer->Speak(u"银行行长", {}, {}, nullptr, 0, 1.0);
        const auto second = synthesizer->Speak(u"银行行长", {}, {}, nullptr, 0, 1.0);
        ASSERT_TRUE(first.Ok() && second.Ok());
        ASSERT_EQ(first.Value().speech.size(), 1u);
        ASSERT_EQ(second.Value().speech.size(), 1u);
        EXPECT_EQ(first.Value().speech[0].samples == second.Value().speech[0].samples, noNoise);
        if (noNoise) {
            EXPECT_EQ(Heard(voice, first.Value(), 4), "^ in2 #0 h ang2 #0 h ang2 #0 zh ang3 #0");
        }
    }
}

// The worker's check of a folder ends as the folder deserves: 0 for a voice
// that speaks; a reason and another status for a folder without tokens.txt;
// a corrupt model ends the process some way other than success.
TEST(NeuralSynthesizerTest, WorkerChecksAVoiceFolder)
{
    SKIP_WITHOUT_RUNTIME();
    const std::string worker = InstalledFilePath(InstalledFolder::Programs, "tembrix-speech-worker");
    TinyVoice good, noTokens, corrupt;
    for (TinyVoice* voice : {&good, &noTokens, &corrupt})
        MakeTinyVoice(*voice, TinyVitsScript(), VitsTokens(), {});
    std::filesystem::remove(noTokens.dir / "tokens.txt");
    WriteBytes(corrupt.dir / "model.onnx", "not a model at all");

    const ProcessResult fine = RunProcess({worker, "--check-voice", good.dir.path().string()}, "");
    EXPECT_EQ(fine.exitStatus, 0) << fine.err;
    EXPECT_NE(fine.out.find("sample-rate 16000\n"), std::string::npos) << fine.out;
    EXPECT_NE(fine.out.find("unmapped "), std::string::npos) << fine.out;

    const ProcessResult missing = RunProcess({worker, "--check-voice", noTokens.dir.path().string()}, "");
    EXPECT_NE(missing.exitStatus, 0);
    EXPECT_NE(missing.err.find("not a voice"), std::string::npos) << missing.err;

    const ProcessResult broken = RunProcess({worker, "--check-voice", corrupt.dir.path().string()}, "");
    EXPECT_NE(broken.exitStatus, 0) << broken.out;
}

}  // namespace
