// The output-tax report of a month of 1,000 demo bills equals the sum of their receipts, cent
// for cent: every bill is priced here with the core pricing the till and the slips use, and the
// receipt's figures (total as charged, VAT to the cent with halves up) are summed independently.

#include <cmath>
#include <ctime>
#include <map>
#include <random>

#include "core/order.h"
#include "core/sales_tax_report.h"
#include "support/server_fixture.h"

namespace pos::server::test {
namespace {

// The Bangkok month around `now` as seconds since the epoch, first and last second.
std::pair<std::int64_t, std::int64_t> bangkokMonth(std::int64_t now) {
    // Bangkok is UTC+7 all year, so a fixed offset is enough. Shifting the time first lets
    // gmtime_r give the Bangkok calendar date whatever time zone the process runs in.
    constexpr std::int64_t kOffset = 7 * 3600;
    const std::time_t local = now + kOffset;
    std::tm tm{};
    gmtime_r(&local, &tm);
    std::tm first{};
    first.tm_year = tm.tm_year;
    first.tm_mon = tm.tm_mon;
    first.tm_mday = 1;
    std::tm next = first;
    // December becomes month 12, which timegm carries over into January of the next year.
    next.tm_mon += 1;
    // Both midnights are shifted back to UTC. January 2026 starts at 1767200400, which is 31 Dec
    // 2025 17:00 UTC; the last second is one before the next month's start.
    return {std::int64_t(timegm(&first)) - kOffset, std::int64_t(timegm(&next)) - kOffset - 1};
}

std::int64_t centsOf(double v) {
    // Rounds instead of truncating: 1.15 * 100 is slightly below 115 as a double and would
    // otherwise lose a cent.
    return std::llround(v * 100);
}

class SalesTaxTest : public ServerTest {
protected:
    void configure(ServerOptions& o) override { o.durable = false; }
};

TEST_F(SalesTaxTest, AMonthOfDemoBillsAddsUpToTheirReceipts) {
    const std::string staff = token(kStaff), cashier = token(kCashier), manager = token(kManager);
    const Json shop = get("/api/v3/1/shop", cashier).json();
    const ShopSetting setting = ShopSetting::fromJson(shop["setting"]);
    std::vector<Json> menu;
    for (const auto& cat : get("/api/v3/1/categories", cashier).json())
        for (const auto& item : get("/api/v3/1/items/categoryId/" + cat["id"].dump(), cashier).json())
            menu.push_back(item);
    ASSERT_GT(menu.size(), 10u);
    const Json coupons = get("/api/v3/1/coupons", cashier).json();

    // Two tills, each with its cashier signed in on it.
    registerDevice("till-1");
    registerDevice("till-2");
    const std::map<std::string, std::string> tills = {{"till-1", token(kCashier, "till-1")},
                                                      {"till-2", token(kCashier, "till-2")}};

    std::mt19937 rng(20261215);
    auto pick = [&](size_t n) { return size_t(std::uniform_int_distribution<size_t>(0, n - 1)(rng)); };
    constexpr int kBills = 1000;
    struct Bill {
        std::int64_t id = 0;
        std::int64_t totalCents = 0, vatCents = 0;
    };
    std::vector<Bill> bills;
    for (int i = 0; i < kBills; ++i) {
        Json body = newOrder(2 + i % 16, i % 16 < 8 ? 1 : 2);
        Json lines = Json::array();
        const size_t count = 1 + pick(5);
        for (size_t l = 0; l < count; ++l) {
            Json line = menu[pick(menu.size())];
            Json options = Json::array();
            if (!line["options"].empty() && pick(2))
                options.push_back(line["options"][pick(line["options"].size())]);
            line["options"] = options;
            line["qty"] = std::int64_t(1 + pick(3));
            line["status"] = "update";
            line["createTS"] = std::int64_t(1765000000000 + i * 10 + std::int64_t(l));
            lines.push_back(line);
        }
        body["items"] = lines;
        body["delivery_method"] = pick(4) == 0 ? 2 : 3;  // some take-away, no service charge
        const size_t c = pick(4);
        if (c < coupons.size()) body["coupon"] = coupons[c];
        Order o = Order::fromJson(body);
        o.updateTotal(setting);
        body["pricing"] = o.pricing.toJson();
        const double paid = std::ceil(o.pricing.total / 100) * 100;
        body["payment"] = Json::array(
            {{{"method", pick(3) ? "cash" : "PromptPay"}, {"recvAmount", paid}, {"closepay", "normal"}}});
        body["change"] = paid - o.pricing.total;
        body["status"] = 1;
        const std::string till = i % 3 ? "till-1" : "till-2";
        Answer made = post("/api/v3/1/order", body.dump(), tills.at(till), {{"Device-Serial", till}});
        ASSERT_EQ(made.status, 201) << made.body;
        ASSERT_TRUE(made.json().contains("invoice_no"));
        // The receipt's own figures.
        bills.push_back({made.json()["id"], centsOf(o.pricing.total), std::llround(o.pricing.vat * 100)});
    }
    // Three bills get full tax invoices (they count once, by the full invoice), one was reopened by
    // a manager (its number stays, cancelled), one was sold last month (not in this month).
    Json buyer = {
        {"name", "บริษัท ลูกค้า จำกัด"}, {"address", "กรุงเทพมหานคร"}, {"taxId", "0994000165510"}, {"branch", ""}};
    for (int i : {0, 1, 2})
        ASSERT_EQ(post("/api/v3/1/order/" + std::to_string(bills[size_t(i)].id) + "/taxInvoice", buyer.dump(),
                       cashier)
                      .status,
                  201);
    // (Reopened when a manager still could: a stored record of the kind the report must read.)
    sql("UPDATE orders SET status = 0, closed = NULL, doc = replace(doc, '\"status\":1', '\"status\":0') "
        "WHERE id = " +
        std::to_string(bills[3].id));
    ASSERT_EQ(get("/api/v3/1/order/" + std::to_string(bills[3].id), manager).json()["status"], 0);
    // Forty days earlier.
    sql("UPDATE tax_invoices SET issued = issued - 3456000000 WHERE order_id = " +
        std::to_string(bills[4].id));

    std::int64_t totalCents = 0, vatCents = 0;
    for (size_t i = 0; i < bills.size(); ++i) {
        if (i == 3 || i == 4) continue;
        totalCents += bills[i].totalCents;
        vatCents += bills[i].vatCents;
    }
    const auto [from, to] = bangkokMonth(std::time(nullptr));
    Answer a = get("/api/v3/1/salesTax/dt/" + std::to_string(from) + "/" + std::to_string(to), manager);
    ASSERT_EQ(a.status, 200) << a.body;
    const SalesTaxReport r = SalesTaxReport::fromJson(a.json());
    EXPECT_EQ(centsOf(r.total), totalCents);
    EXPECT_EQ(centsOf(r.vat), vatCents);
    EXPECT_EQ(centsOf(r.beforeVat), totalCents - vatCents);
    EXPECT_EQ(r.count, kBills - 2);

    // Every invoice of the month once, abbreviated then full, each series in number order.
    ASSERT_EQ(r.rows.size(), size_t(kBills - 1 + 3));
    std::map<std::string, std::string> lastOfSeries;
    int full = 0;
    for (const auto& row : r.rows) {
        SCOPED_TRACE(row.number);
        const std::string series = row.number.substr(0, row.number.find('-'));
        EXPECT_LT(lastOfSeries[series], row.number);
        lastOfSeries[series] = row.number;
        EXPECT_EQ(centsOf(row.beforeVat) + centsOf(row.vat), centsOf(row.total));
        if (row.kind == "full") {
            ++full;
            EXPECT_EQ(row.buyerName, "บริษัท ลูกค้า จำกัด");
            EXPECT_EQ(row.buyerBranch, "00000");
            EXPECT_TRUE(row.counted);
            EXPECT_FALSE(row.replaces.empty());
        } else if (!row.replacedBy.empty()) {
            EXPECT_FALSE(row.counted);
        } else if (row.orderId == bills[3].id) {
            EXPECT_TRUE(row.cancelled);
            EXPECT_FALSE(row.counted);
            EXPECT_EQ(row.total, 0);
        } else {
            EXPECT_TRUE(row.counted);
        }
    }
    EXPECT_EQ(full, 3);
    EXPECT_EQ(r.rows.back().kind, "full");

    // Waiters and cashiers do not see it.
    EXPECT_EQ(get("/api/v3/1/salesTax/dt/" + std::to_string(from) + "/" + std::to_string(to), cashier).status,
              401);
}

TEST(SalesTaxCsv, RowsSumsAndQuoting) {
    SalesTaxReport r;
    SalesTaxRow a;
    a.number = "1-000001";
    a.kind = "abbreviated";
    a.issuedAt = 1767200400000;  // 31 Dec 2025 17:00 UTC: 1 Jan 2026 in Bangkok
    a.beforeVat = 93.46;
    a.vat = 6.54;
    a.total = 100;
    // Copied after the date and amounts are set, so both rows share them; the later changes to `a`
    // do not reach `f`.
    SalesTaxRow f = a;
    f.number = "F1-000001";
    f.kind = "full";
    f.buyerName = "Acme, \"Thai\" Ltd";
    f.buyerTaxId = "0994000165510";
    f.buyerBranch = "00000";
    f.replaces = "1-000001";
    a.replacedBy = "F1-000001";
    // Set by hand, so that sum() takes only the full invoice: count 1 and total 100, not 200.
    a.counted = false;
    r.rows = {a, f};
    r.sum();
    EXPECT_EQ(r.count, 1);
    EXPECT_DOUBLE_EQ(r.total, 100);
    // The offset is in minutes, 420 for Bangkok, and decides the date printed for each row.
    const std::string csv = salesTaxCsv(r, 7 * 60);
    // The text must begin with the UTF-8 byte order mark; rfind from position 0 can match only at
    // the very start.
    EXPECT_EQ(csv.rfind("\xEF\xBB\xBF", 0), 0u);
    EXPECT_NE(
        csv.find("\r\n1,01/01/2026,1-000001,abbreviated,,,,93.46,6.54,100.00,replaced by F1-000001\r\n"),
        std::string::npos)
        << csv;
    // A field with commas or quotes is wrapped in quotes and its inner quotes are doubled.
    EXPECT_NE(
        csv.find("2,01/01/2026,F1-000001,full,\"Acme, \"\"Thai\"\" Ltd\",0994000165510,00000,93.46,6.54,"
                 "100.00,replaces 1-000001\r\n"),
        std::string::npos)
        << csv;
    EXPECT_NE(csv.find(",93.46,6.54,100.00,counted: 1\r\n"), std::string::npos) << csv;
    // Without the offset the same instant is still 31 December, so the January date must not
    // appear.
    EXPECT_EQ(salesTaxCsv(r, 0).find("01/01/2026"), std::string::npos);
}

}  // namespace
}  // namespace pos::server::test
