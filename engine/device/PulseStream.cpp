/*
 * Plays samples through a PulseAudio stream whose main loop runs on a thread of its own. Open
 * connects the context and then the stream; Write and Drain block their caller until the server
 * has made room or played out, and Interrupt cuts either wait short. The callbacks run on the
 * loop's thread and do little more than signal; the woken caller reads the state again and
 * decides. The context and stream are used with the loop's lock held, which
 * pa_threaded_mainloop_wait releases while it sleeps.
 */
#include "engine/device/PulseStream.h"

#include <pulse/pulseaudio.h>
#include <pulse/rtclock.h>

#include <algorithm>

namespace engine {

namespace {

// Called from callbacks, which run with the lock held. The 0 means not waiting for the woken
// thread to accept the signal.
void SignalLoop(pa_threaded_mainloop* loop)
{
    pa_threaded_mainloop_signal(loop, 0);
}

void OnContextState(pa_context*, void* loop) { SignalLoop(static_cast<pa_threaded_mainloop*>(loop)); }
void OnStreamState(pa_stream*, void* loop) { SignalLoop(static_cast<pa_threaded_mainloop*>(loop)); }
void OnStreamWritable(pa_stream*, size_t, void* loop) { SignalLoop(static_cast<pa_threaded_mainloop*>(loop)); }
void OnOperationDone(pa_stream*, int, void* loop) { SignalLoop(static_cast<pa_threaded_mainloop*>(loop)); }

// Connecting is done on the caller's thread, often the user interface's. A
// server that accepts the connection and then does not answer (a stopped
// process) would hold it for libpulse's own 30 s; past this deadline the
// device counts as unavailable.
constexpr pa_usec_t kConnectDeadline = 2 * PA_USEC_PER_SEC;

struct ConnectDeadline {
    pa_threaded_mainloop* loop;
    bool passed = false;  // written and read with the loop's lock held
};

void OnConnectDeadline(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* userdata)
{
    auto* deadline = static_cast<ConnectDeadline*>(userdata);
    deadline->passed = true;
    SignalLoop(deadline->loop);
}

}  // namespace

// Blocks until the stream is ready, has failed or the deadline passes. One deadline covers both
// the context and the stream, so the two waits share the 2 seconds. A failure at any step gives
// DeviceUnavailable and leaves the half-built object to the destructor.
Result<std::unique_ptr<PulseStream>> PulseStream::Open(const pa_sample_spec& spec)
{
    const Error unavailable{Failure::DeviceUnavailable};
    std::unique_ptr<PulseStream> s(new PulseStream);
    s->m_loop = pa_threaded_mainloop_new();
    if (!s->m_loop || pa_threaded_mainloop_start(s->m_loop) < 0)
        return unavailable;

    pa_threaded_mainloop_lock(s->m_loop);
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(s->m_loop);
    ConnectDeadline deadline{s->m_loop};
    pa_time_event* timer = nullptr;
    s->m_context = pa_context_new(api, "Tembrix");
    bool ready = false;
    if (s->m_context) {
        // Set before connecting, so that the time the connection takes counts too.
        timer = pa_context_rttime_new(s->m_context, pa_rtclock_now() + kConnectDeadline, OnConnectDeadline, &deadline);
        pa_context_set_state_callback(s->m_context, OnContextState, s->m_loop);
        // Never start a server: no server means no device.
        if (pa_context_connect(s->m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
            for (;;) {
                // The state is read before each wait, under the lock, so a change that came before
                // the wait is not missed. A wake-up proves nothing by itself, hence the loop.
                const pa_context_state_t state = pa_context_get_state(s->m_context);
                if (state == PA_CONTEXT_READY) {
                    ready = true;
                    break;
                }
                if (!PA_CONTEXT_IS_GOOD(state) || deadline.passed)
                    break;
                pa_threaded_mainloop_wait(s->m_loop);
            }
        }
    }
    if (ready) {
        // From here on the flag speaks for the stream; left true, a stream that failed to connect
        // would be returned as usable.
        ready = false;
        s->m_stream = pa_stream_new(s->m_context, "语音", &spec, nullptr);
        if (s->m_stream) {
            pa_stream_set_state_callback(s->m_stream, OnStreamState, s->m_loop);
            pa_stream_set_write_callback(s->m_stream, OnStreamWritable, s->m_loop);
            // A short buffer: speech starts soon after it is queued, and
            // stopping drops little.
            pa_buffer_attr attr{};
            // The value -1 leaves a size to the server. Only tlength is set, to 100 ms of sound:
            // 4410 bytes at 22050 Hz, mono, 16-bit.
            attr.maxlength = static_cast<uint32_t>(-1);
            attr.tlength = static_cast<uint32_t>(pa_usec_to_bytes(100 * 1000, &spec));
            attr.prebuf = static_cast<uint32_t>(-1);
            attr.minreq = static_cast<uint32_t>(-1);
            attr.fragsize = static_cast<uint32_t>(-1);
            const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE |
                                                              PA_STREAM_INTERPOLATE_TIMING);
            if (pa_stream_connect_playback(s->m_stream, nullptr, &attr, flags, nullptr, nullptr) >= 0) {
                for (;;) {
                    const pa_stream_state_t state = pa_stream_get_state(s->m_stream);
                    if (state == PA_STREAM_READY) {
                        ready = true;
                        break;
                    }
                    if (!PA_STREAM_IS_GOOD(state) || deadline.passed)
                        break;
                    pa_threaded_mainloop_wait(s->m_loop);
                }
            }
        }
    }
    // The timer's callback writes to the local deadline, so the timer must be gone before this
    // function returns.
    if (timer)
        api->time_free(timer);
    // Unlocked before the return below, because on failure that runs the destructor, which stops
    // the loop, and a loop must not be stopped by a thread holding its lock.
    pa_threaded_mainloop_unlock(s->m_loop);
    if (!ready)
        return unavailable;
    return s;
}

// Copes with whatever Open got done: no loop, no context or no stream. The callbacks are removed
// before disconnecting so that none runs during the teardown, and the stream goes before the
// context it belongs to.
PulseStream::~PulseStream()
{
    if (!m_loop)
        return;
    pa_threaded_mainloop_lock(m_loop);
    if (m_stream) {
        // Disconnecting drops whatever the server has not played yet.
        pa_stream_set_write_callback(m_stream, nullptr, nullptr);
        pa_stream_set_state_callback(m_stream, nullptr, nullptr);
        pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
    }
    if (m_context) {
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
    }
    pa_threaded_mainloop_unlock(m_loop);
    // Stopping waits for the loop's thread to end, and that thread may need the lock, so the lock
    // is given up first.
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
}

// Returns once the server has taken all the bytes, not once they are heard. An interrupted write
// drops the rest and still returns success; only a lost stream is an error.
Result<> PulseStream::Write(const void* data, std::size_t bytes)
{
    const auto* next = static_cast<const unsigned char*>(data);
    pa_threaded_mainloop_lock(m_loop);
    Result<> hr;
    while (bytes > 0 && !Interrupted()) {
        if (pa_stream_get_state(m_stream) != PA_STREAM_READY) {
            hr = Error{Failure::DeviceLost};
            break;
        }
        const std::size_t room = pa_stream_writable_size(m_stream);
        // Has to be tested before the size is used: as an unsigned number, the error value would
        // pass for endless room.
        if (room == static_cast<std::size_t>(-1)) {
            hr = Error{Failure::DeviceLost};
            break;
        }
        // Full for now. OnStreamWritable, a change of state or Interrupt ends the wait, and the
        // loop then checks all three again.
        if (room == 0) {
            pa_threaded_mainloop_wait(m_loop);
            continue;
        }
        const std::size_t chunk = std::min(room, bytes);
        // With no free callback given, libpulse copies the chunk, so the caller may reuse its
        // buffer afterwards.
        if (pa_stream_write(m_stream, next, chunk, nullptr, 0, PA_SEEK_RELATIVE) < 0) {
            hr = Error{Failure::DeviceLost};
            break;
        }
        next += chunk;
        bytes -= chunk;
    }
    pa_threaded_mainloop_unlock(m_loop);
    return hr;
}

// Waits until everything written has been played, unless it is interrupted or the stream is lost;
// the caller is not told which. If the drain cannot be started, it returns at once.
void PulseStream::Drain()
{
    pa_threaded_mainloop_lock(m_loop);
    if (pa_operation* op = pa_stream_drain(m_stream, OnOperationDone, m_loop)) {
        while (pa_operation_get_state(op) == PA_OPERATION_RUNNING && !Interrupted() &&
               pa_stream_get_state(m_stream) == PA_STREAM_READY)
            pa_threaded_mainloop_wait(m_loop);
        // The wait ended early. Cancelling keeps OnOperationDone from being called later for a
        // drain nobody waits for.
        if (pa_operation_get_state(op) == PA_OPERATION_RUNNING)
            pa_operation_cancel(op);
        pa_operation_unref(op);
    }
    pa_threaded_mainloop_unlock(m_loop);
}

void PulseStream::Interrupt()
{
    // Set before signalling, so that the woken thread finds it. Since a waiter holds the lock from
    // its check until it sleeps, signalling under the lock cannot fall between the two and be
    // lost.
    m_interrupted = true;
    pa_threaded_mainloop_lock(m_loop);
    pa_threaded_mainloop_signal(m_loop, 0);
    pa_threaded_mainloop_unlock(m_loop);
}

}  // namespace engine
