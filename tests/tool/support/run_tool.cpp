/*
 * Runs a program as a child process with its three standard streams on pipes, and gathers its
 * output and exit status for a test. Control goes from pipe setup to spawn, then through one poll
 * loop that feeds input and drains both outputs, and ends in waitpid. The loop's state is the
 * descriptors themselves: a closed end is set to -1 and drops out of the next poll.
 */
#include "run_tool.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

extern char** environ;

namespace pos::testing {

std::string toolPath() {
    return std::string(QPOS_BINARY_DIR) + "/src/tool/qpos-tool";
}

namespace {
struct Pipe {
    int fd[2] = {-1, -1};
    // Close-on-exec keeps the child from inheriting the parent's ends; a stray write end of its
    // own stdin would hide end of file from it. The dup2 copies on 0, 1 and 2 stay open.
    bool open() { return ::pipe2(fd, O_CLOEXEC) == 0; }
    void close(int end) {
        if (fd[end] >= 0) ::close(fd[end]);
        fd[end] = -1;
    }
    ~Pipe() {
        close(0);
        close(1);
    }
};
}  // namespace

ToolResult runProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::string& input) {
    ToolResult r;
    Pipe in, out, err;
    if (!in.open() || !out.open() || !err.open()) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return r;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in.fd[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out.fd[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err.fd[1], 2);

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        // posix_spawn returns the error number, so rc is reported here, not errno.
        ADD_FAILURE() << "cannot start " << program << ": " << std::strerror(rc);
        return r;
    }
    // While the parent held an output write end, read would never return 0 and the loop would not
    // finish.
    in.close(0);
    out.close(1);
    err.close(1);

    // A child that stops reading must not kill us with SIGPIPE.
    struct sigaction ignore {
    }, previous{};
    // Set after the spawn, so the child does not inherit the ignored signal.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &previous);

    std::size_t written = 0;
    if (input.empty()) in.close(1);
    char buf[65536];
    while (out.fd[0] >= 0 || err.fd[0] >= 0) {
        pollfd fds[3];
        nfds_t n = 0;
        auto add = [&](int fd, short events) {
            if (fd >= 0) fds[n++] = pollfd{fd, events, 0};
        };
        add(out.fd[0], POLLIN);
        add(err.fd[0], POLLIN);
        add(in.fd[1], POLLOUT);
        if (::poll(fds, n, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (nfds_t i = 0; i < n; ++i) {
            if (!fds[i].revents) continue;
            const int fd = fds[i].fd;
            if (fd == in.fd[1]) {
                const ssize_t w = ::write(fd, input.data() + written, input.size() - written);
                if (w > 0) written += std::size_t(w);
                // A short write resumes at `written` on a later pass. A failed write ends the
                // input only; the outputs are still drained.
                if (w < 0 || written == input.size()) in.close(1);
                continue;
            }
            const ssize_t got = ::read(fd, buf, sizeof buf);
            if (got > 0) {
                (fd == out.fd[0] ? r.out : r.err).append(buf, std::size_t(got));
            } else {
                (fd == out.fd[0] ? out : err).close(0);
            }
        }
    }
    // The child may close both outputs with input left over; it must see end of file before we
    // wait for it.
    in.close(1);
    sigaction(SIGPIPE, &previous, nullptr);

    int wstatus = 0;
    while (::waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
    }
    // Exit code 3 gives 3; death by signal 9 gives 137.
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    return r;
}

ToolResult runTool(const std::vector<std::string>& args, const std::string& input) {
    return runProgram(toolPath(), args, input);
}

}  // namespace pos::testing
