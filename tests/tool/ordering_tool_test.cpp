// `qpos-tool price`, `diff`, `change` and `promptpay`: the ordering arithmetic from a shell.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "core/json_read.h"
#include "support/run_tool.h"

namespace pos {
namespace {

using testing::runTool;

// Replaces a file of the same name, which lets the cases of one test reuse it. Different tests use
// different names, so they do not overwrite each other's input when run at the same time.
std::string writeFile(const std::string& name, const std::string& content) {
    const std::string path = ::testing::TempDir() + "ordering_tool_" + name;
    // The stream is a temporary: it is closed at the end of this statement, so the tool finds the
    // whole content on disk.
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

// Status 1 stands for input the tool cannot use and must come with exactly one line on stderr;
// status 2 stands for a wrong command line, where the message may be longer. In both cases stdout
// must be empty, so that a caller never takes a partial result for an answer.
void expectOneLineFailure(const testing::ToolResult& r, int status) {
    EXPECT_EQ(r.status, status) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
    if (status == 1) {
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_GT(r.err.size(), 10u) << r.err;
    } else {
        EXPECT_FALSE(r.err.empty());
    }
}

// Dish A plain, dish B with a chosen add-on outside the coupon, dish C priced by its size;
// a 10 % coupon; dine in.
constexpr const char* kOrder = R"({"status":"active","table":{"id":4},"delivery_method":3,
  "coupon":{"name":"ten","code":"TEN","value":10,"distype":1},
  "items":[{"id":1,"price":115,"qty":2,"chkcoupon":1},
           {"id":2,"price":80,"qty":1,"productType":3,"options":[{"id":21,"name":"egg","price":15,"status":true}]},
           {"id":3,"price":0,"qty":1,"productType":2,"chkcoupon":1,
            "options":[{"id":31,"name":"S","price":40,"status":false},{"id":32,"name":"L","price":60,"status":true}]}]})";

// The lines come to 2 * 115 = 230, 80 + 15 = 95 and 60 for the chosen size, 385 in all. The coupon
// takes 10 % of the two lines marked for it, 230 + 60 = 290, so 29, which leaves 356. With VAT
// added, the service charge is 35.6 and the VAT is 7 % of 391.6 = 27.412, for a total of 419.01.
TEST(ToolPrice, PricesTheWorkedExample) {
    struct Case {
        const char* name;
        std::string shop;
        std::string order;
        double beforeVat, serviceCharge, vat, total, discount;
    };
    std::string takeAway = kOrder;
    // 19 is the length of the text being replaced. Take away carries no service charge although
    // the shop enables it, so the VAT is 7 % of 356 = 24.92.
    takeAway.replace(takeAway.find("\"delivery_method\":3"), 19, "\"delivery_method\":2");
    // With VAT included, 356 + 35.6 = 391.6 is charged as 392. The VAT comes out of the charged
    // amount, 392 * 7 / 107 = 25.6449, but the other two come from the unrounded ones, 356 / 1.07
    // = 332.7103 and 35.6 / 1.07 = 33.2710. The three parts therefore do not add up to 392
    // exactly.
    const Case cases[] = {
        {"settings only, VAT added",
         R"({"vat":7,"vat_exclude":1,"services_charge":10,"services_charge_enable":1})", kOrder, 356, 35.6,
         27.412, 419.01, 29},
        {"whole shop, VAT included",
         R"({"id":7,"name":"Baan","setting":{"vat":7,"vat_exclude":0,"services_charge":10,"services_charge_enable":1}})",
         kOrder, 332.7103, 33.2710, 25.6449, 392, 29},  // the VAT in the charged 392
        {"take away", R"({"vat":7,"vat_exclude":1,"services_charge":10,"services_charge_enable":1})",
         takeAway, 356, 0, 24.92, 380.92, 29},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = runTool({"price", "--shop", writeFile("shop.json", c.shop)}, c.order);
        ASSERT_EQ(r.status, 0) << r.err;
        const Json out = jr::parse(r.out);
        std::vector<std::string> keys;
        for (const auto& [k, _] : out.items()) keys.push_back(k);
        // Comparing vectors checks the order of the fields as well as their names.
        EXPECT_EQ(keys, (std::vector<std::string>{"subTotal", "discount", "subTotalBeforeVat",
                                                  "services_charge", "vat", "total"}));
        EXPECT_DOUBLE_EQ(out["subTotal"].get<double>(), 385);
        EXPECT_NEAR(out["discount"].get<double>(), c.discount, 1e-9);
        // The expected amounts are written to at most four decimals, so the tolerance is half a
        // unit of the fourth.
        EXPECT_NEAR(out["subTotalBeforeVat"].get<double>(), c.beforeVat, 5e-5);
        EXPECT_NEAR(out["services_charge"].get<double>(), c.serviceCharge, 5e-5);
        EXPECT_NEAR(out["vat"].get<double>(), c.vat, 5e-5);
        EXPECT_DOUBLE_EQ(out["total"].get<double>(), c.total);
    }
}

// The fixed coupon of 500 covers only the first line, so it is cut to 100 and the other 50 stays
// payable. A limit on the whole order, 150, would wrongly bring the total to 0.
TEST(ToolPrice, ACouponNeverTakesMoreThanItsLines) {
    const std::string order = R"({"status":"active","table":{"id":4},"delivery_method":2,
      "coupon":{"value":500,"distype":0},"items":[{"id":1,"price":100,"qty":1,"chkcoupon":1},
      {"id":2,"price":50,"qty":1,"chkcoupon":0}]})";
    const auto r =
        runTool({"price", "--shop", writeFile("shop0.json", R"({"vat":0,"vat_exclude":1})")}, order);
    ASSERT_EQ(r.status, 0) << r.err;
    const Json out = jr::parse(r.out);
    EXPECT_DOUBLE_EQ(out["discount"].get<double>(), 100);
    EXPECT_DOUBLE_EQ(out["total"].get<double>(), 50);
}

TEST(ToolPrice, BadInput) {
    const std::string shop = writeFile("shop1.json", R"({"vat":7})");
    expectOneLineFailure(runTool({"price", "--shop", ::testing::TempDir() + "no-such-shop.json"}, kOrder), 1);
    expectOneLineFailure(runTool({"price", "--shop", writeFile("bad-shop.json", "{\"vat\":")}, kOrder), 1);
    // Valid JSON, but a list where the shop must be an object.
    expectOneLineFailure(runTool({"price", "--shop", writeFile("list-shop.json", "[1]")}, kOrder), 1);
    expectOneLineFailure(runTool({"price", "--shop", shop}, "{\"items\":"), 1);
    expectOneLineFailure(runTool({"price", "--shop", shop}, R"({"items":[]})"), 1);  // no table
    expectOneLineFailure(runTool({"price", "--shop", shop}, "[]"), 1);
    // The only usage error here: the shop option is missing, so the status is 2.
    expectOneLineFailure(runTool({"price"}, kOrder), 2);
}

// The part of a ticket line that the diff test compares. The operator below lets GoogleTest print
// a mismatch readably, as {1 x2}.
struct Line {
    std::int64_t id, qty;
    bool operator==(const Line&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Line& l) {
    return os << "{" << l.id << " x" << l.qty << "}";
}

// Keeps the order of the output, so the comparison in the test also fixes the order of the lines.
std::vector<Line> lines(const std::string& out) {
    std::vector<Line> v;
    for (const auto& l : jr::parse(out))
        v.push_back({l["id"].get<std::int64_t>(), l["qty"].get<std::int64_t>()});
    return v;
}

// The expected quantities are current minus previous: dish 1 gives 3 - 2 = 1, the drink 0 - 1 = -1
// and the new dish 3 gives 1. A negative quantity tells that something was taken off the order.
TEST(ToolDiff, KitchenLinesSinceThePreviousCopy) {
    // Previous: dish 1 x2, drink 2 x1 (product type 1). Current: dish 1 x3, dish 3 x1; the drink is gone.
    const std::string previous =
        writeFile("previous.json",
                  R"({"status":"active","table":{"id":4},"items":[{"id":1,"qty":2,"price":60,"createTS":10},
           {"id":2,"qty":1,"price":25,"productType":1,"createTS":20}]})");
    // A bare list of lines, while the previous copy is a whole order: the tool has to accept both
    // forms.
    const std::string current = writeFile(
        "current.json",
        R"([{"id":1,"qty":3,"price":60,"createTS":10},{"id":3,"qty":1,"price":80,"note":"no ice","createTS":30}])");
    struct Case {
        std::vector<std::string> flags;
        std::vector<Line> expected;
    };
    // Without a flag only the drink is reported, with --food only the dishes, and with
    // --print-order-ticket both. The drink is missing from the current copy, so its product type
    // can only come from the previous one.
    const Case cases[] = {
        {{"--print-order-ticket"}, {{1, 1}, {2, -1}, {3, 1}}},
        {{}, {{2, -1}}},
        {{"--food"}, {{1, 1}, {3, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags.empty() ? "no flag" : c.flags[0]);
        std::vector<std::string> args = {"diff",  "--previous", previous, "--current",
                                         current, "--now",      "1234"};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        const auto r = runTool(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(lines(r.out), c.expected);
        // --now replaces the clock, which makes the time stamp on the lines predictable.
        for (const auto& l : jr::parse(r.out)) EXPECT_EQ(l["updateTS"], 1234);
    }
}

TEST(ToolDiff, BadInput) {
    // An empty list is valid input, so each failure below comes from the other argument or from a
    // missing or malformed option.
    const std::string ok = writeFile("ok-lines.json", "[]");
    expectOneLineFailure(
        runTool({"diff", "--previous", ok, "--current", ::testing::TempDir() + "missing.json"}), 1);
    expectOneLineFailure(runTool({"diff", "--previous", writeFile("broken.json", "[{"), "--current", ok}), 1);
    expectOneLineFailure(runTool({"diff", "--previous", writeFile("strs.json", R"(["a"])"), "--current", ok}),
                         1);
    expectOneLineFailure(runTool({"diff", "--previous", writeFile("num.json", "5"), "--current", ok}), 1);
    expectOneLineFailure(runTool({"diff", "--previous", ok}), 2);
    expectOneLineFailure(runTool({"diff", "--previous", ok, "--current", ok, "--now", "soon"}), 2);
}

// The exact amount comes first, then rounder sums that cover it: 392 goes up to 395 by fives and
// to 400 by tens. 400 is also the next multiple of 100 but is listed once. The output is compared
// as text, so the decimals in 392.0 count too.
TEST(ToolChange, Suggestions) {
    const auto r = runTool({"change", "392"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "[392.0,395.0,400.0,500.0,1000.0]\n");
    const auto satang = runTool({"change", "390.50"});
    ASSERT_EQ(satang.status, 0) << satang.err;
    EXPECT_EQ(satang.out, "[390.5,395.0,400.0,500.0,1000.0]\n");
    expectOneLineFailure(runTool({"change", "12baht"}), 1);
    expectOneLineFailure(runTool({"change"}), 2);
}

// Fields are a two-digit tag, a two-digit length and the value, so 5406100.00 is tag 54 with the
// six characters 100.00. The phone number loses its hyphens and its leading 0 and gets 0066 in
// front: 0812345678 becomes 0066812345678, 13 characters. The last four characters are a checksum
// over all that precedes them, so a change to any field changes them as well.
TEST(ToolPromptPay, Payloads) {
    const auto fixed = runTool({"promptpay", "--id", "081-234-5678", "--amount", "100"});
    ASSERT_EQ(fixed.status, 0) << fixed.err;
    EXPECT_EQ(fixed.out,
              "000201010212"
              "29370016A00000067701011101130066812345678"
              "5303764"
              "5406100.00"
              "5802TH"
              "6304F142\n");
    const auto open = runTool({"promptpay", "--id", "0812345678"});
    ASSERT_EQ(open.status, 0) << open.err;
    // Without an amount, field 54 is left out and field 01 holds 11 instead of 12, so the checksum
    // differs too.
    EXPECT_EQ(open.out, "00020101021129370016A0000006770101110113006681234567853037645802TH6304823E\n");

    expectOneLineFailure(runTool({"promptpay", "--id", "12345"}), 1);
    expectOneLineFailure(runTool({"promptpay", "--id", "0812345678", "--amount", "ten"}), 1);
    // Zero is refused, not treated as a payload without an amount.
    expectOneLineFailure(runTool({"promptpay", "--id", "0812345678", "--amount", "0"}), 1);
    expectOneLineFailure(runTool({"promptpay"}), 2);
}

}  // namespace
}  // namespace pos
