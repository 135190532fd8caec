#pragma once

// The sales report's arithmetic over the bills closed in a period: takings by payment method,
// bills closed without payment by reason and method, the items sold by category, and the sums.
// The server answers it as the report; the figures are rounded to the cent only at the end, so
// the sum of many bills does not drift by their rounding.
//
// Rules: the payment that settles a bill is its last one with a method (not the placeholder
// "Empty"), else its first. A bill whose settling payment has a close reason other than
// "normal" was closed without payment: it counts under that reason and method with the food's
// value (after the discount, before VAT, without service charge) and is left out of every other
// sum and of the items sold. The discount is the one the till took off the bill (never above the
// eligible amount), not the coupon's face value. Methods and reasons are listed in the order they
// are first met; items sold are ordered by their category's position (unknown categories last,
// then by category id), and in the order first met inside a category.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/json_read.h"
#include "core/order.h"
#include "core/shop.h"

namespace pos {

// The names the report shows beside the ids the bills hold.
struct ReportNames {
    struct Category {
        std::string name;
        std::int64_t position = 0;
    };
    std::map<std::string, std::string> methods;  // payment method -> its name
    std::map<std::int64_t, Category> categories;
};

struct SalesSummary {
    struct ByMethod {
        std::string closepay;  // the reason, for bills closed without payment; empty in `summary`
        std::string method;
        std::string methodName;  // the shop's name of the method, else the method itself
        double price = 0;
        std::int64_t count = 0;  // bills
        double discount = 0;
        bool operator==(const ByMethod&) const = default;
    };
    struct Sold {
        std::string name;
        std::int64_t qty = 0;
        std::string categoryName;  // empty for a category the shop no longer has
        double price = 0;
        bool operator==(const Sold&) const = default;
    };
    std::vector<ByMethod> summary;  // paid bills
    std::vector<ByMethod> notPaid;  // bills closed without payment
    std::vector<Sold> itemsSold;
    double totalVat = 0;
    double totalServiceCharge = 0;
    double discount = 0;
    double total = 0;
    std::int64_t orderItem = 0;  // paid bills

    // The server's report answer, keys in its order.
    Json toJson() const;
    bool operator==(const SalesSummary&) const = default;
};

// The payment that settled the bill (see above); null when it has none.
const OrderPayment* settlingPayment(const Order& o);
// Closed, and settled by a payment with a method and no close reason: a sale.
bool isPaidClose(const Order& o);

// Sums bills one at a time, so a long period need not be held in memory at once.
class SalesSummarizer {
public:
    explicit SalesSummarizer(ShopSetting setting) : setting_(std::move(setting)) {}
    // Counts one closed bill.
    void add(const Order& o);
    // The report so far, figures to the cent.
    SalesSummary result(const ReportNames& names) const;

private:
    struct Sum {
        double price = 0, discount = 0;
        std::int64_t count = 0;
    };
    struct Sold {
        std::int64_t categoryId;
        std::string name;
        std::int64_t qty = 0;
        double price = 0;
        std::size_t firstSeen;
    };
    ShopSetting setting_;
    std::vector<std::pair<std::string, Sum>> byMethod_;                         // first-seen order
    std::vector<std::pair<std::pair<std::string, std::string>, Sum>> notPaid_;  // (closepay, method)
    std::vector<Sold> sold_;
    double vat_ = 0, service_ = 0, discount_ = 0, total_ = 0;
    std::int64_t orders_ = 0;
};

// The report of the given closed bills, in their order.
SalesSummary summarize(const std::vector<Order>& orders, const ReportNames& names,
                       const ShopSetting& setting);

}  // namespace pos
