/*
 * Runs the server binary as a child process, waits for it over HTTP and collects its exit status.
 * The methods share pid_: the constructor sets it, exitStatus resets it to -1 once the child is
 * reaped, and the destructor kills a child that is left. A test constructs the object, waits for
 * ready, and ends the child with signalAndWait or by letting the object go.
 */
#include "server_process.h"

#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

extern char** environ;

namespace pos::server::test {

using namespace std::chrono_literals;

int freePort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    // Binding to port 0 made the system choose; this reads the choice back. Nothing reserves the
    // port after the close.
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    close(s);
    return ntohs(a.sin_port);
}

ServerProcess::ServerProcess(const std::string& db, const std::filesystem::path& log,
                             const std::vector<std::string>& extra, int port)
    : port_(port ? port : freePort()) {
    const std::string bin = std::string(QPOS_BINARY_DIR) + "/src/server/qpos-server";
    const std::string listen = "127.0.0.1:" + std::to_string(port_);
    std::vector<std::string> args = {bin, "--db", db, "--listen", listen};
    if (std::find(extra.begin(), extra.end(), "--threads") == extra.end())
        args.insert(args.end(), {"--threads", "32"});
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    // argv points into the strings of args, so args must not change between here and the spawn.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // Both descriptors append, so neither overwrites the other's output, and a later process given
    // the same log adds to it.
    posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (posix_spawn(&pid_, bin.c_str(), &fa, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
}

ServerProcess::~ServerProcess() {
    // A pid of -1 would make kill signal every process this user may signal. The waitpid
    // afterwards reaps the child, so no zombie stays behind.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

bool ServerProcess::ready() {
    // Up to a minute: a server that migrates and seeds a fresh database while another waits on
    // it takes its time on a loaded two-core machine (a wait, never a measure of speed).
    for (int i = 0; i < 1200; ++i) {
        httplib::Client c("127.0.0.1", port_);
        c.set_connection_timeout(0, 100000);
        if (auto r = c.Get("/api/v3/appInfo"); r && r->status == 200) return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

std::size_t ServerProcess::peakMemory() const {
    std::ifstream f("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    // The kernel gives the figure in kB: "VmHWM: 51200 kB" becomes 51200 * 1024 = 52428800 bytes.
    while (std::getline(f, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
    return 0;
}

int ServerProcess::signalAndWait(int sig) {
    kill(pid_, sig);
    return exitStatus(10);
}

int ServerProcess::exitStatus(int seconds) {
    for (int i = 0; i < seconds * 20; ++i) {
        int st = 0;
        if (waitpid(pid_, &st, WNOHANG) == pid_) {
            // A reaped pid can be given to another process, so it is forgotten here and the
            // destructor leaves it alone. An end by signal is reported as in a shell: SIGKILL (9)
            // gives 128 + 9 = 137.
            pid_ = -1;
            return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        }
        std::this_thread::sleep_for(50ms);
    }
    return -1;
}

}  // namespace pos::server::test
