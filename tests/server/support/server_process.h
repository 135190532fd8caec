#pragma once

// A qpos-server process (the real binary) on a test database, on a free port of 127.0.0.1,
// with its output in a log file. Killed when the object goes.

#include <signal.h>
#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace pos::server::test {

class ServerProcess {
public:
    // On `port`, or on a free one when 0.
    ServerProcess(const std::string& db, const std::filesystem::path& log,
                  const std::vector<std::string>& extra = {}, int port = 0);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;

    // Waits until appInfo answers (up to a minute).
    bool ready();
    // Sends a signal and returns the exit status (or -1 when it did not end within 10 s).
    int signalAndWait(int sig);
    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    // The most resident memory the process has had (VmHWM), in bytes; 0 when it is gone.
    std::size_t peakMemory() const;
    // The exit status once it has ended within `seconds` on its own, else -1.
    int exitStatus(int seconds);

private:
    int port_;
    pid_t pid_ = -1;
};

// A port of 127.0.0.1 that nobody listens on just now.
int freePort();

}  // namespace pos::server::test
