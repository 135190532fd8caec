#include "server/bill_check.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "core/error.h"
#include "core/sales_summary.h"
#include "core/user.h"

namespace pos::server {

namespace {

// The satang: amounts the devices and the server compute from the same lines may differ by
// their binary rounding, never by a satang.
constexpr double kSatang = 0.01;

std::string amount(double v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

bool differs(double a, double b) {
    return !(std::fabs(a - b) <= kSatang + 1e-9);
}

void refuse(const std::string& field, const std::string& why) {
    throw Error(field + " " + why);
}

// The unit price the catalogue asks for this line: its dish's price, and the catalogue's price
// of each option the line chose (an option the catalogue no longer has keeps the line's).
double cataloguePrice(const CartItem& line, const CategoryItem& dish) {
    CartItem probe = line;
    probe.price = dish.price;
    for (auto& o : probe.options) {
        for (const auto& d : dish.options)
            if (d.id == o.id) o.price = d.price;
    }
    return probe.getTotalPricePerEach();
}

// A line the stored bill holds as it is: the same dish, taken at the same moment, at the same
// price with the same options.
bool heldAlready(const CartItem& line, const std::optional<Order>& stored) {
    if (!stored) return false;
    for (const auto& s : stored->items)
        if (s.id == line.id && s.createTS == line.createTS && s.price == line.price &&
            s.options == line.options)
            return true;
    return false;
}

void checkCoupon(const Order& order, const BillRules& rules) {
    const Coupon& c = order.coupon;
    if (!(c.value > 0) || rules.mayLowerPrices || !rules.shopCoupons) return;
    if (rules.stored && rules.stored->coupon == c) return;
    for (const Coupon& s : rules.shopCoupons())
        if (s.code == c.code && s.distype == c.distype && !differs(s.value, c.value)) return;
    refuse("coupon", "\"" + c.code + "\" of " + amount(c.value) + (c.distype ? "%" : "") +
                         " is not one of the shop's coupons");
}

}  // namespace

bool mayLowerPrices(int level, const ShopSetting& setting) {
    return level < kStaff && setting.manager_override == 1;
}

void checkBill(const Order& order, const BillRules& rules) {
    for (std::size_t i = 0; i < order.items.size(); ++i) {
        const CartItem& line = order.items[i];
        const std::string at = "items[" + std::to_string(i) + "]";
        if (!std::isfinite(line.price) || line.price < 0) refuse(at + ".price", "must not be negative");
        if (line.qty < 0) refuse(at + ".qty", "must not be negative");
        // An option may take something off the dish ("no rice"), not more than the dish.
        for (std::size_t k = 0; k < line.options.size(); ++k)
            if (!std::isfinite(line.options[k].price))
                refuse(at + ".options[" + std::to_string(k) + "].price", "must be a number");
        if (line.getTotalPricePerEach() < 0) refuse(at + ".options", "take more off than the dish costs");
        if (rules.mayLowerPrices || !rules.catalogueItem || heldAlready(line, rules.stored)) continue;
        const auto dish = rules.catalogueItem(line.id);
        if (!dish) continue;
        const double wanted = cataloguePrice(line, *dish);
        if (line.getTotalPricePerEach() < wanted - kSatang)
            refuse(at + ".price", "is below the catalogue's " + amount(wanted) +
                                      ": selling below the catalogue needs the price override");
    }
    checkCoupon(order, rules);

    Order priced = order;
    priced.updateTotal(rules.shop);
    const struct {
        const char* field;
        double sent, computed;
    } pricing[] = {
        {"pricing.subTotal", order.pricing.subTotal, priced.pricing.subTotal},
        {"pricing.services_charge", order.pricing.services_charge, priced.pricing.services_charge},
        {"pricing.vat", order.pricing.vat, priced.pricing.vat},
        {"pricing.total", order.pricing.total, priced.pricing.total},
    };
    for (const auto& p : pricing)
        if (!std::isfinite(p.sent) || differs(p.sent, p.computed))
            refuse(p.field, "is " + amount(p.sent) + " but the bill's lines make " + amount(p.computed));

    double received = 0;
    for (std::size_t i = 0; i < order.payment.size(); ++i) {
        const OrderPayment& p = order.payment[i];
        if (!std::isfinite(p.recvAmount) || p.recvAmount < 0)
            refuse("payment[" + std::to_string(i) + "].recvAmount", "must not be negative");
        received += p.recvAmount;
    }
    if (!isPaidClose(order)) return;
    const double total = priced.pricing.total;
    if (total - received >= 1)
        refuse("payment.recvAmount",
               "is " + amount(received) + " in all, short of the total " + amount(total));
    // The devices write the change as the total less the last payment received (negative when
    // the customer gave more); a close paid in several parts may count them all, and other
    // writers give it the other sign.
    const double last = order.payment.back().recvAmount;
    const auto isChange = [&](double v) { return !differs(order.change, v) || !differs(order.change, -v); };
    if (!std::isfinite(order.change) || (!isChange(total - last) && !isChange(total - received)))
        refuse("change", "is " + amount(order.change) + " but the total less the amount received is " +
                             amount(total - last));
}

}  // namespace pos::server
