/*
 * Turns an order and the shop's VAT and service settings into a list of satang figures. moneyRows
 * keeps a running sum while it appends rows: the lines come first, then the coupon, then the
 * stored service charge and VAT. The stored total is compared with that sum and the difference
 * becomes a row of its own. Labels are made separately, from the rates kept in the result.
 */
#include "core/money_rows.h"

#include <cmath>

#include "core/format.h"

namespace pos {

namespace {

// The first payment alone decides, and its reason is compared without surrounding blanks, so "
// normal " counts as a sale. No payment or a blank reason counts as one too.
bool normalClose(const Order& order) {
    if (order.payment.empty()) return true;
    const std::string& reason = order.payment.front().closepay;
    const auto b = reason.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return true;
    return reason.substr(b, reason.find_last_not_of(" \t\r\n") - b + 1) == "normal";
}

// What a price of this shop is multiplied by to be shown on `basis`.
double shownFactor(const ShopSetting& shop, PriceBasis basis) {
    return shop.vat_exclude != 0 && basis == PriceBasis::vatInclusive ? (100 + shop.vat) / 100 : 1.0;
}

std::string rateText(double percent) {
    return numberFormat(percent) + "%";
}

}  // namespace

std::int64_t toSatang(double amount) {
    // A stored amount such as 52.165 is 52.164999... in binary; the nudge lets its half go up
    // as the printed figure says it should.
    const double scaled = amount * 100.0;
    // The nudge takes the sign of the amount, so -52.165 becomes -5217 just as 52.165 becomes
    // 5217.
    return std::int64_t(std::llround(scaled + (scaled >= 0 ? 1e-7 : -1e-7)));
}

// Adding sign() times satang over the rows moneyRows made gives the total row, so a new counted
// kind needs a case here; the default would leave it out.
int MoneyRow::sign() const {
    switch (kind) {
        case MoneyRowKind::discount:
            return -1;
        case MoneyRowKind::subtotal:
        case MoneyRowKind::serviceCharge:
        case MoneyRowKind::vat:
        case MoneyRowKind::rounding:
            return 1;
        default:
            return 0;
    }
}

const MoneyRow* MoneyRows::find(MoneyRowKind kind) const {
    for (const auto& r : rows)
        if (r.kind == kind) return &r;
    return nullptr;
}

std::int64_t MoneyRows::total() const {
    const MoneyRow* t = find(MoneyRowKind::total);
    return t ? t->satang : 0;
}

// Rounding happens per line, not on the sum: two lines of 10.005 give 1001 each and a subtotal of
// 2002, while their sum 20.01 would give 2001.
std::int64_t linePrice(const CartItem& line, const ShopSetting& shop, PriceBasis basis) {
    return toSatang(line.getTotalPrice() * shownFactor(shop, basis));
}

MoneyRows moneyRows(const Order& order, const ShopSetting& shop, bool serviceChargeEnabled,
                    PriceBasis basis) {
    MoneyRows r;
    r.basis = basis;
    r.vatRate = shop.vat;
    r.serviceRate = shop.services_charge;
    r.sale = normalClose(order);
    const bool vatInPrices = shop.vat_exclude == 0;
    const double factor = shownFactor(shop, basis);
    const auto push = [&](MoneyRowKind kind, std::int64_t satang) { r.rows.push_back({kind, satang}); };

    std::int64_t chain = 0;
    for (const auto& line : order.items) chain += linePrice(line, shop, basis);
    push(MoneyRowKind::subtotal, chain);
    if (order.coupon.value > 0) {
        const std::int64_t discount = toSatang(order.getDiscountAmount() * factor);
        push(MoneyRowKind::discount, discount);
        chain -= discount;
    }
    // Leaves before order.pricing is read, so a charge, VAT or total stored there cannot enter the
    // rows of an unpaid close.
    if (!r.sale) {
        push(MoneyRowKind::total, chain);
        return r;
    }

    // The service charge is computed on the value without VAT and bears VAT itself: on a basis
    // that shows VAT-inclusive prices it is shown with its VAT too.
    const double serviceFactor = vatInPrices ? (100 + shop.vat) / 100 : factor;
    const std::int64_t service = toSatang(order.pricing.services_charge * serviceFactor);
    if (service != 0 || (order.delivery_method == kDineIn && serviceChargeEnabled)) {
        push(MoneyRowKind::serviceCharge, service);
        chain += service;
    }
    const std::int64_t vat = toSatang(order.pricing.vat);
    // VAT is counted only where the prices shown lack it; in the other cases the lines already
    // carry it and a counted row would add it twice.
    const bool vatOnTop = !vatInPrices && basis == PriceBasis::asSold;
    if (vatOnTop && (vat != 0 || shop.vat != 0)) {
        push(MoneyRowKind::vat, vat);
        chain += vat;
    }
    const std::int64_t total = toSatang(order.pricing.total);
    // With rows adding up to 10743 and a charged total of 10700 the row is -43; it can also be
    // positive, and equal figures give no row.
    if (total != chain) push(MoneyRowKind::rounding, total - chain);
    push(MoneyRowKind::total, total);
    if (!vatOnTop && shop.vat != 0) {
        // Taken by subtraction, so these two rows add up to the total exactly: 10700 with a VAT of
        // 700 leaves 10000.
        push(MoneyRowKind::beforeVat, total - vat);
        push(MoneyRowKind::vatIncluded, vat);
    }
    return r;
}

MoneyRowLabel moneyRowLabel(MoneyRowKind kind, const MoneyRows& rows, const Coupon& coupon) {
    const std::string vat = rateText(rows.vatRate);
    switch (kind) {
        case MoneyRowKind::subtotal:
            return {"รวมเงิน", "Subtotal"};
        case MoneyRowKind::discount:
            if (coupon.distype != 0) {
                const std::string pct = rateText(coupon.value);
                return {"ส่วนลด " + pct, "Discount " + pct};
            }
            return {"ส่วนลด", "Discount"};
        case MoneyRowKind::serviceCharge:
            return {"ค่าบริการ " + rateText(rows.serviceRate), "Service charge " + rateText(rows.serviceRate)};
        case MoneyRowKind::vat:
            return {"ภาษีมูลค่าเพิ่ม " + vat, "VAT " + vat};
        case MoneyRowKind::rounding:
            return {"ปัดเศษ", "Rounding"};
        case MoneyRowKind::total:
            return {"ยอดสุทธิ", "Total"};
        case MoneyRowKind::beforeVat:
            return {"มูลค่าก่อนภาษี", "Value before VAT"};
        case MoneyRowKind::vatIncluded:
            return {"ภาษีมูลค่าเพิ่ม " + vat + " (รวมในราคาแล้ว)", "VAT " + vat + " included"};
    }
    return {};
}

std::string moneyRowLabel(MoneyRowKind kind, const MoneyRows& rows, const Coupon& coupon,
                          const std::string& language) {
    MoneyRowLabel l = moneyRowLabel(kind, rows, coupon);
    return language == "th" ? l.thai : l.english;
}

std::string moneyText(double amount, const std::string& currencySymbol) {
    const std::string digits = numberFormat2Digit(amount);
    return currencySymbol.empty() ? digits : digits + " " + currencySymbol;
}

}  // namespace pos
