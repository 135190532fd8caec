// The money lines of every receipt add up to its total, whatever the bill.
#include <cstdlib>
#include <random>

#include <gtest/gtest.h>

#include "core/receipt_facts.h"
#include "support/ordering_fixtures.h"
#include "support/receipt_reading.h"
#include "support/slip_fixtures.h"

namespace pos {
namespace {

using namespace pos::testing;

struct RandomBill {
    Order order;
    ShopSetting setting;
    bool serviceChargeEnabled = false;
    std::string what;  // for the failure message
};

// A priced bill: 1-6 lines (some with options, some out of the coupon), prices with satang,
// no coupon, a fixed one or a percent one, either VAT mode, service charge on or off, any order
// type; paid in cash, closed without payment (a staff meal), or not paid yet.
RandomBill randomBill(std::mt19937& rng) {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    RandomBill b;
    b.setting.vat_exclude = pick(0, 1);
    b.setting.vat = pick(0, 3) == 0 ? 10 : 7;
    b.setting.services_charge_enable = pick(0, 1);
    b.setting.services_charge = pick(0, 1) ? 10 : 5;
    b.serviceChargeEnabled = b.setting.services_charge_enable != 0;
    std::vector<CartItem> items;
    const int n = pick(1, 6);
    for (int i = 0; i < n; ++i) {
        CartItem c = line(100 + i, pick(1, 5), pick(5, 900) + pick(0, 3) * 0.25);
        c.labelname = "Dish " + std::to_string(i);
        c.chkcoupon = pick(0, 3) == 0 ? 0 : 1;
        if (pick(0, 2) == 0) c.options.push_back(option(1, "Extra", pick(5, 40) + 0.5, true));
        items.push_back(c);
    }
    b.order = orderWith(items);
    b.order.id = pick(1, 99999);
    b.order.delivery_method = pick(1, 3);
    switch (pick(0, 2)) {
        case 1:
            b.order.coupon = Coupon{"Fixed", "F", double(pick(1, 300)), 0};
            break;
        case 2:
            b.order.coupon = Coupon{"Percent", "P", double(pick(1, 50)), 1};
            break;
        default:
            break;
    }
    b.order.updateTotal(b.setting);
    switch (pick(0, 3)) {
        case 0:
            b.order.payment = {OrderPayment{.method = "cash", .recvAmount = 0, .closepay = "Staff meal"}};
            break;
        case 1:
            break;
        default:
            b.order.payment = {OrderPayment{.method = "cash",
                                            .recvAmount = std::ceil(b.order.pricing.total) + pick(0, 500),
                                            .closepay = "normal"}};
            b.order.invoiceNo = "7-" + std::to_string(pick(1, 999999));
    }
    b.what = "vat_exclude " + std::to_string(b.setting.vat_exclude) + ", vat " +
             std::to_string(b.setting.vat) + ", charge " + std::to_string(b.setting.services_charge_enable) +
             ", method " + std::to_string(b.order.delivery_method) + ", coupon " +
             std::to_string(b.order.coupon.distype) + "/" + std::to_string(b.order.coupon.value) + ", " +
             b.order.toJson().dump();
    return b;
}

std::uint32_t seedToUse() {
    if (const char* s = std::getenv("QPOS_RECEIPT_SEED")) return std::uint32_t(std::strtoul(s, nullptr, 10));
    return 20261215;
}

TEST(ReceiptMoney, EveryPrintedLineAddsUpToThePrintedTotal) {
    const std::uint32_t seed = seedToUse();
    SCOPED_TRACE("seed " + std::to_string(seed) + " (QPOS_RECEIPT_SEED repeats a run)");
    std::mt19937 rng(seed);
    const SlipJob jobs[] = {slipJob("context_80.json"), slipJob("context_58_training.json")};
    for (int round = 0; round < 300; ++round) {
        const RandomBill bill = randomBill(rng);
        for (SlipJob job : jobs) {
            job.context.mode = round % 5 == 0 ? AppMode::develop : AppMode::live;
            job.context.shop.setting = bill.setting;
            job.context.serviceChargeEnabled = bill.serviceChargeEnabled;
            SCOPED_TRACE("round " + std::to_string(round) + ", paper " + std::to_string(job.printer.charLen) +
                         ", " + bill.what);
            const auto lines = printedLines(orderReceipt(bill.order, job.printer, job.context));
            const auto subtotal = printedAmount(lines, "Subtotal");
            const auto total = printedAmount(lines, "Total");
            ASSERT_TRUE(subtotal && total);
            const std::int64_t sum = *subtotal - printedAmount(lines, "Discount ").value_or(0) +
                                     printedAmount(lines, "Service charge").value_or(0) +
                                     printedAmount(lines, "VAT ").value_or(0) +
                                     printedAmount(lines, "Rounding").value_or(0);
            ASSERT_EQ(sum, *total);
            // The total is what the till charged (a close without payment charges nothing: its
            // total is the food less the discount), the VAT the stored amount to the satang, halves up.
            if (bill.order.payment.front().closepay != "Staff meal")
                ASSERT_EQ(*total, std::llround(bill.order.pricing.total * 100));
            else
                ASSERT_FALSE(printedAmount(lines, "VAT ") || printedAmount(lines, "Service charge"));
            if (const auto vat = printedAmount(lines, "VAT ")) {
                ASSERT_EQ(*vat, toSatang(bill.order.pricing.vat));
            }
            // A whole-baht total rounds by less than a baht; a total to the satang by a satang or two.
            const auto rounding = printedAmount(lines, "Rounding").value_or(0);
            ASSERT_LE(std::abs(rounding), bill.setting.vat_exclude == 0 ? 50 : 2);
            // On a VAT-included shop the discount is without VAT, as the subtotal is.
            if (const auto discount = printedAmount(lines, "Discount ")) {
                const double shown = bill.order.getDiscountAmount();
                const double basis =
                    bill.setting.vat_exclude == 0 ? shown * 100 / (100 + bill.setting.vat) : shown;
                ASSERT_LE(std::abs(*discount - std::llround(basis * 100)), 1);
            }
        }
    }
}

TEST(ReceiptMoney, TheBillOfTheReportAddsUpWithARoundingLine) {
    // 725 with VAT inside, 10 % service charge: 677.57 + 67.76 + 52.17 = 797.50, charged 798.
    SlipJob job = slipJob("context_80.json");
    Order o = fixtureOrder("order_paid.json");
    o.updateTotal(job.context.shop.setting);
    const auto lines = printedLines(orderReceipt(o, job.printer, job.context));
    EXPECT_EQ(printedAmount(lines, "Subtotal"), 67757);
    EXPECT_EQ(printedAmount(lines, "Service charge"), 6776);
    EXPECT_EQ(printedAmount(lines, "VAT "), 5217);
    EXPECT_EQ(printedAmount(lines, "Rounding"), 50);
    EXPECT_EQ(printedAmount(lines, "Total"), 79800);
}

TEST(ReceiptMoney, SatangRoundHalvesUp) {
    struct Case {
        double amount;
        std::int64_t satang;
    };
    // 52.165 and 1.005 are stored a hair below the half.
    const Case cases[] = {{52.165, 5217}, {1.005, 101}, {0.125, 13}, {52.1649, 5216}, {-0.125, -13}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(toSatang(c.amount), c.satang);
    }
}

}  // namespace
}  // namespace pos
