/*
 * Turns a waitpid status into a WorkerEnd, a WorkerEnd into an error's detail text, and that text
 * back into a WorkerEnd. Writing and reading share the format strings, so each numbered form must
 * suit both snprintf and sscanf and differ from the others before its number.
 */
#include "engine/synthesis/WorkerEnd.h"

#include <cstdio>
#include <cstring>
#include <sys/wait.h>

namespace engine {

namespace {

// The detail's forms, written and read back here only.
constexpr const char* kExited = "exit status %d";
constexpr const char* kSignalled = "signal %d";
constexpr const char* kSilent = "no answer for %d ms";
constexpr const char* kBadReply = "unreadable reply";

}  // namespace

std::string WorkerEnd::SignalName() const
{
    if (how != How::Signalled)
        return {};
    const char* name = sigabbrev_np(number);
    // The C library gives the name without its prefix, "KILL" for 9, and null for a number it does
    // not know.
    return name ? std::string("SIG") + name : std::string();
}

WorkerEnd WorkerEndFromStatus(int status)
{
    if (WIFSIGNALED(status))
        return {WorkerEnd::How::Signalled, WTERMSIG(status)};
    if (WIFEXITED(status))
        return {WorkerEnd::How::Exited, WEXITSTATUS(status)};
    return {};
}

Error WorkerFailure(const WorkerEnd& end)
{
    // Stays empty for Unknown, which matches no form when read back and so gives Unknown again.
    char detail[64] = "";
    switch (end.how) {
    case WorkerEnd::How::Unknown: break;
    case WorkerEnd::How::Exited: std::snprintf(detail, sizeof detail, kExited, end.number); break;
    case WorkerEnd::How::Signalled: {
        std::snprintf(detail, sizeof detail, kSignalled, end.number);
        if (const std::string name = end.SignalName(); !name.empty())
            std::snprintf(detail + std::strlen(detail), sizeof detail - std::strlen(detail), " (%s)", name.c_str());
        break;
    }
    case WorkerEnd::How::Silent: std::snprintf(detail, sizeof detail, kSilent, end.number); break;
    case WorkerEnd::How::BadReply: std::snprintf(detail, sizeof detail, "%s", kBadReply); break;
    }
    return Error{Failure::WorkerFailed, 0, {}, detail};
}

WorkerEnd WorkerEndOf(const Error& error)
{
    if (error.failure != Failure::WorkerFailed)
        return {};
    const char* detail = error.detail.c_str();
    int number = 0;
    // A count of 1 means the words before the number matched; what follows it is not checked, so
    // "signal 9 (SIGKILL)" still gives 9 below.
    if (std::sscanf(detail, kExited, &number) == 1)
        return {WorkerEnd::How::Exited, number};
    if (std::sscanf(detail, kSignalled, &number) == 1)
        return {WorkerEnd::How::Signalled, number};
    if (std::sscanf(detail, kSilent, &number) == 1)
        return {WorkerEnd::How::Silent, number};
    if (error.detail == kBadReply)
        return {WorkerEnd::How::BadReply};
    return {};
}

}  // namespace engine
