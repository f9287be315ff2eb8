// The folders of natural voices: each family told by its files, a folder that
// is no voice a reason, the optional name file read, and hostile folders (a
// loop of links, a 3 GiB file, a pipe) a reason too, looked at in a child
// process under a memory bound and a generous time bound.

#include "engine/neural/VoiceFolders.h"
#include "support/Corpus.h"
#include "support/Process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace engine::neural;
using namespace testsupport;

namespace {

const char* ProblemName(VoiceFolderProblem problem)
{
    switch (problem) {
    case VoiceFolderProblem::None: return "none";
    case VoiceFolderProblem::CannotRead: return "cannot read";
    case VoiceFolderProblem::NotRegular: return "not regular";
    case VoiceFolderProblem::TooLarge: return "too large";
    case VoiceFolderProblem::TooManyFiles: return "too many files";
    case VoiceFolderProblem::NoModel: return "no model";
    case VoiceFolderProblem::SeveralModels: return "several models";
    case VoiceFolderProblem::SeveralVocoders: return "several vocoders";
    case VoiceFolderProblem::NoTokens: return "no tokens";
    case VoiceFolderProblem::NoLexicon: return "no lexicon";
    case VoiceFolderProblem::BadNameFile: return "bad name file";
    case VoiceFolderProblem::BadName: return "bad name";
    case VoiceFolderProblem::Hidden: return "hidden";
    }
    return "?";
}

std::string Name(const std::string& path)
{
    return std::filesystem::path(path).filename().string();
}

// What was found, in a line a table compares.
std::string Summary(const VoiceFolder& voice)
{
    if (!voice.Recognised())
        return std::string(ProblemName(voice.problem)) + (voice.detail.empty() ? "" : ": " + voice.detail);
    std::string text = std::string(VoiceFamilyName(voice.family)) + " " + Name(voice.model);
    if (!voice.vocoder.empty())
        text += " + " + Name(voice.vocoder);
    if (!voice.voices.empty())
        text += " + " + Name(voice.voices);
    text += ", " + Name(voice.tokens);
    for (const std::string& lexicon : voice.lexicons)
        text += ", " + Name(lexicon);
    if (!voice.dataDir.empty())
        text += ", " + Name(voice.dataDir) + "/";
    if (!voice.chineseName.empty())
        text += ", named " + voice.chineseName;
    for (const auto& [number, name] : voice.speakerNames)
        text += ", " + std::to_string(number) + "=" + name;
    return text;
}

// Makes a file of the table in `folder`: "NAME" a small file, "NAME=TEXT" a
// file of that text, "pipe:NAME", "loop:NAME" a link to itself,
// "huge:NAME" a sparse file of 3 GiB, "dir:NAME" a folder, "many:NAME"
// more files than a voice's folder may hold, named NAME0, NAME1, ….
void Make(const std::filesystem::path& folder, const std::string& spec)
{
    const std::size_t colon = spec.find(':');
    const std::size_t equals = spec.find('=');
    const std::string kind = colon == std::string::npos || colon > equals ? "" : spec.substr(0, colon);
    const std::string rest = kind.empty() ? spec : spec.substr(colon + 1);
    const std::string name = rest.substr(0, rest.find('='));
    const std::filesystem::path path = folder / name;
    if (kind == "pipe") {
        ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    } else if (kind == "loop") {
        std::filesystem::create_symlink(name, path);
    } else if (kind == "huge") {
        WriteBytes(path, "");
        std::filesystem::resize_file(path, std::uintmax_t{3} << 30);
    } else if (kind == "many") {
        for (std::size_t i = 0; i < kVoiceFolderEntriesLimit; ++i)
            WriteBytes(folder / (name + std::to_string(i)), "");
    } else if (kind == "dir") {
        std::filesystem::create_directory(path);
    } else {
        WriteBytes(path, equals == std::string::npos ? "1\n" : rest.substr(rest.find('=') + 1));
    }
}

// Runs `look` in a child process allowed 512 MiB of address space and two
// minutes: a folder that made it read a huge file whole, or wait on a pipe,
// stops the child and says so rather than the test.
std::string InChild(const std::function<std::string()>& look)
{
    return RunInBoundedChild(look, 512ULL << 20);
}

}  // namespace

TEST(VoiceFoldersTest, FamilyAndFilesAreToldByTheFolder)
{
    const struct {
        std::vector<std::string> files;
        std::string found;
    } cases[] = {
        // Each family as published.
        {{"model.onnx", "tokens.txt", "lexicon.txt", "README.md"}, "VITS model.onnx, tokens.txt, lexicon.txt"},
        {{"vits-aishell3.onnx", "tokens.txt", "lexicon.txt"}, "VITS vits-aishell3.onnx, tokens.txt, lexicon.txt"},
        {{"model-steps-3.onnx", "vocos-22khz-univ.onnx", "tokens.txt", "lexicon.txt"},
         "Matcha model-steps-3.onnx + vocos-22khz-univ.onnx, tokens.txt, lexicon.txt"},
        {{"model.onnx", "hifigan_v2.onnx", "tokens.txt", "lexicon.txt"},
         "Matcha model.onnx + hifigan_v2.onnx, tokens.txt, lexicon.txt"},
        {{"model.onnx", "voices.bin", "tokens.txt", "lexicon-zh.txt", "lexicon-us-en.txt", "dir:espeak-ng-data"},
         "Kokoro model.onnx + voices.bin, tokens.txt, lexicon-us-en.txt, lexicon-zh.txt, espeak-ng-data/"},
        // model.onnx wins over the other models beside it.
        {{"model.onnx", "model.int8.onnx", "tokens.txt", "lexicon.txt"}, "VITS model.onnx, tokens.txt, lexicon.txt"},
        // The name file.
        {{"model.onnx", "tokens.txt", "lexicon.txt",
          "tembrix-voice.txt=\xEF\xBB\xBF# 希尔贝壳\r\nname=希尔贝壳女声\r\n\nspeaker.0=甲\nspeaker.12=乙\nlater=x\n"},
         "VITS model.onnx, tokens.txt, lexicon.txt, named 希尔贝壳女声, 0=甲, 12=乙"},
        {{"model.onnx", "tokens.txt", "lexicon.txt", "tembrix-voice.txt=name=甲\nspeaker.x=乙\n"},
         "bad name file: tembrix-voice.txt line 2: no speaker number"},
        {{"model.onnx", "tokens.txt", "lexicon.txt", "tembrix-voice.txt=name=\xFF\n"},
         "bad name file: tembrix-voice.txt line 1: not UTF-8 text"},
        {{"model.onnx", "tokens.txt", "lexicon.txt", "tembrix-voice.txt=just a name\n"},
         "bad name file: tembrix-voice.txt line 1: no '='"},
        // Not a voice.
        {{"tokens.txt", "lexicon.txt"}, "no model"},
        {{"vocos-22khz-univ.onnx", "tokens.txt", "lexicon.txt"}, "no model"},
        {{"a.onnx", "b.onnx", "tokens.txt", "lexicon.txt"}, "several models: a.onnx, b.onnx"},
        {{"model.onnx", "vocos.onnx", "hifigan.onnx", "tokens.txt", "lexicon.txt"},
         "several vocoders: hifigan.onnx, vocos.onnx"},
        {{"model.onnx", "lexicon.txt"}, "no tokens"},
        {{"model.onnx", "tokens.txt"}, "no lexicon"},
        {{"model.onnx", "dir:tokens.txt", "lexicon.txt"}, "not regular: tokens.txt"},
        // Hostile folders.
        {{"loop:model.onnx", "tokens.txt", "lexicon.txt"}, "cannot read: model.onnx: Too many levels of symbolic links"},
        {{"model.onnx", "tokens.txt", "pipe:lexicon.txt"}, "not regular: lexicon.txt"},
        {{"model.onnx", "tokens.txt", "huge:lexicon.txt"}, "too large: lexicon.txt"},
        {{"huge:model.onnx", "tokens.txt", "lexicon.txt"}, "too large: model.onnx"},
        {{"model.onnx", "huge:tokens.txt", "lexicon.txt"}, "too large: tokens.txt"},
        {{"model.onnx", "tokens.txt", "lexicon.txt", "huge:tembrix-voice.txt"}, "too large: tembrix-voice.txt"},
        {{"model.onnx", "tokens.txt", "lexicon.txt", "pipe:tembrix-voice.txt"}, "not regular: tembrix-voice.txt"},
        {{"model.onnx", "tokens.txt", "lexicon.txt", "many:f"}, "too many files"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::filesystem::path folder = dir / "voice";
        std::filesystem::create_directory(folder);
        for (const std::string& file : c.files)
            Make(folder, file);
        EXPECT_EQ(InChild([&] { return Summary(ExamineVoiceFolder(folder.string())); }), c.found)
            << ::testing::PrintToString(c.files);
    }
}

TEST(VoiceFoldersTest, UsableVoiceNamesItsFilesWithTheirSizesAndTimes)
{
    TempDir dir;
    const std::filesystem::path folder = dir / "voice";
    std::filesystem::create_directory(folder);
    for (const char* file : {"model.onnx=onnx", "tokens.txt", "lexicon.txt", "tembrix-voice.txt=name=甲\n"})
        Make(folder, file);
    const VoiceFolder voice = ExamineVoiceFolder(folder.string());
    ASSERT_TRUE(voice.Recognised());
    EXPECT_EQ(voice.name, "voice");
    std::vector<std::string> files;
    for (const VoiceFile& file : voice.files) {
        files.push_back(Name(file.path) + " " + std::to_string(file.size));
        EXPECT_GT(file.modified, 0);
    }
    EXPECT_EQ(files, (std::vector<std::string>{"model.onnx 4", "tokens.txt 2", "lexicon.txt 2",
                                               "tembrix-voice.txt 9"}));
}

TEST(VoiceFoldersTest, EarlierDataFoldersHideVoicesOfTheSameName)
{
    TempDir dir;
    const std::filesystem::path user = dir / "user";
    const std::filesystem::path system = dir / "system";
    for (const char* voice : {"user/voices/b", "user/voices/.adding-x", "system/voices/a", "system/voices/b"}) {
        std::filesystem::create_directories(dir / voice);
        for (const char* file : {"model.onnx", "tokens.txt", "lexicon.txt"})
            Make(dir / voice, file);
    }
    // A voice folder that is a link to itself, a file and a pipe among the voices.
    std::filesystem::create_symlink("loop", user / "voices" / "loop");
    Make(user / "voices", "notes.txt");
    Make(user / "voices", "pipe:fifo");
    const std::string found = InChild([&] {
        std::string text;
        for (const VoiceFolder& voice : FindVoiceFolders({user.string(), (dir / "none").string(), system.string()}))
            text += voice.name + " in " +
                    std::filesystem::path(voice.path).parent_path().parent_path().filename().string() + ": " +
                    Summary(voice) + "\n";
        return text;
    });
    EXPECT_EQ(found, "b in user: VITS model.onnx, tokens.txt, lexicon.txt\n"
                     "loop in user: cannot read: loop: Too many levels of symbolic links\n"
                     "a in system: VITS model.onnx, tokens.txt, lexicon.txt\n"
                     "b in system: hidden: " +
                         (user / "voices" / "b").string() + "\n");
}
