#include "engine/neural/VoiceCheck.h"

#include "engine/synthesis/ProgramStart.h"
#include "platform/base/Utf.h"

#include <cerrno>
#include <csignal>
#include <algorithm>
#include <fcntl.h>
#include <sstream>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace engine::neural {

namespace {

// How much of the worker's messages is kept while they come: enough for a
// last line, whatever it wrote before.
constexpr std::size_t kKeptMessages = 4096;

// The last line that says something, without control characters, cut to the
// limit at a character's start.
std::string LastLine(std::string messages)
{
    while (!messages.empty() && (messages.back() == '\n' || messages.back() == '\r' || messages.back() == ' '))
        messages.pop_back();
    std::string line = messages.substr(messages.find_last_of('\n') + 1);
    line.erase(0, line.find_first_not_of(" \t"));
    std::string plain;
    for (std::size_t i = 0; i < line.size();) {
        std::size_t length = 0;
        const char32_t cp = DecodeUtf8At(line, i, length);
        if (length == 0) {
            ++i;
            continue;
        }
        if (cp >= 0x20 && cp != 0x7F) {
            if (plain.size() + length > kVoiceCheckReasonLimit)
                break;
            plain.append(line, i, length);
        }
        i += length;
    }
    return plain;
}

// Starts `program --check-voice folder` with its standard output into
// `report` and its standard error into `messages`, in a group of its own, so
// that whatever it starts ends with it. Returns its id, or the error of
// posix_spawn as a negative.
pid_t StartChecker(const std::string& program, const std::string& folder, int report, int messages)
{
    ProgramStart start;
    start.arguments = {program, kCheckVoiceOption, folder};
    start.standard[0] = kNullDescriptor;
    start.standard[1] = report;
    start.standard[2] = messages;
    start.ownGroup = true;
    return StartProgram(start);
}

// What the checker writes on one of its pipes, of which a bounded part is
// kept: the end of its messages, the start of its report.
struct CheckerPipe {
    int fd = -1;
    bool open = true;
    bool keepEnd = true;  // the messages' end; else the report's start
    std::string kept;

    void Keep(const char* bytes, std::size_t size)
    {
        if (keepEnd) {
            kept.append(bytes, size);
            if (kept.size() > 2 * kKeptMessages)
                kept.erase(0, kept.size() - kKeptMessages);
        } else {
            kept.append(bytes, std::min(size, kVoiceReportLimit - std::min(kept.size(), kVoiceReportLimit)));
        }
    }
    // Reads what is there; a pipe that ends or fails is closed.
    void ReadSome()
    {
        char buffer[1024];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got > 0)
            Keep(buffer, static_cast<std::size_t>(got));
        else if (got == 0 || errno != EINTR)
            open = false;
    }
};

enum class Watched { Ended, OutOfTime, Interrupted, PollFailed };

// Keeps what the checker `pid` writes into its pipes until it ends, the
// deadline passes or `interrupted` says so. An ended checker is seen but not
// yet reaped, so that its group's id is still its own when whatever it left
// running is stopped.
Watched WatchChecker(pid_t pid, CheckerPipe (&pipes)[2], std::chrono::steady_clock::time_point deadline,
                     const std::function<bool()>& interrupted)
{
    // The time to wait at most before looking again: the time left, in
    // slices short enough to notice an interruption soon.
    auto left = [&] {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return 0;
        const int ms = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count());
        return interrupted ? std::min(ms, 100) : ms;
    };
    for (;;) {
        pollfd waits[2];
        nfds_t count = 0;
        CheckerPipe* polled[2];
        for (CheckerPipe& pipe : pipes)
            if (pipe.open) {
                polled[count] = &pipe;
                waits[count++] = {pipe.fd, POLLIN, 0};
            }
        if (count > 0) {
            const int ready = poll(waits, count, left());
            if (ready < 0 && errno != EINTR)
                return Watched::PollFailed;
            for (nfds_t i = 0; ready > 0 && i < count; ++i)
                if (waits[i].revents != 0)
                    polled[i]->ReadSome();
        } else {
            // Its pipes are closed; it is ending, or has closed them and
            // goes on: waited for until the limit.
            poll(nullptr, 0, std::min(left(), 10));
        }
        siginfo_t info{};
        if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid)
            return Watched::Ended;
        if (left() == 0)
            return Watched::OutOfTime;
        if (interrupted && interrupted())
            return Watched::Interrupted;
    }
}

// What an ended checker wrote just before it ended is still in the pipe, and
// its last line with it. Only what is there now is read, and no more than a
// pipe holds, in case something it left behind goes on writing.
void KeepWhatIsLeft(CheckerPipe& pipe)
{
    fcntl(pipe.fd, F_SETFL, O_NONBLOCK);
    char buffer[1024];
    for (int block = 0; block < 1024; ++block) {
        const ssize_t got = read(pipe.fd, buffer, sizeof buffer);
        if (got <= 0 && !(got < 0 && errno == EINTR))
            break;
        if (got > 0)
            pipe.Keep(buffer, static_cast<std::size_t>(got));
    }
}

// Stops the checker's group, so that a check leaves nothing running behind
// it, and reaps the checker; returns its wait status.
int StopAndReap(pid_t pid, bool ended)
{
    kill(-pid, SIGKILL);
    if (!ended)
        kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

}  // namespace

VoiceReport ParseVoiceReport(const std::string& text)
{
    VoiceReport report;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string key;
        fields >> key;
        unsigned number = 0;
        if (key == "sample-rate" && fields >> number)
            report.sampleRate = number;
        else if (key == "speakers" && fields >> number)
            report.speakers = number;
        else if (key == "unmapped")
            for (std::string syllable; fields >> syllable;)
                report.unmappedSyllables.push_back(syllable);
    }
    return report;
}

VoiceCheck CheckVoice(const std::string& program, const std::string& folder, std::chrono::milliseconds limit,
                      const std::function<bool()>& interrupted)
{
    VoiceCheck check;
    int report[2];
    int messages[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        check.startError = errno;
        return check;
    }
    if (pipe2(messages, O_CLOEXEC) != 0) {
        check.startError = errno;
        close(report[0]);
        close(report[1]);
        return check;
    }
    const pid_t pid = StartChecker(program, folder, report[1], messages[1]);
    close(report[1]);
    close(messages[1]);
    CheckerPipe pipes[2];
    pipes[0].fd = report[0];
    pipes[0].keepEnd = false;
    pipes[1].fd = messages[0];
    auto closePipes = [&] {
        close(report[0]);
        close(messages[0]);
    };
    if (pid < 0) {
        closePipes();
        check.startError = -pid;
        return check;
    }
    const Watched watched = WatchChecker(pid, pipes, std::chrono::steady_clock::now() + limit, interrupted);
    const bool ended = watched == Watched::Ended;
    if (ended)
        for (CheckerPipe& pipe : pipes)
            if (pipe.open)
                KeepWhatIsLeft(pipe);
    closePipes();
    const int status = StopAndReap(pid, ended);
    if (!ended) {
        if (watched == Watched::Interrupted)
            check.interrupted = true;
        else
            check.end = {WorkerEnd::How::Silent, static_cast<int>(limit.count())};
        return check;
    }
    check.end = WorkerEndFromStatus(status);
    check.usable = check.end.how == WorkerEnd::How::Exited && check.end.number == 0;
    if (check.usable)
        check.report = ParseVoiceReport(pipes[0].kept);
    else
        check.reason = LastLine(pipes[1].kept);
    return check;
}

}  // namespace engine::neural
