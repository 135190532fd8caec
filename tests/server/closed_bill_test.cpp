// A closed bill is the shop's record of a sale: no level changes its table, lines, money,
// payment or status (the report keeps its total), a retried close is answered as it stands,
// and a manager's change of the note is written into the order's log under the manager's name.

#include "support/server_fixture.h"

namespace pos::server::test {
namespace {

// Closes one order in SetUp and then sends further PATCH requests at that same bill, comparing
// each outcome with the answer the close itself gave. The tests share the order's id, the close
// body, kept so that it can be sent a second time, and closed_, the order's full JSON right after
// closing. A refusal is checked from several sides, because a 409 by itself would not show that
// nothing was stored.
class ClosedBillTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        staff_ = token(kStaff);
        cashier_ = token(kCashier);
        // The total equals the recvAmount of the close below, 100 against 100, so the bill is paid
        // exactly with change 0 and the report is expected to show 100.
        Json o = newOrder(2, 1);
        o["pricing"]["subTotal"] = 100.0;
        o["pricing"]["total"] = 100.0;
        id_ = createOrder(staff_, o)["id"];
        close_ = Json{
            {"payment", Json::array({{{"method", "cash"}, {"recvAmount", 100.0}, {"closepay", "normal"}}})},
            {"change", 0.0},
            {"status", 1}};
        // A failed ASSERT in SetUp keeps the test body from running, so no test compares against
        // an empty closed_.
        Answer a = patch(path(), close_.dump(), cashier_);
        ASSERT_EQ(a.status, 200) << a.body;
        closed_ = a.json();
    }
    std::string path() const { return "/api/v3/1/order/" + std::to_string(id_); }
    double reportTotal() {
        return get("/api/v3/1/area/all/report/dt/0/4000000000", cashier_).json()["total"].get<double>();
    }
    std::string staff_, cashier_;
    std::int64_t id_ = 0;
    Json close_, closed_;
};

TEST_F(ClosedBillTest, NoLevelChangesItsSale) {
    ASSERT_EQ(reportTotal(), 100.0);
    const std::int64_t docLength = sqlInt("SELECT length(doc) FROM orders WHERE id = " + std::to_string(id_));
    const std::string manager = token(kManager), owner = token(kOwner);
    const struct {
        const char* name;
        Json body;
    } changes[] = {
        {"rewrites the total", {{"pricing", {{"subTotal", 1.0}, {"total", 1.0}}}}},
        {"reopens", {{"status", 0}}},
        {"reopens by name", {{"status", "active"}}},
        {"changes the payment",
         {{"payment", Json::array({{{"method", "card"}, {"recvAmount", 1.0}, {"closepay", "normal"}}})}}},
        {"adds a line",
         {{"items", Json::array({{{"id", 1}, {"name", "A"}, {"price", 100.0}, {"qty", 1}, {"createTS", 111}}})}}},
        {"moves the table", {{"table", {{"id", 3}, {"areaId", 1}, {"name", "T3"}}}}},
        {"changes the change", {{"change", -50.0}}},
        {"changes the order type", {{"delivery_method", 2}}},
        {"rewrites the total and the note", {{"pricing", {{"subTotal", 1.0}, {"total", 1.0}}}, {"notebill", "x"}}},
    };
    const struct {
        const char* name;
        std::string token;
    } levels[] = {{"waiter", staff_}, {"cashier", cashier_}, {"manager", manager}, {"owner", owner}};
    // Four levels times nine changes make 36 requests on one bill that is not reset in between,
    // and the checks after the loop look at what they left together. The last change mixes the
    // sale with the note, which a manager may edit alone: it must be refused whole.
    for (const auto& l : levels)
        for (const auto& c : changes) {
            SCOPED_TRACE(std::string(l.name) + " " + c.name);
            Answer a = patch(path(), c.body.dump(), l.token);
            EXPECT_EQ(a.status, 409) << a.body;
            EXPECT_TRUE(a.json()["error"].is_string());
        }
    EXPECT_EQ(reportTotal(), 100.0);
    EXPECT_EQ(sqlInt("SELECT status FROM orders WHERE id = " + std::to_string(id_)), 1);
    EXPECT_EQ(sqlInt("SELECT length(doc) FROM orders WHERE id = " + std::to_string(id_)), docLength);
    EXPECT_EQ(get(path(), cashier_).json(), closed_);
}

TEST_F(ClosedBillTest, RetriedCloseAndLogsAreAnsweredAsTheyStand) {
    // The same body as in SetUp: equality with closed_ also shows that the retry added no log
    // entry.
    Answer again = patch(path(), close_.dump(), cashier_);
    ASSERT_EQ(again.status, 200) << again.body;
    EXPECT_EQ(again.json(), closed_);
    // The log of a closed bill only grows through the server: a waiter cannot wipe it.
    Answer wipe = patch(path(), Json{{"logs", Json::array()}}.dump(), staff_);
    // The request is answered 200, so only the unchanged logs show that the empty array was not
    // taken over.
    ASSERT_EQ(wipe.status, 200) << wipe.body;
    EXPECT_EQ(wipe.json()["logs"], closed_["logs"]);
    EXPECT_EQ(get(path(), cashier_).json(), closed_);
}

TEST_F(ClosedBillTest, ANoteChangesOnlyAtManagerLevelIntoTheLog) {
    Answer waiter = patch(path(), Json{{"notebill", "table wobbles"}}.dump(), staff_);
    EXPECT_EQ(waiter.status, 401) << waiter.body;
    const std::string manager = token(kManager);
    Answer changed = patch(path(), Json{{"notebill", "table wobbles"}}.dump(), manager);
    ASSERT_EQ(changed.status, 200) << changed.body;
    EXPECT_EQ(changed.json()["notebill"], "table wobbles");
    EXPECT_EQ(changed.json()["pricing"], closed_["pricing"]);
    EXPECT_EQ(reportTotal(), 100.0);
    // The new entry is expected last. The size check below, one more than at closing, shows that
    // the waiter's refused attempt left no entry.
    Json log = changed.json()["logs"].back();
    EXPECT_EQ(log["staff"]["role"], "manager");
    EXPECT_EQ(log["note"], "changed after closing: notebill");
    EXPECT_GT(log["timeStamp"].get<std::int64_t>(), 0);
    EXPECT_EQ(changed.json()["logs"].size(), closed_["logs"].size() + 1);
}

}  // namespace
}  // namespace pos::server::test
