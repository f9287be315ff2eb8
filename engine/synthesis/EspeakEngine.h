#pragma once
// eSpeak NG, the synthesiser behind every voice. The library keeps global
// state, so the whole process shares one engine and synthesis runs one text at
// a time; callers on other threads wait their turn.

#include "engine/Result.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

struct EspeakVoice {
    std::string identifier;  // file within espeak-ng-data/voices, e.g. "sit/cmn-Latn-pinyin"
    std::string language;    // first language tag, e.g. "cmn-latn-pinyin"
    std::string name;        // eSpeak's English name, e.g. "Chinese_(Mandarin,_latin_as_Pinyin)"
    int gender = 0;          // 0 unknown, 1 male, 2 female
};

class EspeakEngine {
public:
    static constexpr unsigned kSampleRate = 22050;  // mono, 16-bit
    // Speeds in words a minute: the usual one, and the slowest the engine goes.
    static constexpr int kNormalWordsPerMinute = 175;
    static constexpr int kSlowestWordsPerMinute = 80;

    static EspeakEngine& Instance();

    // Loads the engine's data once; later calls return the first result.
    // Fails with NoEngine when no eSpeak NG data is found, and with NoThread
    // when no thread can be started (the system allows this user no more
    // processes, ulimit -u).
    Result<> Initialize();

    std::vector<EspeakVoice> Voices();

    // Loads a voice, as its first text would; loading one reads nothing
    // but the voice's files and its language's dictionary, and leaves what
    // the engine reads next sounding the same.
    Result<> LoadVoice(const std::string& voice);

    // Receives each block of samples; returns false to stop the synthesis.
    using AudioCallback = std::function<bool(const std::int16_t* samples, std::size_t count)>;

    // Speaks UTF-8 plain text (never markup) with a voice name as
    // espeak_SetVoiceByName takes it ("cmn-latn-pinyin", "cmn-latn-pinyin+f2")
    // at a speed in words per minute. With endPause the text ends with the
    // pause of a sentence's end, as it would inside a longer text. With
    // phonemes, what stands in [[ ]] is the voice's phonemes (for the text
    // the program makes itself, never for a user's).
    Result<> Synthesize(const std::string& utf8, const std::string& voice, int wordsPerMinute, bool endPause,
                       const AudioCallback& onAudio, bool phonemes = false);

private:
    EspeakEngine() = default;
};

}  // namespace engine
