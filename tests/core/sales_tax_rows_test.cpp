/*
 * Checks how salesTaxRow() turns one listed tax invoice and its bill into a report row for a
 * period. The constants mark moments inside and just outside that period, while paidBill(),
 * abbreviated() and full() build matching inputs for order 7. The rule behind the cases is that a
 * sale counts once, in its own period, even when a full invoice replaces the abbreviated one.
 */
#include <gtest/gtest.h>

#include "core/order.h"
#include "core/sales_tax_report.h"

namespace pos {
namespace {

// The period: 1 to 2 January 2027 (UTC), in seconds as the report is asked.
constexpr std::int64_t kFrom = 1798761600, kTo = 1798934399;
// Invoice times are in milliseconds, while kFrom and kTo are in seconds, hence the factor of 1000.
// This is one hour into the period.
constexpr std::int64_t kInside = kFrom * 1000 + 3600'000;
// The last millisecond before the period.
constexpr std::int64_t kBefore = kFrom * 1000 - 1;
// The first millisecond after the period: kTo names a whole second that still belongs to it, up to
// kTo * 1000 + 999.
constexpr std::int64_t kAfter = kTo * 1000 + 1000;

Order paidBill() {
    Order o = Order::init(7, {}, "");
    o.status = "close";
    o.payment = {OrderPayment{.method = "Cash", .recvAmount = 107, .closepay = "normal"}};
    o.pricing.total = 107;
    // The third decimal shows the rounding: the row must give a VAT of 7.00 and 100.00 before VAT.
    o.pricing.vat = 7.004;
    return o;
}

// An empty replacedBy means that no full invoice has taken its place.
ListedTaxInvoice abbreviated(std::string replacedBy = "", std::int64_t replacedAt = 0) {
    return {.kind = "abbreviated",
            .number = "1-000003",
            .issuedAt = kInside,
            .orderId = 7,
            .posId = 1,
            .otherNumber = std::move(replacedBy),
            .otherIssuedAt = replacedAt};
}

// saleAt is stored as the time of the abbreviated invoice being replaced, and it decides the
// period. The full invoice's own issuedAt stays inside the period in all cases, so only the sale's
// time can keep it from being counted.
ListedTaxInvoice full(std::int64_t saleAt) {
    ListedTaxInvoice l{.kind = "full",
                       .number = "F1-000001",
                       .issuedAt = kInside,
                       .orderId = 7,
                       .posId = 1,
                       .otherNumber = "1-000003",
                       .otherIssuedAt = saleAt};
    l.full.buyer = {
        .name = "บริษัท ตัวอย่าง จำกัด", .address = "Bangkok", .taxId = "0105558000000", .branch = "00000"};
    l.full.beforeVat = 100;
    l.full.vat = 7;
    l.full.total = 107;
    return l;
}

TEST(SalesTaxRows, CountedOnceInThePeriodOfTheSale) {
    Order reopened = paidBill();
    reopened.status = "active";
    Order voided = paidBill();
    voided.payment = {OrderPayment{.method = "Cash", .recvAmount = 0, .closepay = "Void"}};
    struct Case {
        const char* name;
        ListedTaxInvoice inv;
        Order bill;
        bool counted, cancelled;
        double beforeVat, vat, total;
    };
    // A replaced invoice that is not counted still shows its 100, 7 and 107; only a cancelled row
    // goes to zero. When the replacement comes after the period, the abbreviated invoice stays
    // counted here, and the full one is left out of the later period because its sale was earlier.
    const Case cases[] = {
        {"an abbreviated invoice alone", abbreviated(), paidBill(), true, false, 100, 7, 107},
        {"replaced by a full one of the period", abbreviated("F1-000001", kInside), paidBill(), false, false,
         100, 7, 107},
        {"replaced by a full one of a later period", abbreviated("F1-000001", kAfter), paidBill(), true,
         false, 100, 7, 107},
        {"replaced on the period's last millisecond", abbreviated("F1-000001", kTo * 1000 + 999), paidBill(),
         false, false, 100, 7, 107},
        {"a full invoice for a sale of the period", full(kInside), paidBill(), true, false, 100, 7, 107},
        {"a full invoice for a sale of the first millisecond", full(kFrom * 1000), paidBill(), true, false,
         100, 7, 107},
        {"a full invoice for an earlier sale", full(kBefore), paidBill(), false, false, 100, 7, 107},
        {"a reopened bill", abbreviated(), reopened, false, true, 0, 0, 0},
        {"a bill closed again without payment", full(kInside), voided, false, true, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SalesTaxRow row = salesTaxRow(c.inv, c.bill, kFrom, kTo);
        EXPECT_EQ(row.counted, c.counted);
        EXPECT_EQ(row.cancelled, c.cancelled);
        EXPECT_DOUBLE_EQ(row.beforeVat, c.beforeVat);
        EXPECT_DOUBLE_EQ(row.vat, c.vat);
        EXPECT_DOUBLE_EQ(row.total, c.total);
        EXPECT_EQ(row.number, c.inv.number);
        EXPECT_EQ(row.kind, c.inv.kind);
        EXPECT_EQ(row.issuedAt, c.inv.issuedAt);
        EXPECT_EQ(row.orderId, 7);
        EXPECT_EQ(row.posId, 1);
    }
}

TEST(SalesTaxRows, NamesTheOtherInvoiceAndTheBuyer) {
    const SalesTaxRow a = salesTaxRow(abbreviated("F1-000001", kInside), paidBill(), kFrom, kTo);
    EXPECT_EQ(a.replacedBy, "F1-000001");
    EXPECT_EQ(a.replaces, "");
    EXPECT_EQ(a.buyerName, "");

    // The same otherNumber field fills replaces for a full invoice and replacedBy for an
    // abbreviated one.
    const SalesTaxRow f = salesTaxRow(full(kInside), paidBill(), kFrom, kTo);
    EXPECT_EQ(f.replaces, "1-000003");
    EXPECT_EQ(f.replacedBy, "");
    EXPECT_EQ(f.buyerName, "บริษัท ตัวอย่าง จำกัด");
    EXPECT_EQ(f.buyerTaxId, "0105558000000");
    EXPECT_EQ(f.buyerBranch, "00000");

    // The invoice's own figures, not the bill's: the bill may have changed since.
    Order changed = paidBill();
    changed.pricing.total = 214;
    EXPECT_DOUBLE_EQ(salesTaxRow(full(kInside), changed, kFrom, kTo).total, 107);
    // An abbreviated invoice takes its figures from the bill as it now stands, so it follows the
    // change to 214.
    EXPECT_DOUBLE_EQ(salesTaxRow(abbreviated(), changed, kFrom, kTo).total, 214);
}

}  // namespace
}  // namespace pos
