// Tax invoice numbers: a paid close takes the next number of its POS and mode inside the close
// itself, so concurrent closes through two servers on one database still give gap-free series;
// full tax invoices have their own series, refer to the abbreviated invoice they replace and
// come back as copies; buyers' tax ids are checked.

#include <atomic>
#include <map>
#include <regex>
#include <set>
#include <thread>

#include "core/issued_invoice.h"
#include "support/server_fixture.h"
#include "support/server_process.h"

namespace pos::server::test {
namespace {

// The smallest body that counts as a paid close: status 1 together with a payment whose method is
// filled in and whose closepay is "normal". OnlyAPaidCloseTakesANumber varies these parts one at a
// time.
Json paidClose(double amount) {
    return {{"payment", Json::array({{{"method", "cash"}, {"recvAmount", amount}, {"closepay", "normal"}}})},
            {"change", 0.0},
            {"status", 1}};
}

// Takes the order by value, so the caller's Json stays as it was, and replaces any pricing already
// in it. The VAT is contained in the total, not added to it: 100 with 6.54 VAT leaves 93.46 before
// tax.
Json priced(Json o, double total, double vat) {
    o["pricing"] = {{"subTotal", total}, {"total", total}, {"vat", vat}, {"services_charge", 0.0}};
    return o;
}

// For tests that run servers as separate processes and so must name a port. Each call builds its
// own client, which lets many threads call at once without sharing a connection.
Answer call(int port, const std::string& method, const std::string& path, const std::string& body,
            const std::string& token, const httplib::Headers& extra = {}) {
    httplib::Client c("127.0.0.1", port);
    c.set_read_timeout(60, 0);
    httplib::Headers h = extra;
    if (!token.empty()) h.emplace("authorization", "Bearer " + token);
    // Anything other than GET or PATCH is sent as a POST, and a GET ignores the body.
    httplib::Result r = method == "GET"     ? c.Get(path, h)
                        : method == "PATCH" ? c.Patch(path, h, body, "application/json")
                                            : c.Post(path, h, body, "application/json");
    // Without a response the result holds nothing to dereference. Status 0 matches no expected
    // HTTP status, so the caller's check fails and prints this text.
    if (!r) return {0, "no answer: " + httplib::to_string(r.error())};
    return {r->status, r->body};
}

// Checks with EXPECT because ASSERT macros work only in functions returning void. After a failed
// login the test therefore runs on, with an empty token if the answer has none.
std::string login(int port, const std::string& email) {
    Answer a = call(port, "POST", "/api/v3/user/login",
                    Json{{"email", email}, {"password", demoPassword(email)}}.dump(), "");
    EXPECT_EQ(a.status, 200) << a.body;
    return a.json().value("apiToken", "");
}

httplib::Headers device(const std::string& serial) {
    return {{"Device-Serial", serial}};
}

// A manager of the server at `port` registers `serial` as a POS; its POS id.
std::string registerAt(int port, const std::string& serial) {
    Answer a = call(port, "GET", "/api/v3/1/posId/" + serial, "", login(port, kManager));
    EXPECT_EQ(a.status, 201) << a.body;
    return a.json().value("posId", "");
}

class InvoiceNumberTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        staff_ = token(kStaff);
        ASSERT_EQ(registerDevice("tablet-A"), "1");
        cashier_ = cashierOn("tablet-A");
    }
    // The cashier signed in on `serial`'s device.
    const std::string& cashierOn(const std::string& serial) {
        std::string& t = tills_[serial];
        if (t.empty()) t = token(kCashier, serial);
        return t;
    }
    // A new order with a total, closed by the cashier from `serial`'s device.
    Answer closeNew(const std::string& serial, Json body = paidClose(100)) {
        Json o = createOrder(staff_, priced(newOrder(2, 1), 100, 6.54));
        return send("PATCH", "/api/v3/1/order/" + o["id"].dump(), body.dump(), cashierOn(serial),
                    device(serial));
    }
    std::string staff_, cashier_;
    std::map<std::string, std::string> tills_;
};

TEST_F(InvoiceNumberTest, PaidClosesAreNumberedPerDeviceAndKeepTheirNumber) {
    // The devices' POS ids as the client reads them.
    const std::string posA = get("/api/v3/1/posId/tablet-A", cashier_).json()["posId"];
    ASSERT_EQ(posA, "1");
    Answer first = closeNew("tablet-A");
    ASSERT_EQ(first.status, 200) << first.body;
    EXPECT_EQ(first.json()["invoice_no"], "1-000001");
    // A device no manager registered numbers in the shop's shared series 0 and gets no POS id;
    // registered, it numbers in its own.
    EXPECT_EQ(closeNew("till-B").json()["invoice_no"], "0-000001");
    EXPECT_EQ(get("/api/v3/1/posId/till-B", cashierOn("till-B")).status, 404);
    EXPECT_EQ(registerDevice("till-B"), "2");
    EXPECT_EQ(closeNew("till-B").json()["invoice_no"], "2-000001");
    EXPECT_EQ(get("/api/v3/1/posId/till-B", cashierOn("till-B")).json()["posId"], "2");
    EXPECT_EQ(closeNew("tablet-A").json()["invoice_no"], "1-000002");

    // The close sent again keeps the number, a manager's later change or reopening is refused;
    // the stored order and the table's list answer the number too.
    const std::string path = "/api/v3/1/order/" + first.json()["id"].dump();
    const std::string manager = token(kManager);
    const struct {
        const char* name;
        std::string token;
        Json body;
        int status;
    } steps[] = {
        {"the same close again", cashier_, paidClose(100), 200},
        {"a manager changes the total", manager, priced(paidClose(100), 90, 5.89), 409},
        {"a manager reopens", manager, {{"status", 0}}, 409},
        {"and closes again", cashier_, paidClose(90), 409},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        Answer a = send("PATCH", path, s.body.dump(), s.token, device("tablet-A"));
        ASSERT_EQ(a.status, s.status) << a.body;
        if (s.status == 200) {
            EXPECT_EQ(a.json()["invoice_no"], "1-000001");
        }
    }
    EXPECT_EQ(get(path, cashier_).json()["invoice_no"], "1-000001");
    EXPECT_EQ(closeNew("tablet-A").json()["invoice_no"], "1-000003");
}

// A till that numbers its own bills: the server records the number and the closing time the
// till gave (a bill closed offline on 23 November is of November, whenever it is uploaded),
// refuses a number that is not the till's or that its series holds already, tells the till its
// series' last number, and numbers an older till's close of the same POS after it.
TEST_F(InvoiceNumberTest, ATillsOwnNumberAndClosingTimeAreRecorded) {
    // A manager registers the till, signed in on it.
    const Json pos = get("/api/v3/1/posId/till-Z", token(kManager, "till-Z")).json();
    ASSERT_EQ(pos["lastInvoiceSeq"], 0);
    const std::int64_t p = std::stoll(pos["posId"].get<std::string>());
    const std::int64_t closedAt = 1795420762000;  // 23 Nov 2026, 15:59:22 in Bangkok
    const auto tillClose = [&](const std::string& number, std::int64_t at) {
        Json body = paidClose(100);
        body["invoice_no"] = number;
        body["logs"] =
            Json::array({{{"staff", {{"id", 3}, {"name", "Nok"}, {"role", "cashier"}, {"shopId", 1}}},
                          {"note", "closed"},
                          {"timeStamp", at}}});
        return body;
    };
    const auto number = [&](std::int64_t seq) {
        return invoiceNumber(InvoiceKind::abbreviated, false, p, seq);
    };
    // Uploaded already closed (offline), and closed on an order the server has.
    Json offline = priced(newOrder(3, 1), 100, 6.54);
    offline.update(tillClose(number(1), closedAt));
    Answer up = post("/api/v3/1/order", offline.dump(), cashierOn("till-Z"), device("till-Z"));
    ASSERT_EQ(up.status, 201) << up.body;
    EXPECT_EQ(up.json()["invoice_no"], number(1));
    const std::string upId = up.json()["id"].dump();
    EXPECT_EQ(sqlInt("SELECT issued FROM tax_invoices WHERE order_id = " + upId), closedAt);
    EXPECT_EQ(sqlInt("SELECT closed FROM orders WHERE id = " + upId), closedAt / 1000);
    Answer online = closeNew("till-Z", tillClose(number(2), closedAt + 60000));
    ASSERT_EQ(online.status, 200) << online.body;
    EXPECT_EQ(online.json()["invoice_no"], number(2));
    // Sent again, the close answers as it stands.
    Answer again = send("PATCH", "/api/v3/1/order/" + online.json()["id"].dump(),
                        tillClose(number(2), closedAt + 60000).dump(), cashierOn("till-Z"), device("till-Z"));
    ASSERT_EQ(again.status, 200) << again.body;
    EXPECT_EQ(again.json()["invoice_no"], number(2));

    const struct {
        const char* name;
        std::string number;
        int status;
    } refused[] = {
        {"a number the series holds", number(1), 409},
        {"another POS's number", invoiceNumber(InvoiceKind::abbreviated, false, p + 1, 3), 422},
        {"a training number on the live server", invoiceNumber(InvoiceKind::abbreviated, true, p, 3), 422},
        {"a full invoice's number", invoiceNumber(InvoiceKind::full, false, p, 3), 422},
        {"a number spelt otherwise", std::to_string(p) + "-3", 422},
        {"not a number", "soon", 422},
    };
    const std::int64_t orders = sqlInt("SELECT COUNT(*) FROM orders");
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        Json o = priced(newOrder(4, 1), 100, 6.54);
        o.update(tillClose(c.number, closedAt));
        Answer a = post("/api/v3/1/order", o.dump(), cashierOn("till-Z"), device("till-Z"));
        EXPECT_EQ(a.status, c.status) << a.body;
    }
    EXPECT_EQ(sqlInt("SELECT COUNT(*) FROM orders"), orders);

    // A reinstalled till learns where its series stands; a close without a number follows it.
    EXPECT_EQ(get("/api/v3/1/posId/till-Z", cashierOn("till-Z")).json()["lastInvoiceSeq"], 2);
    EXPECT_EQ(closeNew("till-Z").json()["invoice_no"], number(3));
    EXPECT_EQ(get("/api/v3/1/posId/till-Z", cashierOn("till-Z")).json()["lastInvoiceSeq"], 3);
}

TEST_F(InvoiceNumberTest, OnlyAPaidCloseTakesANumber) {
    const struct {
        const char* name;
        // Each body misses one condition of a paid close: a normal closepay, the closed status, or
        // a named payment method.
        Json body;
    } cases[] = {
        {"a staff meal (closed without payment)",
         {{"payment", Json::array({{{"method", "cash"}, {"recvAmount", 0.0}, {"closepay", "Staff meal"}}})},
          {"status", 1}}},
        {"paid but left open", {{"payment", paidClose(100)["payment"]}}},
        {"closed with the placeholder payment",
         {{"payment", Json::array({{{"method", ""}, {"recvAmount", 0.0}, {"closepay", "normal"}}})},
          {"status", 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Answer a = closeNew("tablet-A", c.body);
        ASSERT_EQ(a.status, 200) << a.body;
        // The key must be absent altogether; an empty or null invoice_no would fail here.
        EXPECT_FALSE(a.json().contains("invoice_no")) << a.body;
    }
    // No number was used up by them.
    EXPECT_EQ(closeNew("tablet-A").json()["invoice_no"], "1-000001");
    // An order uploaded already closed and paid (a close made offline) is numbered at once.
    Json o = priced(newOrder(3, 1), 50, 3.27);
    // Merges the top-level keys payment, change and status into the order and leaves its pricing
    // in place.
    o.update(paidClose(50));
    Answer made = post("/api/v3/1/order", o.dump(), staff_, device("tablet-A"));
    ASSERT_EQ(made.status, 201) << made.body;
    EXPECT_EQ(made.json()["invoice_no"], "1-000002");
    // One row for each of the two numbers given out above; the three unnumbered orders left none.
    EXPECT_EQ(sqlInt("SELECT COUNT(*) FROM tax_invoices"), 2);
}

// 200 closes at once on two devices, half through each of two qpos-server processes sharing
// the database: two series 1..100, every number once.
// Server processes, which check every bill: the bills have no lines, so they are paid 0.
class ConcurrentInvoiceTest : public ServerTest {
protected:
    // The tests of this fixture start their own server processes on dbTarget() and reach them by
    // port through call().
    bool inProcessServer() const override { return false; }
};

TEST_F(ConcurrentInvoiceTest, TwoHundredClosesGiveTwoGapFreeSeries) {
    ServerProcess a(dbTarget(), dir_ / "a.log"), b(dbTarget(), dir_ / "b.log");
    ASSERT_TRUE(a.ready());
    ASSERT_TRUE(b.ready());
    const std::string staff = login(a.port(), kStaff);
    // One cashier signed in on each till; a session numbers bills of its own device only.
    const std::map<std::string, std::string> posOf = {{"till-1", registerAt(a.port(), "till-1")},
                                                      {"till-2", registerAt(b.port(), "till-2")}};
    const std::map<std::string, std::string> cashierOn = {{"till-1", login(b.port(), kCashier)},
                                                          {"till-2", login(a.port(), kCashier)}};
    constexpr int kBills = 200;
    std::vector<std::int64_t> ids;
    for (int i = 0; i < kBills; ++i) {
        Answer made = call(a.port(), "POST", "/api/v3/1/order", newOrder(2 + i % 8, 1).dump(), staff);
        ASSERT_EQ(made.status, 201) << made.body;
        ids.push_back(made.json()["id"]);
    }
    std::vector<std::string> numbers(kBills);
    std::atomic<int> next{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 16; ++t) {
        threads.emplace_back([&] {
            for (int i = next++; i < kBills; i = next++) {
                const int port = i % 2 ? a.port() : b.port();
                const std::string serial = (i / 2) % 2 ? "till-1" : "till-2";
                Answer r = call(port, "PATCH", "/api/v3/1/order/" + std::to_string(ids[size_t(i)]),
                                paidClose(0).dump(), cashierOn.at(serial), device(serial));
                numbers[size_t(i)] = r.status == 200 ? r.json().value("invoice_no", "") : r.body;
            }
        });
    }
    for (auto& t : threads) t.join();

    std::map<std::string, std::set<int>> series;
    const std::regex form(R"(([12])-(\d{6}))");
    for (int i = 0; i < kBills; ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(numbers[size_t(i)], m, form)) << numbers[size_t(i)];
        // Each bill's number is of its own device's series.
        const std::string serial = (i / 2) % 2 ? "till-1" : "till-2";
        EXPECT_EQ(m[1], posOf.at(serial));
        EXPECT_TRUE(series[m[1]].insert(std::stoi(m[2])).second) << "twice: " << numbers[size_t(i)];
    }
    ASSERT_EQ(series.size(), 2u);
    for (const auto& [pos, seqs] : series) {
        SCOPED_TRACE("POS " + pos);
        ASSERT_EQ(seqs.size(), size_t(kBills / 2));
        EXPECT_EQ(*seqs.begin(), 1);
        EXPECT_EQ(*seqs.rbegin(), kBills / 2);
    }
}

// Five tills that number their own bills upload 100 closes made offline each, all at once,
// through two servers sharing the database; every till also retries some uploads (the same
// creation key) and sends one number of its series again for another bill. The database holds
// five series 1..100, each number once, for the bill the till gave it.
TEST_F(ConcurrentInvoiceTest, FiveTillsNumberingOfflineGiveFiveGapFreeSeries) {
    ServerProcess a(dbTarget(), dir_ / "a.log"), b(dbTarget(), dir_ / "b.log");
    ASSERT_TRUE(a.ready());
    ASSERT_TRUE(b.ready());
    constexpr int kTills = 5, kCloses = 100;
    // A manager registers each till; a cashier signed in on each uploads its closes.
    std::vector<std::int64_t> pos;
    std::vector<std::string> cashierOn;
    for (int t = 0; t < kTills; ++t) {
        pos.push_back(std::stoll(registerAt(b.port(), "till-" + std::to_string(t))));
        cashierOn.push_back(login(a.port(), kCashier));
    }
    const auto close = [&](int till, int seq) {
        Json o = newOrder(2 + seq % 8, 1, "till " + std::to_string(till) + " bill " + std::to_string(seq));
        o.update(paidClose(0));
        o["invoice_no"] = invoiceNumber(InvoiceKind::abbreviated, false, pos[size_t(till)], seq);
        o["logs"] = Json::array({{{"staff", {{"id", 3}, {"name", "Nok"}, {"role", "cashier"}, {"shopId", 1}}},
                                  {"note", "closed"},
                                  {"timeStamp", 1795420762000 + seq * 1000}}});
        return o.dump();
    };
    std::vector<std::vector<int>> statuses(kTills);
    std::vector<int> duplicate(kTills);
    std::vector<std::thread> threads;
    for (int t = 0; t < kTills; ++t) {
        threads.emplace_back([&, t] {
            for (int seq = 1; seq <= kCloses; ++seq) {
                const httplib::Headers h{
                    {"Device-Serial", "till-" + std::to_string(t)},
                    {"Idempotency-Key", "till-" + std::to_string(t) + "-" + std::to_string(seq)}};
                const int tries = seq % 10 == 0 ? 2 : 1;
                for (int k = 0; k < tries; ++k) {
                    const int port = (seq + k + t) % 2 ? a.port() : b.port();
                    statuses[size_t(t)].push_back(
                        call(port, "POST", "/api/v3/1/order", close(t, seq), cashierOn[size_t(t)], h).status);
                }
            }
            // A number of the series sent again for another bill.
            duplicate[size_t(t)] =
                call(a.port(), "POST", "/api/v3/1/order", close(t, 7), cashierOn[size_t(t)],
                     {{"Device-Serial", "till-" + std::to_string(t)}})
                    .status;
        });
    }
    for (auto& th : threads) th.join();
    for (int t = 0; t < kTills; ++t) {
        SCOPED_TRACE("till " + std::to_string(t));
        std::map<int, int> count;
        for (int st : statuses[size_t(t)]) ++count[st];
        EXPECT_EQ(count[201], kCloses);
        EXPECT_EQ(count[200], kCloses / 10);  // the retries answer the order the first try made
        EXPECT_EQ(duplicate[size_t(t)], 409);
        const std::string p = std::to_string(pos[size_t(t)]);
        EXPECT_EQ(sqlInt("SELECT COUNT(*) FROM tax_invoices WHERE pos_id = " + p), kCloses);
        EXPECT_EQ(sqlInt("SELECT COUNT(DISTINCT seq) FROM tax_invoices WHERE pos_id = " + p), kCloses);
        EXPECT_EQ(sqlInt("SELECT MIN(seq) FROM tax_invoices WHERE pos_id = " + p), 1);
        EXPECT_EQ(sqlInt("SELECT MAX(seq) FROM tax_invoices WHERE pos_id = " + p), kCloses);
        EXPECT_EQ(call(b.port(), "GET", "/api/v3/1/posId/till-" + std::to_string(t), "", cashierOn[size_t(t)])
                      .json()["lastInvoiceSeq"],
                  kCloses);
    }
    EXPECT_EQ(sqlInt("SELECT COUNT(*) FROM orders WHERE status = 1"), kTills * kCloses);
}

// A training server on the same database numbers its closes in series of their own.
TEST_F(ConcurrentInvoiceTest, TrainingAndLiveSeriesAreApart) {
    ServerProcess live(dbTarget(), dir_ / "live.log"),
        training(dbTarget(), dir_ / "training.log", {"--mode", "training"});
    ASSERT_TRUE(live.ready());
    ASSERT_TRUE(training.ready());
    ASSERT_EQ(registerAt(live.port(), "tablet-A"), "1");
    for (const auto* srv : {&live, &training}) {
        const std::string staff = login(srv->port(), kStaff);
        const std::string cashier = login(srv->port(), kCashier);
        for (int i = 0; i < 2; ++i) {
            Answer made = call(srv->port(), "POST", "/api/v3/1/order", newOrder(2, 1).dump(), staff);
            ASSERT_EQ(made.status, 201) << made.body;
            Answer closed = call(srv->port(), "PATCH", "/api/v3/1/order/" + made.json()["id"].dump(),
                                 paidClose(0).dump(), cashier, device("tablet-A"));
            ASSERT_EQ(closed.status, 200) << closed.body;
            const std::string want =
                std::string(srv == &training ? "T" : "") + "1-00000" + std::to_string(i + 1);
            EXPECT_EQ(closed.json()["invoice_no"], want);
        }
    }
}

// Full tax invoices for paid bills.
class FullInvoiceTest : public InvoiceNumberTest {
protected:
    // The default tax id has a correct check digit, so a test can spoil one field at a time. An
    // empty branch stands for the head office.
    static Json buyer(const std::string& taxId = "0994000165510", const std::string& branch = "00001") {
        return {{"name", "บริษัท ลูกค้า จำกัด"},
                {"address", "1 ถนนพระราม 9 แขวงห้วยขวาง เขตห้วยขวาง กรุงเทพมหานคร 10310"},
                {"taxId", taxId},
                {"branch", branch}};
    }
    // An empty who means the cashier; pass another token to try a different role.
    Answer issue(std::int64_t orderId, const Json& body, const std::string& who = {}) {
        return post("/api/v3/1/order/" + std::to_string(orderId) + "/taxInvoice", body.dump(),
                    who.empty() ? cashier_ : who, device("tablet-A"));
    }
};

TEST_F(FullInvoiceTest, RefersToItsAbbreviatedInvoiceAndComesBackAsACopy) {
    Answer closed = closeNew("tablet-A");
    // Closes a second bill, 1-000002, whose full invoice is asked for at the end of this test.
    closeNew("tablet-A");
    const std::int64_t id = closed.json()["id"];
    Answer first = issue(id, buyer());
    ASSERT_EQ(first.status, 201) << first.body;
    IssuedTaxInvoice inv = IssuedTaxInvoice::fromJson(first.json());
    EXPECT_EQ(inv.number, "F1-000001");
    EXPECT_EQ(inv.replaces, "1-000001");
    EXPECT_EQ(inv.orderId, id);
    EXPECT_FALSE(inv.copy);
    EXPECT_EQ(inv.issueCount, 1);
    EXPECT_EQ(inv.buyer.taxId, "0994000165510");
    EXPECT_EQ(inv.buyer.branch, "00001");
    // The seller as the shop is registered, head office.
    EXPECT_EQ(inv.seller.name, "บริษัท บ้านไทย คิทเช่น จำกัด");
    EXPECT_EQ(inv.seller.taxId, "0105561000003");
    EXPECT_EQ(inv.seller.branch, "00000");
    EXPECT_TRUE(thaiTaxIdValid(inv.seller.taxId));
    EXPECT_DOUBLE_EQ(inv.total, 100);
    EXPECT_DOUBLE_EQ(inv.vat, 6.54);
    EXPECT_DOUBLE_EQ(inv.beforeVat, 93.46);

    // Asked again, with other details or none: the stored invoice, marked as a copy.
    for (const Json& again : {buyer("0105561000003", ""), Json::object()}) {
        Answer copy = issue(id, again);
        // 200 marks an answer from the stored invoice, where the first issue gave 201.
        ASSERT_EQ(copy.status, 200) << copy.body;
        IssuedTaxInvoice c = IssuedTaxInvoice::fromJson(copy.json());
        EXPECT_TRUE(c.copy);
        EXPECT_EQ(c.number, inv.number);
        // The first repeat names another buyer, yet the buyer first stored must come back.
        EXPECT_EQ(c.buyer, inv.buyer);
        EXPECT_EQ(c.issuedAt, inv.issuedAt);
    }
    // The first issue, two repeats in the loop and this one make four.
    EXPECT_EQ(IssuedTaxInvoice::fromJson(issue(id, {}).json()).issueCount, 4);
    // The next bill's full invoice is the next of the series; head office buyers read "00000".
    Answer second = issue(closed.json()["id"].get<std::int64_t>() + 1, buyer("0105561000003", ""));
    ASSERT_EQ(second.status, 201) << second.body;
    EXPECT_EQ(second.json()["number"], "F1-000002");
    EXPECT_EQ(second.json()["replaces"], "1-000002");
    EXPECT_EQ(second.json()["buyer"]["branch"], "00000");
}

TEST_F(FullInvoiceTest, BadRequestsAreRefusedAndUseNoNumber) {
    const std::int64_t paid = closeNew("tablet-A").json()["id"];
    Answer meal = closeNew(
        "tablet-A",
        {{"payment", Json::array({{{"method", "cash"}, {"recvAmount", 0.0}, {"closepay", "Staff meal"}}})},
         {"status", 1}});
    const std::int64_t open = createOrder(staff_, newOrder(4, 1))["id"];
    Json noName = buyer();
    // A name of blanks only must be refused like a missing one.
    noName["name"] = "  ";
    // The expected statuses fall into groups: 400 for bad buyer details, 422 for a bill that is
    // not paid and closed, 404 for an unknown bill and 401 for a role that may not issue.
    const struct {
        const char* name;
        std::int64_t order;
        Json body;
        std::string who;
        int status;
    } cases[] = {
        {"check digit wrong", paid, buyer("0994000165511"), cashier_, 400},
        {"twelve digits", paid, buyer("099400016551"), cashier_, 400},
        {"letters", paid, buyer("09940001655X0"), cashier_, 400},
        {"tax id as a number", paid,
         [] {
             Json j = buyer();
             // As a number the id loses its leading zero and has twelve digits, so only text is
             // accepted.
             j["taxId"] = 994000165510;
             return j;
         }(),
         cashier_, 400},
        {"branch of three digits", paid, buyer("0994000165510", "123"), cashier_, 400},
        {"no name", paid, noName, cashier_, 400},
        {"a bill closed without payment", meal.json()["id"], buyer(), cashier_, 422},
        {"an open bill", open, buyer(), cashier_, 422},
        {"no such bill", 999999, buyer(), cashier_, 404},
        {"a waiter", paid, buyer(), staff_, 401},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Answer a = issue(c.order, c.body, c.who);
        EXPECT_EQ(a.status, c.status) << a.body;
        EXPECT_TRUE(a.json()["error"].is_string()) << a.body;
    }
    EXPECT_EQ(sqlInt("SELECT COUNT(*) FROM tax_invoices WHERE kind = 'full'"), 0);
    // The same paid bill now succeeds with the first number, so the refusals above neither used
    // the series nor spoiled the bill.
    EXPECT_EQ(issue(paid, buyer()).json()["number"], "F1-000001");
}

TEST(InvoiceRules, TaxIdsAndNumbers) {
    const struct {
        const char* id;
        bool valid;
    } ids[] = {{"0994000165510", true},   {"0105561000003", true},  {"3100600445147", true},
               {"0105561000000", false},  {"3100600445144", false}, {"310060044514", false},
               {"31006004451440", false}, {"31006004451 4", false}, {"", false}};
    for (const auto& c : ids) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(thaiTaxIdValid(c.id), c.valid);
    }
    EXPECT_EQ(invoiceNumber(InvoiceKind::abbreviated, false, 3, 123), "3-000123");
    EXPECT_EQ(invoiceNumber(InvoiceKind::abbreviated, true, 3, 45), "T3-000045");
    EXPECT_EQ(invoiceNumber(InvoiceKind::full, true, 12, 1234567), "TF12-1234567");
    // Read back: only the spelling written above.
    const struct {
        const char* text;
        bool reads;
        InvoiceKind kind;
        bool training;
        std::int64_t pos, seq;
    } numbers[] = {
        {"3-000123", true, InvoiceKind::abbreviated, false, 3, 123},
        {"TF12-1234567", true, InvoiceKind::full, true, 12, 1234567},
        {"T3-000045", true, InvoiceKind::abbreviated, true, 3, 45},
        {"3-123", false, {}, false, 0, 0},
        {"3-000000", false, {}, false, 0, 0},
        {"FT3-000001", false, {}, false, 0, 0},
        {"-000001", false, {}, false, 0, 0},
        {"3-00000a", false, {}, false, 0, 0},
        {"3-0000001", false, {}, false, 0, 0},
    };
    for (const auto& n : numbers) {
        SCOPED_TRACE(n.text);
        const auto parts = parseInvoiceNumber(n.text);
        ASSERT_EQ(parts.has_value(), n.reads);
        if (!parts) continue;
        EXPECT_EQ(parts->kind, n.kind);
        EXPECT_EQ(parts->training, n.training);
        EXPECT_EQ(parts->posId, n.pos);
        EXPECT_EQ(parts->seq, n.seq);
    }
    const TaxFigures f = taxFigures(798.0, 67.7571);
    EXPECT_DOUBLE_EQ(f.vat, 67.76);
    EXPECT_DOUBLE_EQ(f.beforeVat, 730.24);
    EXPECT_DOUBLE_EQ(taxFigures(10.0, 0.125).vat, 0.13);
}

}  // namespace
}  // namespace pos::server::test
