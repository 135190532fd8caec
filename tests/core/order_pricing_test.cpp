/*
 * Checks how an order's lines, coupon, order type and shop settings become the amounts it charges.
 * Orders are built from the line() and option() fixtures, given a coupon and a delivery_method,
 * and priced by updateTotal(), whose results are read back from o.pricing and compared with
 * amounts worked out by hand. updateTotal() has to come after the last change to the order,
 * because the pricing fields hold what that call stored. The table tests build a fresh order or
 * line for each case, so nothing carries over from one to the next.
 */
#include <gtest/gtest.h>

#include "core/order.h"
#include "support/ordering_fixtures.h"

namespace pos {
namespace {

using testing::line;
using testing::option;
using testing::orderWith;

// Dish A plain, dish B with a chosen add-on and kept out of the coupon, dish C a
// single-choice dish priced by its chosen size.
Order menuExample() {
    // 2 * 115 = 230, all of it open to the coupon.
    CartItem a = line(1, 2, 115);
    a.chkcoupon = 1;
    CartItem b = line(2, 1, 80);
    b.productType = 3;
    // Only the chosen egg counts: 80 + 15 = 95. The line adds to the subtotal but not to the
    // amount the coupon works on.
    b.options = {option(21, "egg", 15, true), option(22, "cheese", 20, false)};
    CartItem c = line(3, 1, 0);
    c.productType = 2;
    c.chkcoupon = 1;
    // The chosen size replaces the line's price of 0, so this line is 60. The order is then 230 +
    // 95 + 60 = 385, of which 230 + 60 = 290 is eligible, and the 10 percent coupon takes 29.
    c.options = {option(31, "small", 40, false), option(32, "large", 60, true)};
    Order o = orderWith({a, b, c});
    o.coupon = Coupon{.name = "ten off", .code = "TEN", .value = 10, .distype = 1};
    return o;
}

// vatExclude 0 means the prices already hold the 7 percent VAT, 1 means it is added on top. The
// service charge is 10 percent, and it needs both the switch and a dine-in order.
ShopSetting settings(std::int64_t vatExclude, std::int64_t serviceEnable = 1) {
    ShopSetting s;
    s.vat = 7;
    s.vat_exclude = vatExclude;
    s.services_charge = 10;
    s.services_charge_enable = serviceEnable;
    return s;
}

// One order type and shop setting, with the amounts menuExample() must come to under them.
struct PricingCase {
    const char* name;
    std::int64_t vatExclude;
    std::int64_t serviceEnable;
    std::int64_t delivery;
    // beforeVat leaves the service charge out: 356 / 1.07 = 332.7103 with VAT in the prices, plain
    // 356 without.
    double beforeVat, serviceCharge, vat, total;
};

// 385 less 29 leaves 356, and dine in adds 35.6 to make 391.6. With VAT in the prices that is
// charged as 392, and the VAT is taken from the rounded figure. With VAT on top, 391.6 * 0.07 =
// 27.412 brings it to 419.012, charged as 419.01.
TEST(OrderPricing, WorkedExample) {
    const PricingCase cases[] = {
        // With VAT in the prices the VAT is the share of the charged total: 392 * 7 / 107.
        {"vat included, dine in", 0, 1, kDineIn, 332.7103, 33.2710, 25.6449, 392},
        {"vat excluded, dine in", 1, 1, kDineIn, 356, 35.6, 27.412, 419.01},
        {"vat included, take away", 0, 1, kTakeAway, 332.7103, 0, 23.2897, 356},  // 356 * 7 / 107
        {"vat excluded, take away", 1, 1, kTakeAway, 356, 0, 24.92, 380.92},
        {"vat excluded, delivery app", 1, 1, kDeliveryApp, 356, 0, 24.92, 380.92},
        {"service charge switched off", 1, 0, kDineIn, 356, 0, 24.92, 380.92},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Order o = menuExample();
        o.delivery_method = c.delivery;
        o.updateTotal(settings(c.vatExclude, c.serviceEnable));
        EXPECT_DOUBLE_EQ(o.getTotal(), 385);
        EXPECT_DOUBLE_EQ(o.getDiscountTotal(), 290);
        EXPECT_NEAR(o.getDiscountAmount(), 29, 1e-9);
        EXPECT_DOUBLE_EQ(o.pricing.subTotal, 385);
        // The expected parts are typed to four decimals, hence the tolerance of half the last
        // digit. The total is already rounded by updateTotal(), so it is compared without one.
        EXPECT_NEAR(o.pricing.subTotalBeforeVat, c.beforeVat, 5e-5);
        EXPECT_NEAR(o.pricing.services_charge, c.serviceCharge, 5e-5);
        EXPECT_NEAR(o.pricing.vat, c.vat, 5e-5);
        EXPECT_DOUBLE_EQ(o.pricing.total, c.total);
    }
}

// Covers a single line without an order around it. Chosen options add to the price for productType
// 3 but replace it for types 1 and 2, so the 99 of the iced case plays no part: 35 * 2 = 70.
TEST(OrderPricing, LinePrices) {
    struct Case {
        const char* name;
        std::int64_t productType;
        double price;
        std::vector<CartOption> options;
        std::int64_t qty, chkcoupon;
        // eligible is the whole line total when chkcoupon is 1 and zero when it is 0.
        double perEach, total, eligible;
    };
    const Case cases[] = {
        {"plain", 0, 115, {}, 2, 1, 115, 230, 230},
        {"add-ons add to the price",
         3,
         80,
         {option(1, "egg", 15, true), option(2, "ham", 20, true)},
         1,
         0,
         115,
         115,
         0},
        {"single choice priced by its option",
         1,
         99,
         {option(1, "hot", 30, false), option(2, "iced", 35, true)},
         2,
         1,
         35,
         70,
         70},
        {"single choice without options keeps its price", 2, 45, {}, 3, 1, 45, 135, 135},
        {"single choice with nothing chosen costs nothing",
         2,
         45,
         {option(1, "s", 10, false)},
         1,
         1,
         0,
         0,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CartItem l = line(1, c.qty, c.price);
        l.productType = c.productType;
        l.options = c.options;
        l.chkcoupon = c.chkcoupon;
        EXPECT_DOUBLE_EQ(l.getTotalPricePerEach(), c.perEach);
        EXPECT_DOUBLE_EQ(l.getTotalPrice(), c.total);
        EXPECT_DOUBLE_EQ(l.getDiscountTotalPrice(), c.eligible);
        EXPECT_DOUBLE_EQ(l.toJson()["subTotal"].get<double>(), c.total);
    }
}

// A coupon takes at most what its lines are worth, so the total never goes below zero and
// the discount shown is the discount taken.
TEST(OrderPricing, CouponsAreHeldWithinTheEligibleAmount) {
    // distype 0 is a fixed amount, 1 and 2 are percentages. The 150 with distype 2 shows this: as
    // a fixed amount it would fit within 290 and be taken as 150, but as a percentage it is held
    // at 290.
    struct Case {
        const char* name;
        bool withLines;
        bool eligible;
        Coupon coupon;
        double discount, total;
    };
    // Take away, VAT excluded: total = (385 - discount) * 1.07, rounded to cents.
    const Case cases[] = {
        {"no coupon", true, true, Coupon{}, 0, 411.95},
        {"fixed within the eligible amount", true, true, Coupon{.value = 30, .distype = 0}, 30, 379.85},
        {"fixed above the eligible amount", true, true, Coupon{.value = 500, .distype = 0}, 290, 101.65},
        {"fixed with no eligible line", true, false, Coupon{.value = 50, .distype = 0}, 0, 411.95},
        {"fixed on an empty order", false, false, Coupon{.value = 50, .distype = 0}, 0, 0},
        {"negative fixed value", true, true, Coupon{.value = -20, .distype = 0}, 0, 411.95},
        {"percent above 100", true, true, Coupon{.value = 150, .distype = 2}, 290, 101.65},
        {"negative percent", true, true, Coupon{.value = -10, .distype = 1}, 0, 411.95},
        {"percent on an empty order", false, false, Coupon{.value = 10, .distype = 1}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Order o = c.withLines ? menuExample() : orderWith({});
        // Clearing the flag on every line leaves the subtotal at 385 but nothing for the coupon to
        // work on.
        if (!c.eligible)
            for (auto& l : o.items) l.chkcoupon = 0;
        o.coupon = c.coupon;
        o.delivery_method = kTakeAway;
        o.updateTotal(settings(1));
        EXPECT_NEAR(o.getDiscountAmount(), c.discount, 1e-9);
        EXPECT_DOUBLE_EQ(o.pricing.total, c.total);
        EXPECT_GE(o.pricing.total, 0);
    }
}

// Every line is eligible, so 100 percent takes the full 2 * 115 + 60 = 290 and leaves no base for
// VAT or service charge in either VAT mode.
TEST(OrderPricing, FullPercentCouponLeavesNothingToPay) {
    Order o = orderWith({line(1, 2, 115), line(2, 1, 60)});
    for (auto& l : o.items) l.chkcoupon = 1;
    o.coupon = Coupon{.value = 100, .distype = 1};
    for (std::int64_t vatExclude : {0, 1}) {
        SCOPED_TRACE(vatExclude);
        // The same order is priced twice, so the second call must replace the first result, not
        // add to it.
        o.updateTotal(settings(vatExclude));
        EXPECT_DOUBLE_EQ(o.pricing.subTotal, 290);
        EXPECT_DOUBLE_EQ(o.getDiscountAmount(), 290);
        EXPECT_DOUBLE_EQ(o.pricing.vat, 0);
        EXPECT_DOUBLE_EQ(o.pricing.services_charge, 0);
        EXPECT_DOUBLE_EQ(o.pricing.total, 0);
    }
}

// Halves go away from zero: to the whole baht when VAT is included, to the satang when added.
TEST(OrderPricing, TotalsRoundHalvesAwayFromZero) {
    struct Case {
        double price;
        std::int64_t vatExclude;
        double total;
    };
    // 2.5, 3.5, 0.125 and 0.375 are exact in binary, so they are true halves. Rounding to even
    // would give 2 for 2.5 and 0.12 for 0.125.
    const Case cases[] = {
        {2.5, 0, 3},      {3.5, 0, 4},      {391.4, 0, 391},      {391.6, 0, 392},
        {0.125, 1, 0.13}, {0.375, 1, 0.38}, {419.012, 1, 419.01},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.price);
        Order o = orderWith({line(1, 1, c.price)});
        ShopSetting s = settings(c.vatExclude, 0);
        // With no VAT and no service charge the price reaches the rounding step unchanged.
        s.vat = 0;
        o.updateTotal(s);
        EXPECT_DOUBLE_EQ(o.pricing.total, c.total);
    }
}

TEST(OrderPricing, EmptyOrderIsFree) {
    Order o = orderWith({});
    // A stale total, to show that pricing an empty order resets the fields and does not just leave
    // them alone.
    o.pricing.total = 99;
    o.updateTotal(settings(0));
    EXPECT_EQ(o.pricing, OrderPricing{});
}

}  // namespace
}  // namespace pos
