// The sales report as the server sends it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/orders_report.h"

#include "support/json_helpers.h"

namespace pos {
namespace {

using test::J;
using test::keysOf;

// The extra text goes straight after the value of orderItem and the closing brace follows it, so
// it must be empty or start with a comma, as in ,"itemsSold":[]. The prices come in three forms on
// purpose: a number (780.5), text that reads as a number ("60") and text that does not ("1,250").
std::string report(const std::string& extra) {
    return R"({"summary":[{"method":"cash","methodName":"Cash","price":"1,250","totalItem":3,"discount":5},
        {"method":"qr","methodName":"Thai QR","price":780.5}],
        "notPaid":[{"closepay":"Customer left","methodName":"Cash","method":"cash","price":"60","totalItem":1,
        "discount":"x"}],
        "totalVat":84.2,"totalServiceCharge":0,"discount":10,"total":2030.5,"orderItem":9)" +
           extra + "}";
}

TEST(OrdersReportRecord, ReadsTheServerAnswer) {
    std::string why;
    const OrdersReport r = OrdersReport::fromJson(
        J(report(R"(,"itemsSold":[{"name":"Pad Thai","qty":3,"categoryName":"Noodles","price":60},
            {"name":"Coke","qty":2,"categoryName":"Drinks"}])")),
        &why);
    // The reason stays empty because itemsSold is a list of objects read to its end; the
    // unreadable price and the discount "x" do not set it.
    EXPECT_TRUE(why.empty());
    ASSERT_EQ(r.summary.size(), 2u);
    EXPECT_EQ(r.summary[0].methodName, "Cash");
    EXPECT_EQ(r.summary[0].price, 0);  // "1,250" does not read as a number
    EXPECT_EQ(r.summary[1].price, 780.5);
    ASSERT_EQ(r.notPaid.size(), 1u);
    // A price sent as the text "60" is read as 60, so only text that is not a plain number falls
    // to 0.
    EXPECT_EQ(r.notPaid[0], (PaymentMethodClosePay{"Customer left", "Cash", 60}));
    ASSERT_EQ(r.itemsSold.size(), 2u);
    EXPECT_EQ(r.itemsSold[1], (ItemsSold{"Coke", 2, "Drinks"}));
    EXPECT_EQ(r.totalItemsSold(), 5);
    EXPECT_EQ(r.totalVat, 84.2);
    EXPECT_EQ(r.orderItem, 9);
    // The record compares equal after a round trip although the first price was lost: it was
    // already 0 when written, and it reads back as 0.
    EXPECT_EQ(OrdersReport::fromJson(r.toJson()), r);
    // The second summary entry came without totalItem and discount, and it is written without them
    // rather than with zeros.
    EXPECT_EQ(r.toJson()["summary"][1].dump(), R"({"method":"qr","methodName":"Thai QR","price":780.5})");
}

// Two kinds of bad entry are told apart. One that is not an object ends the list and sets the
// reason, while an object with a field of the wrong kind leaves an empty entry in its place and
// reading goes on.
TEST(OrdersReportRecord, ItemsSoldStopAtTheFirstNonObject) {
    struct Case {
        const char* name;
        std::string items;  // "" for no key
        std::vector<ItemsSold> expected;
        bool stoppedEarly;
    };
    // In the first case "C" is text, so A and B are kept and D is never reached. In the second,
    // 1.5 is not a whole count, so the entire entry becomes {"", 0, ""}, its name included, and B
    // is still read.
    const std::vector<Case> cases = {
        {"third entry not an object",
         R"([{"name":"A","qty":1},{"name":"B","qty":2},"C",{"name":"D","qty":4}])",
         {{"A", 1, ""}, {"B", 2, ""}},
         true},
        {"unreadable entry becomes empty",
         R"([{"name":"A","qty":1.5},{"name":"B","qty":2,"categoryName":"X"}])",
         {{"", 0, ""}, {"B", 2, "X"}},
         false},
        {"missing", "", {}, true},
        {"not a list", R"({"name":"A"})", {}, true},
        {"null", "null", {}, true},
        {"empty", "[]", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        // Empty items leave the key out altogether, which is a different input from
        // "itemsSold":null, though both give an empty list and a reason.
        const OrdersReport r =
            OrdersReport::fromJson(J(report(c.items.empty() ? "" : ",\"itemsSold\":" + c.items)), &why);
        EXPECT_EQ(r.itemsSold, c.expected);
        EXPECT_EQ(!why.empty(), c.stoppedEarly);
        EXPECT_EQ(r.total, 2030.5);  // the rest of the report is read
    }
}

TEST(OrdersReportRecord, UnreadableReports) {
    // The first six texts each leave out one required key: summary, notPaid, totalVat,
    // totalServiceCharge, discount, total. The rest have a wrong kind somewhere. A summary entry
    // needs method and methodName as text; a notPaid entry may leave its keys out, but one that is
    // present must fit, and 1.0 does not pass as a whole count.
    const std::vector<std::string> bad = {
        R"({"notPaid":[],"totalVat":0,"totalServiceCharge":0,"discount":0,"total":0})",
        R"({"summary":[],"totalVat":0,"totalServiceCharge":0,"discount":0,"total":0})",
        R"({"summary":[],"notPaid":[],"totalServiceCharge":0,"discount":0,"total":0})",
        R"({"summary":[],"notPaid":[],"totalVat":0,"discount":0,"total":0})",
        R"({"summary":[],"notPaid":[],"totalVat":0,"totalServiceCharge":0,"total":0})",
        R"({"summary":[],"notPaid":[],"totalVat":0,"totalServiceCharge":0,"discount":0})",
        R"({"summary":{},"notPaid":[],"totalVat":0,"totalServiceCharge":0,"discount":0,"total":0})",
        R"({"summary":[],"notPaid":[],"totalVat":"0","totalServiceCharge":0,"discount":0,"total":0})",
        R"({"summary":[{"methodName":"Cash"}],"notPaid":[],"totalVat":0,"totalServiceCharge":0,"discount":0,"total":0})",
        R"({"summary":[{"method":"cash"}],"notPaid":[],"totalVat":0,"totalServiceCharge":0,"discount":0,"total":0})",
        R"({"summary":[{"method":1,"methodName":"Cash"}],"notPaid":[],"totalVat":0,"totalServiceCharge":0,"discount":0,"total":0})",
        R"({"summary":[{"method":"c","methodName":"Cash","totalItem":"3"}],"notPaid":[],"totalVat":0,"totalServiceCharge":0,"discount":0,"total":0})",
        R"({"summary":[],"notPaid":[{"method":5}],"totalVat":0,"totalServiceCharge":0,"discount":0,"total":0})",
        R"({"summary":[],"notPaid":[{"totalItem":1.0}],"totalVat":0,"totalServiceCharge":0,"discount":0,"total":0})",
        R"({"summary":[],"notPaid":[{"closepay":false}],"totalVat":0,"totalServiceCharge":0,"discount":0,"total":0})",
        R"({"summary":[],"notPaid":[7],"totalVat":0,"totalServiceCharge":0,"discount":0,"total":0})",
        R"([])",
    };
    for (const auto& text : bad) {
        SCOPED_TRACE(text);
        EXPECT_THROW(OrdersReport::fromJson(J(text)), Error);
    }
}

TEST(OrdersReportRecord, LenientParts) {
    const OrdersReport r = OrdersReport::fromJson(J(
        R"({"summary":[{"method":"cash","methodName":"Cash","price":true}],"notPaid":[{}],"totalVat":1,
            "totalServiceCharge":2.5,"discount":0,"total":100,"orderItem":"9"})"));
    // A price of the wrong kind is 0 here as well, unlike totalVat, where text makes the whole
    // report unreadable.
    EXPECT_EQ(r.summary[0].price, 0);
    EXPECT_EQ(r.notPaid[0], (PaymentMethodClosePay{"", "", 0}));
    EXPECT_EQ(r.orderItem, 0);  // a count of the wrong kind is 0, not an unreadable report
    EXPECT_EQ(OrdersReport::initEmpty(), OrdersReport{});
    // The sums are written as 0.0 and the count as 0, so this text fixes the number types as well
    // as the order of the keys.
    EXPECT_EQ(OrdersReport::initEmpty().toJson().dump(),
              R"({"summary":[],"notPaid":[],"itemsSold":[],"totalVat":0.0,"totalServiceCharge":0.0,)"
              R"("discount":0.0,"total":0.0,"orderItem":0})");
}

}  // namespace
}  // namespace pos
