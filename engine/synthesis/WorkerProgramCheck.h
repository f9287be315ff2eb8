#pragma once
// Whether a synthesis worker program is used: it starts, says its engine is
// ready, and is of this build (SynthesisWorkers.h). When it is not, a voice
// synthesises in the program itself.

#include <cstdint>
#include <string>

namespace engine {

struct WorkerProgramCheck {
    enum class Outcome { Starts, CannotStart, OtherBuild };
    Outcome outcome = Outcome::CannotStart;
    std::string program;
    // Of a worker of another build: the protocol it speaks, and its build's
    // identity (empty when it speaks the first protocol, which did not say).
    std::uint32_t version = 0;
    std::string identity;
};

}  // namespace engine
