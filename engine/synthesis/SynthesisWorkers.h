#pragma once
// Synthesis on every core: a pool of worker processes (tembrix-speech-worker),
// each with its own engine, that synthesise the pieces of a text at once while
// their audio is delivered strictly in text order. Pieces go to the workers
// in turn, so the same text gives the same audio on every run.
//
// The pool belongs to one voice and is used from that voice's thread only.
// Workers start when first needed and stay for the next text; a worker that
// dies or stops answering fails the text being synthesised, with how it
// ended (WorkerEnd.h), and then every worker is stopped, as when the text is
// cancelled, so none is left running. A worker also ends by itself when its
// parent goes. A worker of another build is stopped as it says so, and none
// is started again: the voice then synthesises in the program.
//
// Each worker reads each text with an engine that has read nothing before it
// (see the worker's main.cpp), so a text sounds the same whatever was read
// before it, and a conversion resumed in a new process gives the same files.

#include "engine/synthesis/SynthesisProtocol.h"
#include "engine/synthesis/WorkerEnd.h"
#include "engine/synthesis/WorkerProgramCheck.h"

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace engine {

// The number of engines that keeps every core busy: one for each core this
// process may run on.
unsigned SynthesisJobsForThisMachine();

// The worker program: the one TEMBRIX_SPEECH_WORKER names, else the one in
// libexec/tembrix/ beside the bin/ folder of the running program, installed
// or in the build tree; empty when there is none. Found once, as the program
// starts, so that a program left running while its package is upgraded goes
// on starting the worker it was installed with, and refuses the new one if
// that is all there is.
std::string SynthesisWorkerProgram();

// Whether `program` starts, says its engine is ready, and is of this build.
WorkerProgramCheck CheckSynthesisWorkerProgram(const std::string& program);

struct SynthesisWorkerOptions {
    std::string program;  // the worker program to start
    unsigned count = 1;   // workers at most
    // A worker that produces nothing for this long while it has a piece (or
    // after it has started, before it says it is ready) is taken to be hung.
    std::chrono::milliseconds hangTimeout{30000};
};

struct SynthesisPiece {
    std::vector<SynthesisPart> parts;
    unsigned long position = 0;  // where the piece starts in the text, for progress
    unsigned long length = 0;
    // The piece's audio starts every timed place before this position that
    // no earlier piece started: those in the marks and blank space before
    // its words, and its own.
    unsigned long timedEnd = 0;
    std::uint32_t quietBefore = 0;  // samples of the pause just before the piece's audio
};

class SynthesisWorkers {
public:
    // Fills `piece` with the next piece of the text; false when there is none.
    using NextPiece = std::function<bool(SynthesisPiece& piece)>;
    // The piece whose audio comes next; called in text order.
    using PieceStarts = std::function<void(const SynthesisPiece& piece)>;
    // Engine samples of the current piece; false stops the synthesis.
    using Audio = std::function<bool(const std::int16_t* samples, std::size_t count)>;
    using Cancelled = std::function<bool()>;

    explicit SynthesisWorkers(SynthesisWorkerOptions options);
    ~SynthesisWorkers();
    SynthesisWorkers(const SynthesisWorkers&) = delete;
    SynthesisWorkers& operator=(const SynthesisWorkers&) = delete;

    unsigned Count() const { return m_count; }
    // Starts one worker if none runs; false when none can start, or the
    // program is of another build.
    bool EnsureStarted();
    // Filled once a worker said it is of another build: the pool then starts
    // none again.
    const std::optional<WorkerProgramCheck>& OtherBuild() const { return m_otherBuild; }

    // Synthesises every piece and delivers the audio in order. Succeeds when
    // all was delivered, and when `audio` refused a block or `cancelled`
    // turned true; the workers are then stopped, or with `keepWorkers` kept
    // for the next text (a natural voice's workers keep their voice loaded):
    // what they still make of the pieces they have is dropped as it comes,
    // before the next text's. Fails with an engine's failure for a piece, or
    // with WorkerFailed and how the worker failed (WorkerEnd.h).
    Result<> Synthesize(const NextPiece& next, const PieceStarts& starts, const Audio& audio,
                       const Cancelled& cancelled, bool keepWorkers = false);

    // Stops every worker at once.
    void StopAll();

private:
    struct Worker {
        pid_t pid = -1;
        int socket = -1;
        ReplyReader replies;
        // The indexes of the pieces it was sent and has not finished, the one
        // it synthesises first: empty when idle.
        std::deque<long> pieces;
        std::chrono::milliseconds silent{0};
        bool inText = false;  // it has had a piece of the text being synthesised
        // The pieces of a text stopped before they were done, whose replies
        // come before those of `pieces` and are dropped.
        std::size_t dropped = 0;
    };
    struct Pending {
        SynthesisPiece piece;
        long index = 0;
        bool sent = false;
        bool done = false;
        Result<> result;
        std::vector<std::int16_t> audio;  // not yet delivered
    };

    // Starts a worker and waits until it says its engine is ready; a worker
    // of another build is stopped at once, and noted in m_otherBuild.
    bool Start(Worker& worker);
    bool WaitUntilReady(Worker& worker);
    void Stop(Worker& worker);
    // How a worker whose connection has closed ended.
    WorkerEnd EndOf(Worker& worker);
    void ReapIdle();
    // The worker that synthesises piece `piece` of a text: always the same
    // one for the same piece, started when first needed. Null when none can start.
    Worker* WorkerFor(long piece);
    // Reads what the workers have sent, waiting up to `wait`; fails with
    // WorkerFailed when a worker failed.
    Result<> Collect(std::deque<Pending>& window, std::chrono::milliseconds wait);
    // Stops the text: the workers are stopped, or kept with what they still
    // make of it to be dropped.
    void StopText(bool keepWorkers);

    std::string m_program;
    unsigned m_count;
    std::chrono::milliseconds m_hangTimeout;
    std::vector<Worker> m_workers;
    std::optional<WorkerProgramCheck> m_otherBuild;
};

}  // namespace engine
