#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/json_read.h"
#include "core/shop.h"

namespace pos {

// An option offered for a line; `status` is true when chosen.
struct CartOption {
    std::int64_t id = -1;
    std::string name;
    double price = 0;
    bool status = false;

    static CartOption fromJson(const Json& j);
    Json toJson() const;
    // id " Name:" name " Price:" price " Status:" status
    std::string toString() const;

    bool operator==(const CartOption&) const = default;
};

// One line of an order.
struct CartItem {
    std::int64_t id = 0;
    std::int64_t categoryId = 0;
    std::string name;
    std::string labelname;
    std::string desc;
    std::string imageUrl;
    double price = 0;
    std::int64_t qty = 0;
    std::string note;
    std::int64_t chkcoupon = 0;
    std::int64_t productType = 0;
    std::vector<CartOption> options;
    std::string status = "update";  // "create", "change" or "update"
    bool isCache = false;           // in memory only
    std::int64_t kdsFinisted = 0;
    std::int64_t createTS = 0;  // ms since the epoch
    std::int64_t updateTS = 0;

    static CartItem fromJson(const Json& j, const ReadContext& ctx = {});
    Json toJson() const;
    std::string toString() const;

    // Unit price with the chosen options: single-choice lines (product type 1 or 2) with
    // options are priced by the chosen option alone.
    double getTotalPricePerEach() const;
    // Line total, written as "subTotal".
    double getTotalPrice() const { return getTotalPricePerEach() * double(qty); }
    // The part of the line total a coupon applies to.
    double getDiscountTotalPrice() const { return getTotalPricePerEach() * double(qty) * double(chkcoupon); }

    bool operator==(const CartItem&) const = default;
};

Json cartOptionsToJson(const std::vector<CartOption>& options);
Json cartItemsToJson(const std::vector<CartItem>& items);

}  // namespace pos
