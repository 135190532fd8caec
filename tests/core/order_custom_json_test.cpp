#include <gtest/gtest.h>

#include "core/order.h"
#include "support/ordering_fixtures.h"

namespace pos {
namespace {

using testing::line;
using testing::orderWith;

// A request body taken from the order's JSON must be the one built from the order itself: the
// server reads both the same way.
TEST(OrderCustomJson, TakenFromTheOrdersJsonAsBuiltFromTheOrder) {
    Order full = orderWith({line(1, 2, 115, "no ice"), line(2, 1, 80)});
    full.id = 57;
    full.coupon = Coupon{.name = "ten off", .code = "TEN", .value = 10, .distype = 1};
    full.logs.push_back(
        OrderLog{User{.id = 3, .name = "Nok"}, "Delete Item 2,dish 2,Qty1,$80", 1700000000000});
    full.payment = {OrderPayment{.method = "Cash", .recvAmount = 300, .closepay = "normal"}};
    full.change = -5.5;
    full.status = "close";
    full.invoiceNo = "1-000042";
    full.notebill = "table by the window";
    full.updateTotal(ShopSetting{.vat = 7});
    Order odd = Order::init(-3, ShopTable{.id = 9, .name = "T9"}, "Bar");
    odd.status = "held";  // written as null

    const std::vector<std::vector<std::string>> keySets = {
        {"areaName", "table", "logs", "items", "pricing", "coupon", "payment", "change", "status",
         "notebill"},
        {"payment", "change", "status", "logs", "table", "delivery_method", "pricing"},
        {"pricing", "delivery_method"},
        {"id", "invoice_no", "queueVersion", "nonsense"},  // only what the order's writer knows
        {"status", "status", "table"},
        {},
    };
    for (const Order& o : {full, odd, Order{}}) {
        for (const auto& keys : keySets) {
            SCOPED_TRACE(o.toJson().dump() + " / " + Json(keys).dump());
            EXPECT_EQ(Order::customJsonOf(o.toJson(), keys).dump(), o.toCustomJson(keys).dump());
        }
    }
}

}  // namespace
}  // namespace pos
