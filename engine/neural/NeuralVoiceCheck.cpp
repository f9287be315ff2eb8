/*
 * Tries out a voice folder from end to end. The folder's discovery is turned into the set of files
 * the loader takes, then the runtime, the dictionary and the model are loaded in turn and a fixed
 * sentence is spoken. The first step that fails gives its error as the result; otherwise the
 * figures of the loaded voice are returned.
 */
#include "engine/neural/NeuralVoiceCheck.h"

#include "engine/neural/VoiceFolders.h"
#include "reading/SharedDictionary.h"

#include <algorithm>
#include <filesystem>

namespace engine::neural {

namespace fs = std::filesystem;

Result<NeuralVoiceFiles> VoiceFilesIn(const std::string& folder)
{
    const VoiceFolder voice = ExamineVoiceFolder(folder);
    if (!voice.Recognised())
        return Error(Failure::InvalidArgument, 0, folder,
                     "the folder is not a voice of a known family; tembrix-cli voices --all says why");
    NeuralVoiceFiles files;
    files.family = voice.family;
    files.model = voice.model;
    files.vocoder = voice.vocoder;
    files.voices = voice.voices;
    files.tokens = voice.tokens;
    files.dataDir = voice.dataDir;
    // Kokoro's Chinese lexicon is the one its syllables are learnt from.
    files.lexicon = voice.lexicons.front();
    // A lexicon found first under another name gives way to this one; without a match the first
    // stays.
    if (voice.family == VoiceFamily::Kokoro)
        for (const std::string& lexicon : voice.lexicons)
            if (fs::path(lexicon).filename() == "lexicon-zh.txt")
                files.lexicon = lexicon;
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
    // The reader and the synthesizer must work from the same dictionary: the syllables mapped at
    // loading are those the reader will produce.
    auto reader = std::make_shared<const reading::Reader>(dictionary.dictionary);
    Result<std::unique_ptr<NeuralSynthesizer>> voice =
        NeuralSynthesizer::Load(runtime.runtime, files.Value(), reader, *dictionary.dictionary);
    if (!voice.Ok())
        return voice.GetError();
    // The plainest reading: no text around it, no user dictionary, the first speaker at the
    // model's own speed.
    Result<NeuralPiece> said = voice.Value()->Speak(kCheckSentence, {}, {}, nullptr, 0, 1.0);
    if (!said.Ok())
        return said.GetError();
    NeuralCheck check;
    check.sampleRate = voice.Value()->SampleRate();
    check.speakers = voice.Value()->Speakers();
    check.unmappedSyllables = voice.Value()->UnmappedSyllables();
    // English entries hold no samples, so a sentence handed back wholly as English counts as 0.
    for (const NeuralSpeech& speech : said.Value().speech)
        check.samples += speech.samples.size();
    // Silence fails the check, but syllables the voice cannot say do not: they are only listed in
    // the result.
    if (check.samples == 0)
        return Error(Failure::Failed, 0, files.Value().model, "the voice said nothing");
    return check;
}

}  // namespace engine::neural
