// Several demo shops in one database (--seed-demo --demo-shops N): each has its own users,
// and no user reaches another shop's data, whether the path names the other shop or names an
// id (order, user, table, area) that belongs to it.

#include "server/demo/demo.h"
#include "support/server_fixture.h"

namespace pos::server::test {
namespace {

// Seeds three demo shops into one database, signs in to each and aims ids taken from shop 1 at
// requests made by users of shops 2 and 3. The order, area and user ids are read first, as the
// cases are built from them; afterwards shop 1 is read again to see that nothing changed.
// shopEmail() leaves shop 1's addresses alone and puts "shop2." or "shop3." after the @ for the
// others.
std::string shopEmail(const std::string& email, int shop) {
    std::string e = email;
    if (shop > 1) e.insert(e.find('@') + 1, "shop" + std::to_string(shop) + ".");
    return e;
}

class DemoShopsTest : public ServerTest {
protected:
    bool seeded() const override { return false; }
    void SetUp() override {
        ServerTest::SetUp();
        // A skip in the base SetUp returns only from that function, so this one has to stop by
        // itself before it uses server_.
        if (IsSkipped()) return;
        // The returned text lists the created users; finding shop 3's owner in it shows that
        // seeding reached the last shop.
        const std::string users = seedDemo(*server_, {}, 3);
        ASSERT_NE(users.find("owner@shop3.demo.quorvel.example owner-demo-54 (owner)"), std::string::npos)
            << users;
        ASSERT_EQ(seedDemo(*server_, {}, 3), "");  // seeded once
    }
    // Takes the address as shop 1 has it: the password is looked up by that form, so a role has
    // the same one in each shop. A failed login is recorded and gives an empty token.
    std::string login(const std::string& email, int shop) {
        Answer a = post("/api/v3/user/login",
                        Json{{"email", shopEmail(email, shop)}, {"password", demoPassword(email)}}.dump());
        EXPECT_EQ(a.status, 200) << a.body;
        EXPECT_EQ(a.json()["shopId"], shop);
        return a.json().value("apiToken", "");
    }
};

TEST_F(DemoShopsTest, EachShopHasItsOwnUsersAndSeesOnlyItself) {
    const std::string owner1 = login(kOwner, 1), owner2 = login(kOwner, 2), manager2 = login(kManager, 2);
    const std::string staff1 = login(kStaff, 1), kds3 = login(kKitchen, 3);
    EXPECT_EQ(sqlInt("SELECT COUNT(*) FROM shops"), 3);
    EXPECT_EQ(sqlInt("SELECT COUNT(DISTINCT shop_id) FROM users"), 3);

    // Each shop has its own floor, menu and name.
    Json shop2 = get("/api/v3/2/shop", owner2).json();
    EXPECT_NE(shop2["name"].get<std::string>().find("branch 2"), std::string::npos) << shop2.dump();
    Json areas1 = get("/api/v3/1/areas", owner1).json(), areas2 = get("/api/v3/2/areas", owner2).json();
    ASSERT_EQ(areas1.size(), areas2.size());
    ASSERT_FALSE(areas1.empty());
    // Area ids are not reused between shops, so area1 points at shop 1 even when it is sent
    // through shop 2's path.
    EXPECT_NE(areas1[0]["id"], areas2[0]["id"]);
    const std::string area1 = areas1[0]["id"].dump();
    Json order1 = createOrder(staff1, newOrder(3, areas1[0]["id"]));
    const std::string id1 = order1["id"].dump();
    Json users1 = get("/api/v3/1/user/role/staff", owner1).json();
    const std::string staffId1 = users1.back()["id"].dump();

    struct Case {
        const char* what;
        std::string token, method, path, body;
        int status;
    };
    // The expected status follows where the foreign id stands. A path that names another shop, or
    // a single order or user of one, gives 404; a history search or table list gives 200 with
    // nothing in it; a foreign id inside the body gives 422.
    const Case cases[] = {
        {"another shop's settings", owner2, "GET", "/api/v3/1/shop", "", 404},
        {"another shop's areas", owner2, "GET", "/api/v3/1/areas", "", 404},
        {"another shop's kitchen", kds3, "GET", "/api/v3/2/kitchen/2", "", 404},
        {"an order into another shop", manager2, "POST", "/api/v3/1/order", newOrder(3, 1).dump(), 404},
        {"another shop's order through one's own shop", owner2, "GET", "/api/v3/2/order/" + id1, "", 404},
        {"another shop's order in one's own history", owner2, "GET", "/api/v3/2/order/page/1/orderId/" + id1,
         "", 200},
        {"another shop's tables by its area id", owner2, "GET", "/api/v3/2/tables/" + area1, "", 200},
        {"another shop's order pushed to one's kitchen", kds3, "POST", "/api/v3/3/kitchen/3/order/",
         Json{{"id", order1["id"]}, {"status", 0}, {"table", {{"id", 3}}}, {"items", Json::array()}}.dump(),
         422},
        {"signing out another shop's user", manager2, "POST", "/api/v3/user/logout/" + staffId1, "", 404},
        {"a cash shift for another shop's user", manager2, "POST", "/api/v3/2/cashShift",
         Json{{"cashierId", users1.back()["id"]},
              {"startAmount", 1},
              {"totalAmount", 1},
              {"closeAmount", 0},
              {"shiftStatus", 0}}
             .dump(),
         422},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Answer a = send(c.method, c.path, c.body, c.token);
        EXPECT_EQ(a.status, c.status) << a.body;
        // The comma in the search text ends the number, so order 1 is not mistaken for order 12.
        if (c.status == 200) {
            // Answered, but with nothing of the other shop in it.
            EXPECT_EQ(a.body.find("\"id\":" + id1 + ","), std::string::npos) << a.body;
            // A list may come as a bare array or as an object with a total, so emptiness is
            // checked in either form.
            Json j = a.json();
            if (j.is_array()) {
                EXPECT_TRUE(j.empty()) << a.body;
            }
            if (j.is_object() && j.contains("total")) {
                EXPECT_EQ(j["total"], 0);
            }
        }
    }
    // Nothing of it reached shop 1: its order, its user's session.
    EXPECT_EQ(get("/api/v3/1/order/" + id1, staff1).json(), order1);
    // The token still works, so the refused sign-out did not end this session.
    EXPECT_EQ(get("/api/v3/1/areas", staff1).status, 200);
    // Only order1 is there: neither the order sent into shop 1 nor the kitchen push left a row.
    EXPECT_EQ(sqlInt("SELECT COUNT(*) FROM orders"), 1);
    EXPECT_EQ(sqlInt("SELECT COUNT(*) FROM cash_shifts"), 0);

    // Staff lists and their login codes stay within the shop.
    Json staff2 = get("/api/v3/2/user/role/staff", manager2).json();
    ASSERT_FALSE(staff2.empty());
    for (const auto& u : staff2) {
        EXPECT_EQ(u["shopId"], 2);
        for (const auto& v : users1) EXPECT_NE(u["id"], v["id"]);
    }
    // POS numbers count per shop.
    EXPECT_EQ(get("/api/v3/2/posId/SERIAL-9", owner2).json()["posId"], "1");
    // The same serial gets "1" in both shops; a counter shared between them would have given the
    // second one "2".
    EXPECT_EQ(get("/api/v3/1/posId/SERIAL-9", owner1).json()["posId"], "1");
}

}  // namespace
}  // namespace pos::server::test
