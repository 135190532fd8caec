#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/cart_item.h"
#include "core/catalog.h"
#include "core/json_read.h"
#include "core/shop.h"
#include "core/user.h"

namespace pos {

struct OrderPricing {
    double subTotal = 0;
    double total = 0;
    double subTotalBeforeVat = 0;  // derived, never written
    double vat = 0;
    double services_charge = 0;

    // subTotalBeforeVat follows the shop settings (defaults when ctx.shop is null).
    static OrderPricing fromJson(const Json& j, const ReadContext& ctx = {});
    Json toJson() const;
    static double beforeVat(double subTotal, const ShopSetting& s);

    bool operator==(const OrderPricing&) const = default;
};

struct OrderPayment {
    std::string method;
    std::int64_t deliveryMethod = 3;
    std::string name;
    std::string gateWay;
    bool keypadEnable = false;
    double recvAmount = 0;
    std::string closepay;  // "normal", or the reason of a close without payment

    static OrderPayment fromJson(const Json& j);
    Json toJson() const;  // method, recvAmount, closepay only

    bool operator==(const OrderPayment&) const = default;
};

struct Coupon {
    std::string name;
    std::string code;
    double value = 0;
    std::int64_t distype = 0;  // 0: fixed amount; otherwise percent

    static Coupon fromJson(const Json& j);
    Json toJson() const;

    bool operator==(const Coupon&) const = default;
};

std::vector<Coupon> couponsFromJson(const Json& arr);

struct OrderLog {
    User staff;
    std::string note;
    std::int64_t timeStamp = 0;  // ms since the epoch

    static OrderLog fromJson(const Json& j);
    Json toJson() const;
};

// Delivery methods (order types).
enum DeliveryMethod : int { kDeliveryApp = 1, kTakeAway = 2, kDineIn = 3 };

struct Order {
    std::int64_t id = -1;
    std::string areaName;
    ShopTable table;
    std::vector<OrderLog> logs;
    std::vector<CartItem> items;
    OrderPricing pricing;
    std::int64_t delivery_method = kDineIn;
    Coupon coupon;
    std::vector<OrderPayment> payment;
    double change = 0;
    std::string notebill;
    std::string status = "close";  // "active" or "close"

    static Order fromJson(const Json& j, const ReadContext& ctx = {});
    Json toJson() const;

    // A new active order: no lines or logs, zero pricing, dine in, and one empty payment.
    static Order init(std::int64_t id, const ShopTable& table, const std::string& areaName);
    // An independent copy through JSON, so it looks exactly as a stored copy would.
    static Order reNew(const Order& order, const ReadContext& ctx = {});
    static std::vector<Order> reNew(const std::vector<Order>& orders, const ReadContext& ctx = {});

    // Only the requested keys, in the requested order; unknown keys are skipped.
    Json toCustomJson(const std::vector<std::string>& keys) const;
    // Copies the given keys' fields from `map` read as an order; other keys are ignored.
    void updateByKeys(const std::vector<std::string>& keys, const Json& map, const ReadContext& ctx = {});

    std::string toString() const;

    // "active" -> 0, "close" -> 1, anything else null.
    Json statusJson() const;
};

std::vector<Order> ordersFromJson(const Json& arr, const ReadContext& ctx = {});

}  // namespace pos
