#pragma once
// How a synthesis worker process failed a text: the exit status or the signal
// it ended by, or the pool's own reason to give up on it. It travels in the
// detail of a WorkerFailed error, in words for whoever reads the detail as it
// is ("exit status 3", "signal 9 (SIGKILL)", "no answer for 30000 ms",
// "unreadable reply"), and each front end reads it back with WorkerEndOf to
// say it in its own language.

#include "engine/Result.h"

#include <string>

namespace engine {

struct WorkerEnd {
    enum class How {
        Unknown,     // not said: an error of another kind, or a worker that never started
        Exited,      // it ended by itself; `number` is its exit status
        Signalled,   // it was ended by signal `number`
        Silent,      // it had a piece and said nothing for `number` milliseconds, and was stopped
        BadReply,    // it sent what the protocol does not allow, and was stopped
    };
    How how = How::Unknown;
    int number = 0;

    // The signal's short name, as "SIGKILL"; empty for anything but Signalled.
    std::string SignalName() const;
};

// How a process ended, from the status waitpid gave for it.
WorkerEnd WorkerEndFromStatus(int status);

// The WorkerFailed error for a worker that failed so.
Error WorkerFailure(const WorkerEnd& end);

// How the worker of a WorkerFailed error failed; Unknown for another error.
WorkerEnd WorkerEndOf(const Error& error);

}  // namespace engine
