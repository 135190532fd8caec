// The kitchen record: pushes replace entries but keep finished lines; the display's whole
// record is merged; old finished orders leave.

#include <algorithm>
#include <chrono>
#include <map>

#include "core/order.h"
#include "server/demo/demo.h"

#include "support/server_fixture.h"

namespace pos::server::test {
namespace {

Json kItem(std::int64_t id, std::int64_t status, std::int64_t qty, const char* note, std::int64_t createTS) {
    return {{"id", id},
            {"status", status},
            {"name", "dish " + std::to_string(id)},
            {"qty", qty},
            {"productType", 0},
            {"note", note},
            {"createTS", createTS},
            {"updateTS", createTS}};
}

std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

Json kOrder(std::int64_t id, std::int64_t status, Json items, std::int64_t updateTS = nowMs()) {
    return {{"id", id},
            {"status", status},
            {"areaName", "Indoor"},
            {"table", {{"id", 1}, {"areaId", 1}, {"name", "A1"}, {"status", 1}, {"comment", ""}}},
            {"items", std::move(items)},
            {"createTS", 1},
            {"updateTS", updateTS}};
}

class KitchenTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        staff_ = token(kStaff);
        kds_ = token(kKitchen);
    }
    Json kitchen() {
        Answer a = get("/api/v3/1/kitchen/1", kds_);
        EXPECT_EQ(a.status, 200) << a.body;
        return a.json();
    }
    void push(const Json& order) {
        Answer a = post("/api/v3/1/kitchen/1/order/", order.dump(), staff_);
        ASSERT_EQ(a.status, 200) << a.body;
    }
    // Saves an order with these kitchen lines as its order lines (a new one for id 0) and
    // pushes it, as a waiter's device does; returns the order's id.
    std::int64_t save(std::int64_t id, const Json& kitchenItems) {
        Json lines = Json::array();
        for (const auto& ki : kitchenItems)
            lines.push_back({{"id", ki["id"]},
                             {"categoryId", 1},
                             {"name", ki["name"]},
                             {"price", 10.0},
                             {"qty", ki["qty"]},
                             {"note", ki["note"]},
                             {"productType", ki["productType"]},
                             {"options", Json::array()},
                             {"status", "create"},
                             {"createTS", ki["createTS"]},
                             {"updateTS", ki["updateTS"]}});
        if (id <= 0) {
            Json o = newOrder(1, 1);
            o["items"] = lines;
            id = createOrder(staff_, o)["id"];
        } else {
            Answer a = patch("/api/v3/1/order/" + std::to_string(id), Json{{"items", lines}}.dump(), staff_);
            EXPECT_EQ(a.status, 200) << a.body;
        }
        push(kOrder(id, 0, kitchenItems));
        return id;
    }
    void write(const Json& orders) {
        Answer a =
            patch("/api/v3/1/kitchen", Json{{"id", 1}, {"shopId", 1}, {"orders", orders}}.dump(), kds_);
        ASSERT_EQ(a.status, 200) << a.body;
    }
    std::string staff_, kds_;
};

TEST_F(KitchenTest, EmptyRecordOfTheShop) {
    Json k = kitchen();
    EXPECT_EQ(k["id"], 1);
    EXPECT_EQ(k["shopId"], 1);
    EXPECT_TRUE(k["orders"].empty());
    EXPECT_EQ(get("/api/v3/1/kitchen/2", kds_).status, 404);
}

TEST_F(KitchenTest, PushReplacesTheEntryAndKeepsUnchangedFinishedLines) {
    const std::int64_t seven = save(0, Json::array({kItem(1, 0, 1, "", 100), kItem(2, 0, 2, "", 200)}));
    save(0, Json::array({kItem(1, 0, 1, "", 300)}));
    // The kitchen finishes both lines of the first order.
    write(Json::array({kOrder(seven, 1, Json::array({kItem(1, 1, 1, "", 100), kItem(2, 1, 2, "", 200)}))}));
    Json k = kitchen();
    ASSERT_EQ(k["orders"].size(), 2u);
    EXPECT_EQ(k["orders"][0]["status"], 1);
    EXPECT_EQ(k["orders"][1]["status"], 0);  // the second was not in the write and is untouched

    // The waiter saves the first again: line 1 unchanged, line 2 with a new quantity, line 3 new.
    save(seven, Json::array({kItem(1, 0, 1, "", 100), kItem(2, 0, 3, "", 200), kItem(3, 0, 1, "", 400)}));
    k = kitchen();
    ASSERT_EQ(k["orders"].size(), 2u);
    Json o = k["orders"][0];  // replaced in place
    EXPECT_EQ(o["id"], seven);
    EXPECT_EQ(o["status"], 0);
    ASSERT_EQ(o["items"].size(), 3u);
    EXPECT_EQ(o["items"][0]["status"], 1);
    EXPECT_EQ(o["items"][1]["status"], 0);
    EXPECT_EQ(o["items"][2]["status"], 0);

    // A change of note is a change too; a push with every line unchanged keeps the order done.
    write(Json::array(
        {kOrder(seven, 1,
                Json::array({kItem(1, 1, 1, "", 100), kItem(2, 1, 3, "", 200), kItem(3, 1, 1, "", 400)}))}));
    save(seven, Json::array({kItem(1, 0, 1, "", 100), kItem(2, 0, 3, "", 200), kItem(3, 0, 1, "", 400)}));
    EXPECT_EQ(kitchen()["orders"][0]["status"], 1);
    save(seven,
         Json::array({kItem(1, 0, 1, "no chilli", 100), kItem(2, 0, 3, "", 200), kItem(3, 0, 1, "", 400)}));
    k = kitchen();
    EXPECT_EQ(k["orders"][0]["status"], 0);
    EXPECT_EQ(k["orders"][0]["items"][0]["status"], 0);
    EXPECT_EQ(k["orders"][0]["items"][1]["status"], 1);
}

TEST_F(KitchenTest, DisplayWriteDoesNotFinishLinesItHasNotSeen) {
    const std::int64_t id = save(0, Json::array({kItem(1, 0, 1, "", 100)}));
    Json seen = kitchen()["orders"];
    // A waiter adds a line after the display read the record.
    save(id, Json::array({kItem(1, 0, 1, "", 100), kItem(2, 0, 1, "", 500)}));
    seen[0]["status"] = 1;
    seen[0]["items"][0]["status"] = 1;
    write(seen);
    Json o = kitchen()["orders"][0];
    EXPECT_EQ(o["status"], 0);
    ASSERT_EQ(o["items"].size(), 2u);
    EXPECT_EQ(o["items"][0]["status"], 1);
    EXPECT_EQ(o["items"][1]["status"], 0);
}

// The entry follows the order's writes, whoever makes them: a move, a removed line, a close.
TEST_F(KitchenTest, TheEntryFollowsAMoveARemovedLineAndAClose) {
    const std::int64_t id = save(0, Json::array({kItem(1, 0, 1, "", 100), kItem(2, 0, 2, "", 200)}));
    write(Json::array({kOrder(id, 0, Json::array({kItem(1, 1, 1, "", 100), kItem(2, 0, 2, "", 200)}))}));
    const Json seen = kitchen()["orders"];
    const std::int64_t firstSeen = seen[0]["createTS"];

    // Moved to another table, with no kitchen push: the entry moves along, the finished line
    // stays finished, the wait is still counted from the first push.
    Json moved = {{"id", 2}, {"areaId", 1}, {"name", "G2"}, {"status", 1}, {"comment", ""}};
    Answer a = patch("/api/v3/1/order/" + std::to_string(id),
                     Json{{"table", moved}, {"areaName", "Garden"}}.dump(), staff_);
    ASSERT_EQ(a.status, 200) << a.body;
    Json o = kitchen()["orders"][0];
    EXPECT_EQ(o["table"]["name"], "G2");
    EXPECT_EQ(o["areaName"], "Garden");
    EXPECT_EQ(o["createTS"], firstSeen);
    ASSERT_EQ(o["items"].size(), 2u);
    EXPECT_EQ(o["items"][0]["status"], 1);

    // A line taken off leaves the entry.
    Json order = get("/api/v3/1/order/" + std::to_string(id), staff_).json();
    order["items"].erase(1);
    a = patch("/api/v3/1/order/" + std::to_string(id), Json{{"items", order["items"]}}.dump(), staff_);
    ASSERT_EQ(a.status, 200) << a.body;
    o = kitchen()["orders"][0];
    ASSERT_EQ(o["items"].size(), 1u);
    EXPECT_EQ(o["items"][0]["id"], 1);

    // Closed at the till: off the cooking list (status 2, in neither view), and a display
    // writing its older copy does not bring it back.
    a = patch("/api/v3/1/order/" + std::to_string(id), Json{{"status", "close"}}.dump(), staff_);
    ASSERT_EQ(a.status, 200) << a.body;
    EXPECT_EQ(kitchen()["orders"][0]["status"], 2);
    write(seen);
    EXPECT_EQ(kitchen()["orders"][0]["status"], 2);
}

// A device sends the log as it knows it: another device's entries stay, a resent one is kept once.
TEST_F(KitchenTest, AnOrdersLogIsMergedEntryByEntry) {
    const std::int64_t id = save(0, Json::array({kItem(1, 0, 1, "", 100)}));
    const Json staff = get("/api/v3/1/order/" + std::to_string(id), staff_).json();
    const Json mine = {{"staff", {{"id", 7}, {"name", "Lek"}}},
                       {"note", "Delete Item 2,dish,Qty1,$10.0"},
                       {"timeStamp", 1000}};
    const Json theirs = {
        {"staff", {{"id", 8}, {"name", "Nok"}}}, {"note", "Customer cancelled"}, {"timeStamp", 2000}};
    const std::string path = "/api/v3/1/order/" + std::to_string(id);
    ASSERT_EQ(patch(path, Json{{"logs", Json::array({theirs})}}.dump(), staff_).status, 200);
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(patch(path, Json{{"logs", Json::array({mine})}}.dump(), staff_).status, 200);
    const Json logs = get(path, staff_).json()["logs"];
    ASSERT_EQ(logs.size(), staff["logs"].size() + 2) << logs.dump();
    EXPECT_EQ(std::count(logs.begin(), logs.end(), mine), 1);
    EXPECT_EQ(std::count(logs.begin(), logs.end(), theirs), 1);
}

TEST_F(KitchenTest, FinishedOrdersOlderThanADayAreDropped) {
    const std::int64_t now = nowMs();
    const std::int64_t day = 24LL * 3600 * 1000;
    write(Json::array({kOrder(1, 1, Json::array(), now - day - 60000),
                       kOrder(2, 1, Json::array(), now - day + 60000),
                       kOrder(3, 0, Json::array(), now - 3 * day)}));
    Json k = kitchen();
    ASSERT_EQ(k["orders"].size(), 2u);
    EXPECT_EQ(k["orders"][0]["id"], 2);
    EXPECT_EQ(k["orders"][1]["id"], 3);  // still to cook: stays whatever its age
}

TEST_F(KitchenTest, BadRecordsAreRefused) {
    save(0, Json::array({kItem(1, 0, 1, "", 100)}));
    Json noTable = kOrder(8, 0, Json::array());
    noTable.erase("table");
    Json fractional = kOrder(8, 0, Json::array({kItem(1, 0, 1, "", 100)}));
    fractional["items"][0]["qty"] = 1.5;
    EXPECT_EQ(post("/api/v3/1/kitchen/1/order/", noTable.dump(), staff_).status, 422);
    EXPECT_EQ(post("/api/v3/1/kitchen/1/order/", fractional.dump(), staff_).status, 422);
    EXPECT_EQ(patch("/api/v3/1/kitchen", Json{{"orders", Json::array({fractional})}}.dump(), kds_).status,
              422);
    EXPECT_EQ(patch("/api/v3/1/kitchen", Json{{"orders", "all"}}.dump(), kds_).status, 422);
    Json k = kitchen();
    ASSERT_EQ(k["orders"].size(), 1u);
    EXPECT_EQ(k["orders"][0]["items"].size(), 1u);
}

}  // namespace
}  // namespace pos::server::test

namespace pos::server::test {
namespace {

// The demo's open orders: occupied tables (one with its comment), orders a device can read
// and price, and their cards in the kitchen; a second run adds nothing.
TEST_F(KitchenTest, DemoOrdersFillTheFloorAndTheKitchen) {
    EXPECT_EQ(seedDemoOrders(*server_), 3);
    EXPECT_EQ(seedDemoOrders(*server_), 0);

    Json areas = get("/api/v3/1/areas", staff_).json();
    ASSERT_FALSE(areas.empty());
    std::map<std::string, Json> tables;
    for (const auto& a : areas)
        for (const auto& t : get("/api/v3/1/tables/" + std::to_string(a["id"].get<int>()), staff_).json())
            tables[t["name"].get<std::string>()] = t;
    EXPECT_EQ(tables.at("A2")["status"], 1);
    EXPECT_EQ(tables.at("A5")["status"], 1);
    EXPECT_EQ(tables.at("A5")["comment"], "วันเกิด (Birthday)");
    EXPECT_EQ(tables.at("G3")["status"], 1);
    EXPECT_EQ(tables.at("A1")["status"], 0);

    Json active =
        get("/api/v3/1/order/status/0/tableId/" + std::to_string(tables.at("A5")["id"].get<int>()), staff_)
            .json();
    ASSERT_EQ(active.size(), 1u);
    const Order o = Order::fromJson(active[0]);
    EXPECT_EQ(o.status, "active");
    ASSERT_EQ(o.items.size(), 3u);
    EXPECT_GT(o.pricing.total, 0);
    for (const auto& line : o.items) EXPECT_GT(line.getTotalPrice(), 0) << line.name;

    Json k = kitchen();
    ASSERT_EQ(k["orders"].size(), 3u);
    for (const auto& entry : k["orders"]) {
        EXPECT_EQ(entry["status"], 0);
        EXPECT_FALSE(entry["items"].empty());
    }
}

}  // namespace
}  // namespace pos::server::test

namespace pos::server::test {
namespace {

// A push only names the saved order: its entry comes from the order as stored, so pushes for
// orders the shop does not have, with lines the order does not have, or finished without
// lines cannot grow the record or empty an order.
TEST_F(KitchenTest, PushesTakeTheLinesOfTheStoredOrder) {
    const std::int64_t id = save(0, Json::array({kItem(1, 0, 1, "", 100), kItem(2, 0, 1, "", 200)}));
    const Json before = kitchen();
    for (std::int64_t unknown : {0LL, -3LL, 999999LL}) {
        SCOPED_TRACE(unknown);
        Answer a = post("/api/v3/1/kitchen/1/order/", kOrder(unknown, 0, Json::array()).dump(), staff_);
        EXPECT_EQ(a.status, 422) << a.body;
        EXPECT_NE(a.json()["error"].get<std::string>().find("id"), std::string::npos);
    }
    EXPECT_EQ(kitchen(), before);

    Json bloat = Json::array();
    for (int i = 0; i < 2000; ++i)
        bloat.push_back(kItem(100 + i, 0, 1, std::string(200, 'x').c_str(), 1000 + i));
    push(kOrder(id, 0, bloat));
    push(kOrder(id, 1, Json::array()));
    const Json k = kitchen();
    ASSERT_EQ(k["orders"].size(), 1u);
    EXPECT_EQ(k["orders"][0]["status"], 0);
    ASSERT_EQ(k["orders"][0]["items"].size(), 2u);
    EXPECT_EQ(k["orders"][0]["items"][1]["id"], 2);
    EXPECT_LT(k.dump().size(), 2000u);
}

// The record every display downloads stays within its size: finished orders leave first, and
// a write that would take what is still to cook beyond it is refused.
TEST_F(KitchenTest, RecordSizeIsBounded) {
    // Seven orders of 400 lines: about 870 KiB in one write.
    auto entries = [](std::int64_t firstId, std::int64_t status) {
        Json orders = Json::array();
        for (std::int64_t i = 0; i < 7; ++i) {
            Json items = Json::array();
            for (int l = 0; l < 400; ++l)
                items.push_back(kItem(l, status, 1, std::string(200, 'n').c_str(), l));
            orders.push_back(kOrder(firstId + i, status, items));
        }
        return orders;
    };
    auto count = [](const Json& k, std::int64_t status) {
        return std::count_if(k["orders"].begin(), k["orders"].end(),
                             [&](const Json& o) { return o["status"] == status; });
    };
    write(entries(1000, 1));
    for (std::int64_t round = 0; round < 4; ++round) write(entries(2000 + round * 100, 0));
    Json k = kitchen();
    EXPECT_LE(k.dump().size(), 4u * 1024 * 1024);
    EXPECT_EQ(count(k, 0), 28) << "every order still to cook stays";
    EXPECT_LT(count(k, 1), 7) << "finished orders leave first";

    Answer a =
        patch("/api/v3/1/kitchen", Json{{"id", 1}, {"shopId", 1}, {"orders", entries(3000, 0)}}.dump(), kds_);
    EXPECT_EQ(a.status, 422) << a.body;
    EXPECT_NE(a.body.find("orders"), std::string::npos);
    EXPECT_EQ(kitchen(), k);
}

}  // namespace
}  // namespace pos::server::test
