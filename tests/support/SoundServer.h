#pragma once
// A PulseAudio server of a test's own, with a null sink named as the shared
// test server's, for tests that stop or kill their server: other tests never
// see what happens to it.

#include "support/Corpus.h"
#include "support/Environment.h"

#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>

namespace testsupport {

class PrivateSoundServer {
public:
    // Starts the server and waits until it takes connections.
    PrivateSoundServer();
    ~PrivateSoundServer();
    PrivateSoundServer(const PrivateSoundServer&) = delete;
    PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

    bool IsRunning() const { return m_ready; }
    // The address to give as PULSE_SERVER.
    const std::string& Address() const { return m_address; }
    // The server goes on taking connections but answers nothing, as a hung
    // process does.
    void Freeze();
    // The server dies, and every connection to it with it.
    void Kill();

private:
    TempDir m_runtime;
    std::string m_address;
    pid_t m_pid = -1;
    bool m_ready = false;
};

// A private server made the default one until the end of the scope: what a
// test plays and records there no other test hears, so tests that listen to
// the sink run beside the others.
class OwnSoundServer {
public:
    OwnSoundServer();
    ~OwnSoundServer();
    bool IsRunning() const { return m_server.IsRunning(); }
    PrivateSoundServer& Server() { return m_server; }

private:
    PrivateSoundServer m_server;
    std::unique_ptr<ScopedEnvironment> m_environment;
};

}  // namespace testsupport
