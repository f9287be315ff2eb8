#pragma once
// The engine's parts for what the reading front end made of a piece
// (reading::SpokenPart): for eSpeak NG's Mandarin voice, its pinyin, and the
// Latin words for the English voice of its variant; for a natural voice, the
// syllables with the words' starts and the Latin words, said in a worker by
// the voice's speaker. Every part leaves out the synthesiser's own quiet at
// its ends: the engine's pauses are the only ones.

#include "engine/synthesis/SynthesisProtocol.h"
#include "engine/voice/VoiceCatalog.h"
#include "reading/Reader.h"

#include <string>
#include <vector>

namespace engine {

// Who says the parts of a text, and how fast.
struct PartSpeaker {
    std::string engineVoice;   // eSpeak NG's, for its Mandarin
    std::string englishVoice;  // eSpeak NG's, for its Latin words
    const NaturalVoiceInfo* natural = nullptr;  // set for a natural voice
    unsigned threads = 1;      // of the ONNX Runtime in the worker that loads a natural voice
    int wordsPerMinute = 175;
};

// A part with nothing to say yet, its quiet edges left out.
SynthesisPart QuietPart(const PartSpeaker& speaker);

// The parts that say `spoken`, in order.
std::vector<SynthesisPart> PartsFor(std::vector<reading::SpokenPart> spoken, const PartSpeaker& speaker);

// A part that is `samples` of silence alone.
SynthesisPart SilencePart(const PartSpeaker& speaker, std::uint32_t samples);

}  // namespace engine
