// The qpos-server binary: SIGKILL in the middle of a burst of order writes loses no
// acknowledged write and the database opens again; SIGTERM stops it cleanly.

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "support/server_fixture.h"
#include "support/server_process.h"

namespace pos::server::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The binary on this test's database (a SQLite file, or PostgreSQL in the postgresql run).
class BinaryTest : public ServerTest {
protected:
    bool inProcessServer() const override { return false; }
    static std::string login(int port) {
        httplib::Client c("127.0.0.1", port);
        auto r =
            c.Post("/api/v3/user/login", Json{{"email", kStaff}, {"password", demoPassword(kStaff)}}.dump(),
                   "application/json");
        return r && r->status == 200 ? jr::parse(r->body).value("apiToken", "") : "";
    }
};

// Five times: order writers keep a server busy and it is killed. On PostgreSQL a second server
// on the same database takes writes all along and stays up. Every order that was answered 201
// is there afterwards, read through a freshly started server (and the surviving one).
TEST_F(BinaryTest, KilledDuringABurstOfWritesLosesNoAcknowledgedOrder) {
    std::vector<std::int64_t> acked;
    std::mutex m;
    auto victim = std::make_unique<ServerProcess>(dbTarget(), dir_ / "log-0.txt");
    ASSERT_TRUE(victim->ready());
    std::unique_ptr<ServerProcess> survivor;
    if (testingPostgres()) {
        survivor = std::make_unique<ServerProcess>(dbTarget(), dir_ / "log-survivor.txt");
        ASSERT_TRUE(survivor->ready());
    }
    const std::string token = login(victim->port());
    ASSERT_FALSE(token.empty());
    const httplib::Headers auth{{"authorization", "Bearer " + token}};

    for (int round = 1; round <= 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        size_t before = 0;
        {
            std::lock_guard<std::mutex> g(m);
            before = acked.size();
        }
        std::atomic<bool> stop{false};
        std::vector<std::thread> writers;
        for (int w = 0; w < 4; ++w) {
            const int port = (survivor && w % 2) ? survivor->port() : victim->port();
            writers.emplace_back([&, w, port] {
                httplib::Client c("127.0.0.1", port);
                c.set_keep_alive(true);
                for (int i = 0; !stop; ++i) {
                    Json o = ServerTest::newOrder(1 + (i % 8), 1, "writer " + std::to_string(w));
                    o["notebill"] =
                        "r" + std::to_string(round) + "w" + std::to_string(w) + "-" + std::to_string(i);
                    auto r = c.Post("/api/v3/1/order", auth, o.dump(), "application/json");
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
                if (acked.size() - before >= 60) break;
            }
            std::this_thread::sleep_for(10ms);
        }
        EXPECT_EQ(victim->signalAndWait(SIGKILL), 128 + SIGKILL);
        stop = true;
        for (auto& t : writers) t.join();
        ASSERT_GE(acked.size() - before, 20u);

        victim =
            std::make_unique<ServerProcess>(dbTarget(), dir_ / ("log-" + std::to_string(round) + ".txt"));
        ASSERT_TRUE(victim->ready());
        std::vector<int> readers = {victim->port()};
        if (survivor) readers.push_back(survivor->port());
        for (int port : readers) {
            httplib::Client c("127.0.0.1", port);
            c.set_keep_alive(true);
            // Sessions survive too.
            for (std::int64_t id : acked) {
                auto r = c.Get("/api/v3/1/order/" + std::to_string(id), auth);
                ASSERT_TRUE(r);
                ASSERT_EQ(r->status, 200) << "order " << id << " was acknowledged and is gone";
            }
        }
    }
    // The database takes writes again.
    httplib::Client c("127.0.0.1", victim->port());
    auto r = c.Post("/api/v3/1/order", auth, ServerTest::newOrder(1, 1).dump(), "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 201);
    EXPECT_GT(jr::parse(r->body)["id"].get<std::int64_t>(), *std::max_element(acked.begin(), acked.end()));
    // Orders committed as the server died may be there unanswered; none answered is missing.
    EXPECT_GE(sqlInt("SELECT COUNT(*) FROM orders"), std::int64_t(acked.size()) + 1);
}

TEST_F(BinaryTest, TermStopsCleanly) {
    ServerProcess server(dbTarget(), dir_ / "log.txt");
    ASSERT_TRUE(server.ready());
    EXPECT_EQ(server.signalAndWait(SIGTERM), 0);
    std::ifstream log(dir_ / "log.txt");
    std::string all((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(all.find("GET /api/v3/appInfo 200"), std::string::npos) << all;
    EXPECT_NE(all.find("qpos-server: stopped"), std::string::npos) << all;
}

}  // namespace
}  // namespace pos::server::test
