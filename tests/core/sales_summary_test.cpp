/*
 * Checks how closed bills are folded into a sales report: hand-worked orders go through
 * summarize(), or one by one through SalesSummarizer::add() and then result(), and the rows and
 * totals are compared. The helpers build an order from its parts: sold() and pay() make the lines
 * and payments, and closed() joins them with pricing figures. One settling payment per bill
 * decides where it goes: its method picks the row, and its closepay reason separates sales from
 * unpaid bills, which stay out of the totals.
 */
#include <gtest/gtest.h>

#include "core/sales_summary.h"
#include "support/ordering_fixtures.h"

namespace pos {
namespace {

using testing::line;
using testing::orderWith;

// Mind the argument order: price comes before qty here, while line() is handed qty before price.
CartItem sold(std::int64_t id, const char* name, std::int64_t categoryId, double price, std::int64_t qty) {
    CartItem c = line(id, qty, price);
    c.name = name;
    c.categoryId = categoryId;
    c.chkcoupon = 1;
    return c;
}

// With closepay left at "normal" the bill counts as paid; a text such as "Staff meal" is a reason
// for closing it without payment.
OrderPayment pay(const char* method, double received, const char* closepay = "normal") {
    OrderPayment p;
    p.method = method;
    p.recvAmount = received;
    p.closepay = closepay;
    return p;
}

// The shop's empty first payment, then the one that settled the bill.
std::vector<OrderPayment> paid(const char* method, double received) {
    return {pay("", 0), pay(method, received)};
}

// The figures are taken as given, not worked out from the items, so a caller must keep the two in
// step where a test looks at both. RoundsOnlyTheSums passes no items at all.
Order closed(std::vector<CartItem> items, double subTotal, double total, double vat, double service,
             std::vector<OrderPayment> payments, Coupon coupon = {}) {
    Order o = orderWith(std::move(items));
    o.status = "close";
    o.pricing.subTotal = subTotal;
    o.pricing.total = total;
    o.pricing.vat = vat;
    o.pricing.services_charge = service;
    o.payment = std::move(payments);
    o.coupon = coupon;
    return o;
}

ShopSetting vatIncluded() {
    ShopSetting s;
    // Tax at 7 percent is already inside the prices, so a net amount is the price divided by 1.07,
    // as the unpaid rows show.
    s.vat = 7;
    s.vat_exclude = 0;
    return s;
}

ReportNames demoNames() {
    ReportNames n;
    // Card has an empty display name, which makes the report fall back to the method itself. Each
    // category below is a name and a position.
    n.methods = {{"Cash", "Cash"}, {"PromptPay", "PromptPay QR"}, {"Card", ""}};
    n.categories = {{1, {"แกง (Curries)", 1}}, {2, {"ผัด (Stir-fries)", 2}}, {6, {"เครื่องดื่ม (Drinks)", 6}}};
    return n;
}

// Four bills worked out by hand: two cash, one PromptPay, one staff meal.
std::vector<Order> demoBills() {
    // distype 1 takes value as a percentage: 10 percent of 245 gives 24.5. distype 0 takes it as
    // an amount, 50. The first bill receives 300 for a total of 270, so adding up recvAmount
    // instead of the total would give a wrong Cash row.
    return {
        closed({sold(1, "A", 1, 100, 2), sold(2, "Tea", 6, 45, 1)}, 245, 270, 17.66, 22.9, paid("Cash", 300),
               Coupon{.name = "Member", .code = "MEMBER10", .value = 10, .distype = 1}),
        closed({sold(3, "A", 1, 100, 1)}, 100, 58, 3.5, 5.1, paid("PromptPay", 58),
               Coupon{.name = "50 off", .code = "SAVE50", .value = 50, .distype = 0}),
        closed({sold(4, "Tea", 6, 45, 2)}, 90, 106, 6.93, 9.0, {pay("Cash", 0, "Staff meal")}),
        closed({sold(5, "B", 2, 80, 1)}, 80, 80, 5.23, 7.48, paid("Cash", 100)),
    };
}

// The answer to the byte: devices and the back office read it as it stands.
TEST(SalesSummary, WorkedExampleAsTheReportAnswer) {
    const SalesSummary r = summarize(demoBills(), demoNames(), vatIncluded());
    // Cash is 270 + 80 = 350 and the VAT is 17.66 + 3.5 + 5.23 = 26.39, without the staff meal's
    // 6.93. The staff meal is priced from its subtotal without tax, 90 / 1.07 = 84.11, not from
    // its total of 106. Its totalItem is 1 although it holds two teas, because bills are counted
    // there. Comparing text also pins the key order and the ".0" on whole amounts.
    EXPECT_EQ(
        r.toJson().dump(),
        R"j({"summary":[)j"
        R"j({"method":"Cash","methodName":"Cash","price":350.0,"totalItem":2,"discount":24.5},)j"
        R"j({"method":"PromptPay","methodName":"PromptPay QR","price":58.0,"totalItem":1,"discount":50.0}],)j"
        R"j("notPaid":[{"closepay":"Staff meal","method":"Cash","methodName":"Cash","price":84.11,)j"
        R"j("totalItem":1,"discount":0.0}],)j"
        R"j("itemsSold":[{"name":"A","qty":3,"categoryName":"แกง (Curries)","price":300.0},)j"
        R"j({"name":"B","qty":1,"categoryName":"ผัด (Stir-fries)","price":80.0},)j"
        R"j({"name":"Tea","qty":1,"categoryName":"เครื่องดื่ม (Drinks)","price":45.0}],)j"
        R"j("totalVat":26.39,"totalServiceCharge":35.48,"discount":74.5,"total":408.0,"orderItem":3})j");
}

// The settling payment is the last one whose method is neither empty nor "Empty"; if there is none
// it is the first payment, and with no payments it is null. A paid close needs the status "close"
// as well as a settling reason that is "normal" or empty.
TEST(SalesSummary, SettlingPaymentAndPaidClose) {
    struct Case {
        const char* name;
        std::vector<OrderPayment> payments;
        std::string status;
        const char* settlingMethod;  // null: none
        const char* settlingReason;
        bool paidClose;
    };
    const Case cases[] = {
        {"the last payment with a method",
         {pay("", 0), pay("Cash", 10), pay("Card", 5)},
         "close",
         "Card",
         "normal",
         true},
        {"the placeholder after a payment is passed over",
         {pay("Cash", 10), pay("Empty", 0)},
         "close",
         "Cash",
         "normal",
         true},
        {"no method anywhere falls back to the first",
         {pay("", 0, "Void"), pay("Empty", 0)},
         "close",
         "",
         "Void",
         false},
        {"a reason makes it unpaid", {pay("Cash", 0, "Staff meal")}, "close", "Cash", "Staff meal", false},
        {"an empty reason counts as paid", {pay("Cash", 10, "")}, "close", "Cash", "", true},
        {"an open bill is no sale", {pay("Cash", 10)}, "active", "Cash", "normal", false},
        {"no payment at all", {}, "close", nullptr, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Order o = orderWith({});
        o.payment = c.payments;
        o.status = c.status;
        const OrderPayment* p = settlingPayment(o);
        if (!c.settlingMethod) {
            EXPECT_EQ(p, nullptr);
        } else {
            // An assertion that stops the test, since the next lines dereference p.
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->method, c.settlingMethod);
            EXPECT_EQ(p->closepay, c.settlingReason);
        }
        EXPECT_EQ(isPaidClose(o), c.paidClose);
    }
}

TEST(SalesSummary, GroupingAndOrder) {
    const ShopSetting s = vatIncluded();
    ReportNames names = demoNames();
    // Position 0 puts drinks ahead of curries at 1, although their category id 6 is higher.
    names.categories[6].position = 0;  // the shop moved drinks to the front
    const std::vector<Order> bills = {
        closed({sold(1, "Soup", 99, 10, 1), sold(2, "Rice", 50, 10, 1), sold(3, "Tea", 6, 20, 1),
                sold(4, "A", 1, 50, 1), sold(5, "Coffee", 6, 30, 1)},
               120, 120, 0, 0, paid("Card", 120)),
        closed({sold(6, "Tea", 6, 20, 2), sold(7, "A", 1, 50, 1)}, 90, 90, 0, 0, paid("Transfer", 90)),
        closed({sold(8, "Tea", 6, 20, 3)}, 60, 60, 0, 0, {pay("Card", 0, "Complaint")}),
        closed({sold(9, "Tea", 6, 20, 1)}, 20, 20, 0, 0, {pay("Cash", 0, "Complaint")}),
        closed({sold(10, "Tea", 6, 20, 1)}, 20, 20, 0, 0, {pay("Card", 0, "Complaint")}),
    };
    // The three complaints hold five teas that must not reach the items sold: Tea is 1 + 2 = 3
    // from the two paid bills.
    const SalesSummary r = summarize(bills, names, s);

    // Named as the shop names them; a method without a name, or unknown, by itself.
    ASSERT_EQ(r.summary.size(), 2u);
    EXPECT_EQ(r.summary[0].method, "Card");
    EXPECT_EQ(r.summary[0].methodName, "Card");
    EXPECT_EQ(r.summary[1].methodName, "Transfer");

    // One row per reason and method, in the order first met; none of it among the items sold.
    ASSERT_EQ(r.notPaid.size(), 2u);
    EXPECT_EQ(r.notPaid[0].method, "Card");
    EXPECT_EQ(r.notPaid[0].count, 2);
    // Rounding each bill first would give 56.07 + 18.69 = 74.76, one satang less.
    EXPECT_DOUBLE_EQ(r.notPaid[0].price, 74.77);  // (60 + 20) / 1.07
    EXPECT_EQ(r.notPaid[1].method, "Cash");
    EXPECT_EQ(r.orderItem, 2);
    EXPECT_DOUBLE_EQ(r.total, 210);

    // By category position, categories the shop no longer has last (by id, no name).
    std::vector<std::string> order;
    for (const auto& e : r.itemsSold)
        order.push_back(e.name + "/" + std::to_string(e.qty) + "/" + e.categoryName);
    // Within a category the items keep the order in which they were first met, so Tea stays before
    // Coffee. Rice, in category 50, precedes Soup, in category 99, although Soup was sold first.
    EXPECT_EQ(order, (std::vector<std::string>{"Tea/3/เครื่องดื่ม (Drinks)", "Coffee/1/เครื่องดื่ม (Drinks)",
                                               "A/2/แกง (Curries)", "Rice/1/", "Soup/1/"}));
}

// Amounts are added unrounded and rounded once in the result: 3 x 10.004 = 30.012 gives 30.01,
// where rounding every bill would give 30.00.
TEST(SalesSummary, RoundsOnlyTheSums) {
    struct Case {
        const char* name;
        int bills;
        double total;
        double expected;
    };
    const Case cases[] = {
        {"three thirds of a satang add up to one", 3, 10.004, 30.01},  // each alone rounds to 10.00
        {"one bill", 1, 10.004, 10},
        {"no bills", 0, 10, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SalesSummarizer s(vatIncluded());
        for (int i = 0; i < c.bills; ++i)
            s.add(closed({}, c.total, c.total, c.total / 10, 0, paid("Cash", 20)));
        // Empty names are enough here, as only amounts and counts are checked.
        const SalesSummary r = s.result({});
        EXPECT_DOUBLE_EQ(r.total, c.expected);
        EXPECT_EQ(r.orderItem, c.bills);
        EXPECT_EQ(r.summary.size(), c.bills ? 1u : 0u);
        // Without bills there is no row, so summary[0] may not be read.
        if (c.bills) {
            EXPECT_DOUBLE_EQ(r.summary[0].price, c.expected);
        }
    }
    // The empty report still answers every key.
    EXPECT_EQ(SalesSummarizer(vatIncluded()).result({}).toJson().dump(),
              R"({"summary":[],"notPaid":[],"itemsSold":[],"totalVat":0.0,"totalServiceCharge":0.0,)"
              R"("discount":0.0,"total":0.0,"orderItem":0})");
}

}  // namespace
}  // namespace pos
