// Who may see and do what: login codes only from the manager's staff screen, closed orders
// only for cashiers and above, sandboxes only when asked for, history pages that cannot
// overflow, and a database file only the server's user can read.

#include <sys/stat.h>

#include "support/server_fixture.h"

namespace pos::server::test {
namespace {

class AccessTest : public ServerTest {};

TEST_F(AccessTest, LoginCodesOnlyOnTheManagersStaffScreen) {
    Answer byCashier = get("/api/v3/1/user/role/staff", token(kCashier));
    ASSERT_EQ(byCashier.status, 200) << byCashier.body;
    ASSERT_FALSE(byCashier.json().empty());
    // Other roles still get the list and its users; just the code field comes back empty.
    for (const auto& u : byCashier.json()) EXPECT_EQ(u["apiToken"], "") << u["role"];
    // Counting rows shows that no code was created at all, rather than created and then hidden
    // from the answer.
    EXPECT_EQ(sqlInt("SELECT COUNT(*) FROM login_codes"), 0);

    Answer byManager = get("/api/v3/1/user/role/staff", token(kManager));
    ASSERT_EQ(byManager.status, 200);
    std::string kitchenCode;
    for (const auto& u : byManager.json())
        if (u["role"] == "kds") kitchenCode = u["apiToken"];
    // An empty code would turn the next request into a different path, so the test stops here
    // first.
    ASSERT_FALSE(kitchenCode.empty());
    // Sent without a token: the code in the path is the whole credential.
    Answer kitchen = get("/api/v3/user/" + kitchenCode);
    EXPECT_EQ(kitchen.status, 200);
    EXPECT_EQ(kitchen.json()["role"], "kds");
}

TEST_F(AccessTest, ClosedOrdersAreForCashiersAndAbove) {
    const std::string staff = token(kStaff), cashier = token(kCashier);
    Json o = newOrder(2, 1);
    // Status 1 makes the order closed from its creation, so no payment steps are needed.
    o["status"] = 1;
    const std::int64_t closed = createOrder(cashier, o)["id"];
    const std::int64_t open = createOrder(staff, newOrder(2, 1))["id"];
    const std::string one = "/api/v3/1/order/";
    EXPECT_EQ(get(one + std::to_string(closed), staff).status, 401);
    EXPECT_EQ(get("/api/v3/1/order/status/1/tableId/2", staff).status, 401);
    EXPECT_EQ(get("/api/v3/1/order/page/1/orderId/" + std::to_string(closed), staff).status, 401);
    // What a waiter works with stays readable.
    EXPECT_EQ(get(one + std::to_string(open), staff).status, 200);
    // Table 2 now holds one open and one closed order, so a size of 1 here and in the cashier's
    // query below also shows that the status filter works.
    EXPECT_EQ(get("/api/v3/1/order/status/0/tableId/2", staff).json().size(), 1u);
    EXPECT_EQ(get(one + std::to_string(closed), cashier).status, 200);
    EXPECT_EQ(get("/api/v3/1/order/status/1/tableId/2", cashier).json().size(), 1u);
}

TEST_F(AccessTest, HistoryPagesCannotOverflow) {
    const std::string cashier = token(kCashier);
    createOrder(cashier, newOrder(2, 1));
    const std::string base = "/api/v3/1/order/page/15/all/dt/0/4000000000?page=";
    // The first value is the largest signed 64-bit number. The second, times the 15 in the path,
    // gives 9223372036854775815, 8 more than that limit. 1000001 is one past the highest page
    // accepted, and 0 and -1 lie below the first.
    for (const char* page : {"9223372036854775807", "614891469123651721", "1000001", "0", "-1"}) {
        SCOPED_TRACE(page);
        Answer a = get(base + page, cashier);
        EXPECT_EQ(a.status, 422) << a.body;
    }
    // The highest accepted page lies far beyond the single order, so it answers normally with an
    // empty list.
    Answer last = get(base + "1000000", cashier);
    ASSERT_EQ(last.status, 200) << last.body;
    EXPECT_TRUE(last.json()["data"].empty());
    EXPECT_EQ(get("/api/v3/1/notis/page/9223372036854775807", cashier).status, 422);
}

TEST_F(AccessTest, SandboxesAreOffUnlessAskedFor) {
    const std::string staff = token(kStaff);
    const std::int64_t id = createOrder(staff, newOrder(2, 1))["id"];
    Answer bank = post("/sandbox/scb/oauth/token",
                       Json{{"applicationKey", "demo-key"}, {"applicationSecret", "demo-secret"}}.dump(), "",
                       {{"resourceOwnerId", "demo-key"}});
    EXPECT_EQ(bank.status, 404);
    EXPECT_EQ(post("/sandbox/scb/payment/qrcode/POS" + std::to_string(id) + "S1/paid", "").status, 404);
    EXPECT_EQ(post("/sandbox/wallet/qr_code?code=QVLDEMO001&amount=250&currency=THB&key=demo-wallet-key", "")
                  .status,
              404);
    // The "paid" call above named this order, so its status must still be open.
    EXPECT_EQ(sqlInt("SELECT status FROM orders WHERE id = " + std::to_string(id)), 0);
    EXPECT_EQ(sqlInt("SELECT COUNT(*) FROM scb_tokens"), 0);
}

TEST(DatabaseFile, OnlyTheServersUserCanReadIt) {
    const auto dir = tempDir();
    {
        ServerOptions o;
        o.dbPath = (dir / "new.db").string();
        o.log = [](const std::string&) {};
        // The server lives in an inner block so that it is destroyed, and its files closed, before
        // the directory is removed.
        PosServer s(o);
        s.setAppBuild(60);  // a write, so the log file exists too
        for (const char* name : {"new.db", "new.db-wal"}) {
            SCOPED_TRACE(name);
            // The word struct is needed because the function stat has the same name as the type.
            struct stat st {};
            ASSERT_EQ(stat((dir / name).c_str(), &st), 0);
            // The mask drops the file type bits; 0600 is read and write for the owner and nothing
            // for group or others.
            EXPECT_EQ(st.st_mode & 0777, 0600u);
        }
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace pos::server::test
