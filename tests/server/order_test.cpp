// Orders: server ids, table status, 205, idempotent uploads, history pages.

#include <set>

#include "support/server_fixture.h"

namespace pos::server::test {
namespace {

// Drives the order endpoints over HTTP and checks both the answers and the rows left in the orders
// table. SetUp keeps a staff token, the tests build bodies with newOrder and line, send them with
// createOrder, post or patch, and read the result back with get or sqlInt. Several tests compare a
// whole JSON answer with an earlier one, so a change to any key of an order shows up. The exact
// row counts hold only if a test starts with no orders stored.
class OrderTest : public ServerTest {
protected:
    void SetUp() override {
        // An override replaces the base version, so without this call the fixture's own
        // preparation would be skipped before token is used.
        ServerTest::SetUp();
        staff_ = token(kStaff);
    }
    std::string staff_;
};

// Builds one order line as a till uploads it. subTotal is worked out from price and qty, so 120
// times 2 gives 240, and createTS also fills updateTS. Tests that tell lines apart by creation
// time must pass different createTS values. The key kdsFinisted is read back under this exact
// spelling.
Json line(std::int64_t id, const char* name, double price, std::int64_t qty, std::int64_t createTS,
          std::int64_t categoryId = 1) {
    return {{"id", id},
            {"categoryId", categoryId},
            {"name", name},
            {"labelname", name},
            {"desc", ""},
            {"imageUrl", "http://127.0.0.1:8080/uploads/restorants/x_large.jpg"},
            {"price", price},
            {"qty", qty},
            {"chkcoupon", 1},
            {"subTotal", price * double(qty)},
            {"note", ""},
            {"productType", 0},
            {"options", Json::array()},
            {"status", "create"},
            {"kdsFinisted", 0},
            {"createTS", createTS},
            {"updateTS", createTS}};
}

TEST_F(OrderTest, CreateReadUpdateAndTableStatus) {
    Json o = newOrder(2, 1, "4 guests");
    o["items"] = Json::array({line(1, "แกงเขียวหวานไก่", 120, 2, 1765000000001)});
    Json saved = createOrder(staff_, o);
    const std::int64_t id = saved["id"];
    EXPECT_GT(id, 0);
    EXPECT_EQ(saved["status"], 0);
    EXPECT_EQ(saved["delivery_method"], 3);  // default for a key the upload leaves out
    // Sent values are kept exactly, image addresses included.
    EXPECT_EQ(saved["items"][0]["imageUrl"], o["items"][0]["imageUrl"]);
    EXPECT_EQ(saved["items"][0]["name"], "แกงเขียวหวานไก่");

    Answer read = get("/api/v3/1/order/" + std::to_string(id), staff_);
    ASSERT_EQ(read.status, 200);
    // Comparing the whole body also covers keys the upload left out: a default reported on
    // creation has to be the one a later read gives.
    EXPECT_EQ(read.json(), saved);

    // Asks the server afresh on every call, so the same expression can be checked before and after
    // a change. A table missing from the list gives a null Json, whose status equals neither 0 nor
    // 1, so the expectation fails instead of passing by accident.
    auto tableStatus = [&](std::int64_t table) {
        for (const auto& t : get("/api/v3/1/tables/status/1", staff_).json())
            if (t["id"] == table) return t;
        return Json();
    };
    EXPECT_EQ(tableStatus(2)["status"], 1);
    EXPECT_EQ(tableStatus(2)["comment"], "4 guests");
    EXPECT_EQ(tableStatus(3)["status"], 0);
    Json tables = get("/api/v3/1/tables/1", staff_).json();
    ASSERT_EQ(tables.size(), 8u);
    EXPECT_EQ(tables[0]["id"], 2);  // id 1 belongs to the client's quick bill
    EXPECT_EQ(tables[0]["status"], 1);
    EXPECT_GT(tables[1]["w"].get<double>(), 0);

    // Status 0 selects open orders and 1 closed ones; the same route is asked with 1 for table 3
    // at the end of the test.
    Json active = get("/api/v3/1/order/status/0/tableId/2", staff_).json();
    ASSERT_EQ(active.size(), 1u);
    EXPECT_EQ(active[0]["id"], id);

    // Moving the order to table 3, then closing it, frees the tables.
    Answer moved = patch(
        "/api/v3/1/order/" + std::to_string(id),
        Json{{"areaName", "Indoor"},
             {"table", {{"id", 3}, {"areaId", 1}, {"name", "A3"}, {"status", 1}, {"comment", "4 guests"}}}}
            .dump(),
        staff_);
    ASSERT_EQ(moved.status, 200) << moved.body;
    // The patch carried only areaName and table, so equal items show that keys a patch leaves out
    // keep their stored values.
    EXPECT_EQ(moved.json()["items"], saved["items"]);
    EXPECT_EQ(tableStatus(2)["status"], 0);
    EXPECT_EQ(tableStatus(3)["status"], 1);
    // The bill is 2 times 120, or 240, so 300 received leaves the 60 sent as change. Setting
    // status to 1 is what closes the order and frees its table.
    Answer closed = patch(
        "/api/v3/1/order/" + std::to_string(id),
        Json{{"status", 1},
             {"payment", Json::array({{{"method", "Cash"}, {"recvAmount", 300}, {"closepay", "normal"}}})},
             {"change", 60}}
            .dump(),
        staff_);
    ASSERT_EQ(closed.status, 200);
    EXPECT_EQ(closed.json()["status"], 1);
    EXPECT_EQ(tableStatus(3)["status"], 0);
    EXPECT_EQ(get("/api/v3/1/order/status/1/tableId/3", staff_).json().size(), 1u);
}

TEST_F(OrderTest, PatchOfAnOrderTheServerDoesNotHaveAnswers205) {
    Answer a = patch("/api/v3/1/order/4242", Json{{"notebill", "x"}}.dump(), staff_);
    EXPECT_EQ(a.status, 205);
    EXPECT_TRUE(a.body.empty());
    EXPECT_EQ(get("/api/v3/1/order/4242", staff_).status, 404);
    // A patch does not fall back to creating the order: the count stays 0, and a read of the same
    // id answers 404 rather than 205.
    EXPECT_EQ(sqlInt("SELECT COUNT(*) FROM orders"), 0);
}

TEST_F(OrderTest, PatchWithWrongKindsChangesNothing) {
    Json saved = createOrder(staff_, newOrder(1, 1));
    const std::string path = "/api/v3/1/order/" + saved["id"].dump();
    // JSON that parses but holds a value of the wrong kind gets 422; a body that does not parse
    // gets 400. The final read compares the full order, so a partly applied patch would be
    // noticed.
    EXPECT_EQ(patch(path, Json{{"items", "many"}}.dump(), staff_).status, 422);
    EXPECT_EQ(patch(path, Json{{"status", "open"}}.dump(), staff_).status, 422);
    EXPECT_EQ(patch(path, "{bad", staff_).status, 400);
    EXPECT_EQ(get(path, staff_).json(), saved);
}

TEST_F(OrderTest, RetriedUploadWithTheSameIdempotencyKeyCreatesNothing) {
    Json o = newOrder(5, 1);
    httplib::Headers key{{"Idempotency-Key", "device-7-order--3"}};
    Answer first = post("/api/v3/1/order", o.dump(), staff_, key);
    ASSERT_EQ(first.status, 201);
    Answer again = post("/api/v3/1/order", o.dump(), staff_, key);
    ASSERT_EQ(again.status, 200);
    EXPECT_EQ(again.json()["id"], first.json()["id"]);
    EXPECT_EQ(sqlInt("SELECT COUNT(*) FROM orders"), 1);
    // The answer is the order as it stands now.
    patch("/api/v3/1/order/" + first.json()["id"].dump(), Json{{"notebill", "no ice"}}.dump(), staff_);
    // The retry returns the note patched in a moment ago, so a repeated key reads the stored order
    // and does not write the uploaded body over it.
    EXPECT_EQ(post("/api/v3/1/order", o.dump(), staff_, key).json()["notebill"], "no ice");
    // Another key, or none, is another order.
    EXPECT_EQ(post("/api/v3/1/order", o.dump(), staff_, {{"Idempotency-Key", "device-7-order--4"}}).status,
              201);
    EXPECT_EQ(post("/api/v3/1/order", o.dump(), staff_).status, 201);
    // Three rows: the first upload, the one under the second key and the one without a key. The
    // two retries added none.
    EXPECT_EQ(sqlInt("SELECT COUNT(*) FROM orders"), 3);
}

// Two tills cloned from one data folder send the same creation key for orders of their own: the
// second is refused, never answered with (and then written over) the first till's bill.
TEST_F(OrderTest, ACreationKeySentForAnotherOrderIsRefused) {
    const httplib::Headers key{{"Idempotency-Key", "device-7-order--9"}};
    Json first = newOrder(5, 1);
    first["items"] = Json::array({line(1, "A", 100, 1, 111)});
    Answer made = post("/api/v3/1/order", first.dump(), staff_, key);
    ASSERT_EQ(made.status, 201) << made.body;
    // The table alone does not decide: the same line on table 6 is still a retry. A line has to
    // agree in both id and createTS, since id 1 with 333 and id 2 with 111 are each refused, and
    // an empty order for another table is refused too.
    const struct {
        const char* name;
        std::int64_t table;
        Json items;
        int status;
    } cases[] = {
        {"the same try again", 5, Json::array({line(1, "A", 100, 1, 111)}), 200},
        {"a later try with one more line", 5, Json::array({line(1, "A", 100, 1, 111), line(2, "B", 50, 1, 222)}),
         200},
        {"a later try moved to another table", 6, Json::array({line(1, "A", 100, 1, 111)}), 200},
        {"another till's order of the same table", 5, Json::array({line(1, "A", 100, 1, 333)}), 409},
        {"another till's order of another dish", 5, Json::array({line(2, "B", 50, 1, 111)}), 409},
        {"another till's empty order of another table", 7, Json::array(), 409},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Json o = newOrder(c.table, 1);
        o["items"] = c.items;
        Answer a = post("/api/v3/1/order", o.dump(), staff_, key);
        EXPECT_EQ(a.status, c.status) << a.body;
        // Only an accepted retry answers with an order, so the id is compared in that case alone.
        if (c.status == 200) {
            EXPECT_EQ(a.json()["id"], made.json()["id"]);
        }
    }
    EXPECT_EQ(sqlInt("SELECT COUNT(*) FROM orders"), 1);
    // Even the accepted tries changed nothing: the stored order still has one line and stands on
    // table 5, although one try sent a second line and another sent table 6.
    EXPECT_EQ(get("/api/v3/1/order/" + made.json()["id"].dump(), staff_).json(), made.json());
}

TEST_F(OrderTest, KitchenMarksSurviveAnUpdateFromAnOlderCopy) {
    Json o = newOrder(1, 1);
    o["items"] = Json::array({line(1, "A", 100, 1, 111), line(2, "B", 50, 1, 222)});
    Json saved = createOrder(staff_, o);
    const std::string id = saved["id"].dump();
    // The kitchen finishes line A.
    Json ko = {{"id", saved["id"]},
               {"status", 0},
               {"areaName", "Indoor"},
               {"table", saved["table"]},
               {"items", Json::array({{{"id", 1},
                                       {"status", 1},
                                       {"name", "A"},
                                       {"qty", 1},
                                       {"productType", 0},
                                       {"note", ""},
                                       {"createTS", 111},
                                       {"updateTS", 5}},
                                      {{"id", 2},
                                       {"status", 0},
                                       {"name", "B"},
                                       {"qty", 1},
                                       {"productType", 0},
                                       {"note", ""},
                                       {"createTS", 222},
                                       {"updateTS", 5}}})},
               {"createTS", 1},
               {"updateTS", 5}};
    // The order has to be posted to the kitchen before the kitchen's own patch can mark it. The
    // items in ko repeat the id and createTS of the order's lines, 1 with 111 and 2 with 222.
    ASSERT_EQ(post("/api/v3/1/kitchen/1/order/", ko.dump(), staff_).status, 200);
    ASSERT_EQ(patch("/api/v3/1/kitchen", Json{{"id", 1}, {"shopId", 1}, {"orders", Json::array({ko})}}.dump(),
                    token(kKitchen))
                  .status,
              200);
    // Status 1 on the kitchen's item comes back as kdsFinisted 1 on the order's line.
    EXPECT_EQ(get("/api/v3/1/order/" + id, staff_).json()["items"][0]["kdsFinisted"], 1);
    // A waiter's copy from before the kitchen's mark adds a line.
    Json items = o["items"];
    // These items come from the body built before the mark, so line A is sent with kdsFinisted 0.
    // The stored 1 must win over it, while B and the new line C stay at 0.
    items.push_back(line(3, "C", 10, 1, 333));
    Json updated = patch("/api/v3/1/order/" + id, Json{{"items", items}}.dump(), staff_).json();
    ASSERT_EQ(updated["items"].size(), 3u);
    EXPECT_EQ(updated["items"][0]["kdsFinisted"], 1);
    EXPECT_EQ(updated["items"][1]["kdsFinisted"], 0);
    EXPECT_EQ(updated["items"][2]["kdsFinisted"], 0);
}

TEST_F(OrderTest, HistoryPagesOfFifteen) {
    const std::string cashier = token(kCashier);
    // Even i gives table 2 in area 1 and odd i gives table 10 in area 2, because i % 2 * 8 is 0 or
    // 8. That makes ten orders in each area.
    for (int i = 0; i < 20; ++i) createOrder(staff_, newOrder(2 + i % 2 * 8, i % 2 ? 2 : 1));
    // The range ends at 4000000000, beyond a signed 32-bit integer, so the server has to read the
    // bounds as wider numbers.
    auto page = [&](const std::string& area, int n) {
        Answer a =
            get("/api/v3/1/order/page/15/" + area + "/dt/0/4000000000?page=" + std::to_string(n), cashier);
        EXPECT_EQ(a.status, 200) << a.body;
        return a.json();
    };
    Json p1 = page("all", 1);
    EXPECT_EQ(p1["data"].size(), 15u);
    EXPECT_EQ(p1["current_page"], 1);
    EXPECT_EQ(p1["per_page"], 15);
    EXPECT_EQ(p1["total"], 20);  // before the extra order below
    // Twenty orders at 15 a page need two pages: the first runs from 1 to 15 and the second starts
    // at 16 with the remaining 5.
    EXPECT_EQ(p1["last_page"], 2);
    EXPECT_EQ(p1["from"], 1);
    EXPECT_EQ(p1["to"], 15);
    Json p2 = page("all", 2);
    EXPECT_EQ(p2["data"].size(), 5u);
    EXPECT_EQ(p2["from"], 16);
    // Newest first, no order twice.
    std::set<std::int64_t> ids;
    // Starts at the largest value so the first id passes. It carries over from the first page to
    // the second, so the strict comparison also catches an order repeated or misplaced at the page
    // boundary.
    std::int64_t last = INT64_MAX;
    for (const Json* p : {&p1, &p2})
        for (const auto& o : (*p)["data"]) {
            EXPECT_LT(o["id"].get<std::int64_t>(), last);
            last = o["id"];
            ids.insert(o["id"].get<std::int64_t>());
        }
    EXPECT_EQ(ids.size(), 20u);
    // A page past the end is a normal 200 with no data, while page 0 is refused with 422 below.
    EXPECT_TRUE(page("all", 3)["data"].empty());
    EXPECT_EQ(page("2", 1)["total"], 10);
    // The area comes from the shop's table, not from what the device wrote.
    createOrder(staff_, newOrder(2, 2));  // table 2 stands in area 1
    // The extra order was sent with area 2 but counts for area 1, which goes from 10 to 11 while
    // area 2 stays at 10.
    EXPECT_EQ(page("1", 1)["total"], 11);
    EXPECT_EQ(page("2", 1)["total"], 10);
    for (const auto& o : page("2", 1)["data"]) EXPECT_EQ(o["table"]["areaId"], 2);
    // A range before every order is empty.
    EXPECT_TRUE(get("/api/v3/1/order/page/15/all/dt/0/1000?page=1", cashier).json()["data"].empty());
    EXPECT_EQ(get("/api/v3/1/order/page/15/all/dt/0/4000000000?page=0", cashier).status, 422);

    // Looking up one order by id uses the same page shape as the history, and its entry must equal
    // the one listed there. The order added since p2 was read does not matter, as the lookup goes
    // by id and not by position.
    Json one = get("/api/v3/1/order/page/1/orderId/" + p2["data"][0]["id"].dump(), cashier).json();
    ASSERT_EQ(one["data"].size(), 1u);
    EXPECT_EQ(one["data"][0], p2["data"][0]);
    // An unknown id gives an empty page here, unlike the plain order route, which answers 404.
    EXPECT_TRUE(get("/api/v3/1/order/page/1/orderId/99999", cashier).json()["data"].empty());
}

}  // namespace
}  // namespace pos::server::test
