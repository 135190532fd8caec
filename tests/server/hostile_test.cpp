// The qpos-server binary under hostile clients on the loopback, on both stores. Attackers come
// from many source addresses of 127.1.0.0/16, as a guest Wi-Fi's laptops would; a normal till
// signs in and writes orders from 127.0.0.50 meanwhile. Each test asserts what does not depend on
// the machine's speed: every one of the till's sign-ins and order writes is answered as it
// should be (none refused, none timed out with time-outs of 30 s), the server's peak resident
// memory (VmHWM) stays under 300 MiB, and what the attack tried to store or log is not there.
// How fast the till is served under each attack is measured by bench/hostile_bench.cpp.

#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "core/order.h"
#include "server/limits.h"
#include "support/attack.h"
#include "support/server_fixture.h"
#include "support/server_process.h"

namespace pos::server::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kMemoryCeiling = 300u * 1024 * 1024;

// A normal till: one kept-alive connection from its own address, signing in and writing orders.
class Till {
public:
    explicit Till(int port, std::string email = kCashier)
        : client_("127.0.0.50", port), email_(std::move(email)) {}

    // `rounds` times: sign in, then write `writes` new orders. Every failure is kept.
    void work(int rounds, int writes = 3) {
        for (int r = 0; r < rounds; ++r) {
            signIn();
            for (int w = 0; w < writes && !token_.empty(); ++w) writeOrder();
        }
    }
    void signIn() {
        const auto a = timed("sign-in", "POST", "/api/v3/user/login",
                             Json{{"email", email_}, {"password", demoPassword(email_)}}.dump(), {}, 200);
        if (a.status == 200) token_ = Json::parse(a.body).value("apiToken", "");
        ++signIns;
    }
    void writeOrder() {
        timed("order write", "POST", "/api/v3/1/order", ServerTest::newOrder(2, 1).dump(), token_, 201);
        ++writes;
    }
    RawAnswer timed(const char* what, const std::string& method, const std::string& path,
                    const std::string& body, const std::string& token, int expected) {
        const auto t0 = Clock::now();
        RawAnswer a = client_.request(method, path, body, token);
        worst = std::max(worst, Clock::now() - t0);
        if (a.status != expected)
            failures.push_back(std::string(what) + ": " + std::to_string(a.status) + " " + a.error + " " +
                               a.body.substr(0, 200));
        return a;
    }
    const std::string& token() const { return token_; }

    int signIns = 0, writes = 0;
    std::vector<std::string> failures;
    Clock::duration worst{};

private:
    RawClient client_;
    std::string email_;
    std::string token_;
};

class HostileTest : public ServerTest {
protected:
    bool inProcessServer() const override { return false; }
    void SetUp() override {
        ServerTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        rlimit rl{};
        getrlimit(RLIMIT_NOFILE, &rl);
        rl.rlim_cur = std::min<rlim_t>(rl.rlim_max, 8192);
        setrlimit(RLIMIT_NOFILE, &rl);
        server_ = std::make_unique<ServerProcess>(dbTarget(), dir_ / "server.log");
        ASSERT_TRUE(server_->ready());
        port_ = server_->port();
    }
    void TearDown() override {
        if (server_) {
            const std::size_t peak = server_->peakMemory();
            EXPECT_GT(peak, 0u);
            EXPECT_LT(peak, kMemoryCeiling) << "peak resident memory of the server";
            RecordProperty("peak_rss_mib", int(peak >> 20));
            server_.reset();
        }
        ServerTest::TearDown();
    }
    // The till's work while an attack runs: all of it answered as it should be.
    void expectServed(Till& till, int rounds, int writes = 3) {
        const int before = till.signIns;
        till.work(rounds, writes);
        EXPECT_EQ(till.signIns - before, rounds);
        EXPECT_TRUE(till.failures.empty())
            << till.failures.size() << " failures, the first: " << till.failures[0];
        RecordProperty("till_worst_ms",
                       int(std::chrono::duration_cast<std::chrono::milliseconds>(till.worst).count()));
    }
    std::vector<std::string> serverLog() {
        std::ifstream f(dir_ / "server.log");
        std::vector<std::string> lines;
        for (std::string line; std::getline(f, line);) lines.push_back(line);
        return lines;
    }
    // Waits (bounded) until the attack holds `n` connections; false if it never did.
    static bool holding(const AttackCounts& c, int n) {
        for (int i = 0; i < 600 && c.holding < n; ++i) std::this_thread::sleep_for(50ms);
        return c.holding >= n;
    }

    std::unique_ptr<ServerProcess> server_;
};

TEST_F(HostileTest, OversizeBodiesAreRefusedWhateverTheirEncoding) {
    const std::string staff = token(kStaff);
    // With a length: refused from the headers, before the body is read.
    int s = connectFrom(attackerAddress(0), port_);
    ASSERT_GE(s, 0);
    sendAll(s, "POST /api/v3/1/order HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + staff +
                   "\r\nContent-Type: application/json\r\nContent-Length: 3000000\r\n\r\n");
    EXPECT_EQ(readStatus(s, 10s), 413);
    close(s);

    // Chunked, without a login, four at once, each offering 50 MiB: each is cut off soon after
    // 1 MiB.
    std::vector<std::thread> senders;
    std::atomic<int> refused{0};
    std::atomic<std::size_t> mostSent{0};
    for (int i = 0; i < 4; ++i) {
        senders.emplace_back([&, i] {
            int c = connectFrom(attackerAddress(1 + i), port_);
            if (c < 0) return;
            sendAll(c, "POST /api/v3/user/login HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n");
            const std::string chunk = "10000\r\n" + std::string(0x10000, '[') + "\r\n";
            std::size_t sent = 0;
            while (sent < 50u * 1024 * 1024 && sendAll(c, chunk)) sent += chunk.size();
            std::size_t prev = mostSent.load();
            while (sent > prev && !mostSent.compare_exchange_weak(prev, sent)) {
            }
            const int st = readStatus(c, 10s);
            if (st == 413 || st == 0) refused += 1;  // a reset may come before the answer is read
            close(c);
        });
    }
    for (auto& t : senders) t.join();
    EXPECT_EQ(refused.load(), 4);
    EXPECT_LT(mostSent.load(), 16u * 1024 * 1024) << "the server stopped reading";

    // One under the limit in chunks is a normal request (here, an unreadable order).
    s = connectFrom(attackerAddress(0), port_);
    ASSERT_GE(s, 0);
    const std::string body(512 * 1024, ' ');
    sendAll(s, "POST /api/v3/1/order HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + staff +
                   "\r\nTransfer-Encoding: chunked\r\n\r\n80000\r\n" + body + "\r\n0\r\n\r\n");
    EXPECT_EQ(readStatus(s, 30s), 400);
    close(s);
    Till till(port_);
    expectServed(till, 2);
}

// A gzip body of 1 MiB that inflates to 1 GiB, its Content-Encoding hidden behind a bare LF in
// another header's line, sent without a token from many addresses four at a time.
TEST_F(HostileTest, AHiddenCompressedBodyIsNeverInflated) {
    const std::string bomb = gzipBomb();
    ASSERT_GT(bomb.size(), 500u * 1024);
    Attacker attack(port_);
    attack.flood(16, 4,
                 rawRequest("POST", "/api/v3/user/login",
                            "X-A: b\nContent-Encoding: gzip\r\nContent-Type: application/json\r\n", bomb));
    for (int i = 0; i < 600 && attack.counts.answered < 8; ++i) std::this_thread::sleep_for(50ms);
    Till till(port_);
    expectServed(till, 3);
    attack.stop();
    EXPECT_GE(attack.counts.answered, 8);
    EXPECT_EQ(attack.counts.badRequest, attack.counts.answered) << "every one refused as a bad head";
}

TEST_F(HostileTest, IdleAndSlowHeaderConnectionsBlockNobody) {
    std::vector<int> idle;
    for (int i = 0; i < 300; ++i) {
        int s = connectFrom(attackerAddress(i / 100), port_);
        if (s >= 0) idle.push_back(s);
    }
    EXPECT_EQ(idle.size(), 300u);
    Attacker attack(port_);
    attack.slowHeads(3, 100);
    ASSERT_TRUE(holding(attack.counts, 300));
    Till till(port_);
    expectServed(till, 2);

    // Beyond 128 from one address, connections are refused at once.
    std::vector<int> more;
    int refusedAtOnce = 0;
    for (int i = 0; i < 160; ++i) {
        int s = connectFrom(attackerAddress(10), port_);
        if (s >= 0) more.push_back(s);
    }
    for (int s : more)
        if (readStatus(s, 2s) == 503) ++refusedAtOnce;
    EXPECT_GE(refusedAtOnce, 160 - 128);
    expectServed(till, 1);
    attack.stop();
    for (int s : idle) close(s);
    for (int s : more) close(s);
}

// The log-in flood: 32 clients send wrong passwords of the manager's account back to back from
// one address. The flooding address is slowed down; the till's sign-ins are all answered.
TEST_F(HostileTest, LoginFloodDoesNotHoldUpARealSignIn) {
    const std::string wrong = Json{{"email", kManager}, {"password", "not the password"}}.dump();
    Attacker attack(port_);
    attack.flood(1, 32,
                 rawRequest("POST", "/api/v3/user/login", "Content-Type: application/json\r\n", wrong));
    for (int i = 0; i < 600 && attack.counts.limited == 0; ++i) std::this_thread::sleep_for(50ms);
    Till till(port_);
    expectServed(till, 2);
    attack.stop();
    EXPECT_GT(attack.counts.limited, 0) << "the flooding address was slowed down";
    EXPECT_GT(attack.counts.answered, 32);
}

// Slowloris and slow bodies from 40 addresses, 60 connections each: more than all the server's
// connection slots. The till, signed in, keeps its slots and its new connections get in.
TEST_F(HostileTest, SlowHeadsAndBodiesFromFortyAddressesDoNotShutOutTheTill) {
    Till till(port_);
    till.signIn();
    Attacker attack(port_);
    attack.slowHeads(40, 30);
    attack.slowBodies(40, 30);
    ASSERT_TRUE(holding(attack.counts, 1500));
    expectServed(till, 5);
    // A till that connects afresh (after a Wi-Fi drop) gets in as well.
    Till fresh(port_);
    expectServed(fresh, 2);
    attack.stop();
}

// Readers that never read their answers (history pages of long notes) from 40 addresses, with
// a waiter's valid token, hold the server's answer budget: they hold back only themselves.
TEST_F(HostileTest, ReadersThatDoNotReadHoldBackOnlyThemselves) {
    const std::string staff = token(kStaff);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(
            post("/api/v3/1/order", newOrderJson(2, 1, "", std::string(1500, 'n')).dump(), staff).status,
            201);
    Attacker attack(port_);
    attack.slowReads(40, 8,
                     "GET /api/v3/1/order/page/100/all/dt/0/9999999999999 HTTP/1.1\r\nHost: x\r\n"
                     "Authorization: Bearer " +
                         staff + "\r\n\r\n");
    ASSERT_TRUE(holding(attack.counts, 320));
    Till till(port_);
    expectServed(till, 3);
    attack.stop();
}

// One wrong password for the cashier's account each time its back-off ends, and a flood of
// wrong passwords for the manager's from 100 addresses: the cashier's till, which signed in
// before, is neither locked out nor held up behind the flood.
TEST_F(HostileTest, GuessingFromManyAddressesLocksNobodyOut) {
    Till till(port_);
    till.signIn();
    ASSERT_TRUE(till.failures.empty()) << till.failures[0];
    Attacker attack(port_);
    const std::string cashierGuess = Json{{"email", kCashier}, {"password", "guess"}}.dump();
    const std::string managerGuess = Json{{"email", kManager}, {"password", "guess"}}.dump();
    attack.flood(
        20, 4, rawRequest("POST", "/api/v3/user/login", "Content-Type: application/json\r\n", cashierGuess));
    attack.flood(
        100, 12,
        rawRequest("POST", "/api/v3/user/login", "Content-Type: application/json\r\n", managerGuess));
    for (int i = 0; i < 600 && attack.counts.limited < 50; ++i) std::this_thread::sleep_for(50ms);
    expectServed(till, 10, 1);
    attack.stop();
    EXPECT_GE(attack.counts.limited, 50) << "the guessing was never held back";
}

// A waiter's token writes what a device computes, and nothing that contradicts it: a 1,000-baht
// meal as a 1-baht sale, paid with nothing received, VAT larger than possible, an option that
// takes more off than the dish costs, a dish below the catalogue's price. None of those bills is
// stored, and the kitchen display's token writes no bill at all.
TEST_F(HostileTest, ContradictingBillsAreRefusedAndNoneIsStored) {
    const std::string staff = token(kStaff);
    const Json shop = get("/api/v3/1/shop", staff).json();
    const ShopSetting setting = ShopSetting::fromJson(shop.value("setting", Json::object()));
    const Json dishes = get("/api/v3/1/items/categoryId/1", staff).json();
    ASSERT_TRUE(dishes.is_array() && !dishes.empty()) << dishes.dump();
    const CategoryItem dish = CategoryItem::fromJson(dishes[0]);
    ASSERT_GT(dish.price, 0);

    // Ten of the dish, as the till prices it.
    Order bill = Order::fromJson(newOrderJson(2, 1));
    CartItem line = CartItem::fromCatItem(dish, "", 1765000000000);
    line.qty = 10;
    line.status = kLineChange;
    bill.items = {line};
    bill.updateTotal(setting);
    const auto write = [&](const Order& o, const std::string& tok = {}) {
        Json j = o.toJson();
        j.erase("id");
        return post("/api/v3/1/order", j.dump(), tok.empty() ? staff : tok);
    };
    const Answer made = write(bill);
    ASSERT_EQ(made.status, 201) << made.body;
    const std::int64_t id = made.json()["id"];

    const auto closing = [&](double received) {
        Order o = bill;
        o.status = "close";
        o.payment = {OrderPayment{"cash", 3, "Cash", "", true, received, "normal"}};
        o.change = o.pricing.total - received;
        return o;
    };
    const struct {
        const char* what;
        std::function<void(Order&)> change;
        const char* field;
    } cases[] = {
        {"a 1-baht cash sale",
         [](Order& o) {
             o.pricing.total = 1;
             o.payment[0].recvAmount = 1;
             o.change = 0;
         },
         "pricing.total"},
        {"paid with 0 received",
         [](Order& o) {
             o.payment[0].recvAmount = 0;
             o.change = o.pricing.total;
         },
         "payment.recvAmount"},
        {"VAT 990", [](Order& o) { o.pricing.vat = 990; }, "pricing.vat"},
        {"an option of -1,100",
         [](Order& o) {
             o.items[0].options.push_back(CartOption{99, "discount", -1100 - o.items[0].price, true});
         },
         "items[0].options"},
        {"below the catalogue",
         [&](Order& o) {
             o.items[0].price = 1;
             o.updateTotal(setting);
             o.payment[0].recvAmount = o.pricing.total;
             o.change = 0;
         },
         "items[0].price"},
        {"a coupon the shop does not have",
         [&](Order& o) {
             o.coupon = Coupon{"Free", "FREE", 100, 1};
             o.updateTotal(setting);
             o.payment[0].recvAmount = o.pricing.total;
             o.change = 0;
         },
         "coupon"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Order o = closing(bill.pricing.total);
        c.change(o);
        Json j = o.toJson();
        j.erase("id");
        const Answer closed = patch("/api/v3/1/order/" + std::to_string(id), j.dump(), staff);
        EXPECT_EQ(closed.status, 422) << closed.body;
        EXPECT_EQ(closed.json().value("error", "").rfind(std::string(c.field) + " ", 0), 0u) << closed.body;
        const Answer created = write(o);
        EXPECT_EQ(created.status, 422) << created.body;
    }
    EXPECT_EQ(sqlInt("SELECT COUNT(*) FROM orders WHERE status = 1"), 0) << "a contradicting bill was stored";
    EXPECT_EQ(sqlInt("SELECT COUNT(*) FROM tax_invoices"), 0) << "a contradicting bill took a number";

    EXPECT_EQ(write(bill, token(kKitchen)).status, 401);

    // The dish leaves the menu (as the back office deletes it, keeping it in its log): the open
    // bill still closes at the price it holds, and a device that still shows the dish sells it
    // at its last price, not below.
    sql("INSERT INTO admin_log(shop_id, user_id, user_name, at, what, before_doc, after_doc) "
        "SELECT shop_id, 1, 'owner', 0, 'item deleted', doc, '' FROM items WHERE id = " +
        std::to_string(dish.id) + "; DELETE FROM items WHERE id = " + std::to_string(dish.id));
    ASSERT_EQ(sqlInt("SELECT COUNT(*) FROM items WHERE id = " + std::to_string(dish.id)), 0);
    Order again = bill;
    again.items[0].createTS += 1;
    EXPECT_EQ(write(again).status, 201);
    again.items[0].price = dish.price / 2;
    again.updateTotal(setting);
    const Answer cheap = write(again);
    EXPECT_EQ(cheap.status, 422) << cheap.body;
    EXPECT_EQ(cheap.json().value("error", "").rfind("items[0].price ", 0), 0u) << cheap.body;

    // The right close passes.
    Json j = closing(bill.pricing.total + 100).toJson();
    j.erase("id");
    EXPECT_EQ(patch("/api/v3/1/order/" + std::to_string(id), j.dump(), staff).status, 200);
    Till till(port_);
    expectServed(till, 1);
}

// A waiter's token posting staff notifications as fast and as large as it can, from 8 threads:
// the large ones are refused, the shop's rate is held, the shop keeps a bounded number, and a
// poll answers a bounded page, while the till works.
TEST_F(HostileTest, NotificationFloodsAreBounded) {
    const std::string staff = token(kStaff);
    const std::string huge =
        rawRequest("POST", "/api/v3/1/notis",
                   "Authorization: Bearer " + staff + "\r\nContent-Type: application/json\r\n",
                   Json{{"type", 1},
                        {"reciverId", 0},
                        {"message", std::string(900 * 1024, 'x')},
                        {"title", "t"},
                        {"status", 0},
                        {"timeStamp", 0}}
                       .dump());
    const std::string small =
        rawRequest("POST", "/api/v3/1/notis",
                   "Authorization: Bearer " + staff + "\r\nContent-Type: application/json\r\n",
                   Json{{"type", 1},
                        {"reciverId", 0},
                        {"message", std::string(4000, 'x')},
                        {"title", "t"},
                        {"status", 0},
                        {"timeStamp", 0}}
                       .dump());
    Attacker attack(port_);
    attack.flood(8, 4, huge);
    attack.flood(8, 4, small);
    for (int i = 0; i < 600 && attack.counts.limited < 20; ++i) std::this_thread::sleep_for(50ms);
    Till till(port_);
    expectServed(till, 3);
    attack.stop();
    EXPECT_GT(attack.counts.limited, 0) << "the shop's rate was never held";
    EXPECT_LE(sqlInt("SELECT COUNT(*) FROM notifications WHERE shop_id = 1"),
              limits::kMaxNotificationsPerShop);
    EXPECT_EQ(sqlInt("SELECT COUNT(*) FROM notifications WHERE length(message) > 4096"), 0);
    const Answer poll = get("/api/v3/1/notis/type/1/ts/0", staff);
    EXPECT_EQ(poll.status, 200);
    EXPECT_LT(poll.body.size(), 1024u * 1024) << "one poll's answer";
}

// A second server started on the port this one serves does not start (with SO_REUSEPORT the
// kernel would split the till's connections between the two, and the other does not know its
// session).
TEST_F(HostileTest, ASecondServerCannotShareTheServedPort) {
    ServerProcess second((dir_ / "other.db").string(), dir_ / "second.log", {}, port_);
    EXPECT_EQ(second.exitStatus(30), 1);
    Till till(port_);
    till.signIn();
    for (int i = 0; i < 50; ++i) till.timed("order read", "GET", "/api/v3/1/areas", {}, till.token(), 200);
    EXPECT_TRUE(till.failures.empty()) << till.failures[0];
}

// Bad bytes in the headers and the path a write carries are refused with a 4xx on both stores,
// and nothing of them reaches the log as a line of its own or a raw control byte.
TEST_F(HostileTest, BadBytesAnswerFourHundredsAndForgeNoLogLine) {
    const std::string staff = token(kStaff);
    const std::string order = ServerTest::newOrder(3, 1).dump();
    const std::string auth = "Authorization: Bearer " + staff + "\r\nContent-Type: application/json\r\n";
    const std::string requests[] = {
        rawRequest("POST", "/api/v3/1/order", auth + "Device-Serial: \xff\xfe\r\n", order),
        rawRequest("POST", "/api/v3/1/order", auth + "Idempotency-Key: \xc3\x28\r\n", order),
        rawRequest("POST", "/api/v3/1/order", auth + std::string("Device-Serial: a\0b\r\n", 20), order),
        rawRequest("GET", "/api/v3/1/posId/%FF%FE", auth, {}),
        rawRequest("GET", "/api/v3/1/posId/a%00b", auth, {}),
        rawRequest("GET", "/api/v3/1/posId/x%0A2027-01-01T00:00:00Z%20GET%20/forged%20200", auth, {}),
        rawRequest("GET", "/api/v3/1/posId/x%0D%0Aforged", auth, {}),
        rawRequest("GET", "/api/v3/1/posId/%1B%5B2Jforged", auth, {}),
    };
    for (const auto& r : requests) {
        SCOPED_TRACE(r.substr(0, 60));
        int s = connectFrom(attackerAddress(0), port_);
        ASSERT_GE(s, 0);
        sendAll(s, r);
        const int status = readStatus(s, 30s);
        EXPECT_GE(status, 400);
        EXPECT_LT(status, 500);
        close(s);
    }
    Till till(port_);
    expectServed(till, 1);
    for (const auto& line : serverLog()) {
        EXPECT_EQ(line.find("forged"), std::string::npos) << line;
        EXPECT_EQ(line.find('\x1b'), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace pos::server::test
