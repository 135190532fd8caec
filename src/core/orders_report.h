#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/json_read.h"

namespace pos {

// Takings of one payment method.
struct PaymentMethod {
    std::string method;  // required on read; kept so a written report reads back
    std::string methodName;
    double price = 0;  // a number or a numeric text; 0 when unreadable

    // Fails when "methodName" or "method" is missing or not a text, or "totalItem" is
    // present and not an integer.
    static PaymentMethod fromJson(const Json& j);
    Json toJson() const;

    bool operator==(const PaymentMethod&) const = default;
};

// Bills closed without payment, by reason and method.
struct PaymentMethodClosePay {
    std::string closepay;
    std::string methodName;
    double price = 0;  // as PaymentMethod's

    // Fails when a text key holds another kind or "totalItem" is present and not an integer.
    static PaymentMethodClosePay fromJson(const Json& j);
    Json toJson() const;

    bool operator==(const PaymentMethodClosePay&) const = default;
};

struct ItemsSold {
    std::string name;
    std::int64_t qty = 0;
    std::string categoryName;

    // Never fails: an entry that cannot be read is the empty ItemsSold.
    static ItemsSold fromJson(const Json& j);
    Json toJson() const;

    bool operator==(const ItemsSold&) const = default;
};

// The server's sales report for an area and a time range.
struct OrdersReport {
    std::vector<PaymentMethod> summary;
    std::vector<PaymentMethodClosePay> notPaid;
    std::vector<ItemsSold> itemsSold;  // in the server's order, grouped by category
    double totalVat = 0;
    double totalServiceCharge = 0;
    double discount = 0;
    double total = 0;
    std::int64_t orderItem = 0;  // number of orders

    // Fails when "summary", "notPaid" or an amount is missing or unreadable. "itemsSold" is
    // read until its first entry that is not an object; a missing or non-list value gives
    // no items. An "orderItem" of the wrong kind reads as 0. `itemsError`, when given, receives why the item
    // list stopped early.
    static OrdersReport fromJson(const Json& j, std::string* itemsError = nullptr);
    Json toJson() const;

    static OrdersReport initEmpty() { return {}; }
    // Sum of the quantities of all items sold.
    std::int64_t totalItemsSold() const;

    bool operator==(const OrdersReport&) const = default;
};

}  // namespace pos
