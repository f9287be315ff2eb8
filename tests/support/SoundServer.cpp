/*
 * Runs a pulseaudio process on a socket in a temporary directory. The constructor prepares
 * arguments and environment, forks, then probes the address until a stream opens. m_pid is above
 * zero while there is a process to signal and reap; m_ready tells whether a probe succeeded and is
 * cleared by Kill. OwnSoundServer adds PULSE_SERVER pointing at that address.
 */
#include "support/SoundServer.h"

#include <pulse/simple.h>

#include <chrono>
#include <csignal>
#include <string_view>
#include <cstdlib>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace testsupport {

namespace {

// Opens a real playback stream and drops it, so success means that the server accepts streams, not
// just that its socket exists.
bool TakesConnections(const std::string& address)
{
    const pa_sample_spec spec{PA_SAMPLE_S16LE, 22050, 1};
    int error = 0;
    pa_simple* connection =
        pa_simple_new(address.c_str(), "tembrix-tests", PA_STREAM_PLAYBACK, nullptr, "probe", &spec, nullptr, nullptr, &error);
    if (!connection)
        return false;
    pa_simple_free(connection);
    return true;
}

}  // namespace

PrivateSoundServer::PrivateSoundServer()
{
    const std::string runtime = m_runtime.path().string();
    m_address = "unix:" + runtime + "/native";
    const std::string protocol = "module-native-protocol-unix socket=" + runtime + "/native auth-anonymous=1";
    const std::string sink = "module-null-sink sink_name=tembrix_null rate=48000";
    const std::string log = "--log-target=file:" + runtime + "/log";
    // Everything the child needs is made before the fork: between fork and
    // exec a threaded process may only make async-signal-safe calls.
    std::vector<std::string> environment = {"XDG_RUNTIME_DIR=" + runtime, "HOME=" + runtime};
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view variable(*entry);
        // The two names set above are left out here, so that each appears once, with the temporary
        // directory as its value.
        if (!variable.starts_with("XDG_RUNTIME_DIR=") && !variable.starts_with("HOME="))
            environment.emplace_back(variable);
    }
    std::vector<const char*> envp;
    for (const std::string& variable : environment)
        envp.push_back(variable.c_str());
    envp.push_back(nullptr);
    const std::vector<const char*> args = {"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                                           "--disallow-exit", "--use-pid-file=no", "--system=false", log.c_str(),
                                           "-L", protocol.c_str(), "-L", sink.c_str(), nullptr};
    m_pid = fork();
    if (m_pid == 0) {
        execvpe(args[0], const_cast<char* const*>(args.data()), const_cast<char* const*>(envp.data()));
        _exit(127);
    }
    if (m_pid < 0)
        return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Giving up at the deadline leaves m_ready false but keeps m_pid, so the destructor still ends
    // the process.
    while (!(m_ready = TakesConnections(m_address)) && std::chrono::steady_clock::now() < deadline) {
        // This call reaps the child, so m_pid is cleared: Kill must not signal an id the system
        // may since have given to another process.
        if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
            m_pid = -1;  // it could not start
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

PrivateSoundServer::~PrivateSoundServer()
{
    Kill();
}

void PrivateSoundServer::Freeze()
{
    if (m_pid > 0)
        kill(m_pid, SIGSTOP);
}

void PrivateSoundServer::Kill()
{
    if (m_pid <= 0)
        return;
    // SIGKILL also ends a process that Freeze has stopped, where SIGTERM would stay pending.
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
    m_ready = false;
}

// m_server is declared before m_environment, so its address is ready here, and at the end
// m_environment is destroyed before the server is killed.
OwnSoundServer::OwnSoundServer()
    : m_environment(std::make_unique<ScopedEnvironment>("PULSE_SERVER", m_server.Address()))
{
}

OwnSoundServer::~OwnSoundServer() = default;

}  // namespace testsupport
