#pragma once
// The check of a natural voice's folder before it is offered: its files
// found, the voice loaded and made to say one sentence with polyphones and a
// number. Loading may end the process on a broken model, so this runs only in
// a throwaway process (tembrix-speech-worker --check-voice FOLDER), whose
// end — by a reason on a line, or by a signal — is the check's result.

#include "engine/Result.h"
#include "engine/neural/NeuralSynthesizer.h"

#include <string>
#include <vector>

namespace engine::neural {

// The sentence a voice says when it is checked.
inline constexpr const char16_t* kCheckSentence = u"银行行长说，第2章很重要。";

// The files a voice is loaded from, as the folder's discovery found them
// (VoiceFolders.h); an error for a folder it does not take for a voice.
Result<NeuralVoiceFiles> VoiceFilesIn(const std::string& folder);

struct NeuralCheck {
    std::size_t samples = 0;  // of the sentence
    int sampleRate = 0;
    int speakers = 0;
    std::vector<std::string> unmappedSyllables;  // of the front end's, which the voice cannot say
};

// Loads the runtime installed with the program, the reading dictionary and
// the voice in `folder`, and has it say kCheckSentence.
Result<NeuralCheck> CheckNeuralVoice(const std::string& folder);

}  // namespace engine::neural
