#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/cart_item.h"
#include "core/catalog.h"
#include "core/json_read.h"

namespace pos {

struct Order;

// Reading rules of the kitchen records: numbers must be JSON integers and texts JSON
// strings (2.0 or "3" fail); a missing or null key takes the field's default.

// One line of a kitchen order.
struct KitchenItem {
    std::int64_t id = 0;       // the order line's id
    std::int64_t status = -1;  // 0 to cook, 1 done
    std::string name;
    std::int64_t qty = 0;
    std::int64_t productType = 0;
    std::string note;
    std::int64_t createTS = 0;  // ms since the epoch
    std::int64_t updateTS = 0;
    // The chosen options as the cook reads them (CartItem::optionNames), "options": a list of
    // texts. Written only when there is one, so records without options read as before.
    std::vector<std::string> options;

    static KitchenItem fromJson(const Json& j);
    Json toJson() const;  // the eight keys, and "options" when there are some
    void setStatus(std::int64_t value, std::int64_t nowMs);

    // Every line, in order, at status 0, with its chosen options; prices are not carried.
    static std::vector<KitchenItem> fromCartItem(const std::vector<CartItem>& lines);

    bool operator==(const KitchenItem&) const = default;
};

// Ascending indexes of the items whose productType is one of `types`.
std::vector<std::size_t> getKitchenItemsIndexByType(const std::vector<KitchenItem>& items,
                                                    const std::vector<std::int64_t>& types);

// One order as the kitchen sees it.
struct KitchenOrder {
    std::int64_t id = 0;       // the order's id; not written when negative
    std::int64_t status = -1;  // 0 to cook, 1 finished
    std::string areaName;
    ShopTable table;
    std::vector<KitchenItem> items;
    std::int64_t createTS = 0;  // ms since the epoch
    std::int64_t updateTS = 0;

    // Fails without a "table" object or an "items" list; an item that cannot be read
    // empties the item list and the order is kept.
    static KitchenOrder fromJson(const Json& j);
    Json toJson() const;
    void setStatus(std::int64_t value, std::int64_t nowMs);

    // The order at status 0 with all its lines, built at `nowMs`.
    static KitchenOrder fromOrder(const Order& order, std::int64_t nowMs);

    bool operator==(const KitchenOrder&) const = default;
};

// The shop's kitchen record.
struct Kitchen {
    std::int64_t id = 0;  // not written when negative
    std::int64_t shopId = 0;
    std::vector<KitchenOrder> orders;

    // Fails when "id" or "shopId" is not an integer or "orders" not a list; an order that
    // cannot be read empties the whole order list and the record is kept.
    static Kitchen fromJson(const Json& j);
    Json toJson() const;

    // The empty record of a shop (-1 when no shop is loaded).
    static Kitchen init(std::optional<std::int64_t> currentShopId);

    // Replaces the first order with the same id in place, or appends the entry.
    void putOrder(const KitchenOrder& entry);

    bool operator==(const Kitchen&) const = default;
};

}  // namespace pos
