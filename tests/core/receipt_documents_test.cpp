// Which document a receipt is, what it is titled, and the numbers it carries.
#include <gtest/gtest.h>

#include "core/receipt_facts.h"
#include "support/receipt_reading.h"
#include "support/slip_fixtures.h"

namespace pos {
namespace {

using namespace pos::testing;

// The style of the first printed chunk holding `text`; none when no chunk holds it.
std::optional<PosStyles> styleOf(const Bytes& b, const std::string& text, PaperSize paper) {
    // Searches chunk by chunk in print order, so `text` has to lie within a single chunk. Text
    // split over two chunks or two lines is not found.
    for (const auto& block : decodeEscPos(b, paper).blocks)
        if (const auto* line = std::get_if<DecodedLine>(&block))
            for (const auto& c : line->chunks)
                if (c.text.find(text) != std::string::npos) return c.style;
    return std::nullopt;
}

// Holds two print jobs and two orders read from fixture files. GoogleTest builds a new object for
// each test, and the helpers return changed copies, so a test can start from these members without
// seeing another test's changes.
class ReceiptDocuments : public ::testing::Test {
protected:
    SlipJob live80 = slipJob("context_80.json");
    SlipJob training58 = slipJob("context_58_training.json");
    Order paid = fixtureOrder("order_paid.json");
    Order unpaid = fixtureOrder("order_unpaid.json");

    // Takes the job by value, so switching the mode leaves the fixture's own job as it was. Tests
    // use it to run the 58 mm training job as a live one and the 80 mm job as training.
    SlipJob on(SlipJob job, AppMode mode) {
        job.context.mode = mode;
        return job;
    }
    // A bill is a staff meal because of its closepay text, with nothing received. The rest stays
    // as on the paid order, including its pricing. The order must have a payment, since front()
    // needs one.
    Order staffMeal() {
        Order o = paid;
        o.payment.front().closepay = "Staff meal";
        o.payment.front().recvAmount = 0;
        return o;
    }
};

// Two separate reasons lead to this slip: training mode, paid or not, and a staff meal on a live
// device. Both must leave out the invoice titles, the number, the VAT wording and the seller's tax
// id, on either paper width.
TEST_F(ReceiptDocuments, SlipsOfNoSaleSayNotATaxInvoiceInLargePrintAndCarryNoNumber) {
    Order numbered = paid;
    numbered.invoiceNo = "T1-000045";  // a training number must not reach the slip either
    struct Case {
        const char* name;
        SlipJob job;
        Order order;
    };
    const Case cases[] = {
        {"training, paid, 58 mm", training58, numbered},
        {"training, paid, 80 mm", on(live80, AppMode::develop), numbered},
        {"training, unpaid, 80 mm", on(live80, AppMode::develop), unpaid},
        {"staff meal, 80 mm", live80, staffMeal()},
        {"staff meal, 58 mm", on(training58, AppMode::live), staffMeal()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes b = orderReceipt(c.order, c.job.printer, c.job.context);
        const auto lines = decodeEscPos(b, c.job.printer.paper()).textLines();
        EXPECT_TRUE(hasLine(lines, "ไม่ใช่ใบกำกับภาษี"));
        EXPECT_TRUE(hasLine(lines, "NOT A TAX INVOICE"));
        // Case matters here: "Tax Invoice" must be absent while "NOT A TAX INVOICE" is printed.
        // The bare Thai title is not in the list because it is part of the Thai notice itself.
        for (const char* absent : {"เลขที่", "T1-000045", "Tax Invoice", "ใบกำกับภาษีอย่างย่อ", "Vat Included",
                                   "ภาษีมูลค่าเพิ่มรวมอยู่ในราคาแล้ว", "เลขประจำตัวผู้เสียภาษี", "0105551234567"}) {
            SCOPED_TRACE(absent);
            EXPECT_FALSE(hasLine(lines, absent));
        }
        const auto style = styleOf(b, "NOT A TAX", c.job.printer.paper());
        // Stops the test before an empty optional is read.
        ASSERT_TRUE(style.has_value());
        // Height 2 is the large print; the bill before payment has the same words at height 1.
        EXPECT_EQ(style->height, 2);
    }
}

// As an ordinary sale, this food with its 10 percent service charge comes to 797.50, charged as
// 798. As a staff meal it stays at 725.00, which printedAmount() gives as 72500 satang, and a
// whole-baht amount needs no rounding line.
TEST_F(ReceiptDocuments, StaffMealHasNoServiceChargeOrVatAndItsTotalIsTheLinesLessTheDiscount) {
    const Bytes b = orderReceipt(staffMeal(), live80.printer, live80.context);
    const auto lines = printedLines(b);
    EXPECT_FALSE(hasLine(lines, "ค่าบริการ"));
    EXPECT_FALSE(hasLine(lines, "ภาษีมูลค่าเพิ่ม 7%"));
    // The food as listed, 725 with its VAT inside, and no coupon on this bill: the total is
    // the subtotal, not the subtotal less a VAT the slip does not show.
    EXPECT_EQ(printedAmount(lines, "รวมเงิน"), 72500);
    EXPECT_EQ(printedAmount(lines, "ยอดสุทธิ"), 72500);
    EXPECT_FALSE(printedAmount(lines, "ปัดเศษ").has_value());
}

// Runs each case on both paper widths. The title and the VAT wording must be there whether or not
// a number has been given, and a missing number is replaced by words saying it will follow.
TEST_F(ReceiptDocuments, APaidSaleIsTitledInThaiAndEnglishWithTheServersNumber) {
    struct Case {
        const char* name;
        std::string invoiceNo;
        std::int64_t vatExclude;
        // What the slip shows as its number. The check looks only for the part before the first
        // space, so a number is sought whole and the follow-up words only by their first word.
        const char* number;
        bool vatIncludedLine;
    };
    const Case cases[] = {
        {"numbered, VAT included", "7-000123", 0, "7-000123", true},
        // An abbreviated invoice lists VAT-inclusive prices whatever the shop's VAT mode.
        {"numbered, VAT on top", "7-000124", 1, "7-000124", true},
        {"closed offline, number not yet given", "", 0, "ออกภายหลัง / to follow", true},
    };
    // The 58 mm job is switched to live, because in training mode it would print the notice slip
    // and not an invoice.
    for (const SlipJob& job : {live80, on(training58, AppMode::live)}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) +
                         (job.printer.paper() == PaperSize::mm58 ? ", 58 mm" : ", 80 mm"));
            Order o = paid;
            o.invoiceNo = c.invoiceNo;
            SlipJob j = job;
            // Only the shop's setting changes here. The order is not priced again, so the cases
            // test the wording of the slip and not its amounts.
            j.context.shop.setting.vat_exclude = c.vatExclude;
            const auto lines = printedLines(orderReceipt(o, j.printer, j.context));
            EXPECT_TRUE(hasLine(lines, "ใบกำกับภาษีอย่างย่อ"));
            EXPECT_TRUE(hasLine(lines, "Tax Invoice (ABB)"));
            // On 58 mm the Thai words of this title take two lines.
            EXPECT_EQ(hasLine(lines, "ภาษีมูลค่าเพิ่ม"), c.vatIncludedLine);
            EXPECT_EQ(hasLine(lines, "Vat Included"), c.vatIncludedLine);
            EXPECT_TRUE(hasLine(lines, "เลขที่"));
            // The number on one line (the follow-up words may wrap on 58 mm, between words).
            EXPECT_TRUE(hasLine(lines, std::string(c.number).substr(0, std::string(c.number).find(' '))));
            EXPECT_FALSE(hasLine(lines, "IV71234"));
            EXPECT_TRUE(hasLine(lines, "ออเดอร์"));
            // The seller's tax id, beside its label where the line holds both.
            EXPECT_TRUE(hasLine(lines, "เลขประจำตัวผู้เสียภาษี"));
            EXPECT_TRUE(hasLine(lines, "0105551234567"));
            EXPECT_FALSE(hasLine(lines, "NOT A TAX INVOICE"));
        }
    }
}

// A live bill that is not paid yet carries the same notice as a training slip, but at normal
// height and with the seller's tax id. It has no number line, since no invoice exists yet.
TEST_F(ReceiptDocuments, APreBillSaysNotATaxInvoiceInBothLanguagesInOrdinaryPrint) {
    const Bytes b = orderReceipt(unpaid, live80.printer, live80.context);
    const auto lines = printedLines(b);
    EXPECT_TRUE(hasLine(lines, "ไม่ใช่ใบกำกับภาษี"));
    EXPECT_TRUE(hasLine(lines, "NOT A TAX INVOICE"));
    EXPECT_TRUE(hasLine(lines, "เลขประจำตัวผู้เสียภาษี 0105551234567"));
    EXPECT_FALSE(hasLine(lines, "เลขที่"));
    const auto style = styleOf(b, "NOT A TAX", PaperSize::mm80);
    ASSERT_TRUE(style.has_value());
    EXPECT_EQ(style->height, 1);
}

// The slip falls back to the device's own id, POS-0007, only while revenuePosId is empty. Once
// that is set it takes the same place on the slip and the device id is gone.
TEST_F(ReceiptDocuments, ThePosIdIsTheRegistrationNumberWhenTheDeviceHasOne) {
    SlipJob job = live80;
    EXPECT_TRUE(
        hasLine(printedLines(orderReceipt(paid, job.printer, job.context)), "เลขเครื่อง        POS-0007"));
    job.context.revenuePosId = "E0123456789012345";
    const auto lines = printedLines(orderReceipt(paid, job.printer, job.context));
    EXPECT_TRUE(hasLine(lines, "เลขเครื่อง        E0123456789012345"));
    EXPECT_FALSE(hasLine(lines, "POS-0007"));
}

// The parties, branches and numbers come from the FullTaxInvoice passed in the options, while the
// goods come from the paid order.
TEST_F(ReceiptDocuments, AFullTaxInvoiceNamesBothPartiesWithTheirBranchesItsNumberAndWhatItReplaces) {
    SlipJob job = slipJob("context_80_fulltax.json");
    // The fixture file must hold an invoice detail, as it is read here without a check.
    FullTaxInvoice inv = *job.receipt.fullTaxInvoiceDetail;
    // Branch 00000 is printed as the head office in words, any other as a branch with its number,
    // so the two parties cover both forms.
    inv.seller.branch = "00000";
    inv.customer.branch = "00002";
    inv.number = "F7-000003";
    inv.replaces = "7-000123";
    for (const bool copy : {false, true}) {
        SCOPED_TRACE(copy ? "reprint" : "first print");
        // A full invoice is marked as a copy by its own flag; the abbreviated slip uses the one in
        // ReceiptOptions.
        inv.copy = copy;
        ReceiptOptions opt;
        opt.fullTaxInvoiceDetail = inv;
        const auto lines = printedLines(orderReceipt(paid, job.printer, job.context, opt));
        EXPECT_TRUE(hasLine(lines, "ใบกำกับภาษี"));
        EXPECT_TRUE(hasLine(lines, "Tax Invoice"));
        // The abbreviated title also contains "Tax Invoice", so the line above alone would not
        // tell the two apart.
        EXPECT_FALSE(hasLine(lines, "(ABB)"));
        EXPECT_TRUE(hasLine(lines, "เลขที่ No.        F7-000003"));
        // It says which abbreviated invoice it cancels and replaces, in Thai.
        EXPECT_TRUE(hasLine(lines, "ยกเลิกและออกแทนใบกำกับภาษีอย่างย่อเลขที่ 7-000123"));
        EXPECT_TRUE(hasLine(lines, "เลขประจำตัวผู้เสียภาษี 0105551234567 สำนักงานใหญ่"));
        EXPECT_TRUE(hasLine(lines, "เลขประจำตัวผู้เสียภาษี 0105559876543 สาขาที่ 00002"));
        EXPECT_EQ(hasLine(lines, "สำเนา"), copy);
        EXPECT_EQ(hasLine(lines, "COPY"), copy);
    }
}

// Both cases leave the branch empty and differ only in the tax id, so the id alone decides: the
// company is shown as a head office, the private person without any branch.
TEST_F(ReceiptDocuments, AFullTaxInvoiceIsDatedTheDayItIsIssuedAndAPrivateBuyerHasNoBranch) {
    SlipJob job = slipJob("context_80_fulltax.json");
    struct Case {
        const char* name;
        std::string buyerTaxId;
        bool branchPrinted;
    };
    const Case cases[] = {
        {"a company (tax id of a juristic person)", "0105559876543", true},
        {"a private person (personal id)", "1101700203451", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReceiptOptions opt;
        opt.fullTaxInvoiceDetail = *job.receipt.fullTaxInvoiceDetail;
        opt.fullTaxInvoiceDetail->customer.taxId = c.buyerTaxId;
        opt.fullTaxInvoiceDetail->customer.branch = "";
        // Milliseconds since 1970: 03:00 UTC on 18 December 2026, 10:00 in Thailand, so the
        // printed date is the 18th in either zone.
        opt.fullTaxInvoiceDetail->issuedAt = 1797562800000;  // three days after the sale
        const auto lines = printedLines(orderReceipt(paid, job.printer, job.context, opt));
        EXPECT_TRUE(hasLine(lines, "18-12-2026"));
        // Looks for the label, the id and the head office words as one piece of text. For the
        // private buyer this shows that the branch is missing; it does not check that the id is
        // printed.
        EXPECT_EQ(hasLine(lines, "เลขประจำตัวผู้เสียภาษี " + c.buyerTaxId + " สำนักงานใหญ่"), c.branchPrinted);
        EXPECT_TRUE(hasLine(lines, "ผู้ซื้อ / Buyer"));
        EXPECT_TRUE(hasLine(lines, "ผู้ขาย / Seller"));
    }
}

// The shop's trading name and its registered name must both appear, along with the branch, the
// free text above and below, and the waiter.
TEST_F(ReceiptDocuments, AnAbbreviatedInvoiceNamesTheRegisteredSellerItsBranchAndTheWaiter) {
    SlipJob job = live80;
    job.context.shop.legalName = "บริษัท ครัวไทย จำกัด";
    job.context.shop.branch = "00003";
    // Several lines in one text, with an empty one between them; both outer lines must reach the
    // slip.
    job.context.shop.receiptHeader = "ยินดีต้อนรับ\n\nWelcome";
    job.context.shop.receiptFooter = "ขอบคุณที่ใช้บริการ";
    Order o = paid;
    o.table.comment = "วันเกิด";  // a note about the table, not who served
    const auto lines = printedLines(orderReceipt(o, job.printer, job.context));
    for (const char* present : {"ร้านอาหารครัวไทย", "บริษัท ครัวไทย จำกัด", "สาขาที่ 00003", "ยินดีต้อนรับ", "Welcome",
                                "ขอบคุณที่ใช้บริการ", "พนักงาน Waiter   Somchai"}) {
        SCOPED_TRACE(present);
        EXPECT_TRUE(hasLine(lines, present));
    }
    EXPECT_FALSE(hasLine(lines, "วันเกิด"));
    // The shop is branch 00003, so the head office wording must not appear as well.
    EXPECT_FALSE(hasLine(lines, "สำนักงานใหญ่"));
}

// Prints the same sale twice, once with the copy flag, and takes the two copy lines out again.
// What is left must equal the first print line for line, so a reprint cannot differ in anything
// else.
TEST_F(ReceiptDocuments, AReprintIsTheSameSlipTitledAsACopyInBothLanguages) {
    for (const SlipJob& job : {live80, on(training58, AppMode::live)}) {
        SCOPED_TRACE(job.printer.charLen);
        ReceiptOptions reprint;
        reprint.copy = true;
        const auto first = printedLines(orderReceipt(paid, job.printer, job.context));
        auto copy = printedLines(orderReceipt(paid, job.printer, job.context, reprint));
        EXPECT_FALSE(hasLine(first, "COPY"));
        // Right under the title, in large type; otherwise the slip the customer was given.
        const auto at = std::find_if(copy.begin(), copy.end(), [](const std::string& l) {
            return l.find("สำเนา") != std::string::npos;
        });
        ASSERT_NE(at, copy.end());
        // The line after the Thai one is read below and erased together with it, so it has to
        // exist.
        ASSERT_NE(at + 1, copy.end());
        EXPECT_NE((at + 1)->find("COPY"), std::string::npos);
        // "Vat Included" ends the title, so the copy mark must come directly after it.
        EXPECT_NE((at - 1)->find("Vat Included"), std::string::npos);
        // Comes after the checks above because erasing makes `at` invalid.
        copy.erase(at, at + 2);
        EXPECT_EQ(copy, first);
    }
}

// The warning needs all three conditions: a tax id, live mode and an empty revenuePosId. Each of
// the other cases breaks exactly one of them.
TEST_F(ReceiptDocuments, TheTestPrintWarnsWhileAVatRegisteredLiveDeviceHasNoRegistrationNumber) {
    struct Case {
        const char* name;
        std::string taxId;
        AppMode mode;
        std::string revenuePosId;
        bool warning;
    };
    const Case cases[] = {
        {"VAT-registered, live, no number", "0105551234567", AppMode::live, "", true},
        {"number set", "0105551234567", AppMode::live, "E0123456789012345", false},
        {"training", "0105551234567", AppMode::develop, "", false},
        {"not VAT-registered", "", AppMode::live, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SlipContext ctx = live80.context;
        ctx.shop.taxId = c.taxId;
        ctx.mode = c.mode;
        ctx.revenuePosId = c.revenuePosId;
        // The context's own answer and the printed page are checked against the same expectation,
        // so the two cannot drift apart.
        EXPECT_EQ(ctx.posRegistrationMissing(), c.warning);
        const auto lines = printedLines(printerTestPage(live80.printer, ctx));
        EXPECT_EQ(hasLine(lines, "คำเตือน"), c.warning);
        EXPECT_EQ(hasLine(lines, "Warning:"), c.warning);
        // Every line has to fit the 48 columns, with or without the warning. Byte length would not
        // do as a measure, since a Thai character takes three bytes in UTF-8.
        for (const auto& l : lines) EXPECT_LE(countWithoutThaiVowel(std::string_view(l))[0], 48) << l;
    }
}

}  // namespace
}  // namespace pos
