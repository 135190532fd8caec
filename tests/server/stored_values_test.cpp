// Values the server stores are checked for kind and range: a wrong kind or an absurd number
// is answered 422 naming the field, and nothing is stored.

#include "server/db.h"
#include "support/server_fixture.h"

namespace pos::server::test {
namespace {

// Each test has a staff token ready. Most tests send a body with one bad value, check the refusal,
// then look at what is stored, since a refusal that still wrote something would be a failure.
class StoredValuesTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        staff_ = token(kStaff);
    }
    // Builds an order line that is valid apart from what the caller puts in. Both parameters are
    // Json rather than numbers, so a case can pass any value, including one below the usual range.
    static Json line(Json qty, Json price) {
        return {{"id", 1},       {"categoryId", 1}, {"name", "dish"},           {"price", std::move(price)},
                {"qty", qty},    {"note", ""},      {"options", Json::array()}, {"status", "create"},
                {"createTS", 1}, {"updateTS", 1}};
    }
    std::string staff_;
};

TEST_F(StoredValuesTest, OrdersWithWrongKindsOrAbsurdNumbersAreRefused) {
    // One way to damage a valid order, with the path of the damaged field as the error text must
    // give it.
    struct Case {
        std::string field;  // named in the answer
        std::function<void(Json&)> spoil;
    };
    // Still a finite double, so it travels as an ordinary JSON number and has to be refused for
    // its size. An infinity would not do: JSON has no way to write it.
    const double huge = 1e308;
    const std::vector<Case> cases = {
        {"pricing.total", [](Json& o) { o["pricing"]["total"] = "100"; }},
        {"pricing.subTotal", [](Json& o) { o["pricing"]["subTotal"] = true; }},
        {"pricing.vat", [](Json& o) { o["pricing"]["vat"] = Json::array({1}); }},
        {"pricing.services_charge", [](Json& o) { o["pricing"]["services_charge"] = Json::object(); }},
        {"pricing.total", [&](Json& o) { o["pricing"]["total"] = huge; }},
        {"pricing.total", [](Json& o) { o["pricing"]["total"] = -5.0; }},
        {"change", [](Json& o) { o["change"] = "0"; }},
        {"change", [&](Json& o) { o["change"] = huge; }},
        {"payment[0].recvAmount", [](Json& o) { o["payment"][0]["recvAmount"] = "lots"; }},
        {"payment[0].recvAmount", [](Json& o) { o["payment"][0]["recvAmount"] = -1.0; }},
        {"logs[0].staff.id", [](Json& o) { o["logs"][0]["staff"]["id"] = "4"; }},
        {"logs[0].staff.id", [](Json& o) { o["logs"][0]["staff"]["id"] = false; }},
        {"items[0].qty", [](Json& o) { o["items"] = Json::array({line(-1, 10.0)}); }},
        {"items[0].qty", [](Json& o) { o["items"] = Json::array({line(-2147483648LL, 10.0)}); }},
        {"items[0].qty", [](Json& o) { o["items"] = Json::array({line(0, 10.0)}); }},
        {"items[0].price", [](Json& o) { o["items"] = Json::array({line(1, -10.0)}); }},
        {"items[0].price", [&](Json& o) { o["items"] = Json::array({line(1, huge)}); }},
        {"delivery_method", [](Json& o) { o["delivery_method"] = 9; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        // A new order for every case keeps the damage to one field, so the field named in the
        // answer can only be the one this case spoiled.
        Json o = newOrder(2, 1);
        c.spoil(o);
        Answer a = post("/api/v3/1/order", o.dump(), staff_);
        EXPECT_EQ(a.status, 422) << a.body;
        // If the answer has no error member, value() gives an empty text and the check fails
        // instead of throwing.
        EXPECT_NE(a.json().value("error", "").find(c.field), std::string::npos) << a.body;
    }
    // Must stay ahead of createOrder below, which stores the first order of this test.
    EXPECT_EQ(sqlInt("SELECT COUNT(*) FROM orders"), 0);

    // The same through a partial update of an open order.
    const Json saved = createOrder(staff_, newOrder(3, 1));
    const std::string path = "/api/v3/1/order/" + std::to_string(saved["id"].get<std::int64_t>());
    Answer a = patch(path, Json{{"pricing", {{"total", huge}}}}.dump(), staff_);
    EXPECT_EQ(a.status, 422) << a.body;
    // The whole order is compared, not just its pricing, so a refused update may not touch any
    // other field either.
    EXPECT_EQ(get(path, staff_).json(), saved);

    // Sane values still go in, and the report reads them.
    Json ok = newOrder(4, 1);
    // Two at 60 make the 120 in the pricing. The VAT is the part contained in that total at the
    // demo shop's 7 percent: 120 * 7 / 107 = 7.85.
    ok["items"] = Json::array({line(2, 60.0)});
    ok["pricing"] = {{"subTotal", 120.0}, {"total", 120.0}, {"vat", 7.85}, {"services_charge", 0.0}};
    // A negative change is accepted, unlike a negative total or recvAmount: this field is limited
    // in size, not in sign.
    ok["change"] = -380.0;
    EXPECT_EQ(post("/api/v3/1/order", ok.dump(), staff_).status, 201);
}

TEST_F(StoredValuesTest, CashShiftsWithAbsurdAmountsAreRefused) {
    const std::string cashier = token(kCashier);
    // A valid shift that each case starts from afresh.
    auto shift = [] {
        return Json{{"shopId", 1},      {"cashierId", 3},           {"shiftLogs", Json::array()},
                    {"shiftStatus", 0}, {"startAmount", 100.0},     {"totalAmount", 100.0},
                    {"closeAmount", 0}, {"payLogs", Json::array()}, {"note", ""}};
    };
    const std::vector<std::pair<std::string, Json>> cases = {
        {"shiftStatus", {{"shiftStatus", -100}}},
        {"startAmount", {{"startAmount", -50.0}}},
        {"totalAmount", {{"totalAmount", 1e308}}},
        {"payLogs[0].amount",
         {{"payLogs",
           Json::array(
               {{{"type", 1}, {"amount", -20.0}, {"staff", {{"id", 3}}}, {"note", ""}, {"timeStamp", 1}}})}}},
    };
    for (const auto& [field, change] : cases) {
        SCOPED_TRACE(field);
        Json body = shift();
        // update() replaces whole top-level members, so the payLogs case swaps the empty list for
        // its one entry and leaves the other fields valid.
        body.update(change);
        Answer a = post("/api/v3/1/cashShift", body.dump(), cashier);
        EXPECT_EQ(a.status, 422) << a.body;
        EXPECT_NE(a.body.find(field), std::string::npos) << a.body;
    }
    // None of the refused shifts left a row behind.
    EXPECT_EQ(sqlInt("SELECT COUNT(*) FROM cash_shifts"), 0);
}

// A text is stored whole or refused, never cut short: PostgreSQL's binding refuses a NUL
// (its client library would end the text there), SQLite keeps every byte.
TEST_F(StoredValuesTest, ATextWithANulIsStoredWholeOrRefused) {
    // The length is given because the constructor would otherwise stop at the NUL and keep 6
    // characters; 6 + 1 + 5 makes 12.
    const std::string text("before\0after", 12);
    Database& db = server_->database();
    {
        WriteTxn t(db);
        // One statement for both engines, wrapped so that it can be expected to throw on one and
        // to succeed on the other.
        auto write = [&] {
            t->prepare("INSERT INTO reasons(shop_id, kind, reason) VALUES(1, 'order', ?)").args(text).run();
        };
        if (testingPostgres()) {
            // On PostgreSQL the test ends here, with commit never called.
            EXPECT_THROW(write(), BadValue);
            return;
        }
        write();
        t.commit();
    }
    auto c = db.read();
    // The pattern would also find a text cut down to "before", so it is the comparison below that
    // proves every byte was kept.
    auto s = c->prepare("SELECT reason FROM reasons WHERE reason LIKE 'before%'");
    ASSERT_TRUE(s.step());
    EXPECT_EQ(s.text(0), text);
}

// A bill's log (who did what, with its notes) grows with each write that sends entries the
// server has not seen; as a whole it keeps the bound of one body, and a write past it is
// refused and changes nothing.
TEST_F(StoredValuesTest, ABillsLogHasABoundAcrossWrites) {
    // Entry i has its own note and time, so the same numbers give the same entries again. For
    // example, entries(900, 2) makes n900 and n901, and ranges that overlap repeat entries the
    // server already has.
    auto entries = [](int from, int count) {
        Json logs = Json::array();
        for (int i = from; i < from + count; ++i)
            logs.push_back({{"staff", {{"id", 4}, {"name", "Lek"}}},
                            {"note", "n" + std::to_string(i)},
                            {"timeStamp", i}});
        return logs;
    };
    const Json saved = createOrder(staff_, newOrder(3, 1));
    const std::string path = "/api/v3/1/order/" + std::to_string(saved["id"].get<std::int64_t>());
    // Counted rather than assumed, so the steps below reach the bound exactly whatever number of
    // entries a new bill starts with.
    const int created = int(saved["logs"].size());  // the bill's own first entries
    const int room = 1000 - created;
    // The steps build on each other and must run in this order. If a bill starts with 1 entry,
    // room is 999: 900 entries bring it to 901, the repeat adds none, and 99 more make 1000. Entry
    // 999 is then new and would be number 1001, so it is refused. Sending all 999 known entries
    // again still passes, because the bound applies to the merged log.
    const struct {
        const char* name;
        int from, count, status;
        std::size_t stored;
    } steps[] = {
        {"most of the bound", 0, 900, 200, std::size_t(created + 900)},
        {"sent again: kept once", 0, 900, 200, std::size_t(created + 900)},
        {"up to the bound", 900, room - 900, 200, 1000},
        {"one past it", room, 1, 422, 1000},
        {"the log as it stands", 0, room, 200, 1000},
    };
    for (const auto& st : steps) {
        SCOPED_TRACE(st.name);
        // Only the new entries are sent, never the bill's first ones, yet the stored size includes
        // those: the server merges logs instead of replacing them.
        Answer a = patch(path, Json{{"logs", entries(st.from, st.count)}}.dump(), staff_);
        EXPECT_EQ(a.status, st.status) << a.body.substr(0, 200);
        if (st.status == 422) {
            EXPECT_NE(a.json().value("error", "").find("logs"), std::string::npos) << a.body;
        }
        // Checked after the refused step too, where the log must still have its 1000 entries.
        EXPECT_EQ(get(path, staff_).json()["logs"].size(), st.stored);
    }
}

}  // namespace
}  // namespace pos::server::test
