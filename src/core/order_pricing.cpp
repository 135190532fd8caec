#include <algorithm>
#include <cmath>

#include "core/order.h"

namespace pos {

namespace {

// Halves go away from zero, as a cashier rounds.
double roundToUnit(double v) {
    return std::round(v);
}
double roundToCents(double v) {
    return std::round(v * 100) / 100;
}

// The discount a coupon takes from the eligible amount. The formulas are written as the
// amounts were always computed, so totals stay identical to the last digit; only the coupon
// value is held within what it can take.
double couponDiscount(const Coupon& coupon, double eligible) {
    const double cap = std::max(eligible, 0.0);
    if (coupon.distype == 0) {
        const double value = std::clamp(coupon.value, 0.0, cap);
        return cap - (cap - value);
    }
    const double percent = std::clamp(coupon.value, 0.0, 100.0);
    return cap - cap * (1 - percent / 100);
}

}  // namespace

double Order::getTotal() const {
    double sum = 0;
    for (const auto& l : items) sum += l.getTotalPrice();
    return sum;
}

double Order::getDiscountTotal() const {
    double sum = 0;
    for (const auto& l : items) sum += l.getDiscountTotalPrice();
    return sum;
}

double Order::getDiscountAmount() const {
    return couponDiscount(coupon, getDiscountTotal());
}

void Order::updateTotal(const ShopSetting& shop) {
    const double subTotal = getTotal();
    const double afterDiscount = subTotal - getDiscountAmount();
    const bool vatIncluded = shop.vat_exclude == 0;
    const double beforeVat = vatIncluded ? afterDiscount / (100 + shop.vat) * 100 : afterDiscount;
    const double serviceCharge = beforeVat * (shop.services_charge / 100) *
                                 double(shop.services_charge_enable) *
                                 (delivery_method == kDineIn ? 1.0 : 0.0);
    const double vat = (beforeVat + serviceCharge) * (shop.vat / 100);

    pricing.subTotal = subTotal;
    pricing.subTotalBeforeVat = beforeVat;
    pricing.services_charge = serviceCharge;
    pricing.total = vatIncluded ? roundToUnit(beforeVat + serviceCharge + vat)
                                : roundToCents(afterDiscount + serviceCharge + vat);
    // With VAT in the prices the bill states the VAT the customer pays: the share of the charged
    // (whole-baht) total, not of the amount before it was rounded, so that receipts and the
    // output-tax report file the shop's rate.
    pricing.vat = vatIncluded ? pricing.total * shop.vat / (100 + shop.vat) : vat;
}

}  // namespace pos
