// Devices as POS: who may register a device serial as a POS (each is an invoice series of its
// own), and a session that numbers bills of its own device only.
#include "support/server_fixture.h"

namespace pos::server::test {
namespace {

Json paidClose() {
    return {{"payment", Json::array({{{"method", "cash"}, {"recvAmount", 0.0}, {"closepay", "normal"}}})},
            {"change", 0.0},
            {"status", 1}};
}

httplib::Headers from(const std::string& serial) {
    if (serial.empty()) return {};
    return {{"Device-Serial", serial}};
}

class DeviceTest : public ServerTest {
protected:
    Answer posId(const std::string& serial, const std::string& who) {
        return get("/api/v3/1/posId/" + serial, who);
    }
    // A new bill, closed as paid by `who` from the device `serial` ("" sends no serial).
    Answer closeFrom(const std::string& who, const std::string& serial) {
        const Json o = createOrder(waiter_, newOrder(2, 1));
        return send("PATCH", "/api/v3/1/order/" + o["id"].dump(), paidClose().dump(), who, from(serial));
    }
    std::string waiter_;
    void SetUp() override {
        ServerTest::SetUp();
        waiter_ = token(kStaff);
    }
};

TEST_F(DeviceTest, OnlyAManagerRegistersADevice) {
    const struct {
        const char* name;
        const char* who;
        std::string serial;
        int status;
        const char* posId;
    } cases[] = {
        {"a waiter's tablet", kStaff, "TAB-1", 404, ""},
        {"a cashier's till", kCashier, "TAB-1", 404, ""},
        {"the kitchen display", kKitchen, "TAB-1", 404, ""},
        {"a manager signed in on it", kManager, "TAB-1", 201, "1"},
        {"the owner", kOwner, "TAB-2", 201, "2"},
        {"a waiter on a registered device", kStaff, "TAB-1", 200, "1"},
        {"a manager on it again", kManager, "TAB-1", 200, "1"},
        {"a serial too long", kManager, std::string(200, 'x'), 422, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Answer a = posId(c.serial, token(c.who));
        ASSERT_EQ(a.status, c.status) << a.body;
        if (a.status < 300)
            EXPECT_EQ(a.json()["posId"], c.posId);
        else
            EXPECT_FALSE(a.json().value("error", "").empty()) << a.body;
    }
    EXPECT_EQ(sqlInt("SELECT COUNT(*) FROM pos_ids"), 2);

    // A shop's POS ids are bounded: the manager of a shop with as many as it may have gets 422.
    sql("WITH RECURSIVE n(x) AS (SELECT 3 UNION ALL SELECT x + 1 FROM n WHERE x < 1000) "
        "INSERT INTO pos_ids(shop_id, serial, pos_id) SELECT 1, 'S' || x, x FROM n",
        "INSERT INTO pos_ids(shop_id, serial, pos_id) SELECT 1, 'S' || x, x FROM generate_series(3, 1000) x");
    EXPECT_EQ(posId("TAB-NEW", token(kManager)).status, 422);
    EXPECT_EQ(sqlInt("SELECT COUNT(*) FROM pos_ids"), 1000);
}

TEST_F(DeviceTest, ASessionNumbersBillsOfItsOwnDeviceOnly) {
    ASSERT_EQ(registerDevice("TAB-1"), "1");
    ASSERT_EQ(registerDevice("TAB-2"), "2");
    const std::string signedInOnOne = token(kCashier, "TAB-1");
    const std::string firstWriteOnTwo = token(kCashier);
    const std::string unregistered = token(kCashier, "TAB-9");
    const struct {
        const char* name;
        const std::string& who;
        const char* serial;
        const char* number;  // the invoice number the close takes
    } cases[] = {
        {"its own device", signedInOnOne, "TAB-1", "1-000001"},
        {"no serial sent: its own device still", signedInOnOne, "", "1-000002"},
        {"another device's serial: still its own device", signedInOnOne, "TAB-2", "1-000003"},
        {"bound by its first write", firstWriteOnTwo, "TAB-2", "2-000001"},
        {"and then another serial", firstWriteOnTwo, "TAB-1", "2-000002"},
        {"a device no manager registered", unregistered, "TAB-9", "0-000001"},
        {"which cannot act as a registered one", unregistered, "TAB-1", "0-000002"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Answer a = closeFrom(c.who, c.serial);
        ASSERT_EQ(a.status, 200) << a.body;
        EXPECT_EQ(a.json().value("invoice_no", ""), c.number);
    }

    // Reading another device's POS id as its own is refused; a manager moves a session of
    // theirs to a new serial (the device's serial was changed by hand).
    const Answer other = posId("TAB-2", signedInOnOne);
    EXPECT_EQ(other.status, 409) << other.body;
    EXPECT_FALSE(other.json().value("error", "").empty()) << other.body;
    const std::string manager = token(kManager, "TAB-1");
    EXPECT_EQ(posId("TAB-2", manager).json()["posId"], "2");
    EXPECT_EQ(closeFrom(manager, "TAB-2").json().value("invoice_no", ""), "2-000003");
    EXPECT_EQ(closeFrom(manager, "TAB-1").json().value("invoice_no", ""), "2-000004");
}

}  // namespace
}  // namespace pos::server::test
