#pragma once
// Synthesis on every core: a pool of worker processes (tembrix-speech-worker),
// each with its own engine, that synthesise the pieces of a text at once while
// their audio is delivered strictly in text order. Pieces go to the workers
// in turn, so the same text gives the same audio on every run.
//
// The pool belongs to one voice and is used from that voice's thread only.
// Workers start when first needed and stay for the next text; a worker that
// dies or stops answering fails the text being synthesised, and then every
// worker is stopped, as when the text is cancelled, so none is left running.
// A worker also ends by itself when its parent goes.

#include "platform/sapi/SynthesisProtocol.h"

#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace sapi {

// How many engines a voice uses for a file: 0 (the default) means one for
// each core; 1 synthesises in the program itself, as the preview always does.
void SetSynthesisJobs(unsigned jobs);
unsigned SynthesisJobs();

// The worker program beside the running one (or in ../libexec/tembrix), or
// empty when it is not installed.
std::string SynthesisWorkerProgram();

// Whether the worker program starts and says its engine is ready; when it
// does not, a voice synthesises in the program itself.
bool SynthesisWorkerProgramStarts();

// A failure of a worker process: it died, stopped answering or could not start.
inline constexpr HRESULT SPERR_SYNTHESIS_WORKER_FAILED = static_cast<HRESULT>(0x80045100);

struct SynthesisPiece {
    std::vector<SynthesisPart> parts;
    unsigned long position = 0;  // where the piece starts in the text, for progress
    unsigned long length = 0;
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

    SynthesisWorkers(std::string program, unsigned count);
    ~SynthesisWorkers();
    SynthesisWorkers(const SynthesisWorkers&) = delete;
    SynthesisWorkers& operator=(const SynthesisWorkers&) = delete;

    unsigned Count() const { return m_count; }
    // Starts one worker if none runs; false when none can start.
    bool EnsureStarted();

    // Synthesises every piece and delivers the audio in order. S_OK when all
    // was delivered; S_FALSE when `audio` refused a block or `cancelled`
    // turned true (the workers are then stopped); an engine's failure for a
    // piece; or SPERR_SYNTHESIS_WORKER_FAILED.
    HRESULT Synthesize(const NextPiece& next, const PieceStarts& starts, const Audio& audio,
                       const Cancelled& cancelled);

    // Stops every worker at once.
    void StopAll();

    // A worker that produces nothing for this long while it has a piece is
    // taken to be hung.
    void SetHangTimeout(std::chrono::milliseconds timeout) { m_hangTimeout = timeout; }

private:
    struct Worker {
        pid_t pid = -1;
        int socket = -1;
        ReplyReader replies;
        long piece = -1;  // the index of the piece it synthesises, or -1 when idle
        std::chrono::milliseconds silent{0};
    };
    struct Pending {
        SynthesisPiece piece;
        long index = 0;
        bool sent = false;
        bool done = false;
        HRESULT result = S_OK;
        std::vector<std::int16_t> audio;  // not yet delivered
    };

    // Starts a worker and waits until it says its engine is ready.
    bool Start(Worker& worker);
    bool WaitUntilReady(Worker& worker);
    void Stop(Worker& worker);
    void ReapIdle();
    // The worker that synthesises piece `piece` of a text: always the same
    // one for the same piece, started when first needed. Null when none can start.
    Worker* WorkerFor(long piece);
    // Reads what the workers have sent, waiting up to `wait`; false when a
    // worker failed.
    bool Collect(std::deque<Pending>& window, std::chrono::milliseconds wait);

    std::string m_program;
    unsigned m_count;
    std::vector<Worker> m_workers;
    std::chrono::milliseconds m_hangTimeout{30000};
};

}  // namespace sapi
