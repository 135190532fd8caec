/*
 * Builds cart lines, options and an order on a fixed table, and gives edits a caller-chosen clock
 * and a fixed staff user, so expected values never depend on the real time.
 */
#pragma once

// Small builders for order lines, so each test states only what it is about.

#include <cstdint>
#include <string>
#include <vector>

#include "core/cart_item.h"
#include "core/order.h"

namespace pos::testing {

// The name and picture address are derived from the id: id 7 becomes "dish 7" with a picture
// ending in 7.jpg.
inline CartItem line(std::int64_t id, std::int64_t qty, double price, std::string note = {},
                     std::int64_t createTS = 1000, std::string status = "update") {
    CartItem c;
    c.id = id;
    c.name = "dish " + std::to_string(id);
    c.imageUrl = "https://img.example/" + std::to_string(id) + ".jpg";
    c.qty = qty;
    c.price = price;
    c.note = std::move(note);
    c.createTS = createTS;
    c.updateTS = createTS;
    c.status = std::move(status);
    return c;
}

inline CartOption option(std::int64_t id, std::string name, double price, bool chosen) {
    return CartOption{id, std::move(name), price, chosen};
}

inline Order orderWith(std::vector<CartItem> items) {
    Order o = Order::init(-1, ShopTable{.id = 4, .areaId = 1, .name = "T4"}, "Hall");
    // Replaces the item list as a whole, so lines sharing an id stay separate.
    o.items = std::move(items);
    return o;
}

inline EditContext editAt(std::int64_t now, ShopSetting shop = {}) {
    return EditContext{now, User{.id = 12, .shopId = 3, .name = "Somchai", .role = "staff"}, shop};
}

}  // namespace pos::testing
