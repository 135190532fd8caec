// A closed bill is the shop's record of a sale: below manager level nothing changes it (the
// report keeps its total), a retried close is answered as it stands, and a manager's change
// or reopening is written into the order's log under the manager's name.

#include "support/server_fixture.h"

namespace pos::server::test {
namespace {

// Checks who may alter an order once it is closed and what the order's log then records. SetUp
// leaves each test one order, opened by the waiter with a total of 100 and closed in cash by the
// cashier, with the server's answer kept in closed_. The tests patch that order under different
// tokens and compare the answers, the report total and the stored row with that starting point.
class ClosedBillTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        staff_ = token(kStaff);
        cashier_ = token(kCashier);
        Json o = newOrder(2, 1);
        o["pricing"]["subTotal"] = 100.0;
        o["pricing"]["total"] = 100.0;
        id_ = createOrder(staff_, o)["id"];
        // Kept as a member because the retry test sends exactly this body a second time.
        close_ = Json{
            {"payment", Json::array({{{"method", "cash"}, {"recvAmount", 100.0}, {"closepay", "normal"}}})},
            {"change", 0.0},
            {"status", 1}};
        Answer a = patch(path(), close_.dump(), cashier_);
        ASSERT_EQ(a.status, 200) << a.body;
        closed_ = a.json();
    }
    std::string path() const { return "/api/v3/1/order/" + std::to_string(id_); }
    // Reads the report with the cashier's token, so a manager's change is checked as a cashier
    // would see it.
    double reportTotal() {
        return get("/api/v3/1/area/all/report/dt/0/4000000000", cashier_).json()["total"].get<double>();
    }
    std::string staff_, cashier_;
    std::int64_t id_ = 0;
    Json close_, closed_;
};

TEST_F(ClosedBillTest, BelowManagerLevelNothingChangesIt) {
    ASSERT_EQ(reportTotal(), 100.0);
    // The stored document's length is compared again at the end, which would show a log entry
    // added by a refused request even though status and total stayed the same.
    const std::int64_t docLength = sqlInt("SELECT length(doc) FROM orders WHERE id = " + std::to_string(id_));
    const struct {
        const char* name;
        std::string token;
        Json body;
    } cases[] = {
        {"waiter rewrites the total", staff_, {{"pricing", {{"subTotal", 1.0}, {"total", 1.0}}}}},
        {"waiter reopens", staff_, {{"status", 0}}},
        {"cashier reopens", cashier_, {{"status", "active"}}},
        {"cashier changes the payment",
         cashier_,
         {{"payment", Json::array({{{"method", "card"}, {"recvAmount", 1.0}, {"closepay", "normal"}}})}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Answer a = patch(path(), c.body.dump(), c.token);
        EXPECT_EQ(a.status, 401) << a.body;
        EXPECT_TRUE(a.json()["error"].is_string());
    }
    EXPECT_EQ(reportTotal(), 100.0);
    EXPECT_EQ(sqlInt("SELECT status FROM orders WHERE id = " + std::to_string(id_)), 1);
    EXPECT_EQ(sqlInt("SELECT length(doc) FROM orders WHERE id = " + std::to_string(id_)), docLength);
}

TEST_F(ClosedBillTest, RetriedCloseAndLogsAreAnsweredAsTheyStand) {
    Answer again = patch(path(), close_.dump(), cashier_);
    ASSERT_EQ(again.status, 200) << again.body;
    // The whole answer is compared, so a second log entry or a changed time stamp from the retry
    // would fail here.
    EXPECT_EQ(again.json(), closed_);
    // The log of a closed bill only grows through the server: a waiter cannot wipe it.
    Answer wipe = patch(path(), Json{{"logs", Json::array()}}.dump(), staff_);
    // Unlike the changes refused with 401, this request succeeds. That the empty list was ignored
    // shows in the returned logs and in the order read back.
    ASSERT_EQ(wipe.status, 200) << wipe.body;
    EXPECT_EQ(wipe.json()["logs"], closed_["logs"]);
    EXPECT_EQ(get(path(), cashier_).json(), closed_);
}

TEST_F(ClosedBillTest, ManagerChangesAreLogged) {
    const std::string manager = token(kManager);
    Answer changed = patch(path(), Json{{"pricing", {{"subTotal", 90.0}, {"total", 90.0}}}}.dump(), manager);
    ASSERT_EQ(changed.status, 200) << changed.body;
    EXPECT_EQ(reportTotal(), 90.0);
    Json log = changed.json()["logs"].back();
    EXPECT_EQ(log["staff"]["role"], "manager");
    EXPECT_EQ(log["note"], "changed after closing: pricing");
    EXPECT_GT(log["timeStamp"].get<std::int64_t>(), 0);

    Answer reopened = patch(path(), Json{{"status", 0}}.dump(), manager);
    ASSERT_EQ(reopened.status, 200) << reopened.body;
    EXPECT_EQ(reopened.json()["logs"].back()["note"], "reopened after closing");
    // Two more entries than at closing: one for the pricing change, one for the reopening.
    EXPECT_EQ(reopened.json()["logs"].size(), closed_["logs"].size() + 2);
    // With status back at 0 the order no longer counts as a sale, so the report falls from 90 to
    // 0.
    EXPECT_EQ(reportTotal(), 0.0);
}

}  // namespace
}  // namespace pos::server::test
