#pragma once
// One part of a piece synthesised on this process's engine, as the worker
// processes and the voice's own thread both do it: the engine reads the text,
// its quiet at the part's ends is left out when the part asks, and the
// silence after the part follows.

#include "engine/synthesis/EspeakEngine.h"
#include "engine/synthesis/SynthesisProtocol.h"

namespace engine {

// Succeeds, too, when `onAudio` refused a block; the silence is then not made.
Result<> SynthesizePart(const SynthesisPart& part, const EspeakEngine::AudioCallback& onAudio);

// Hands `count` samples of silence over in blocks; false when one was refused.
bool HandOverSilence(std::size_t count, const EspeakEngine::AudioCallback& onAudio);

}  // namespace engine
