// The qpos-server binary under hostile clients on the loopback: oversize bodies (with a
// length and chunked), hundreds of idle and slow-header connections, a log-in flood. A
// normal client still signs in and reads an order within a second, and the server's resident
// memory stays under 200 MB throughout. Hostile connections come from other loopback source
// addresses (127.0.0.2 and up), as other devices would; everything goes to 127.0.0.1.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "support/server_fixture.h"

// Starts the server binary as a child process and measures how it serves an ordinary client while
// raw sockets misuse it. ServerProcess owns the child, and HostileTest signs in, creates an order
// and samples the child's memory from a second thread. Each test opens its hostile connections
// with connectFrom, writes with sendAll and reads status lines with readStatus, while the ordinary
// client goes through httplib. The sampler reads the server object, so it starts once the server
// is up and is joined before the server is destroyed.
extern char** environ;

namespace pos::server::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Binds to port 0 so that the kernel picks a free port, then reads the choice back with
// getsockname. The socket is closed again so that the server can bind the port itself.
int freePort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    close(s);
    return ntohs(a.sin_port);
}

// A connection to 127.0.0.1:port from the loopback address `from`; -1 when refused.
int connectFrom(const char* from, int port) {
    int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in src{};
    src.sin_family = AF_INET;
    inet_pton(AF_INET, from, &src.sin_addr);
    sockaddr_in dst{};
    dst.sin_family = AF_INET;
    dst.sin_port = htons(uint16_t(port));
    inet_pton(AF_INET, "127.0.0.1", &dst.sin_addr);
    if (bind(s, reinterpret_cast<sockaddr*>(&src), sizeof src) != 0 ||
        connect(s, reinterpret_cast<sockaddr*>(&dst), sizeof dst) != 0) {
        close(s);
        return -1;
    }
    return s;
}

// send may take only part of the data, so the rest is offered again until nothing is left. Without
// MSG_NOSIGNAL, writing to a connection the server has closed would raise SIGPIPE and end the test
// program. It is reported as false instead.
bool sendAll(int s, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = send(s, data.data(), data.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        data.remove_prefix(size_t(n));
    }
    return true;
}

// The status of the answer on `s` (0 when none came within the time).
int readStatus(int s, std::chrono::milliseconds within) {
    std::string got;
    const auto end = Clock::now() + within;
    while (Clock::now() < end && got.find("\r\n") == std::string::npos) {
        pollfd p{s, POLLIN, 0};
        // Waits in steps of 50 ms so that the deadline is looked at again even when nothing
        // arrives.
        if (poll(&p, 1, 50) <= 0) continue;
        char buf[4096];
        const ssize_t n = recv(s, buf, sizeof buf, 0);
        if (n <= 0) break;
        got.append(buf, size_t(n));
    }
    // "HTTP/1.1 " is nine characters and the status the next three, so anything under twelve holds
    // no full status.
    if (got.rfind("HTTP/1.1 ", 0) != 0 || got.size() < 12) return 0;
    return std::stoi(got.substr(9, 3));
}

// Owns the child process from spawn to reaping. The destructor kills it outright, and waitpid then
// keeps it from staying behind as a zombie.
class ServerProcess {
public:
    explicit ServerProcess(const fs::path& db) : port_(freePort()) {
        const std::string bin = std::string(QPOS_BINARY_DIR) + "/src/server/qpos-server";
        std::vector<std::string> args = {
            bin, "--db", db.string(), "--listen", "127.0.0.1:" + std::to_string(port_), "--threads", "32"};
        // The pointers lead into the strings of args, which must not change or go away before the
        // spawn. The list has to end in a null pointer.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        // Descriptor 2 is the child's standard error, which goes to a log file next to the
        // database.
        posix_spawn_file_actions_addopen(&fa, 2, (db.string() + ".log").c_str(), O_WRONLY | O_CREAT, 0600);
        // A failed spawn is marked with -1 and the destructor checks for it, because kill with -1
        // would signal every process the user may signal.
        if (posix_spawn(&pid_, bin.c_str(), &fa, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&fa);
    }
    ~ServerProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool ready() {
        // Up to 200 tries with 50 ms between them, so about ten seconds of waiting besides the
        // time spent connecting, at most 0.1 s each.
        for (int i = 0; i < 200; ++i) {
            httplib::Client c("127.0.0.1", port_);
            c.set_connection_timeout(0, 100000);
            if (auto r = c.Get("/api/v3/appInfo"); r && r->status == 200) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
    // Resident memory in bytes (0 when the process is gone).
    std::size_t rss() const {
        std::ifstream f("/proc/" + std::to_string(pid_) + "/status");
        std::string line;
        // The kernel reports this line in units of 1024 bytes. "VmRSS: 51200 kB" is read as 51200
        // and returned as 52428800.
        while (std::getline(f, line))
            if (line.rfind("VmRSS:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
        return 0;
    }
    int port() const { return port_; }

private:
    int port_;
    pid_t pid_ = -1;
};

class HostileTest : public ::testing::Test {
protected:
    void SetUp() override {
        rlimit rl{};
        getrlimit(RLIMIT_NOFILE, &rl);
        // The tests hold hundreds of sockets at once, so the soft limit is set to 4096, or to the
        // hard limit if that is lower. The child inherits it, so this has to come before the
        // server starts.
        rl.rlim_cur = std::min<rlim_t>(rl.rlim_max, 4096);
        setrlimit(RLIMIT_NOFILE, &rl);
        dir_ = tempDir();
        // Works on a copy, so the order written below does not end up in the shared template.
        fs::copy_file(seededTemplate(), dir_ / "pos.db");
        server_ = std::make_unique<ServerProcess>(dir_ / "pos.db");
        ASSERT_TRUE(server_->ready());
        // Samples every 10 ms and keeps the highest value, so a short peak during a test counts
        // even if the memory is given back.
        sampler_ = std::thread([this] {
            while (!stop_) {
                peak_ = std::max(peak_.load(), server_->rss());
                std::this_thread::sleep_for(10ms);
            }
        });
        staff_ = signIn(kStaff, demoPassword(kStaff)).value("apiToken", "");
        ASSERT_FALSE(staff_.empty());
        Answer a = call("POST", "/api/v3/1/order", ServerTest::newOrder(2, 1).dump(), staff_);
        ASSERT_EQ(a.status, 201) << a.body;
        orderId_ = a.json()["id"];
    }
    void TearDown() override {
        // The sampler must be joined before server_ is reset, since it calls rss() on that object.
        // It is not joinable when SetUp failed before starting it.
        stop_ = true;
        if (sampler_.joinable()) sampler_.join();
        EXPECT_LT(peak_.load(), 200u * 1000 * 1000) << "peak resident memory of the server";
        RecordProperty("peak_rss_mb", int(peak_.load() / 1000000));
        server_.reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // Opens a new connection for every request, so the timed checks include being accepted by a
    // busy server. The timeouts are longer than the one second allowed, so a slow answer is
    // measured and not cut off. A transport failure gives status 0 with the error as the body.
    Answer call(const std::string& method, const std::string& path, const std::string& body,
                const std::string& token = {}) {
        httplib::Client cli("127.0.0.1", server_->port());
        cli.set_connection_timeout(2, 0);
        cli.set_read_timeout(5, 0);
        httplib::Headers h;
        if (!token.empty()) h.emplace("authorization", "Bearer " + token);
        auto r =
            method == "GET" ? cli.Get(path, h) : cli.Post(path, h, body, "application/json; charset=UTF-8");
        if (!r) return {0, httplib::to_string(r.error())};
        return {r->status, r->body};
    }
    Json signIn(const std::string& email, const std::string& password) {
        Answer a = call("POST", "/api/v3/user/login", Json{{"email", email}, {"password", password}}.dump());
        EXPECT_EQ(a.status, 200) << a.body;
        return a.json();
    }
    // A normal device signs in and reads its order, each within a second.
    void normalClientWithinASecond() {
        auto t0 = Clock::now();
        Json user = signIn(kStaff, demoPassword(kStaff));
        EXPECT_LT(Clock::now() - t0, 1s) << "sign-in";
        t0 = Clock::now();
        Answer order =
            call("GET", "/api/v3/1/order/" + std::to_string(orderId_), "", user.value("apiToken", ""));
        EXPECT_EQ(order.status, 200) << order.body;
        EXPECT_LT(Clock::now() - t0, 1s) << "order read";
    }

    fs::path dir_;
    std::unique_ptr<ServerProcess> server_;
    std::thread sampler_;
    std::atomic<bool> stop_{false};
    std::atomic<std::size_t> peak_{0};
    std::string staff_;
    std::int64_t orderId_ = 0;
};

TEST_F(HostileTest, OversizeBodiesAreRefusedWhateverTheirEncoding) {
    const int port = server_->port();
    // With a length: refused from the headers, before the body is read.
    int s = connectFrom("127.0.0.2", port);
    ASSERT_GE(s, 0);
    sendAll(s, "POST /api/v3/1/order HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + staff_ +
                   "\r\nContent-Type: application/json\r\nContent-Length: 3000000\r\n\r\n");
    EXPECT_EQ(readStatus(s, 2000ms), 413);
    close(s);

    // Chunked, without a login, four at once, each offering 50 MiB: each is cut off soon after
    // 1 MiB.
    std::vector<std::thread> senders;
    std::atomic<int> refused{0};
    std::atomic<std::size_t> mostSent{0};
    for (int i = 0; i < 4; ++i) {
        senders.emplace_back([&, i] {
            int c = connectFrom(("127.0.0." + std::to_string(3 + i)).c_str(), port);
            if (c < 0) return;
            sendAll(c, "POST /api/v3/user/login HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n");
            // The chunk size is hexadecimal: 10000 stands for 65536 bytes, the same as the 0x10000
            // characters that follow.
            const std::string chunk = "10000\r\n" + std::string(0x10000, '[') + "\r\n";
            std::size_t sent = 0;
            while (sent < 50u * 1024 * 1024 && sendAll(c, chunk)) sent += chunk.size();
            // Raises mostSent to the largest value of any thread. When another thread gets in
            // first, the failed exchange reloads prev and the loop tries again only while sent is
            // still larger.
            std::size_t prev = mostSent.load();
            while (sent > prev && !mostSent.compare_exchange_weak(prev, sent)) {
            }
            const int st = readStatus(c, 2000ms);
            if (st == 413 || st == 0) refused += 1;  // a reset may come before the answer is read
            close(c);
        });
    }
    for (auto& t : senders) t.join();
    EXPECT_EQ(refused.load(), 4);
    // What was sent includes bytes that sit in socket buffers and were never read by the server,
    // so the bound is well above the 1 MiB at which it stops.
    EXPECT_LT(mostSent.load(), 16u * 1024 * 1024) << "the server stopped reading";

    // One under the limit in chunks is a normal request (here, an unreadable order).
    s = connectFrom("127.0.0.2", port);
    ASSERT_GE(s, 0);
    // 512 * 1024 is 524288, or 80000 in hexadecimal, which has to match the chunk size sent in
    // front of it. A body of nothing but spaces is not JSON, hence the 400.
    const std::string body(512 * 1024, ' ');
    sendAll(s, "POST /api/v3/1/order HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + staff_ +
                   "\r\nTransfer-Encoding: chunked\r\n\r\n80000\r\n" + body + "\r\n0\r\n\r\n");
    EXPECT_EQ(readStatus(s, 5000ms), 400);
    close(s);
    normalClientWithinASecond();
}

TEST_F(HostileTest, IdleAndSlowHeaderConnectionsBlockNobody) {
    const int port = server_->port();
    std::vector<int> idle, slow;
    // i / 100 spreads the connections over three addresses with 100 on each, which stays under the
    // 128 allowed per address. The slow ones below use the next three addresses.
    for (int i = 0; i < 300; ++i) {
        int s = connectFrom(("127.0.0." + std::to_string(2 + i / 100)).c_str(), port);
        if (s >= 0) idle.push_back(s);
    }
    for (int i = 0; i < 300; ++i) {
        int s = connectFrom(("127.0.0." + std::to_string(5 + i / 100)).c_str(), port);
        if (s < 0) continue;
        // The blank line that ends the headers is left out, so the request stays unfinished.
        sendAll(s, "GET /api/v3/appInfo HTTP/1.1\r\nHost: x\r\n");
        slow.push_back(s);
    }
    EXPECT_EQ(idle.size(), 300u);
    EXPECT_EQ(slow.size(), 300u);
    // The slow ones send one header line every half second while the normal client works.
    std::atomic<bool> done{false};
    std::thread trickle([&] {
        for (int n = 0; !done; ++n) {
            for (int s : slow) sendAll(s, "X-Slow-" + std::to_string(n) + ": 1\r\n");
            std::this_thread::sleep_for(500ms);
        }
    });
    std::this_thread::sleep_for(1s);
    normalClientWithinASecond();
    normalClientWithinASecond();

    // Beyond 128 from one address, connections are refused at once.
    std::vector<int> more;
    int refusedAtOnce = 0;
    for (int i = 0; i < 160; ++i) {
        int s = connectFrom("127.0.0.8", port);
        if (s < 0) continue;
        more.push_back(s);
    }
    for (int s : more) {
        pollfd p{s, POLLIN, 0};
        // An accepted connection that has sent nothing has nothing to read, so being readable at
        // once means the server has already answered or closed it. The others get 10 ms more to
        // show a 503.
        if (poll(&p, 1, 0) > 0 || readStatus(s, 10ms) == 503) ++refusedAtOnce;
    }
    EXPECT_GE(refusedAtOnce, 160 - 128);
    normalClientWithinASecond();
    // The trickle thread writes to the slow sockets, so it must be joined before they are closed.
    done = true;
    trickle.join();
    for (int s : idle) close(s);
    for (int s : slow) close(s);
    for (int s : more) close(s);
}

TEST_F(HostileTest, LoginFloodDoesNotHoldUpARealSignIn) {
    const int port = server_->port();
    const std::string wrong = Json{{"email", kManager}, {"password", "not the password"}}.dump();
    const std::string request =
        "POST /api/v3/user/login HTTP/1.1\r\nHost: x\r\nContent-Type: "
        "application/json\r\nContent-Length: " +
        std::to_string(wrong.size()) + "\r\n\r\n" + wrong;
    std::atomic<bool> done{false};
    std::atomic<int> answered{0}, limited{0};
    std::vector<std::thread> flood;
    for (int i = 0; i < 32; ++i) {
        flood.emplace_back([&] {
            while (!done) {
                int s = connectFrom("127.0.0.9", port);
                if (s < 0) continue;
                if (sendAll(s, request)) {
                    const int st = readStatus(s, 10000ms);
                    // Each comparison adds 0 or 1. A 429 counts in both numbers, and a request
                    // without an answer in neither.
                    answered += st != 0;
                    limited += st == 429;
                }
                close(s);
                std::this_thread::sleep_for(5ms);
            }
        });
    }
    // Gives the flood a head start so that the sign-in meets a server already under load.
    std::this_thread::sleep_for(1500ms);
    normalClientWithinASecond();
    std::this_thread::sleep_for(500ms);
    normalClientWithinASecond();
    done = true;
    for (auto& t : flood) t.join();
    EXPECT_GT(limited.load(), 0) << "the flooding address was slowed down";
    // With 32 threads, more than 32 answers mean that at least one of them was answered more than
    // once.
    EXPECT_GT(answered.load(), 32);
}

}  // namespace
}  // namespace pos::server::test
