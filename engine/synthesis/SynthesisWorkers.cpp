#include "engine/synthesis/SynthesisWorkers.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace engine {

namespace {

// Pieces a worker is sent before it has finished the first of them.
constexpr std::size_t kPiecesAhead = 2;

bool IsExecutable(const std::string& path)
{
    return !path.empty() && access(path.c_str(), X_OK) == 0;
}

}  // namespace

unsigned SynthesisJobsForThisMachine()
{
    return std::max(1u, std::thread::hardware_concurrency());
}

std::string SynthesisWorkerProgram()
{
    static const std::string program = [] {
        char self[PATH_MAX];
        const ssize_t size = readlink("/proc/self/exe", self, sizeof self - 1);
        if (size <= 0)
            return std::string();
        const std::string path(self, static_cast<std::size_t>(size));
        const std::string folder = path.substr(0, path.find_last_of('/'));
        // Not a command for users: it is installed apart from the programs.
        const std::string candidate =
            std::filesystem::path(folder + "/../libexec/tembrix/tembrix-speech-worker").lexically_normal().string();
        return IsExecutable(candidate) ? candidate : std::string();
    }();
    return program;
}

bool SynthesisWorkerProgramStarts(const std::string& program)
{
    return !program.empty() && SynthesisWorkers({program, 1}).EnsureStarted();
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
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The worker's end becomes its descriptor 0; every other descriptor of
    // this program is closed on exec.
    posix_spawn_file_actions_adddup2(&actions, ends[1], 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The worker starts with no signal blocked and the usual handlers,
    // whatever this thread has blocked or this program has set.
    sigset_t none;
    sigemptyset(&none);
    sigset_t usual;
    sigemptyset(&usual);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGCHLD})
        sigaddset(&usual, signal);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &usual);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    const std::string parent = std::to_string(getpid());
    char* argv[] = {const_cast<char*>(m_program.c_str()), const_cast<char*>(parent.c_str()), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, m_program.c_str(), &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    if (spawned != 0) {
        close(ends[0]);
        return false;
    }
    worker.pid = pid;
    worker.socket = ends[0];
    worker.pieces.clear();
    worker.silent = std::chrono::milliseconds(0);
    worker.replies = ReplyReader();
    // A program that starts but cannot run (a broken file, a missing
    // library, an engine that cannot start) ends before it says it is ready:
    // it counts as not started, and the voice synthesises in the program.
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
        if (record)
            return record->kind == ReplyKind::Ready;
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

bool SynthesisWorkers::Collect(std::deque<Pending>& window, std::chrono::milliseconds wait)
{
    std::vector<pollfd> polled;
    for (const Worker& worker : m_workers)
        polled.push_back({worker.socket, POLLIN, 0});
    const auto before = std::chrono::steady_clock::now();
    if (poll(polled.data(), polled.size(), static_cast<int>(wait.count())) < 0 && errno != EINTR)
        return false;
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - before);

    std::uint8_t buffer[65536];
    for (std::size_t i = 0; i < m_workers.size(); ++i) {
        Worker& worker = m_workers[i];
        if (!(polled[i].revents & (POLLIN | POLLHUP | POLLERR))) {
            if (!worker.pieces.empty() && (worker.silent += elapsed) > m_hangTimeout)
                return false;
            continue;
        }
        worker.silent = std::chrono::milliseconds(0);
        // Take at most a few blocks from each worker in one round, so that a
        // fast one cannot keep the others waiting.
        for (int round = 0; round < 16; ++round) {
            const ssize_t n = recv(worker.socket, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n == 0)
                return false;  // the worker has ended
            if (n < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK)
                    break;
                if (errno == EINTR)
                    continue;
                return false;
            }
            worker.replies.Feed(buffer, static_cast<std::size_t>(n));
        }
        for (;;) {
            std::optional<ReplyReader::Record> record;
            if (!worker.replies.Next(record) || (record && worker.pieces.empty()))
                return false;  // a malformed reply, or one nobody asked for
            if (!record)
                break;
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
    return true;
}

Result<> SynthesisWorkers::Synthesize(const NextPiece& next, const PieceStarts& starts, const Audio& audio,
                                     const Cancelled& cancelled)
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
            StopAll();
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
                return Error{Failure::WorkerFailed};  // not one could start
            // A worker is sent its next piece while it synthesises one, so
            // that it goes on at once: short pieces (a clause) would
            // otherwise leave it waiting for this thread between them.
            if (worker->pieces.size() >= kPiecesAhead)
                continue;  // its earlier pieces first
            if (!WriteRequest(worker->socket, pending.piece.parts, !worker->inText)) {
                StopAll();
                return Error{Failure::WorkerFailed};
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
                StopAll();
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
        if (!Collect(window, std::chrono::milliseconds(50))) {
            StopAll();
            return Error{Failure::WorkerFailed};
        }
    }
}

}  // namespace engine
