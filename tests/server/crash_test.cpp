// The qpos-server binary: SIGKILL in the middle of a burst of order writes loses no
// acknowledged write and the database opens again; SIGTERM stops it cleanly.

#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "support/server_fixture.h"

extern char** environ;

namespace pos::server::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

int freePort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    close(s);
    return ntohs(a.sin_port);
}

class ServerProcess {
public:
    ServerProcess(const fs::path& db, const fs::path& log) : port_(freePort()) {
        const std::string bin = std::string(QPOS_BINARY_DIR) + "/src/server/qpos-server";
        const std::string listen = "127.0.0.1:" + std::to_string(port_);
        std::vector<std::string> args = {bin, "--db", db.string(), "--listen", listen, "--threads", "32"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_addopen(&fa, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (posix_spawn(&pid_, bin.c_str(), &fa, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&fa);
    }
    ~ServerProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    // Waits until appInfo answers.
    bool ready() {
        for (int i = 0; i < 200; ++i) {
            httplib::Client c("127.0.0.1", port_);
            c.set_connection_timeout(0, 100000);
            if (auto r = c.Get("/api/v3/appInfo"); r && r->status == 200) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
    // Sends a signal and returns the exit status (or -1 when it did not end within 10 s).
    int signalAndWait(int sig) {
        kill(pid_, sig);
        for (int i = 0; i < 200; ++i) {
            int st = 0;
            if (waitpid(pid_, &st, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
            }
            std::this_thread::sleep_for(50ms);
        }
        return -1;
    }
    int port() const { return port_; }

private:
    int port_;
    pid_t pid_ = -1;
};

class BinaryTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = tempDir();
        db_ = dir_ / "pos.db";
        fs::copy_file(seededTemplate(), db_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    static std::string login(int port) {
        httplib::Client c("127.0.0.1", port);
        auto r =
            c.Post("/api/v3/user/login", Json{{"email", kStaff}, {"password", demoPassword(kStaff)}}.dump(),
                   "application/json");
        return r && r->status == 200 ? jr::parse(r->body).value("apiToken", "") : "";
    }
    fs::path dir_, db_;
};

TEST_F(BinaryTest, KilledDuringABurstOfWritesLosesNoAcknowledgedOrder) {
    std::vector<std::int64_t> acked;
    std::string token;
    {
        ServerProcess server(db_, dir_ / "log1.txt");
        ASSERT_TRUE(server.ready());
        token = login(server.port());
        ASSERT_FALSE(token.empty());
        std::mutex m;
        std::atomic<bool> stop{false};
        std::vector<std::thread> writers;
        for (int w = 0; w < 4; ++w) {
            writers.emplace_back([&, w] {
                httplib::Client c("127.0.0.1", server.port());
                c.set_keep_alive(true);
                for (int i = 0; !stop; ++i) {
                    Json o = ServerTest::newOrder(1 + (i % 8), 1, "writer " + std::to_string(w));
                    o["notebill"] = "w" + std::to_string(w) + "-" + std::to_string(i);
                    auto r = c.Post("/api/v3/1/order", {{"authorization", "Bearer " + token}}, o.dump(),
                                    "application/json");
                    if (!r) break;
                    if (r->status == 201) {
                        std::lock_guard<std::mutex> g(m);
                        acked.push_back(jr::parse(r->body)["id"].get<std::int64_t>());
                    }
                }
            });
        }
        for (int i = 0; i < 400; ++i) {
            {
                std::lock_guard<std::mutex> g(m);
                if (acked.size() >= 60) break;
            }
            std::this_thread::sleep_for(10ms);
        }
        EXPECT_EQ(server.signalAndWait(SIGKILL), 128 + SIGKILL);
        stop = true;
        for (auto& t : writers) t.join();
    }
    ASSERT_GE(acked.size(), 20u);

    ServerProcess again(db_, dir_ / "log2.txt");
    ASSERT_TRUE(again.ready());
    httplib::Client c("127.0.0.1", again.port());
    // Sessions survive too.
    const httplib::Headers auth{{"authorization", "Bearer " + token}};
    for (std::int64_t id : acked) {
        auto r = c.Get("/api/v3/1/order/" + std::to_string(id), auth);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 200) << "order " << id << " was acknowledged and is gone";
    }
    // The database takes writes again.
    auto r = c.Post("/api/v3/1/order", auth, ServerTest::newOrder(1, 1).dump(), "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 201);
    EXPECT_GT(jr::parse(r->body)["id"].get<std::int64_t>(), *std::max_element(acked.begin(), acked.end()));
}

TEST_F(BinaryTest, TermStopsCleanly) {
    ServerProcess server(db_, dir_ / "log.txt");
    ASSERT_TRUE(server.ready());
    EXPECT_EQ(server.signalAndWait(SIGTERM), 0);
    std::ifstream log(dir_ / "log.txt");
    std::string all((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(all.find("GET /api/v3/appInfo 200"), std::string::npos) << all;
    EXPECT_NE(all.find("qpos-server: stopped"), std::string::npos) << all;
}

}  // namespace
}  // namespace pos::server::test
