#pragma once
// The natural voice a synthesis worker process keeps loaded, and the pieces
// of text it says with it. The voice's thread has run the front end already:
// a piece comes as the parts it made (SynthesisPart of kind NaturalMandarin
// or NaturalLatin), and is said as samples at the voice's own rate. Latin
// words the voice does not know are said by eSpeak NG's English voice at the
// same speed, brought to the voice's rate; the piece's pause follows as
// silence.
//
// The voice stays loaded from one text to the next, so that a preview after
// the first starts at once; a piece for another voice, or asking for another
// number of the ONNX Runtime's threads, loads that one instead. Loading may
// end the process on a broken model (NeuralSynthesizer.h): only a worker
// does it.

#include "engine/Result.h"
#include "engine/neural/NeuralSynthesizer.h"
#include "engine/synthesis/EspeakEngine.h"
#include "engine/synthesis/SynthesisProtocol.h"

#include <memory>
#include <string>
#include <vector>

namespace engine::neural {

// The parts of a request are a natural voice's.
bool IsNaturalRequest(const std::vector<SynthesisPart>& parts);

class NeuralVoiceHost {
public:
    // Says the parts of one piece, all of one voice, to `onAudio` as 16-bit
    // samples at the voice's rate. Fails with the file and reason when the
    // voice cannot be loaded; succeeds, too, when `onAudio` refused a block.
    Result<> Say(const std::vector<SynthesisPart>& parts, const EspeakEngine::AudioCallback& onAudio);

private:
    Result<> Load(const std::string& folder, unsigned threads);

    std::string m_folder;
    unsigned m_threads = 0;
    std::unique_ptr<NeuralSynthesizer> m_voice;
};

}  // namespace engine::neural
