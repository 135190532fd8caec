#pragma once

// The money rows of a bill, computed once from its lines, its coupon and its stored pricing
// block, and read by every slip and every screen, so that what a customer, a cashier and an
// auditor see is the same and can be followed:
//
//   lines -> Subtotal (their sum) - Discount + Service charge [+ VAT] [+ Rounding] = Total
//
// Each counted row is a figure of its own in satang; the total is the amount charged and the
// rounding row takes up whatever the whole-baht (or satang) rounding of that total added. The
// rows after the total (value before VAT, VAT included) say what the total holds and are not
// added again.
//
// Bases: `asSold` shows the shop's own prices (without VAT on a VAT-excluded shop, the VAT then
// a counted row); `vatInclusive` shows every line, the discount and the service charge with their
// VAT, as an abbreviated tax invoice must, whatever the shop's VAT mode.

#include <cstdint>
#include <string>
#include <vector>

#include "core/order.h"
#include "core/shop.h"

namespace pos {

// Money in satang (hundredths of a baht), halves away from zero. Sums of printed amounts are
// made in satang so that the lines a customer adds up give exactly the printed total.
std::int64_t toSatang(double amount);
inline double fromSatang(std::int64_t satang) {
    return double(satang) / 100.0;
}

enum class PriceBasis { asSold, vatInclusive };

enum class MoneyRowKind {
    subtotal,
    discount,  // printed as a positive amount and subtracted
    serviceCharge,
    vat,  // counted: added on top of the prices
    rounding,
    total,
    beforeVat,    // part of the total: the value without VAT
    vatIncluded,  // part of the total: the VAT it holds
};

struct MoneyRow {
    MoneyRowKind kind;
    std::int64_t satang = 0;
    // The sign with which the row adds to the total: +1, -1 for the discount, 0 for the total
    // itself and for the rows that only say what the total holds.
    int sign() const;
};

struct MoneyRows {
    PriceBasis basis = PriceBasis::asSold;
    bool sale = true;        // false for a close without payment: no service charge, no VAT
    double vatRate = 0;      // percent
    double serviceRate = 0;  // percent
    std::vector<MoneyRow> rows;

    // The row of that kind, or nullptr when the bill has none.
    const MoneyRow* find(MoneyRowKind kind) const;
    std::int64_t total() const;
};

// The price shown for a line on this basis, in satang: the line total, with its VAT on a
// VAT-excluded shop when the basis is vatInclusive.
std::int64_t linePrice(const CartItem& line, const ShopSetting& shop, PriceBasis basis);

// The rows of `order` (its lines as they will be listed, so group them first where the slip
// groups them). A close without payment charges nothing: its rows are the lines less the
// discount. The service-charge row shows on dine-in bills while the charge is switched on (a zero
// charge included, so the customer sees it was not added); the discount row while a coupon is set.
MoneyRows moneyRows(const Order& order, const ShopSetting& shop, bool serviceChargeEnabled,
                    PriceBasis basis = PriceBasis::asSold);

// The label of a row, Thai and English. `coupon` names the discount ("ส่วนลด 10%").
struct MoneyRowLabel {
    std::string thai;
    std::string english;
};
MoneyRowLabel moneyRowLabel(MoneyRowKind kind, const MoneyRows& rows, const Coupon& coupon);
// What the customer gave and got back, below the total.
inline const MoneyRowLabel kReceivedLabel{"รับเงิน", "Received"};
inline const MoneyRowLabel kChangeLabel{"เงินทอน", "Change"};
// The label in the app's language ("th", "en", "kh"/"km"; other languages read English).
std::string moneyRowLabel(MoneyRowKind kind, const MoneyRows& rows, const Coupon& coupon,
                          const std::string& language);

// The one money text of every screen and slip: "1,234.50 ฿", the symbol after the amount (no
// symbol, no space when the shop's currency has none); a negative amount keeps its minus sign.
std::string moneyText(double amount, const std::string& currencySymbol);

}  // namespace pos
