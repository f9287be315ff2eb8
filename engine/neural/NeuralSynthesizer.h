#pragma once
// A natural voice loaded in this process, reading through our front end: a
// piece of text is read by the reading front end (the user's dictionary,
// numbers, polyphones, 一 and 不, Traditional text), its syllables are sent
// to the voice as stand-ins of a lexicon made for the voice
// (StandInLexicon.h), and the voice's samples come back as floats at its own
// rate. Loading runs the model's loader, which ends the process on a broken
// model: load voices only in a worker process, never in the program itself.
//
// The library does not seed the noise of VITS, Matcha or Kokoro models: it is
// drawn inside the model's graph by the ONNX Runtime, from a seed taken from
// the clock once a process; each model loaded in the process starts from it,
// and every reading draws on. So the same text gives the same tokens but not
// the same samples from one run, or one reading, to the next — unless the
// noise is turned off (NeuralOptions::noNoise, VITS and Matcha only).

#include "engine/Result.h"
#include "engine/neural/NeuralRuntime.h"
#include "engine/neural/StandInLexicon.h"
#include "engine/neural/SyllableTokens.h"
#include "reading/Reader.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine::neural {

// The files of a voice folder, as its family uses them. Paths; empty when
// the family has no such file.
struct NeuralVoiceFiles {
    VoiceFamily family = VoiceFamily::Vits;
    std::string model;    // Matcha: the acoustic model
    std::string vocoder;  // Matcha only
    std::string tokens;
    std::string lexicon;  // Kokoro: its Chinese lexicon (lexicon-zh.txt)
    std::string voices;   // Kokoro's voices.bin
    std::string dataDir;  // eSpeak NG's data, for the families that use it
};

struct NeuralOptions {
    int threads = 1;  // of the ONNX Runtime
    // The noise of VITS and Matcha models scaled to nothing, so that a text
    // gives the same samples every time, at the cost of a flatter voice. The
    // library takes a scale of 0 for "the model's own", so the smallest
    // float is given: the noise it scales vanishes in every sum with sound.
    bool noNoise = false;
};

// What a piece of text becomes, in order.
struct NeuralSpeech {
    // Samples of the voice, or Latin words the voice cannot say, for the
    // English voice of eSpeak NG.
    enum class Kind { Samples, English };
    Kind kind = Kind::Samples;
    std::vector<float> samples;  // at the voice's rate
    std::string english;         // UTF-8
};

struct NeuralPiece {
    std::vector<NeuralSpeech> speech;
    // What was not said, in order: syllables the voice cannot say and
    // characters the front end has no reading for. UTF-8.
    std::vector<std::string> unsaid;
};

// The speed of a model for a rate of the rate table (engine::WordsPerMinute).
inline double NeuralSpeedFor(int wordsPerMinute)
{
    return wordsPerMinute / 175.0;
}

// One thread at a time: the model is not read by two at once.
class NeuralSynthesizer {
public:
    // Reads the voice's tokens and lexicon, maps the syllables of `reader`'s
    // dictionary onto its tokens and loads the model through `runtime`.
    // Fails with the file it concerns when one cannot be read or the model
    // is refused; a broken model may end the process instead.
    static Result<std::unique_ptr<NeuralSynthesizer>> Load(std::shared_ptr<const NeuralRuntime> runtime,
                                                           const NeuralVoiceFiles& files,
                                                           std::shared_ptr<const reading::Reader> reader,
                                                           const reading::Dictionary& dictionary,
                                                           const NeuralOptions& options = {});
    ~NeuralSynthesizer();
    NeuralSynthesizer(const NeuralSynthesizer&) = delete;
    NeuralSynthesizer& operator=(const NeuralSynthesizer&) = delete;

    int SampleRate() const { return m_sampleRate; }
    int Speakers() const { return m_speakers; }
    // The front end's syllables the voice cannot say.
    const std::vector<std::string>& UnmappedSyllables() const { return m_unmapped; }

    // Reads `piece` (one clause: its pause is the caller's silence after it)
    // as it is read within its text, `before` and `after` being the text
    // around it (engine::SpeakInContext), with `speaker` (from 0) at
    // `speed` (1 the model's own).
    Result<NeuralPiece> Speak(std::u16string_view piece, std::u16string_view before, std::u16string_view after,
                              const reading::UserDictionary* words, int speaker, double speed) const;
    // The same for what the front end has made of a piece already: its
    // Mandarin said by the voice, its Latin words by the voice where its
    // lexicon has every one of them (Kokoro's always), else left for eSpeak NG.
    Result<NeuralPiece> Speak(const std::vector<reading::SpokenPart>& parts, int speaker, double speed) const;

    // What the voice is sent for the front end's Mandarin text ("yin2 hang2,
    // hang2 zhang3.", with the words' starts: reading::SpokenPart): a
    // stand-in a syllable, after the tone changes of the voice's family
    // within each word, its own comma or full stop for a mark inside, none
    // for the marks at the end. Syllables it cannot say and unread
    // characters go to `unsaid`.
    std::string VoiceText(std::string_view mandarin, const std::vector<bool>& wordStarts,
                          std::vector<std::string>& unsaid) const;

private:
    NeuralSynthesizer() = default;
    Result<std::vector<float>> Generate(const std::string& text, int speaker, double speed) const;

    std::shared_ptr<const NeuralRuntime> m_runtime;
    std::shared_ptr<const reading::Reader> m_reader;
    const SherpaOnnxOfflineTts* m_tts = nullptr;
    VoiceFamily m_family = VoiceFamily::Vits;
    std::unique_ptr<StandInLexicon> m_lexicon;
    std::vector<std::string> m_unmapped;
    int m_sampleRate = 0;
    int m_speakers = 0;
};

}  // namespace engine::neural
