#include "engine/synthesis/SynthesisWorkers.h"

#include "platform/base/UsableCores.h"

#include "engine/BuildIdentity.h"
#include "engine/synthesis/ProgramStart.h"
#include "platform/base/InstalledFiles.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sched.h>
#include <sys/syscall.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace engine {

namespace {

// Pieces a worker is sent before it has finished the first of them.
constexpr std::size_t kPiecesAhead = 2;

bool IsExecutable(const std::string& path)
{
    return !path.empty() && access(path.c_str(), X_OK) == 0;
}

std::string FindWorkerProgram()
{
    // Not a command for users: it is installed apart from the programs.
    const std::string program =
        InstalledFilePath(InstalledFolder::Programs, "tembrix-speech-worker", "TEMBRIX_SPEECH_WORKER");
    return IsExecutable(program) ? program : std::string();
}

// Looked for as the program starts, before anything can be upgraded under it.
const std::string g_workerProgram = FindWorkerProgram();

}  // namespace

unsigned SynthesisJobsForThisMachine()
{
    return UsableCores();
}

std::string SynthesisWorkerProgram()
{
    return g_workerProgram;
}

WorkerProgramCheck CheckSynthesisWorkerProgram(const std::string& program)
{
    if (program.empty())
        return {WorkerProgramCheck::Outcome::CannotStart, program, 0, {}};
    SynthesisWorkers workers({program, 1});
    if (workers.EnsureStarted())
        return {WorkerProgramCheck::Outcome::Starts, program, 0, {}};
    return workers.OtherBuild().value_or(WorkerProgramCheck{WorkerProgramCheck::Outcome::CannotStart, program, 0, {}});
}

SynthesisWorkers::SynthesisWorkers(SynthesisWorkerOptions options)
    : m_program(std::move(options.program)), m_count(std::max(1u, options.count)), m_hangTimeout(options.hangTimeout)
{
}

SynthesisWorkers::~SynthesisWorkers()
{
    StopAll();
}

bool SynthesisWorkers::Start(Worker& worker)
{
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return false;
    // The worker's end becomes its descriptor 0.
    ProgramStart start;
    start.arguments = {m_program, std::to_string(getpid())};
    start.standard[0] = ends[1];
    const pid_t pid = StartProgram(start);
    close(ends[1]);
    if (pid < 0) {
        close(ends[0]);
        return false;
    }
    worker.pid = pid;
    worker.socket = ends[0];
    worker.pieces.clear();
    worker.silent = std::chrono::milliseconds(0);
    worker.replies = ReplyReader();
    // A program that starts but cannot run (a broken file, a missing
    // library, an engine that cannot start) ends before it says it is ready,
    // and one of another build says so: it counts as not started, and the
    // voice synthesises in the program.
    if (!WaitUntilReady(worker)) {
        Stop(worker);
        return false;
    }
    return true;
}

bool SynthesisWorkers::WaitUntilReady(Worker& worker)
{
    const auto deadline = std::chrono::steady_clock::now() + m_hangTimeout;
    std::uint8_t buffer[256];
    for (;;) {
        std::optional<ReplyReader::Record> record;
        if (!worker.replies.Next(record))
            return false;
        if (record && record->kind != ReplyKind::Ready)
            return false;
        if (record) {
            // The two ends agree on what they say, and on the audio a text
            // gives, only when they come from the same build.
            if (record->version == kSynthesisProtocolVersion && record->identity == BuildIdentity())
                return true;
            m_otherBuild = WorkerProgramCheck{WorkerProgramCheck::Outcome::OtherBuild, m_program, record->version,
                                              record->identity};
            return false;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd ready{worker.socket, POLLIN, 0};
        if (poll(&ready, 1, static_cast<int>(left.count())) < 0 && errno != EINTR)
            return false;
        const ssize_t n = recv(worker.socket, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            return false;
        if (n > 0)
            worker.replies.Feed(buffer, static_cast<std::size_t>(n));
    }
}

void SynthesisWorkers::Stop(Worker& worker)
{
    if (worker.pid > 0) {
        kill(worker.pid, SIGKILL);
        while (waitpid(worker.pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    if (worker.socket >= 0)
        close(worker.socket);
    worker.pid = -1;
    worker.socket = -1;
}

WorkerEnd SynthesisWorkers::EndOf(Worker& worker)
{
    // A worker's connection closes as it ends; it is given a moment to be
    // gone (waited for on a descriptor of the process, opened by its system
    // call, as this C library declares no C++ function for it), and is left
    // to Stop if it stays.
    if (const int process = static_cast<int>(syscall(SYS_pidfd_open, worker.pid, 0)); process >= 0) {
        pollfd ended{process, POLLIN, 0};
        while (poll(&ended, 1, 1000) < 0 && errno == EINTR) {
        }
        close(process);
    }
    int status = 0;
    pid_t waited;
    while ((waited = waitpid(worker.pid, &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    if (waited != worker.pid)
        return {};
    worker.pid = -1;
    return WorkerEndFromStatus(status);
}

void SynthesisWorkers::StopAll()
{
    for (Worker& worker : m_workers)
        Stop(worker);
    m_workers.clear();
}

void SynthesisWorkers::ReapIdle()
{
    // A worker that ended between texts (killed by someone) is replaced when
    // next needed; it was synthesising nothing.
    std::erase_if(m_workers, [this](Worker& worker) {
        if (waitpid(worker.pid, nullptr, WNOHANG) == 0)
            return false;
        worker.pid = -1;
        Stop(worker);
        return true;
    });
}

bool SynthesisWorkers::EnsureStarted()
{
    ReapIdle();
    if (!m_workers.empty())
        return true;
    if (m_otherBuild)
        return false;
    Worker started;
    if (!Start(started))
        return false;
    m_workers.push_back(std::move(started));
    return true;
}

SynthesisWorkers::Worker* SynthesisWorkers::WorkerFor(long piece)
{
    // The same worker takes the same pieces of the same text on every run,
    // each after the ones before it; the engine carries a little state from
    // one piece to the next, so this keeps the audio the same to the sample.
    for (;;) {
        const auto slot = static_cast<std::size_t>(piece % static_cast<long>(m_count));
        if (slot < m_workers.size())
            return &m_workers[slot];
        Worker started;
        if (!Start(started)) {
            if (m_workers.empty())
                return nullptr;
            // Fewer engines than asked for (the system allows no more
            // processes): the pieces are shared among those there are.
            m_count = static_cast<unsigned>(m_workers.size());
            continue;
        }
        m_workers.push_back(std::move(started));
    }
}

Result<> SynthesisWorkers::Collect(std::deque<Pending>& window, std::chrono::milliseconds wait)
{
    std::vector<pollfd> polled;
    for (const Worker& worker : m_workers)
        polled.push_back({worker.socket, POLLIN, 0});
    const auto before = std::chrono::steady_clock::now();
    if (poll(polled.data(), polled.size(), static_cast<int>(wait.count())) < 0 && errno != EINTR)
        return WorkerFailure({});
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - before);

    std::uint8_t buffer[65536];
    for (std::size_t i = 0; i < m_workers.size(); ++i) {
        Worker& worker = m_workers[i];
        if (!(polled[i].revents & (POLLIN | POLLHUP | POLLERR))) {
            if (!worker.pieces.empty() && (worker.silent += elapsed) > m_hangTimeout)
                return WorkerFailure({WorkerEnd::How::Silent, static_cast<int>(worker.silent.count())});
            continue;
        }
        worker.silent = std::chrono::milliseconds(0);
        // Take at most a few blocks from each worker in one round, so that a
        // fast one cannot keep the others waiting.
        for (int round = 0; round < 16; ++round) {
            const ssize_t n = recv(worker.socket, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n == 0)
                return WorkerFailure(EndOf(worker));  // the worker has ended
            if (n < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK)
                    break;
                if (errno == EINTR)
                    continue;
                return WorkerFailure(EndOf(worker));  // its connection was reset as it ended
            }
            worker.replies.Feed(buffer, static_cast<std::size_t>(n));
        }
        for (;;) {
            std::optional<ReplyReader::Record> record;
            if (!worker.replies.Next(record) || (record && worker.pieces.empty() && worker.dropped == 0) ||
                (record && record->kind == ReplyKind::Ready))
                return WorkerFailure({WorkerEnd::How::BadReply});  // malformed, or nobody asked for it
            if (!record)
                break;
            if (worker.dropped > 0) {
                // Of a text that was stopped: its end is all that counts.
                worker.dropped -= record->kind == ReplyKind::End;
                continue;
            }
            Pending& pending = window[static_cast<std::size_t>(worker.pieces.front() - window.front().index)];
            if (record->kind == ReplyKind::Audio) {
                pending.audio.insert(pending.audio.end(), record->samples.begin(), record->samples.end());
            } else {
                pending.done = true;
                pending.result = record->result;
                worker.pieces.pop_front();
            }
        }
    }
    return {};
}

void SynthesisWorkers::StopText(bool keepWorkers)
{
    if (!keepWorkers) {
        StopAll();
        return;
    }
    for (Worker& worker : m_workers) {
        worker.dropped += worker.pieces.size();
        worker.pieces.clear();
    }
}

Result<> SynthesisWorkers::Synthesize(const NextPiece& next, const PieceStarts& starts, const Audio& audio,
                                     const Cancelled& cancelled, bool keepWorkers)
{

    ReapIdle();
    for (Worker& worker : m_workers)
        worker.inText = false;
    // Pieces read ahead of the one being delivered: enough to keep every
    // worker busy while the audio of finished ones waits its turn.
    const std::size_t windowSize = 3 * static_cast<std::size_t>(m_count);
    std::deque<Pending> window;
    long nextIndex = 0;
    bool textDone = false;
    bool headStarted = false;
    for (;;) {
        if (cancelled()) {
            StopText(keepWorkers);
            return {};
        }
        while (!textDone && window.size() < windowSize) {
            Pending pending;
            if (!next(pending.piece)) {
                textDone = true;
                break;
            }
            pending.index = nextIndex++;
            window.push_back(std::move(pending));
        }
        if (window.empty())
            return {};

        for (Pending& pending : window) {
            if (pending.sent)
                continue;
            Worker* worker = WorkerFor(pending.index);
            if (!worker)
                return WorkerFailure({});  // not one could start
            // A worker is sent its next piece while it synthesises one, so
            // that it goes on at once: short pieces (a clause) would
            // otherwise leave it waiting for this thread between them.
            if (worker->pieces.size() >= kPiecesAhead)
                continue;  // its earlier pieces first
            if (!WriteRequest(worker->socket, pending.piece.parts, !worker->inText)) {
                const Error failed = WorkerFailure(EndOf(*worker));
                StopAll();
                return failed;
            }
            if (worker->pieces.empty())
                worker->silent = std::chrono::milliseconds(0);
            worker->pieces.push_back(pending.index);
            worker->inText = true;
            pending.sent = true;
        }

        Pending& head = window.front();
        if (!headStarted) {
            starts(head.piece);
            headStarted = true;
        }
        if (!head.audio.empty()) {
            const bool accepted = audio(head.audio.data(), head.audio.size());
            head.audio.clear();
            if (!accepted) {
                StopText(keepWorkers);
                return {};
            }
        }
        if (head.done) {
            const Result<> result = head.result;
            window.pop_front();
            headStarted = false;
            if (!result.Ok()) {
                StopAll();  // the others' pieces will not be used
                return result;
            }
            continue;
        }
        if (Result<> collected = Collect(window, std::chrono::milliseconds(50)); !collected.Ok()) {
            StopAll();
            return collected;
        }
    }
}

}  // namespace engine
