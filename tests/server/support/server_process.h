#pragma once

// A qpos-server process (the real binary) on a test database, on a free port of 127.0.0.1,
// with its output in a log file. Killed when the object goes.

#include <signal.h>
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace pos::server::test {

class ServerProcess {
public:
    ServerProcess(const std::string& db, const std::filesystem::path& log,
                  const std::vector<std::string>& extra = {});
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;

    // Waits until appInfo answers.
    bool ready();
    // Sends a signal and returns the exit status (or -1 when it did not end within 10 s).
    int signalAndWait(int sig);
    int port() const { return port_; }
    pid_t pid() const { return pid_; }

private:
    int port_;
    pid_t pid_ = -1;
};

// A port of 127.0.0.1 that nobody listens on just now.
int freePort();

}  // namespace pos::server::test
