#include "cli/Interruption.h"

#include <csignal>

namespace cli {

namespace {

volatile std::sig_atomic_t g_signal = 0;

void OnSignal(int signal)
{
    g_signal = signal;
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
    return g_signal;
}

}  // namespace cli
