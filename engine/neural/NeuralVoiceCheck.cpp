#include "engine/neural/NeuralVoiceCheck.h"

#include "reading/SharedDictionary.h"

#include <algorithm>
#include <filesystem>

namespace engine::neural {

namespace fs = std::filesystem;

namespace {

bool IsVocoderName(const std::string& name)
{
    return name.find("vocos") != std::string::npos || name.find("hifigan") != std::string::npos ||
           name.find("vocoder") != std::string::npos;
}

}  // namespace

Result<NeuralVoiceFiles> VoiceFilesIn(const std::string& folder)
{
    std::error_code error;
    std::vector<std::string> models;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->path().extension() == ".onnx" && it->is_regular_file(error))
            models.push_back(it->path().filename().string());
    if (error)
        return Error::FromErrno(error.value(), folder);
    std::sort(models.begin(), models.end());
    const fs::path base(folder);
    auto in = [&](const char* name) { return fs::exists(base / name, error) ? (base / name).string() : std::string(); };
    NeuralVoiceFiles files;
    files.tokens = (base / "tokens.txt").string();
    files.dataDir = in("espeak-ng-data");
    std::vector<std::string> acoustic, vocoders;
    for (const std::string& model : models)
        (IsVocoderName(model) ? vocoders : acoustic).push_back(model);
    const bool hasModelOnnx = std::find(acoustic.begin(), acoustic.end(), "model.onnx") != acoustic.end();
    if (acoustic.empty())
        return Error(Failure::FileNotFound, 0, (base / "model.onnx").string(), "the folder holds no model");
    files.model = (base / (hasModelOnnx ? std::string("model.onnx") : acoustic.front())).string();
    if (!in("voices.bin").empty()) {
        files.family = NeuralFamily::Kokoro;
        files.voices = in("voices.bin");
    } else if (!vocoders.empty()) {
        files.family = NeuralFamily::Matcha;
        files.vocoder = (base / vocoders.front()).string();
    }
    // Kokoro's Chinese lexicon is the one its syllables are learnt from.
    files.lexicon = files.family == NeuralFamily::Kokoro && !in("lexicon-zh.txt").empty() ? in("lexicon-zh.txt")
                                                                                           : in("lexicon.txt");
    if (!fs::is_regular_file(files.tokens, error))
        return Error(Failure::FileNotFound, 0, files.tokens, "the folder has no tokens.txt");
    if (files.family != NeuralFamily::Matcha && files.lexicon.empty())
        return Error(Failure::FileNotFound, 0, (base / "lexicon.txt").string(), "the folder has no lexicon.txt");
    return files;
}

Result<NeuralCheck> CheckNeuralVoice(const std::string& folder)
{
    Result<NeuralVoiceFiles> files = VoiceFilesIn(folder);
    if (!files.Ok())
        return files.GetError();
    const RuntimeLoad runtime = LoadNeuralRuntime();
    if (!runtime.Ok())
        return Error(Failure::NoEngine, 0, runtime.path, "the runtime of natural voices cannot be used: " + runtime.detail);
    const reading::SharedDictionaryLoad dictionary = reading::SharedDictionary();
    if (!dictionary.dictionary)
        return Error(Failure::NoEngine, 0, dictionary.error.path, "the reading dictionary cannot be loaded");
    auto reader = std::make_shared<const reading::Reader>(dictionary.dictionary);
    Result<std::unique_ptr<NeuralSynthesizer>> voice =
        NeuralSynthesizer::Load(runtime.runtime, files.Value(), reader, *dictionary.dictionary);
    if (!voice.Ok())
        return voice.GetError();
    Result<NeuralPiece> said = voice.Value()->Speak(kCheckSentence, {}, {}, nullptr, 0, 1.0);
    if (!said.Ok())
        return said.GetError();
    NeuralCheck check;
    check.sampleRate = voice.Value()->SampleRate();
    check.speakers = voice.Value()->Speakers();
    check.unmappedSyllables = voice.Value()->UnmappedSyllables();
    for (const NeuralSpeech& speech : said.Value().speech)
        check.samples += speech.samples.size();
    if (check.samples == 0)
        return Error(Failure::Failed, 0, files.Value().model, "the voice said nothing");
    return check;
}

}  // namespace engine::neural
