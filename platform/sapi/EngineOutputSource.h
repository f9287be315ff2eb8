#pragma once
// What the service's audio objects (the audio output, file streams) are to
// the voice: an ISpStreamFormat with an engine output behind it.

#include "engine/Output.h"

#include <memory>

namespace sapi {

class EngineOutputSource {
public:
    // The engine output speech goes to; null while a file stream is unbound.
    virtual std::shared_ptr<engine::Output> EngineOutput() = 0;

protected:
    ~EngineOutputSource() = default;
};

}  // namespace sapi
