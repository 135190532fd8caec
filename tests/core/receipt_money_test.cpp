// The money lines of every receipt add up to its total, whatever the bill.
#include <cmath>
#include <cstdlib>
#include <optional>
#include <random>

#include <gtest/gtest.h>

#include "core/money_rows.h"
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

// The amount printed on the line that starts with the Thai label of `kind`.
std::optional<std::int64_t> printedRow(const std::vector<std::string>& lines, const MoneyRows& rows,
                                       MoneyRowKind kind, const Coupon& coupon) {
    return printedAmount(lines, moneyRowLabel(kind, rows, coupon).thai);
}

// Each row's amount with the sign it adds to the total; the sum of the counted ones.
std::int64_t chainOf(const MoneyRows& rows) {
    std::int64_t sum = 0;
    for (const MoneyRow& r : rows.rows) sum += r.sign() * r.satang;
    return sum;
}

TEST(ReceiptMoney, RowsFollowEachOtherToTheTotalOnEveryBasisAndSlip) {
    const std::uint32_t seed = seedToUse();
    SCOPED_TRACE("seed " + std::to_string(seed) + " (QPOS_RECEIPT_SEED repeats a run)");
    std::mt19937 rng(seed);
    const SlipJob jobs[] = {slipJob("context_80.json"), slipJob("context_58_training.json")};
    for (int round = 0; round < 300; ++round) {
        const RandomBill bill = randomBill(rng);
        SCOPED_TRACE("round " + std::to_string(round) + ", " + bill.what);
        const bool staffMeal =
            bill.order.payment.size() == 1 && bill.order.payment.front().closepay == "Staff meal";
        for (const PriceBasis basis : {PriceBasis::asSold, PriceBasis::vatInclusive}) {
            SCOPED_TRACE(basis == PriceBasis::asSold ? "as sold" : "VAT inclusive");
            const MoneyRows rows = moneyRows(bill.order, bill.setting, bill.serviceChargeEnabled, basis);
            ASSERT_EQ(chainOf(rows), rows.total());
            std::int64_t lines = 0;
            for (const auto& l : bill.order.items) lines += linePrice(l, bill.setting, basis);
            ASSERT_EQ(rows.find(MoneyRowKind::subtotal)->satang, lines);
            if (staffMeal) {
                ASSERT_FALSE(rows.find(MoneyRowKind::vat) || rows.find(MoneyRowKind::serviceCharge) ||
                             rows.find(MoneyRowKind::vatIncluded));
                continue;
            }
            // The total is what the till charged; the VAT is the VAT in it, at the shop's rate to
            // the satang, and the value before VAT is the rest.
            ASSERT_EQ(rows.total(), toSatang(bill.order.pricing.total));
            const MoneyRow* vat = rows.find(MoneyRowKind::vat);
            if (!vat) vat = rows.find(MoneyRowKind::vatIncluded);
            ASSERT_NE(vat, nullptr);
            ASSERT_EQ(vat->satang, toSatang(bill.order.pricing.vat));
            const double before = double(rows.total() - vat->satang);
            ASSERT_LE(std::abs(double(vat->satang) - before * bill.setting.vat / 100), 2.0);
            if (const MoneyRow* b = rows.find(MoneyRowKind::beforeVat)) {
                ASSERT_EQ(b->satang, rows.total() - vat->satang);
            }
            // VAT-inclusive prices on a VAT-included shop, or any abbreviated invoice, hold their VAT.
            const bool inclusive = bill.setting.vat_exclude == 0 || basis == PriceBasis::vatInclusive;
            ASSERT_EQ(rows.find(MoneyRowKind::vat) == nullptr, inclusive);
            // A whole-baht total rounds by half a baht at most; a total to the satang by the
            // satang of each line whose VAT was added for the invoice.
            const MoneyRow* rounding = rows.find(MoneyRowKind::rounding);
            const std::int64_t bound =
                bill.setting.vat_exclude == 0 ? 51 : std::int64_t(bill.order.items.size()) + 3;
            if (rounding) {
                ASSERT_LE(std::abs(rounding->satang), bound);
            }
            // The discount is on the lines' basis: what the coupon took, with VAT where they show it.
            if (const MoneyRow* d = rows.find(MoneyRowKind::discount)) {
                const double f = bill.setting.vat_exclude != 0 && basis == PriceBasis::vatInclusive
                                     ? (100 + bill.setting.vat) / 100
                                     : 1.0;
                ASSERT_EQ(d->satang, toSatang(bill.order.getDiscountAmount() * f));
            }
        }
        // The slip prints the rows of its document, and the line prices it lists add up to its subtotal.
        for (SlipJob job : jobs) {
            job.context.mode = round % 5 == 0 ? AppMode::develop : AppMode::live;
            job.context.shop.setting = bill.setting;
            job.context.serviceChargeEnabled = bill.serviceChargeEnabled;
            SCOPED_TRACE("paper " + std::to_string(job.printer.charLen));
            const bool abbreviated =
                receiptKind(bill.order, job.context.training(), false) == ReceiptKind::abbreviated;
            const MoneyRows rows = moneyRows(bill.order, bill.setting, bill.serviceChargeEnabled,
                                             abbreviated ? PriceBasis::vatInclusive : PriceBasis::asSold);
            const auto lines = printedLines(orderReceipt(bill.order, job.printer, job.context));
            for (const MoneyRow& r : rows.rows) {
                SCOPED_TRACE(moneyRowLabel(r.kind, rows, bill.order.coupon).english);
                ASSERT_EQ(printedRow(lines, rows, r.kind, bill.order.coupon), r.satang);
            }
        }
    }
}

TEST(ReceiptMoney, ABillChargedInWholeBahtStatesTheVatOfWhatWasPaid) {
    // 725 with VAT inside, 10 % service charge: 725 + 72.50 = 797.50, charged 798, which holds
    // 52.21 of VAT (7/107 of 798), not the 52.17 of the amount before it was rounded.
    SlipJob job = slipJob("context_80.json");
    Order o = fixtureOrder("order_paid.json");
    o.updateTotal(job.context.shop.setting);
    const MoneyRows rows =
        moneyRows(o, job.context.shop.setting, job.context.serviceChargeEnabled, PriceBasis::vatInclusive);
    const auto lines = printedLines(orderReceipt(o, job.printer, job.context));
    const struct {
        MoneyRowKind kind;
        std::int64_t satang;
    } expected[] = {{MoneyRowKind::subtotal, 72500},  {MoneyRowKind::serviceCharge, 7250},
                    {MoneyRowKind::rounding, 50},     {MoneyRowKind::total, 79800},
                    {MoneyRowKind::beforeVat, 74579}, {MoneyRowKind::vatIncluded, 5221}};
    for (const auto& e : expected) {
        SCOPED_TRACE(moneyRowLabel(e.kind, rows, o.coupon).english);
        EXPECT_EQ(printedRow(lines, rows, e.kind, o.coupon), e.satang);
    }
    EXPECT_TRUE(hasLine(lines, "ภาษีมูลค่าเพิ่ม 7% (รวมในราคาแล้ว)"));
}

TEST(ReceiptMoney, DocumentsShowTheirOwnBasis) {
    // A VAT-excluded shop: 100 + 50 before VAT, a 10-baht coupon, dine in with 10 % service.
    ShopSetting s;
    s.vat = 7;
    s.vat_exclude = 1;
    s.services_charge = 10;
    s.services_charge_enable = 1;
    Order o = orderWith({line(1, 1, 100), line(2, 1, 50)});
    for (auto& l : o.items) l.chkcoupon = 1;
    o.coupon = Coupon{"Ten", "T", 10, 0};
    o.updateTotal(s);  // 140 + 14 = 154, VAT 10.78, total 164.78
    struct Case {
        const char* name;
        PriceBasis basis;
        std::vector<std::pair<MoneyRowKind, std::int64_t>> rows;
    };
    const Case cases[] = {
        {"bill as sold",
         PriceBasis::asSold,
         {{MoneyRowKind::subtotal, 15000},
          {MoneyRowKind::discount, 1000},
          {MoneyRowKind::serviceCharge, 1400},
          {MoneyRowKind::vat, 1078},
          {MoneyRowKind::total, 16478}}},
        {"abbreviated invoice, VAT in every price",
         PriceBasis::vatInclusive,
         {{MoneyRowKind::subtotal, 16050},
          {MoneyRowKind::discount, 1070},
          {MoneyRowKind::serviceCharge, 1498},
          {MoneyRowKind::total, 16478},
          {MoneyRowKind::beforeVat, 15400},
          {MoneyRowKind::vatIncluded, 1078}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MoneyRows rows = moneyRows(o, s, true, c.basis);
        ASSERT_EQ(rows.rows.size(), c.rows.size());
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            EXPECT_EQ(rows.rows[i].kind, c.rows[i].first) << i;
            EXPECT_EQ(rows.rows[i].satang, c.rows[i].second) << i;
        }
    }
    // Closed without payment (a staff meal): the food less the discount, on the prices as sold.
    o.payment = {OrderPayment{.method = "cash", .closepay = "Staff meal"}};
    const MoneyRows meal = moneyRows(o, s, true);
    ASSERT_EQ(meal.rows.size(), 3u);
    EXPECT_EQ(meal.total(), 14000);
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
