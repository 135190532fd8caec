// The sales report computed from closed orders, on a small fixture worked out by hand.

#include "core/order.h"

#include "support/server_fixture.h"

namespace pos::server::test {
namespace {

class ReportTest : public ServerTest {
protected:
    Json item(const char* name, std::int64_t categoryId, double price, std::int64_t qty) {
        return {{"id", ++lineId_},
                {"categoryId", categoryId},
                {"name", name},
                {"price", price},
                {"qty", qty},
                {"chkcoupon", 1},
                {"options", Json::array()},
                {"status", "update"},
                {"createTS", lineId_}};
    }
    // An order closed with `payment` on table `table` of `area`.
    void closed(std::int64_t table, std::int64_t area, Json items, Json pricing, Json coupon, Json payment) {
        Json o = newOrder(table, area);
        o["items"] = std::move(items);
        o["pricing"] = std::move(pricing);
        if (!coupon.is_null()) o["coupon"] = std::move(coupon);
        sent_.push_back(o);
        Json saved = createOrder(staff_, o);
        Answer a = patch("/api/v3/1/order/" + saved["id"].dump(),
                         Json{{"payment", std::move(payment)}, {"status", 1}}.dump(), staff_);
        ASSERT_EQ(a.status, 200) << a.body;
    }
    static Json pricing(double subTotal, double total, double vat, double service) {
        return {{"subTotal", subTotal}, {"total", total}, {"vat", vat}, {"services_charge", service}};
    }
    static Json paid(const char* method, double amount) {
        return Json::array({{{"method", ""}, {"recvAmount", 0}, {"closepay", "normal"}},
                            {{"method", method}, {"recvAmount", amount}, {"closepay", "normal"}}});
    }
    void SetUp() override {
        ServerTest::SetUp();
        staff_ = token(kStaff);
        // Category ids of the demo menu: 1 curries, 2 stir-fries, 6 drinks. Tables 2-9 stand in
        // area 1, 10-17 in area 2.
        closed(1, 1, Json::array({item("A", 1, 100, 2), item("Tea", 6, 45, 1)}),
               pricing(245, 270, 17.66, 22.9),
               {{"name", "Member"}, {"code", "MEMBER10"}, {"value", 10}, {"distype", 1}}, paid("Cash", 300));
        closed(2, 1, Json::array({item("A", 1, 100, 1)}), pricing(100, 58, 3.5, 5.1),
               {{"name", "50 off"}, {"code", "SAVE50"}, {"value", 50}, {"distype", 0}},
               paid("PromptPay", 58));
        closed(3, 1, Json::array({item("Tea", 6, 45, 2)}), pricing(90, 106, 6.93, 9.0), nullptr,
               Json::array({{{"method", "Cash"}, {"recvAmount", 0}, {"closepay", "Staff meal"}}}));
        closed(10, 2, Json::array({item("B", 2, 80, 1)}), pricing(80, 80, 5.23, 7.48), nullptr,
               paid("Cash", 100));
        // Still open: not in any report.
        Json open = newOrder(4, 1);
        open["items"] = Json::array({item("A", 1, 100, 5)});
        open["pricing"] = pricing(500, 500, 30, 40);
        createOrder(staff_, open);
        cashier_ = token(kCashier);
    }
    Json report(const std::string& area, const std::string& from = "0",
                const std::string& to = "4000000000") {
        Answer a = get("/api/v3/1/area/" + area + "/report/dt/" + from + "/" + to, cashier_);
        EXPECT_EQ(a.status, 200) << a.body;
        return a.json();
    }
    std::string staff_, cashier_;
    std::int64_t lineId_ = 0;
    std::vector<Json> sent_;  // every order closed, as sent
};

TEST_F(ReportTest, AllAreas) {
    Json r = report("all");
    ASSERT_EQ(r["summary"].size(), 2u);
    EXPECT_EQ(r["summary"][0]["method"], "Cash");
    EXPECT_EQ(r["summary"][0]["methodName"], "Cash");
    EXPECT_DOUBLE_EQ(r["summary"][0]["price"].get<double>(), 350);
    EXPECT_EQ(r["summary"][0]["totalItem"], 2);
    EXPECT_EQ(r["summary"][1]["methodName"], "PromptPay QR");
    EXPECT_DOUBLE_EQ(r["summary"][1]["price"].get<double>(), 58);

    EXPECT_DOUBLE_EQ(r["totalVat"].get<double>(), 26.39);
    EXPECT_DOUBLE_EQ(r["totalServiceCharge"].get<double>(), 35.48);
    EXPECT_DOUBLE_EQ(r["discount"].get<double>(), 74.5);  // 10 % of 245, then a fixed 50
    EXPECT_DOUBLE_EQ(r["total"].get<double>(), 408);
    EXPECT_EQ(r["orderItem"], 3);

    // Closed without payment: the food's value without VAT (90 / 1.07) and no service charge.
    ASSERT_EQ(r["notPaid"].size(), 1u);
    EXPECT_EQ(r["notPaid"][0]["closepay"], "Staff meal");
    EXPECT_EQ(r["notPaid"][0]["methodName"], "Cash");
    EXPECT_DOUBLE_EQ(r["notPaid"][0]["price"].get<double>(), 84.11);

    // Items of paid bills, grouped by the menu's category order.
    ASSERT_EQ(r["itemsSold"].size(), 3u);
    EXPECT_EQ(r["itemsSold"][0]["name"], "A");
    EXPECT_EQ(r["itemsSold"][0]["qty"], 3);
    EXPECT_EQ(r["itemsSold"][0]["categoryName"], "แกง (Curries)");
    EXPECT_EQ(r["itemsSold"][1]["name"], "B");
    EXPECT_EQ(r["itemsSold"][2]["name"], "Tea");
    EXPECT_EQ(r["itemsSold"][2]["qty"], 1);
    EXPECT_EQ(r["itemsSold"][2]["categoryName"], "เครื่องดื่ม (Drinks)");
}

TEST_F(ReportTest, OneAreaAndARange) {
    Json r = report("1");
    EXPECT_DOUBLE_EQ(r["total"].get<double>(), 328);
    EXPECT_EQ(r["orderItem"], 2);
    EXPECT_DOUBLE_EQ(r["summary"][0]["price"].get<double>(), 270);
    EXPECT_EQ(r["notPaid"].size(), 1u);
    EXPECT_EQ(report("2")["orderItem"], 1);
    EXPECT_EQ(report("3")["orderItem"], 0);

    // Bills closed before the range are out.
    Json none = report("all", "0", "1000");
    EXPECT_EQ(none["orderItem"], 0);
    EXPECT_TRUE(none["summary"].empty());
    EXPECT_TRUE(none["itemsSold"].empty());
    EXPECT_DOUBLE_EQ(none["total"].get<double>(), 0);
    EXPECT_EQ(get("/api/v3/1/area/first/report/dt/0/1", cashier_).status, 422);
}

// Coupons worth more than the lines they apply to (the server stores no negative value): the
// report counts the
// discount the till gave (core's pricing), not the coupon's face value.
TEST_F(ReportTest, DiscountIsTheTillsForCouponsAboveTheEligibleAmount) {
    sent_.clear();
    struct Case {
        const char* what;
        Json coupon;
        double discount;  // worked out by hand: at most the eligible 100
    };
    const Case cases[] = {
        {"fixed 500 on 100 eligible",
         {{"name", "500 off"}, {"code", "BIG"}, {"value", 500}, {"distype", 0}},
         100},
        {"150 %", {{"name", "150%"}, {"code", "P150"}, {"value", 150}, {"distype", 1}}, 100},
        {"1000 %", {{"name", "1000%"}, {"code", "P1000"}, {"value", 1000}, {"distype", 1}}, 100},
        {"fixed 100.01", {{"name", "100.01 off"}, {"code", "JUST"}, {"value", 100.01}, {"distype", 0}}, 100},
        {"25 %", {{"name", "25%"}, {"code", "P25"}, {"value", 25}, {"distype", 1}}, 25},
    };
    double expected = 0;
    std::int64_t table = 18;  // the bar (area 3)
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Tea takes no coupon: 100 of the 145 are eligible.
        Json tea = item("Tea", 6, 45, 1);
        tea["chkcoupon"] = 0;
        closed(table++, 3, Json::array({item("A", 1, 100, 1), tea}), pricing(145, 145, 0, 0), c.coupon,
               paid("Cash", 145));
        const Order till = Order::fromJson(sent_.back());
        EXPECT_DOUBLE_EQ(till.getDiscountAmount(), c.discount);
        expected += c.discount;
    }
    Json r = report("3");
    EXPECT_EQ(r["orderItem"], 5);
    EXPECT_DOUBLE_EQ(r["discount"].get<double>(), expected);
    ASSERT_EQ(r["summary"].size(), 1u);
    EXPECT_DOUBLE_EQ(r["summary"][0]["discount"].get<double>(), expected);
}

}  // namespace
}  // namespace pos::server::test
