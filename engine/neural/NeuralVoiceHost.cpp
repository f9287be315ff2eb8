#include "engine/neural/NeuralVoiceHost.h"

#include "engine/neural/NeuralVoiceCheck.h"
#include "engine/synthesis/PartSynthesis.h"
#include "engine/voice/SampleConverter.h"
#include "reading/SharedDictionary.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace engine::neural {

namespace {

// The English voice that says the Latin words a natural voice does not know.
constexpr const char* kEnglishVoice = "en";

// Hands the voice's float samples over as 16-bit ones, a block at a time;
// false when refused.
bool HandOver(const std::vector<float>& samples, const EspeakEngine::AudioCallback& onAudio)
{
    std::array<std::int16_t, 4096> block;
    for (std::size_t start = 0; start < samples.size(); start += block.size()) {
        const std::size_t count = std::min(block.size(), samples.size() - start);
        for (std::size_t i = 0; i < count; ++i)
            block[i] = static_cast<std::int16_t>(std::lround(std::clamp(samples[start + i], -1.0f, 1.0f) * 32767.0f));
        if (!onAudio(block.data(), count))
            return false;
    }
    return true;
}

// Latin words said by eSpeak NG's English voice without its quiet at the
// ends, brought to `rate`; false when refused.
Result<> SayInEnglish(const std::string& words, int wordsPerMinute, unsigned rate, bool& refused,
                      const EspeakEngine::AudioCallback& onAudio)
{
    SampleConverter converter(EspeakEngine::kSampleRate, rate, 1);
    if (!converter.IsValid())
        return Error(Failure::UnsupportedFormat);
    std::vector<std::int16_t> converted;
    auto deliver = [&] {
        refused = refused || (!converted.empty() && !onAudio(converted.data(), converted.size()));
        converted.clear();
        return !refused;
    };
    SynthesisPart part;
    part.text = words;
    part.voice = kEnglishVoice;
    part.wordsPerMinute = wordsPerMinute;
    part.quietEdges = true;
    const Result<> spoken = SynthesizePart(part, [&](const std::int16_t* samples, std::size_t count) {
        converter.Process(samples, count, 100, converted);
        return deliver();
    });
    if (!spoken.Ok() || refused)
        return spoken;
    converter.Finish(converted);
    deliver();
    return {};
}

}  // namespace

bool IsNaturalRequest(const std::vector<SynthesisPart>& parts)
{
    return !parts.empty() && parts.front().Natural();
}

Result<> NeuralVoiceHost::Load(const std::string& folder, unsigned threads)
{
    if (m_voice && m_folder == folder && m_threads == threads)
        return {};
    // One voice at a time: the one loaded before goes first, so that two
    // models never share this process's memory.
    m_voice.reset();
    m_folder.clear();
    Result<NeuralVoiceFiles> files = VoiceFilesIn(folder);
    if (!files.Ok())
        return files.GetError();
    const RuntimeLoad runtime = LoadNeuralRuntime();
    if (!runtime.Ok())
        return Error(Failure::NoEngine, 0, runtime.path,
                     "the runtime of natural voices cannot be used: " + runtime.detail);
    const reading::SharedDictionaryLoad dictionary = reading::SharedDictionary();
    if (!dictionary.dictionary)
        return Error(Failure::NoEngine, 0, dictionary.error.path, "the reading dictionary cannot be loaded");
    auto reader = std::make_shared<const reading::Reader>(dictionary.dictionary);
    NeuralOptions options;
    options.threads = static_cast<int>(std::max(1u, threads));
    Result<std::unique_ptr<NeuralSynthesizer>> voice =
        NeuralSynthesizer::Load(runtime.runtime, files.Value(), reader, *dictionary.dictionary, options);
    if (!voice.Ok())
        return voice.GetError();
    m_voice = std::move(voice).Value();
    m_folder = folder;
    m_threads = threads;
    return {};
}

Result<> NeuralVoiceHost::Say(const std::vector<SynthesisPart>& parts, const EspeakEngine::AudioCallback& onAudio)
{
    if (!IsNaturalRequest(parts))
        return Error(Failure::InvalidArgument);
    const SynthesisPart& first = parts.front();
    if (Result<> loaded = Load(first.voice, first.threads); !loaded.Ok()) {
        // Whatever stops the voice from loading, a missing file of its own
        // among them, is no fault of the output: the voice cannot speak. The
        // reply carries the detail alone, so the file it concerns goes in it.
        const Error& error = loaded.GetError();
        std::string detail = error.detail.empty() ? "the voice cannot be loaded" : error.detail;
        if (!error.path.empty())
            detail += ": " + error.path;
        return Error(Failure::NoEngine, 0, {}, detail);
    }
    std::vector<reading::SpokenPart> spoken;
    std::size_t silence = 0;
    for (const SynthesisPart& part : parts) {
        // The voice puts a piece's pause after its last part; a part that is
        // a pause alone has no text.
        silence += part.silenceAfter;
        if (part.text.empty())
            continue;
        const bool mandarin = part.kind == PartKind::NaturalMandarin;
        spoken.push_back({mandarin ? reading::SpokenPart::Language::Mandarin : reading::SpokenPart::Language::English,
                          part.text, mandarin ? part.wordStarts : std::vector<bool>{}});
    }
    const int speaker = static_cast<int>(first.speaker);
    Result<NeuralPiece> said = m_voice->Speak(spoken, speaker, NeuralSpeedFor(first.wordsPerMinute));
    if (!said.Ok())
        return said.GetError();
    const unsigned rate = static_cast<unsigned>(m_voice->SampleRate());
    for (const NeuralSpeech& speech : said.Value().speech) {
        if (speech.kind == NeuralSpeech::Kind::Samples) {
            if (!HandOver(speech.samples, onAudio))
                return {};
            continue;
        }
        bool refused = false;
        if (Result<> english = SayInEnglish(speech.english, first.wordsPerMinute, rate, refused, onAudio);
            !english.Ok() || refused)
            return english;
    }
    HandOverSilence(silence, onAudio);
    return {};
}

}  // namespace engine::neural
