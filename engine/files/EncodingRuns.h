#pragma once
// Encoding on every core. The speech of a file is cut into runs, each ending
// in a pause where one comes; each run is encoded on a thread of a pool by an
// encoder of its own, and the runs' packets are handed on in their order, to
// be joined into the file's one stream.
//
// A run's encoder is given a little of the audio before the run (its lead-in)
// and after it (its lead-out), and runs start on the codec's grid of packets
// (a multiple of the samples a packet holds from the start of the stream):
// so the packets kept of a run are those a single encoder would have made
// there, of the same samples, from an encoder in the same state, and the
// joined stream has one priming at its start and one padding at its end. The
// cuts depend on the audio alone: a file gets the same bytes however many
// threads encode it.

#include "engine/Result.h"
#include "engine/files/FileTypes.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace engine {

// How a codec wants its runs cut, in frames (a sample of each channel).
struct RunShape {
    unsigned channels = 1;
    std::uint64_t packetFrames = 1024;  // a run starts at a multiple of this
    std::uint64_t leadInFrames = 0;     // before the run, for its encoder; a multiple of packetFrames
    std::uint64_t leadOutFrames = 0;    // after it
    std::uint64_t runFrames = 0;        // a run is at least this long, then ends at the next pause
    std::uint64_t longestRunFrames = 0; // and ends here where no pause came
    std::uint64_t quietFrames = 0;      // a pause is this quiet on each side of the cut
};

// The runs of speech at `rate` for a codec whose packets hold `packetFrames`
// and whose encoder wants `leadInFrames` and `leadOutFrames` (rounded up to
// whole packets): about 15 s each (as `encoding` says), ending in a pause of
// 0.2 s or more, or at 45 s where none comes.
RunShape ShapeOfRuns(const EncodingOptions& encoding, unsigned rate, unsigned channels, std::uint64_t packetFrames,
                     std::uint64_t leadInFrames, std::uint64_t leadOutFrames);

// The threads that `encoding` asks for: one a core this process may use for 0.
unsigned EncoderThreads(const EncodingOptions& encoding);

// One run of a file's speech, with its encoder's lead-in and lead-out.
struct Run {
    std::uint64_t index = 0;       // 0 for the first
    std::uint64_t start = 0;       // the run itself, in frames from the start of the stream
    std::uint64_t end = 0;
    std::uint64_t inputStart = 0;  // the frame `input` starts with
    std::vector<std::int16_t> input;  // interleaved: lead-in, the run, lead-out
    bool last = false;             // the end of the stream: its encoder ends the stream too
};

// Cuts the speech handed to it into runs; the caller encodes them.
class RunCutter {
public:
    explicit RunCutter(const RunShape& shape);

    // The speech, in order. Returns each run now complete (with its lead-out).
    std::vector<Run> Add(const std::int16_t* frames, std::size_t frameCount);
    // The end of the speech: the last run, which holds whatever is left (at
    // least the lead-out of the run before it, as a run is cut only once its
    // lead-out has come; nothing for a stream without speech).
    Run Finish();

    std::uint64_t FramesAdded() const { return m_added; }

private:
    // Where the run that starts at m_runStart ends, once that is known.
    std::optional<std::uint64_t> CutPoint();
    bool QuietAround(std::uint64_t frame) const;
    Run MakeRun(std::uint64_t end, bool last);

    RunShape m_shape;
    std::vector<std::int16_t> m_held;  // from m_heldStart: the current run's lead-in on
    std::uint64_t m_heldStart = 0;
    std::uint64_t m_added = 0;
    std::uint64_t m_runStart = 0;
    std::uint64_t m_searched = 0;  // where the search for a pause goes on
    std::uint64_t m_runs = 0;
};

// Encodes runs on a pool of threads and hands their results back in order,
// on the thread that adds the runs. At most one run more than the threads is
// in hand at once (queued, being encoded, or done and waiting for the runs
// before it): Add waits for the oldest when that many are.
template <class Encoded>
class RunPool {
public:
    using Encode = std::function<Result<Encoded>(Run&&)>;
    using Deliver = std::function<Result<>(Encoded&&)>;

    RunPool(unsigned threads, Encode encode, Deliver deliver)
        : m_encode(std::move(encode)), m_deliver(std::move(deliver)), m_limit(std::max(1u, threads) + 1)
    {
        for (unsigned i = 0; i < std::max(1u, threads); ++i)
            m_threads.emplace_back([this] { Work(); });
    }

    ~RunPool()
    {
        {
            std::lock_guard lock(m_lock);
            m_ending = true;
            m_queue.clear();
        }
        m_changed.notify_all();
        for (std::thread& thread : m_threads)
            thread.join();
    }

    // Queues `run`; delivers every run done, in order, and the first failure.
    Result<> Add(Run run)
    {
        std::unique_lock lock(m_lock);
        for (;;) {
            if (Result<> delivered = DeliverReadyLocked(lock); !delivered.Ok())
                return delivered;
            if (m_inHand < m_limit)
                break;
            m_changed.wait(lock, [&] { return HasNextLocked(); });
        }
        ++m_inHand;
        m_queue.push_back(std::move(run));
        m_changed.notify_all();
        return DeliverReadyLocked(lock);
    }

    // Waits for every run queued and delivers them.
    Result<> Drain()
    {
        std::unique_lock lock(m_lock);
        while (m_inHand > 0) {
            m_changed.wait(lock, [&] { return HasNextLocked(); });
            if (Result<> delivered = DeliverReadyLocked(lock); !delivered.Ok())
                return delivered;
        }
        return m_status;
    }

private:
    bool HasNextLocked() const { return m_done.count(m_nextToDeliver) > 0; }

    Result<> DeliverReadyLocked(std::unique_lock<std::mutex>& lock)
    {
        while (HasNextLocked()) {
            auto found = m_done.find(m_nextToDeliver);
            Result<Encoded> encoded = std::move(found->second);
            m_done.erase(found);
            ++m_nextToDeliver;
            --m_inHand;
            m_changed.notify_all();
            if (!m_status.Ok())
                continue;  // after a failure the rest are dropped
            lock.unlock();
            Result<> delivered = encoded.Ok() ? m_deliver(std::move(encoded).Value()) : Result<>(encoded.GetError());
            lock.lock();
            if (m_status.Ok())
                m_status = delivered;
        }
        return m_status;
    }

    void Work()
    {
        std::unique_lock lock(m_lock);
        for (;;) {
            m_changed.wait(lock, [&] { return m_ending || !m_queue.empty(); });
            if (m_ending)
                return;
            Run run = std::move(m_queue.front());
            m_queue.pop_front();
            const std::uint64_t index = run.index;
            lock.unlock();
            Result<Encoded> encoded = m_encode(std::move(run));
            lock.lock();
            m_done.emplace(index, std::move(encoded));
            m_changed.notify_all();
        }
    }

    Encode m_encode;
    Deliver m_deliver;
    std::size_t m_limit;

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<Run> m_queue;
    std::map<std::uint64_t, Result<Encoded>> m_done;
    std::uint64_t m_nextToDeliver = 0;
    std::size_t m_inHand = 0;  // queued, being encoded or done but not yet delivered
    bool m_ending = false;
    Result<> m_status;
    std::vector<std::thread> m_threads;  // last: started once everything they use is
};

// A file's speech encoded in runs, as every writer drives it: the cutter and
// the pool together, the speech in and each run's result delivered in order.
template <class Encoded>
class RunEncoding {
public:
    RunEncoding(const RunShape& shape, unsigned threads, typename RunPool<Encoded>::Encode encode,
                typename RunPool<Encoded>::Deliver deliver)
        : m_cutter(shape), m_pool(std::make_unique<RunPool<Encoded>>(threads, std::move(encode), std::move(deliver)))
    {
    }

    // The speech, in order: each run it completes goes to the encoders.
    // Returns the first failure of an encoder or of a delivery.
    Result<> Add(const std::int16_t* frames, std::size_t frameCount)
    {
        Result<> status;
        for (Run& run : m_cutter.Add(frames, frameCount))
            if (Result<> added = m_pool->Add(std::move(run)); !added.Ok() && status.Ok())
                status = added;
        return status;
    }

    // The end of the speech: the last run too unless `dropLast` (a writer
    // already failed), then every run in hand delivered and the threads ended.
    Result<> Finish(bool dropLast)
    {
        Result<> status;
        if (!dropLast)
            status = m_pool->Add(m_cutter.Finish());
        if (Result<> drained = m_pool->Drain(); !drained.Ok() && status.Ok())
            status = drained;
        m_pool.reset();
        return status;
    }

    std::uint64_t FramesAdded() const { return m_cutter.FramesAdded(); }

private:
    RunCutter m_cutter;
    std::unique_ptr<RunPool<Encoded>> m_pool;
};

}  // namespace engine
