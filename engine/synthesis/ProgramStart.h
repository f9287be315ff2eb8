#pragma once
// Starting one of the program's own helper programs (a synthesis worker, the
// check of a voice) with the state a program expects at its start, whatever
// the thread that starts it has blocked or this program has set: no signal
// blocked and the usual handlers. Only the standard descriptors named are
// passed on; every other descriptor of this program is closed on exec.

#include <string>
#include <sys/types.h>
#include <vector>

namespace engine {

// What a started program's standard descriptor is, besides a descriptor of
// this program's that becomes it.
inline constexpr int kInheritedDescriptor = -1;  // this program's own
inline constexpr int kNullDescriptor = -2;       // /dev/null

struct ProgramStart {
    std::vector<std::string> arguments;  // the program's path first
    int standard[3] = {kInheritedDescriptor, kInheritedDescriptor, kInheritedDescriptor};  // 0, 1 and 2
    bool ownGroup = false;  // in a process group of its own, to be stopped with all it starts
};

// The started program's process id, or the error posix_spawn gave, negated.
pid_t StartProgram(const ProgramStart& start);

}  // namespace engine
