// Two qpos-server processes on one database, as a chain runs them behind a load balancer:
// whatever one answered the other knows (orders, sessions, login codes), one upload sent to
// both at once makes one order, and kitchen taps through both servers all stay.

#include <atomic>
#include <chrono>
#include <thread>

#include "core/order.h"
#include "core/shop.h"
#include "support/server_fixture.h"
#include "support/server_process.h"

namespace pos::server::test {
namespace {

class SharedDbTest : public ServerTest {
protected:
    bool inProcessServer() const override { return false; }
    void SetUp() override {
        ServerTest::SetUp();
        if (IsSkipped()) return;
        a_ = std::make_unique<ServerProcess>(dbTarget(), dir_ / "a.log");
        b_ = std::make_unique<ServerProcess>(dbTarget(), dir_ / "b.log");
        ASSERT_TRUE(a_->ready());
        ASSERT_TRUE(b_->ready());
    }
    void TearDown() override {
        a_.reset();
        b_.reset();
        ServerTest::TearDown();
    }
    static Answer call(int port, const std::string& method, const std::string& path, const std::string& body,
                       const std::string& token, const httplib::Headers& extra = {}) {
        httplib::Client c("127.0.0.1", port);
        c.set_read_timeout(30, 0);
        httplib::Headers h = extra;
        if (!token.empty()) h.emplace("authorization", "Bearer " + token);
        httplib::Result r = method == "GET"     ? c.Get(path, h)
                            : method == "PATCH" ? c.Patch(path, h, body, "application/json")
                                                : c.Post(path, h, body, "application/json");
        if (!r) return {0, "no answer: " + httplib::to_string(r.error())};
        return {r->status, r->body};
    }
    static std::string login(int port, const std::string& email) {
        Answer a = call(port, "POST", "/api/v3/user/login",
                        Json{{"email", email}, {"password", demoPassword(email)}}.dump(), "");
        EXPECT_EQ(a.status, 200) << a.body;
        return a.json().value("apiToken", "");
    }
    std::unique_ptr<ServerProcess> a_, b_;
};

TEST_F(SharedDbTest, WhatOneServerWroteTheOtherReads) {
    // A session made through one server is good on the other.
    const std::string staff = login(a_->port(), kStaff);
    Answer made =
        call(a_->port(), "POST", "/api/v3/1/order", ServerTest::newOrder(3, 1, "window").dump(), staff);
    ASSERT_EQ(made.status, 201) << made.body;
    const std::string id = std::to_string(made.json()["id"].get<std::int64_t>());
    Answer read = call(b_->port(), "GET", "/api/v3/1/order/" + id, "", staff);
    ASSERT_EQ(read.status, 200) << read.body;
    EXPECT_EQ(read.json(), made.json());
    // The table shows occupied through the other server.
    Json tables = call(b_->port(), "GET", "/api/v3/1/tables/status/1", "", staff).json();
    bool occupied = false;
    for (const auto& t : tables)
        if (t["id"] == 3) occupied = t["status"] == 1 && t["comment"] == "window";
    EXPECT_TRUE(occupied) << tables.dump();

    // A one-time login code handed out by one server works once, on the other.
    const std::string manager = login(b_->port(), kManager);
    Json list = call(b_->port(), "GET", "/api/v3/1/user/role/staff", "", manager).json();
    ASSERT_TRUE(list.is_array() && !list.empty()) << list.dump();
    const std::string code = list[0]["apiToken"];
    ASSERT_FALSE(code.empty());
    EXPECT_EQ(call(a_->port(), "GET", "/api/v3/user/" + code, "", "").status, 200);
    EXPECT_EQ(call(b_->port(), "GET", "/api/v3/user/" + code, "", "").status, 403);

    // Logging out through one server ends the session on both.
    EXPECT_EQ(call(b_->port(), "POST", "/api/v3/user/logout", "", staff).status, 200);
    EXPECT_EQ(call(a_->port(), "GET", "/api/v3/1/order/" + id, "", staff).status, 403);

    // Notifications keep one order of time whichever server wrote them.
    std::int64_t last = 0;
    for (int i = 0; i < 6; ++i) {
        const int port = i % 2 ? b_->port() : a_->port();
        Answer n = call(port, "POST", "/api/v3/1/notis",
                        Json{{"type", 1},
                             {"reciverId", 0},
                             {"message", "m" + std::to_string(i)},
                             {"title", "t"},
                             {"status", 0}}
                            .dump(),
                        manager);
        ASSERT_EQ(n.status, 201) << n.body;
        const std::int64_t ts = n.json()["timeStamp"];
        EXPECT_GT(ts, last);
        last = ts;
    }
}

TEST_F(SharedDbTest, OneUploadSentToBothServersAtOnceMakesOneOrder) {
    const std::string staff = login(a_->port(), kStaff);
    const std::int64_t before = sqlInt("SELECT COUNT(*) FROM orders");
    for (int i = 0; i < 50; ++i) {
        SCOPED_TRACE("upload " + std::to_string(i));
        const httplib::Headers key{{"Idempotency-Key", "device-7-upload-" + std::to_string(i)}};
        const std::string body = ServerTest::newOrder(2 + i % 10, 1, "upload " + std::to_string(i)).dump();
        Answer fromA, fromB;
        std::atomic<int> ready{0};
        auto send = [&](int port, Answer& out) {
            ++ready;
            while (ready < 2) std::this_thread::yield();
            out = call(port, "POST", "/api/v3/1/order", body, staff, key);
        };
        std::thread ta(send, a_->port(), std::ref(fromA));
        std::thread tb(send, b_->port(), std::ref(fromB));
        ta.join();
        tb.join();
        // One creates it (201), the other answers the same order (200), in either order.
        ASSERT_TRUE(fromA.status == 201 || fromA.status == 200) << fromA.body;
        ASSERT_TRUE(fromB.status == 201 || fromB.status == 200) << fromB.body;
        EXPECT_EQ(fromA.status + fromB.status, 401);
        EXPECT_EQ(fromA.json()["id"], fromB.json()["id"]);
    }
    EXPECT_EQ(sqlInt("SELECT COUNT(*) FROM orders") - before, 50);
    EXPECT_EQ(sqlInt("SELECT COUNT(*) FROM order_keys"), 50);
}

// Two kitchen displays, one on each server, finish different dishes at the same moment: every
// finished mark stays, in the kitchen record and on the orders.
TEST_F(SharedDbTest, KitchenTapsThroughBothServersAllStay) {
    const std::string staff = login(a_->port(), kStaff);
    const std::string kdsA = login(a_->port(), kKitchen);
    const std::string kdsB = login(b_->port(), kKitchen);
    constexpr int kOrders = 16;
    const Answer shop = call(a_->port(), "GET", "/api/v3/1/shop", "", staff);
    ASSERT_EQ(shop.status, 200) << shop.body;
    const ShopSetting setting = ShopSetting::fromJson(shop.json().value("setting", Json::object()));
    std::vector<Json> entries;
    for (int i = 0; i < kOrders; ++i) {
        Json o = ServerTest::newOrder(2 + i % 18, 1);
        // Now: finished entries older than a day leave the record.
        const std::int64_t ts = std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::system_clock::now().time_since_epoch())
                                    .count() +
                                i;
        o["items"] = Json::array({{{"id", 100 + i},
                                   {"categoryId", 1},
                                   {"name", "dish"},
                                   {"price", 10.0},
                                   {"qty", 1},
                                   {"note", ""},
                                   {"productType", 0},
                                   {"options", Json::array()},
                                   {"status", "create"},
                                   {"createTS", ts},
                                   {"updateTS", ts}}});
        // Priced as the till prices it: the server refuses a bill whose pricing contradicts its lines.
        Order priced = Order::fromJson(o);
        priced.updateTotal(setting);
        o["pricing"] = priced.toJson()["pricing"];
        Answer made = call(a_->port(), "POST", "/api/v3/1/order", o.dump(), staff);
        ASSERT_EQ(made.status, 201) << made.body;
        const std::int64_t id = made.json()["id"];
        Json entry = {{"id", id},
                      {"status", 0},
                      {"areaName", "Indoor"},
                      {"table", o["table"]},
                      {"items", Json::array({{{"id", 100 + i},
                                              {"status", 0},
                                              {"name", "dish"},
                                              {"qty", 1},
                                              {"productType", 0},
                                              {"note", ""},
                                              {"createTS", ts},
                                              {"updateTS", ts}}})},
                      {"createTS", ts},
                      {"updateTS", ts}};
        Answer pushed =
            call(i % 2 ? b_->port() : a_->port(), "POST", "/api/v3/1/kitchen/1/order/", entry.dump(), staff);
        ASSERT_EQ(pushed.status, 200) << pushed.body;
        entries.push_back(entry);
    }
    // Each display taps its half of the dishes done, one write per tap, both at once.
    auto tapper = [&](int port, const std::string& token, int parity) {
        for (int i = parity; i < kOrders; i += 2) {
            Json done = entries[size_t(i)];
            done["status"] = 1;
            done["items"][0]["status"] = 1;
            Answer a = call(port, "PATCH", "/api/v3/1/kitchen",
                            Json{{"id", 1}, {"shopId", 1}, {"orders", Json::array({done})}}.dump(), token);
            EXPECT_EQ(a.status, 200) << a.body;
        }
    };
    std::thread ta(tapper, a_->port(), kdsA, 0);
    std::thread tb(tapper, b_->port(), kdsB, 1);
    ta.join();
    tb.join();

    Json k = call(b_->port(), "GET", "/api/v3/1/kitchen/1", "", kdsB).json();
    ASSERT_EQ(k["orders"].size(), size_t(kOrders)) << k.dump();
    for (const auto& o : k["orders"]) {
        SCOPED_TRACE("order " + o["id"].dump());
        EXPECT_EQ(o["status"], 1);
        EXPECT_EQ(o["items"][0]["status"], 1);
        Json order = call(a_->port(), "GET", "/api/v3/1/order/" + o["id"].dump(), "", staff).json();
        EXPECT_EQ(order["items"][0]["kdsFinisted"], 1);
    }
}

// The database ends every session of the servers (a restart, a failover): requests go on, on new
// connections, instead of failing once per pooled connection.
TEST_F(SharedDbTest, LostDatabaseConnectionsAreReplaced) {
    if (!testingPostgres()) GTEST_SKIP() << "a SQLite file has no connections to lose";
    const std::string staff = login(a_->port(), kStaff);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Fill both servers' pools.
        std::vector<std::thread> load;
        for (int i = 0; i < 8; ++i)
            load.emplace_back([&, i] {
                call(i % 2 ? b_->port() : a_->port(), "GET", "/api/v3/1/tables/status/1", "", staff);
            });
        for (auto& t : load) t.join();
        sql("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = current_database() "
            "AND pid <> pg_backend_pid()");
        for (int i = 0; i < 20; ++i) {
            const int port = i % 2 ? b_->port() : a_->port();
            EXPECT_EQ(call(port, "GET", "/api/v3/1/tables/status/1", "", staff).status, 200);
            EXPECT_EQ(call(port, "POST", "/api/v3/1/order", ServerTest::newOrder(2, 1).dump(), staff).status,
                      201);
        }
    }
}

// Two servers started at the same moment on a database nobody has used: they take turns with the
// schema, and the demo shop is created once.
class FreshDbTest : public ServerTest {
protected:
    bool inProcessServer() const override { return false; }
    bool seeded() const override { return false; }
};

TEST_F(FreshDbTest, TwoServersStartingTogetherMigrateAndSeedOnce) {
    ServerProcess a(dbTarget(), dir_ / "a.log", {"--seed-demo"});
    ServerProcess b(dbTarget(), dir_ / "b.log", {"--seed-demo"});
    ASSERT_TRUE(a.ready());
    ASSERT_TRUE(b.ready());
    EXPECT_EQ(sqlInt("SELECT COUNT(*) FROM shops"), 1);
    EXPECT_EQ(sqlInt("SELECT COUNT(*) FROM users"), 5);
    EXPECT_EQ(sqlInt("SELECT COUNT(*) FROM areas"), 3);
    for (int port : {a.port(), b.port()}) {
        httplib::Client c("127.0.0.1", port);
        auto r =
            c.Post("/api/v3/user/login", Json{{"email", kOwner}, {"password", demoPassword(kOwner)}}.dump(),
                   "application/json");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 200) << r->body;
    }
}

}  // namespace
}  // namespace pos::server::test
