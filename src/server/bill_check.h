#pragma once

// The server's own look at a bill a device writes. Devices compute a bill's pricing, payment
// and change themselves; stored as sent, a waiter's token could close a 1,000-baht meal as a
// 1-baht sale and the reports would add it up. So the server prices the bill again from its
// lines with the core pricing the devices use (Order::updateTotal) and the shop's settings, and
// refuses what contradicts it beyond the satang rounding, naming the field:
// - a line: a negative price or quantity, options that take more off than the dish costs; a
//   unit price below the catalogue's for the same dish and options (a dish deleted from the
//   menu is priced as it was when deleted), unless the user may change prices; a line the bill
//   already held as stored passed when it was stored and keeps its price (the menu may have
//   changed since);
// - the coupon: a discount is one of the shop's coupons, code, value and kind, or the one the
//   stored bill already had;
// - pricing: subTotal, services_charge, vat and total as the lines, the coupon and the order
//   type make them;
// - a paid close: the amounts received cover the total (short by less than 1 baht, as the
//   till lets a cashier take a satang-rounded amount), and the change is the total less what
//   was received (the devices' sign, or the other).
// Failures are pos::Error (answered 422) with the field's name first.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/catalog.h"
#include "core/order.h"
#include "core/shop.h"

namespace pos::server {

struct BillRules {
    ShopSetting shop;
    // The user may sell below the catalogue's price (the devices offer it from cashier level
    // up when the shop allows the override).
    bool mayLowerPrices = false;
    // The catalogue's dish of an item id (or the dish as it was when it was deleted), if any.
    std::function<std::optional<CategoryItem>(std::int64_t itemId)> catalogueItem;
    // The shop's coupons.
    std::function<std::vector<Coupon>()> shopCoupons;
    // The bill as stored before this write (none for a new bill).
    std::optional<Order> stored;
};

// Whether a user of `level` may sell below the catalogue's price in a shop with `setting`.
bool mayLowerPrices(int level, const ShopSetting& setting);

void checkBill(const Order& order, const BillRules& rules);

}  // namespace pos::server
