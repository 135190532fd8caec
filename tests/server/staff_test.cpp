// Notifications, cash shifts, POS ids and the catalogue reads.

#include <set>

#include "support/server_fixture.h"

namespace pos::server::test {
namespace {

// Each test starts with a cashier logged in, whose token serves as the ordinary caller; tokens of
// other roles are fetched inside the tests that compare rights. Reads and writes go through the
// server's HTTP answers, except where a test changes the shop's row directly with sql().
class StaffTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        cashier_ = token(kCashier);
    }
    // Returns the record as the server answered it, with its id and time. The sent timeStamp of 1
    // is a decoy: a test can tell from the answer whether the server replaced it. The status check
    // is an EXPECT because gtest's ASSERT macros need a function returning void.
    Json postNoti(int type, const std::string& message) {
        Answer a = post("/api/v3/1/notis/",
                        Json{{"reciverId", 0},
                             {"type", type},
                             {"message", message},
                             {"title", "t"},
                             {"status", 0},
                             {"timeStamp", 1}}
                            .dump(),
                        cashier_);
        EXPECT_EQ(a.status, 201) << a.body;
        return a.json();
    }
    std::string cashier_;
};

TEST_F(StaffTest, CatalogueOfTheDemoShop) {
    Json shop = get("/api/v3/1/shop", cashier_).json();
    EXPECT_EQ(shop["id"], 1);
    EXPECT_EQ(shop["currency"], "THB");
    EXPECT_EQ(shop["setting"]["vat"], 7);
    EXPECT_EQ(shop["setting"]["services_charge_enable"], 1);
    EXPECT_EQ(shop["setting"]["report_lv"], 2);
    EXPECT_EQ(shop["setting"]["force_cash_shift"], 0);

    Json areas = get("/api/v3/1/areas", cashier_).json();
    ASSERT_GE(areas.size(), 2u);
    size_t tables = 0;
    // Tables are listed per area, so the shop's 20 are a sum over all areas, however they are
    // divided.
    for (const auto& a : areas) tables += get("/api/v3/1/tables/" + a["id"].dump(), cashier_).json().size();
    EXPECT_EQ(tables, 20u);

    std::set<std::string> types;
    std::set<std::int64_t> productTypes;
    // These flags gather over the whole catalogue with |=, so one matching item is enough to set
    // each of them.
    bool thaiAndEnglish = false, options = false;
    int kitchenDishes = 0, counterDishes = 0;
    for (const auto& c : get("/api/v3/1/categories", cashier_).json()) {
        types.insert(c["type"].get<std::string>());
        for (const auto& it : get("/api/v3/1/items/categoryId/" + c["id"].dump(), cashier_).json()) {
            EXPECT_EQ(it["categoryId"], c["id"]);
            EXPECT_TRUE(it["price"].is_number());
            productTypes.insert(it["productType"].get<std::int64_t>());
            // The two bytes begin the UTF-8 form of the Thai letters U+0E00 to U+0E3F. One such
            // letter anywhere in the name will do, but the same item must also have a labelname.
            thaiAndEnglish |= it["name"].get<std::string>().find("\xe0\xb8") != std::string::npos &&
                              !it["labelname"].get<std::string>().empty();
            options |= !it["options"].empty();
            // Only types 1-3 let a waiter choose an option; a type 0 item's options would sit unused.
            if (!it["options"].empty()) {
                EXPECT_NE(it["productType"], 0)
                    << it["name"].get<std::string>() << " has options no one can choose";
            }
            // A single-choice item is priced by its options: a zero-priced one would sell free.
            if (!it["options"].empty() && (it["productType"] == 1 || it["productType"] == 2)) {
                for (const auto& o : it["options"]) {
                    EXPECT_GT(o["price"].get<double>(), 0) << it["name"].get<std::string>();
                }
            }
            // A dish of the kitchen's (not type 1) is what the kitchen display shows; every
            // other line is printed on each kitchen ticket.
            kitchenDishes += c["type"] == "Dishes" && it["productType"] != 1;
            // The condition adds 0 or 1, so each item in a Dishes category raises exactly one of
            // the two counters.
            counterDishes += c["type"] == "Dishes" && it["productType"] == 1;
        }
    }
    EXPECT_GT(kitchenDishes, 5);
    EXPECT_GT(counterDishes, 2);
    // Both sets are compared whole: an unexpected type fails here just as a missing one does.
    EXPECT_EQ(types, (std::set<std::string>{"Dishes", "Products"}));
    EXPECT_EQ(productTypes, (std::set<std::int64_t>{0, 1, 2, 3}));
    EXPECT_TRUE(thaiAndEnglish);
    EXPECT_TRUE(options);

    Json coupons = get("/api/v3/1/coupons", cashier_).json();
    // This must stop the test when it fails, because the next line indexes both coupons.
    ASSERT_EQ(coupons.size(), 2u);
    EXPECT_NE(coupons[0]["distype"], coupons[1]["distype"]);
    std::set<std::string> gateways;
    bool keypadOffCard = false;
    for (const auto& m : get("/api/v3/1/paymentMethods", cashier_).json()) {
        gateways.insert(m["gateway"].get<std::string>());
        keypadOffCard |= m["method"] == "Card" && m["keypadEnable"] == 0;
    }
    // The empty string counts as a gateway here: at least one payment method must work without
    // any.
    EXPECT_TRUE(gateways.count("scb_prompt_pay") && gateways.count("qvl_wallet_qr") && gateways.count(""));
    EXPECT_TRUE(keypadOffCard);
    EXPECT_FALSE(get("/api/v3/removeOrderReasons", cashier_).json().empty());
    EXPECT_TRUE(get("/api/v3/removeItemReasons", cashier_).json()[0]["reason"].is_string());
}

// A serial gets the next number the first time it is asked for and keeps it. The second request
// for TAB-001 comes after TAB-002 took 2, so an answer of 3 would mean that reading hands out a
// new id each time. The ids are strings, and an overlong serial is refused.
TEST_F(StaffTest, PosIdsPerSerial) {
    const std::string manager = token(kManager);
    EXPECT_EQ(get("/api/v3/1/posId/TAB-001", manager).json()["posId"], "1");
    EXPECT_EQ(get("/api/v3/1/posId/TAB-002", manager).json()["posId"], "2");
    EXPECT_EQ(get("/api/v3/1/posId/TAB-001", manager).json()["posId"], "1");
    EXPECT_EQ(get("/api/v3/1/posId/" + std::string(200, 'x'), manager).status, 422);
}

TEST_F(StaffTest, NotificationsByPageAndStrictlyNewerByType) {
    // The type 1 entry is written between two of type 0, so the polls below must filter by type as
    // well as by time.
    Json a = postNoti(0, "Order #1 has been created by Lek");
    Json b = postNoti(1, "kitchen news");
    Json c = postNoti(0, "Order #1 has been closed by Nok with Cash");
    EXPECT_GT(a["id"].get<std::int64_t>(), 0);
    // Server time, strictly increasing, whatever the device sent.
    EXPECT_GT(a["timeStamp"].get<std::int64_t>(), 1);
    // The order holds across types too: b differs in type from a and c, yet its time falls
    // strictly between theirs.
    EXPECT_LT(a["timeStamp"].get<std::int64_t>(), b["timeStamp"].get<std::int64_t>());
    EXPECT_LT(b["timeStamp"].get<std::int64_t>(), c["timeStamp"].get<std::int64_t>());

    Json page = get("/api/v3/1/notis/page/0", cashier_).json();
    ASSERT_EQ(page.size(), 3u);
    EXPECT_EQ(page[0]["id"], c["id"]);  // newest first
    // All three entries fit on page 0, and a page past the end is an empty list, not an error.
    EXPECT_TRUE(get("/api/v3/1/notis/page/1", cashier_).json().empty());

    // Polling by type answers oldest first, the reverse of the paged list.
    Json since = get("/api/v3/1/notis/type/0/ts/0", cashier_).json();
    ASSERT_EQ(since.size(), 2u);
    EXPECT_EQ(since[1]["id"], c["id"]);  // the poller keeps the last entry as the newest
    // The time bound is exclusive. Asking with a's own time leaves a out and returns only c; an
    // inclusive bound would hand a poller its last entry again on each poll.
    Json after = get("/api/v3/1/notis/type/0/ts/" + a["timeStamp"].dump(), cashier_).json();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0]["id"], c["id"]);
    EXPECT_TRUE(get("/api/v3/1/notis/type/0/ts/" + c["timeStamp"].dump(), cashier_).json().empty());
    EXPECT_EQ(get("/api/v3/1/notis/type/1/ts/0", cashier_).json().size(), 1u);
}

TEST_F(StaffTest, CashShiftOpenCreditCloseOnePerCashier) {
    // The user route takes the token in its path and answers the user, whose id the shift paths
    // need.
    const std::int64_t me = get("/api/v3/user/" + cashier_).json()["id"];
    const std::string path = "/api/v3/1/cashShift/" + std::to_string(me) + "/0";
    // With no open shift the answer is an empty array, while an open one comes back as a single
    // object. Comparing the raw body keeps the two apart.
    EXPECT_EQ(get(path, cashier_).body, "[]");
    Json opening = {{"shopId", 1},
                    {"cashierId", me},
                    {"shiftLogs", Json::array({{{"status", 0}, {"byStaffId", me}, {"recvAmount", 500}}})},
                    {"shiftStatus", 0},
                    {"startAmount", 500},
                    {"totalAmount", 500},
                    {"closeAmount", 0},
                    {"payLogs", Json::array()},
                    {"note", ""}};
    Answer opened = post("/api/v3/1/cashShift", opening.dump(), cashier_);
    ASSERT_EQ(opened.status, 201) << opened.body;
    Json shift = opened.json();
    EXPECT_GT(shift["id"].get<std::int64_t>(), 0);
    // The opening body carries no openTime, so this value was filled in by the server.
    EXPECT_GT(shift["openTime"].get<std::int64_t>(), 1700000000);
    // The same body again is a conflict while the first shift is open: a cashier has one open
    // shift at a time.
    EXPECT_EQ(post("/api/v3/1/cashShift", opening.dump(), cashier_).status, 409);

    Json open = get(path, cashier_).json();
    EXPECT_EQ(open["id"], shift["id"]);
    EXPECT_EQ(open["startAmount"], 500);

    // Paid in 100; the client sends the whole record back.
    Json update = shift;
    // The path of the PATCH names the shift, so the body goes without an id.
    update.erase("id");
    update["payLogs"] = Json::array(
        {{{"type", 1},
          {"amount", 100},
          {"staff", {{"id", me}, {"name", "Nok"}, {"status", 1}, {"role", "cashier"}, {"shopId", 1}}},
          {"note", "change float"},
          {"timeStamp", 1765000000}}});
    // The opening 500 plus the 100 paid in.
    update["totalAmount"] = 600;
    update["openTime"] = 5;  // the server keeps its own
    const std::string one = "/api/v3/1/cashShift/" + shift["id"].dump();
    Answer paidIn = patch(one, update.dump(), cashier_);
    ASSERT_EQ(paidIn.status, 200) << paidIn.body;
    // Had the server taken the body's value, this would be 5.
    EXPECT_EQ(paidIn.json()["openTime"], shift["openTime"]);
    EXPECT_EQ(get(path, cashier_).json()["totalAmount"], 600);

    // Another cashier's shift is a manager's business.
    EXPECT_EQ(get("/api/v3/1/cashShift/" + std::to_string(me) + "/0", token(kStaff)).status, 401);
    // Same path, different role: the staff token above is refused, the manager's is let through.
    EXPECT_EQ(get("/api/v3/1/cashShift/" + std::to_string(me) + "/0", token(kManager)).status, 200);

    // The record still holds the paid-in log and the total of 600. Closing with 590 is accepted,
    // so the counted amount need not equal the total.
    update["shiftStatus"] = 1;
    update["closeAmount"] = 590;
    ASSERT_EQ(patch(one, update.dump(), cashier_).status, 200);
    EXPECT_EQ(get(path, cashier_).body, "[]");
    // A closed shift takes no more writes, not even the one that closed it.
    EXPECT_EQ(patch(one, update.dump(), cashier_).status, 409);
    // Closed, a new one may open.
    EXPECT_EQ(post("/api/v3/1/cashShift", opening.dump(), cashier_).status, 201);
    Json wrongKind = opening;
    // The amount is now text instead of a number. The answer is 422 although the body still names
    // the cashier whose second shift has just been opened.
    wrongKind["startAmount"] = "500";
    EXPECT_EQ(post("/api/v3/1/cashShift", wrongKind.dump(), token(kOwner)).status, 422);
}

// Staff may not open a shift while the setting is off, as it is in the demo shop. The same body is
// sent before and after the change, so only the setting can explain the different answers.
TEST_F(StaffTest, ForcedShiftLetsEveryLevelOpenTheirOwn) {
    const std::string staff = token(kStaff);
    const std::int64_t me = get("/api/v3/user/" + staff).json()["id"];
    Json opening = {
        {"cashierId", me}, {"shiftStatus", 0}, {"startAmount", 0}, {"totalAmount", 0}, {"closeAmount", 0}};
    EXPECT_EQ(post("/api/v3/1/cashShift", opening.dump(), staff).status, 401);
    // The SQLite text comes first, the PostgreSQL one second. The row changes underneath a running
    // server, so the 201 below also requires that the server notices the new setting without a
    // restart.
    sql("UPDATE shops SET doc = json_set(doc, '$.setting.force_cash_shift', 1) WHERE id = 1",
        "UPDATE shops SET doc = jsonb_set(CAST(doc AS jsonb), '{setting,force_cash_shift}', '1') WHERE id = "
        "1");
    EXPECT_EQ(post("/api/v3/1/cashShift", opening.dump(), staff).status, 201);
}

}  // namespace
}  // namespace pos::server::test
