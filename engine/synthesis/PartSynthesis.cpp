#include "engine/synthesis/PartSynthesis.h"

#include "engine/synthesis/EspeakPinyin.h"

#include <algorithm>
#include <array>

namespace engine {

bool HandOverSilence(std::size_t count, const EspeakEngine::AudioCallback& onAudio)
{
    static constexpr std::array<std::int16_t, 2048> kZeros{};
    while (count > 0) {
        const std::size_t block = std::min(count, kZeros.size());
        if (!onAudio(kZeros.data(), block))
            return false;
        count -= block;
    }
    return true;
}

Result<> SynthesizePart(const SynthesisPart& part, const EspeakEngine::AudioCallback& onAudio)
{
    bool refused = false;
    if (!part.text.empty()) {
        // The front end's pinyin says its erhua syllables as phonemes.
        const bool pinyin = part.kind == PartKind::EspeakPinyin;
        const std::string text = pinyin ? EspeakPinyin(part.text) : part.text;
        Result<> spoken;
        if (!part.quietEdges) {
            spoken = EspeakEngine::Instance().Synthesize(text, part.voice, part.wordsPerMinute, part.endPause,
                                                        [&](const std::int16_t* samples, std::size_t count) {
                                                            refused = !onAudio(samples, count);
                                                            return !refused;
                                                        }, pinyin);
        } else {
            // The engine starts and ends a text with a stretch of exact
            // silence. Those at the start are dropped; silent samples are
            // held back until sound follows them, so those at the end are
            // dropped too, and the silence within the part is kept whole.
            bool sounded = false;
            std::size_t held = 0;
            spoken = EspeakEngine::Instance().Synthesize(
                text, part.voice, part.wordsPerMinute, false, [&](const std::int16_t* samples, std::size_t count) {
                    std::size_t first = 0;
                    if (!sounded) {
                        while (first < count && samples[first] == 0)
                            ++first;
                        if (first == count)
                            return true;
                        sounded = true;
                    }
                    std::size_t last = count;
                    while (last > first && samples[last - 1] == 0)
                        --last;
                    if (last > first) {
                        refused = !HandOverSilence(held, onAudio) || !onAudio(samples + first, last - first);
                        held = 0;
                    }
                    held += count - last;
                    return !refused;
                }, pinyin);
        }
        if (!spoken.Ok() || refused)
            return spoken;
    }
    HandOverSilence(part.silenceAfter, onAudio);
    return {};
}

}  // namespace engine
