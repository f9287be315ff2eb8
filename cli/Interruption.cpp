#include "cli/Interruption.h"

#include <atomic>
#include <cerrno>
#include <csignal>

namespace cli {

namespace {

// Set by the handler, read by other threads: a lock-free atomic is both safe
// to store in a signal handler and free of data races between threads.
std::atomic<int> g_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);

void OnSignal(int signal)
{
    const int savedErrno = errno;
    g_signal.store(signal);
    errno = savedErrno;
}

}  // namespace

void CatchInterruptions()
{
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // The handler is taken back after the first signal, so a second one ends
    // the program the usual way.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int Interruption()
{
    return g_signal.load();
}

}  // namespace cli
