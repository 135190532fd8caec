/*
 * Offers one read-and-write-back function per record name, so that a caller can pass JSON through
 * a type chosen by text. Most entries come from one template, which needs T to have a static
 * fromJson and a toJson.
 */
#include "core/records.h"

#include "core/app_info.h"
#include "core/cash_shift.h"
#include "core/catalog.h"
#include "core/kitchen.h"
#include "core/notification.h"
#include "core/order.h"
#include "core/orders_report.h"
#include "core/payment.h"
#include "core/pos_printer.h"
#include "core/user.h"

namespace pos {

namespace {
template <class T>
Json roundTrip(const Json& j) {
    // Checked before T sees the value, so a list or a bare number fails alike for each type that
    // uses the template.
    if (!j.is_object()) throw Error("expected an object");
    return T::fromJson(j).toJson();
}
}  // namespace

// Builds a new map on each call. A name must appear once: with a duplicate key, std::map keeps
// just one entry and reports nothing. "shop" has its own lambda because it is read through
// Shop::read.
std::map<std::string, RecordRoundTrip> recordRoundTrips() {
    return {
        {"order", roundTrip<Order>},
        {"cart-item", roundTrip<CartItem>},
        {"cart-option", roundTrip<CartOption>},
        {"coupon", roundTrip<Coupon>},
        {"order-log", roundTrip<OrderLog>},
        {"user", roundTrip<User>},
        {"shop", [](const Json& j) { return Shop::read(j).toJson(); }},
        {"shop-table", roundTrip<ShopTable>},
        {"area", roundTrip<Area>},
        {"category", roundTrip<Category>},
        {"category-item", roundTrip<CategoryItem>},
        {"feedback-reason", roundTrip<FeedBackReason>},
        {"printer", roundTrip<PosPrinter>},
        {"app-info", roundTrip<AppInfo>},
        {"payment", roundTrip<Payment>},
        {"kitchen", roundTrip<Kitchen>},
        {"kitchen-order", roundTrip<KitchenOrder>},
        {"notification", roundTrip<PosNotification>},
        {"cash-shift", roundTrip<CashShift>},
        {"orders-report", [](const Json& j) { return OrdersReport::fromJson(j).toJson(); }},
    };
}

}  // namespace pos
