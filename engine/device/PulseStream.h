#pragma once
// One playback connection to the PulseAudio server, on PulseAudio's threaded
// main loop. Write and Drain wait for the server; Interrupt, from any thread,
// makes a waiting call return at once, so speech can be stopped mid-block.

#include "engine/Result.h"

#include <atomic>
#include <memory>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;
struct pa_sample_spec;

namespace engine {

class PulseStream {
public:
    // Connects to the default server and sink; fails when there is no server
    // to reach, or it does not answer within 2 s.
    static Result<std::unique_ptr<PulseStream>> Open(const pa_sample_spec& spec);
    ~PulseStream();
    PulseStream(const PulseStream&) = delete;
    PulseStream& operator=(const PulseStream&) = delete;

    // Queues all the bytes, waiting for room as the server plays.
    Result<> Write(const void* data, std::size_t bytes);
    // Waits until everything queued has been played.
    void Drain();
    void Interrupt();

private:
    PulseStream() = default;
    bool Interrupted() const { return m_interrupted.load(); }

    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    pa_stream* m_stream = nullptr;
    std::atomic<bool> m_interrupted{false};
};

}  // namespace engine
