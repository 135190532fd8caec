#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/money_rows.h"

#include "support/receipt_reading.h"
#include "support/slip_fixtures.h"

namespace pos {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;
using namespace pos::testing;

class Receipt : public ::testing::Test {
protected:
    SlipJob job80 = slipJob("context_80.json");
    SlipJob job58 = slipJob("context_58_training.json");
    Order paid = fixtureOrder("order_paid.json");
    Order unpaid = fixtureOrder("order_unpaid.json");
};

TEST_F(Receipt, UnpaidIsAPreBill) {
    const auto lines = printedLines(orderReceipt(unpaid, job80.printer, job80.context));
    EXPECT_TRUE(hasLine(lines, "ไม่ใช่ใบกำกับภาษี"));
    EXPECT_TRUE(hasLine(lines, "NOT A TAX INVOICE"));
    EXPECT_TRUE(hasLine(lines, "เลขประจำตัวผู้เสียภาษี"));
    for (const char* absent : {"ชำระโดย", "รับเงิน", "เงินทอน", "Follow us", "เลขที่"}) {
        SCOPED_TRACE(absent);
        EXPECT_FALSE(hasLine(lines, absent));
    }
    // Open time of the first log, no "Date" row while the order is not closed.
    EXPECT_TRUE(hasLine(lines, "เปิดบิล Open"));
    EXPECT_TRUE(hasLine(lines, "15-12-2026 09:30 AM"));
    // 10 % coupon.
    EXPECT_TRUE(hasLine(lines, "ส่วนลด 10% Discount 10%"));
}

TEST_F(Receipt, PaidCashIsAnAbbreviatedTaxInvoice) {
    Order numbered = paid;
    numbered.invoiceNo = "7-000123";
    const Bytes b = orderReceipt(numbered, job80.printer, job80.context);
    const auto lines = printedLines(b);
    EXPECT_TRUE(hasLine(lines, "ใบกำกับภาษีอย่างย่อ"));
    EXPECT_TRUE(hasLine(lines, "Tax Invoice (ABB)"));
    EXPECT_TRUE(hasLine(lines, "Vat Included"));
    EXPECT_TRUE(hasLine(lines, "เลขที่ No.        7-000123"));
    EXPECT_TRUE(hasLine(lines, "เลขประจำตัวผู้เสียภาษี"));
    EXPECT_TRUE(hasLine(lines, "ชำระโดย Method"));
    EXPECT_TRUE(hasLine(lines, "วันที่ Date"));
    EXPECT_TRUE(hasLine(lines, "15-12-2026 10:00 AM"));  // the closing log
    EXPECT_TRUE(hasLine(lines, "Follow us"));
    EXPECT_EQ(decodeEscPos(b).qrData(), std::vector<std::string>{job80.context.shop.urlSocial});
    // Starts with the code table; 80 mm ends with a feed and the cut.
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 3), (Bytes{0x1B, 0x74, 26}));
    EXPECT_EQ(Bytes(b.end() - 11, b.end()), (Bytes{0x1B, 0x64, 1, 10, 10, 10, 10, 10, 0x1D, 0x56, 0x30}));
}

TEST_F(Receipt, FullTaxInvoiceWithVatExcluded) {
    const SlipJob full = slipJob("context_80_fulltax.json");
    const Bytes b = orderReceipt(paid, full.printer, full.context, full.receipt);
    // No "(ABB)", and no VAT-included line when VAT is added on top.
    EXPECT_TRUE(containsBytes(b, bytesOf("\x1C.Tax Invoice\x1B$")));
    const auto lines = printedLines(b);
    EXPECT_FALSE(hasLine(lines, "Vat Included"));
    EXPECT_TRUE(hasLine(lines, "ผู้ซื้อ / Buyer"));
    EXPECT_TRUE(hasLine(lines, "เลขประจำตัวผู้เสียภาษี 0105559876543"));
    // The VAT is added on top of the prices: a row of the sum, not a note that it is included.
    EXPECT_TRUE(hasLine(lines, "ภาษีมูลค่าเพิ่ม 7% VAT 7%"));
    EXPECT_FALSE(hasLine(lines, "(รวมในราคาแล้ว)"));
}

TEST_F(Receipt, ShopNameSizeFollowsTheLineWidth) {
    // The limit is 0.4 of the line width: 48 gives 19.2 and 32 gives 12.8, so 19 letters are
    // doubled on 80 mm but not on 58 mm. Doubled letters take two cells each, so 19 of them fill
    // 38 of 48.
    struct Case {
        const char* name;
        int paper;
        int charLen;
        std::size_t nameLength;
        bool doubleSize;
    };
    const Case cases[] = {
        {"19 on 80 mm (limit 19.2)", 2, 48, 19, true},
        {"20 on 80 mm", 2, 48, 20, false},
        {"19 on 58 mm (limit 12.8)", 1, 32, 19, false},
        {"12 on 58 mm", 1, 32, 12, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SlipContext ctx = job80.context;
        ctx.shop.name = std::string(c.nameLength, 'N');
        PosPrinter p = job80.printer;
        p.paperSize = c.paper;
        p.charLen = c.charLen;
        const Bytes b = orderReceipt(unpaid, p, ctx);
        // GS ! 0x11 sets double width and height, and FS . follows. The name is searched together
        // with these bytes, so another doubled text on the receipt does not count.
        const Bytes doubled = {0x1D, 0x21, 0x11, 0x1C, 0x2E};
        Bytes name = doubled;
        name.insert(name.end(), c.nameLength, 'N');
        EXPECT_EQ(containsBytes(b, name), c.doubleSize);
    }
}

TEST_F(Receipt, ItemLines) {
    struct Case {
        const char* name;
        int paper;
        int charLen;
        std::string expected;
    };
    const Case cases[] = {
        // Quantity 1 on 80 mm: one line, 36 cells of label (marks take none), 12 of price ("90 ฿ "
        // padded left); each chosen option on a line of its own under it.
        {"qty 1, 80 mm", 2, 48, "ข้าวผัดกุ้ง" + std::string(36, ' ') + "90 ฿"},
        {"its option", 2, 48, "  + ไข่ดาว"},
        {"qty 3 (two equal lines grouped)", 2, 48, " QTY 3 x 150 Each" + std::string(25, ' ') + "450 ฿"},
        {"qty 1 on 58 mm takes two lines", 1, 32, " QTY 1 x 90 Each" + std::string(11, ' ') + "90 ฿"},
        {"a long label keeps its words; the option goes below", 2, 48,
         "Pad Thai Goong Sod Special Large" + std::string(10, ' ') + "140 ฿"},
        {"the long label's option", 2, 48, "  + Extra noodles"},
        {"note", 2, 48, "  - ไม่เผ็ด"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PosPrinter p = job80.printer;
        p.paperSize = c.paper;
        p.charLen = c.charLen;
        const auto lines = printedLines(orderReceipt(paid, p, job80.context));
        EXPECT_THAT(lines, Contains(c.expected));
    }
    // The 80 mm quantity-1 line takes exactly 48 cells, its trailing space included.
    const DecodedJob d = decodeEscPos(orderReceipt(paid, job80.printer, job80.context));
    int found = 0;
    for (const auto& block : d.blocks) {
        const auto* l = std::get_if<DecodedLine>(&block);
        if (!l || l->chunks.size() != 1 || l->chunks[0].text.find("ข้าวผัดกุ้ง") == std::string::npos) continue;
        ++found;
        EXPECT_EQ(countWithoutThaiVowel(std::string_view(l->chunks[0].text))[0], 48);
    }
    EXPECT_EQ(found, 1);
}

TEST_F(Receipt, ChangeOnlyFromOneWholeUnit) {
    struct Case {
        double received;
        bool printed;
    };
    for (const Case c : {Case{798.5, false}, Case{799.0, true}, Case{798.0, false}, Case{1000.0, true}}) {
        SCOPED_TRACE(c.received);
        Order o = paid;
        o.payment[0].recvAmount = c.received;
        EXPECT_EQ(hasLine(printedLines(orderReceipt(o, job80.printer, job80.context)), kChangeLabel.thai),
                  c.printed);
    }
}

TEST_F(Receipt, ClosedWithoutPaymentShowsNoServiceOrVatAndTotalsWithoutVat) {
    Order o = paid;
    o.payment[0].closepay = "staff meal";
    o.payment[0].method = "cash";
    const auto lines = printedLines(orderReceipt(o, job80.printer, job80.context));
    EXPECT_FALSE(hasLine(lines, "ค่าบริการ"));
    EXPECT_FALSE(hasLine(lines, "ภาษีมูลค่าเพิ่ม 7%"));
    EXPECT_TRUE(hasLine(lines, "staff meal"));  // Method row names the reason
    // The food as listed (VAT inside), with nothing taken out of it that the slip does not show.
    EXPECT_EQ(printedAmount(lines, "ยอดสุทธิ"), 72500);
}

TEST_F(Receipt, PicturesAreRasterOn58AndColumnsOn80) {
    const SlipJob qr = slipJob("context_80_qr.json");
    for (int paper : {1, 2}) {
        SCOPED_TRACE(paper);
        PosPrinter p = qr.printer;
        p.paperSize = paper;
        const DecodedJob d = decodeEscPos(orderReceipt(paid, p, qr.context, qr.receipt));
        int raster = 0, column = 0;
        for (const auto& block : d.blocks)
            if (const auto* bm = std::get_if<DecodedBitmap>(&block)) {
                (bm->column ? column : raster)++;
                // As wide as the head, never wider: the dots beyond it would not print.
                EXPECT_EQ(bm->width, headWidthDots(p.paper()));
            }
        EXPECT_EQ(raster, paper == 1 ? 2 : 0);  // Thai QR logo and the static QR
        EXPECT_EQ(column, paper == 2 ? 2 : 0);
    }
}

// The QR printed on its own says what it is for: the shop, the amount and the order, so that
// cashier and customer can check it before the customer pays.
TEST_F(Receipt, APaymentQrSlipNamesTheShopTheAmountAndTheOrder) {
    const std::string payload = "00020101021129370016A000000677010111011300668123456785802TH5303764";
    for (const SlipJob* job : {&job58, &job80}) {
        SCOPED_TRACE(job->printer.charLen);
        const Bytes b = paymentQrSlip(payload, paid, job->printer, job->context);
        const auto lines = printedLines(b);
        for (const std::string& present : {job->context.shop.name, std::string("สแกนเพื่อชำระ"),
                                           std::string("ยอดชำระ 798.00 ฿"), std::string("1234")}) {
            SCOPED_TRACE(present);
            EXPECT_TRUE(hasLine(lines, present));
        }
        int pictures = 0;
        for (const auto& block : decodeEscPos(b, job->printer.paper()).blocks)
            if (const auto* bm = std::get_if<DecodedBitmap>(&block)) {
                ++pictures;
                EXPECT_EQ(bm->width, headWidthDots(job->printer.paper()));
            }
        EXPECT_EQ(pictures, 1);
        EXPECT_EQ(Bytes(b.end() - 3, b.end()), (Bytes{0x1D, 0x56, 0x30}));  // ends with the cut
    }
}

TEST_F(Receipt, AddressPiecesAndTrainingBanners) {
    // The address holds the two characters backslash and n as a break mark. The pieces around it
    // have to be printed, the mark itself must not be.
    const Bytes b = orderReceipt(paid, job58.printer, job58.context);
    const auto lines = printedLines(b);
    EXPECT_TRUE(hasLine(lines, "99/1 ถนนสุขุมวิท"));
    EXPECT_TRUE(hasLine(lines, "กรุงเทพฯ 10110"));
    EXPECT_FALSE(hasLine(lines, "\\n"));
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(),
                      [](const std::string& l) { return l.find("*** Training ***") != std::string::npos; }),
        2);
    // 58 mm: no feed before the cut, and the banner is normal size.
    EXPECT_EQ(Bytes(b.end() - 8, b.end()), (Bytes{10, 10, 10, 10, 10, 0x1D, 0x56, 0x30}));
    // This covers the whole receipt, so the shop name is not doubled here either.
    EXPECT_FALSE(containsBytes(b, Bytes{0x1D, 0x21, 0x11}));
}

TEST_F(Receipt, ShopFortyPrintsItsCrest) {
    SlipContext ctx = job80.context;
    ctx.shop.id = 40;
    const DecodedJob d = decodeEscPos(orderReceipt(unpaid, job80.printer, ctx));
    // The crest is expected as the second block. d has to stay alive as long as the pointer into
    // it is used, and the ASSERT below stops the test before a null pointer is read.
    const auto* crest = std::get_if<DecodedBitmap>(&d.blocks.at(1));
    ASSERT_NE(crest, nullptr);
    // Raster even on 80 mm paper, unlike the QR pictures, which are sent as columns there.
    EXPECT_FALSE(crest->column);
    EXPECT_EQ(crest->width, 448);  // 446 dots padded to whole bytes
}

TEST_F(Receipt, MissingPictureStopsTheReceipt) {
    // ctx takes just a pointer, so this object must live until orderReceipt() has run. Shop id 40
    // needs the crest, and without it the receipt must throw instead of being printed incomplete.
    SlipAssets none;
    SlipContext ctx = job80.context;
    ctx.shop.id = 40;
    ctx.assets = &none;
    EXPECT_THROW(orderReceipt(unpaid, job80.printer, ctx), Error);
}

TEST(QrPrint, FooterAddsVendorLineAndCut) {
    const SlipJob job = slipJob("context_80.json");
    const Bytes bare = qrPrint("https://example.com/x", false, job.printer, job.context);
    const Bytes withFooter = qrPrint("https://example.com/x", true, job.printer, job.context);
    // The footer may only add bytes at the end: everything before it equals the printout without a
    // footer.
    EXPECT_EQ(Bytes(withFooter.begin(), withFooter.begin() + std::ptrdiff_t(bare.size())), bare);
    const DecodedJob d = decodeEscPos(withFooter);
    EXPECT_EQ(d.qrData(), std::vector<std::string>{"https://example.com/x"});
    EXPECT_TRUE(hasLine(d.textLines(), "POS by quorvel.example"));
    EXPECT_EQ(d.cuts(), 1);
    EXPECT_EQ(decodeEscPos(bare).cuts(), 0);
    EXPECT_FALSE(containsBytes(withFooter, Bytes{0x1B, 0x74}));  // no code table
}

class Ticket : public ::testing::Test {
protected:
    SlipJob job = slipJob("context_80.json");
    Order order = fixtureOrder("order_paid.json");
};

TEST_F(Ticket, HeaderRowsAndLines) {
    const Bytes b = orderTicket(order, order.items, job.printer, job.context);
    // ESC t 26 chooses the code table and ESC M 0 the font; both come before any text.
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 6), (Bytes{0x1B, 0x74, 26, 0x1B, 0x4D, 0}));
    const auto lines = printedLines(b);
    EXPECT_THAT(lines[0], HasSubstr("Table"));
    EXPECT_THAT(lines[0], HasSubstr("T4 (ในร้าน)"));  // first "_" removed
    EXPECT_THAT(lines, Contains(HasSubstr("15-12-2026 10:05 AM")));
    EXPECT_THAT(lines, Contains(HasSubstr("2. ต้มยำกุ้งน้ำข้น ")));
    // Grouped: the two equal lines are one line of 3.
    EXPECT_THAT(lines, Not(Contains(HasSubstr("5. "))));
    // No feed before the cut.
    EXPECT_EQ(Bytes(b.end() - 8, b.end()), (Bytes{10, 10, 10, 10, 10, 0x1D, 0x56, 0x30}));
}

TEST_F(Ticket, WithoutTableStartsWithTheWaiterAndEveryLineHasANoteRow) {
    order.table.id = 1;
    // Just the third cart line, so it is numbered "1." on this ticket.
    std::vector<CartItem> one(order.items.begin() + 2, order.items.begin() + 3);  // no note
    const auto lines = printedLines(orderTicket(order, one, job.printer, job.context));
    EXPECT_THAT(lines[0], HasSubstr("Waiter"));
    const auto at = std::find_if(lines.begin(), lines.end(),
                                 [](const std::string& l) { return l.find("1. ") != std::string::npos; });
    ASSERT_NE(at, lines.end());
    // Must follow the check above: at + 1 may be formed only when at is not the end.
    ASSERT_NE(at + 1, lines.end());
    // Without a note the row is still there, as an empty line.
    EXPECT_EQ(*(at + 1), "");
}

// Every chosen option under its dish, the note behind its marker, nothing left of an option
// named like the dish; a cancel or a move ticket says so at its head.
TEST_F(Ticket, OptionsNotesAndTitles) {
    CartItem curry = order.items[0];
    curry.name = "แกงเขียวหวานไก่";
    curry.productType = 3;
    curry.note = "ไม่เผ็ด";
    curry.options = {CartOption{1, "ไข่ดาว", 10, true}, CartOption{2, "ข้าวสวย", 10, true},
                     CartOption{3, "แกงเขียวหวานไก่", 0, true}, CartOption{4, "ขนมจีน", 10, false}};
    const auto lines = printedLines(orderTicket(order, {curry}, job.printer, job.context));
    const auto at = std::find_if(lines.begin(), lines.end(),
                                 [](const std::string& l) { return l.find("1. ") != std::string::npos; });
    ASSERT_NE(at, lines.end());
    EXPECT_THAT(*at, HasSubstr("1. แกงเขียวหวานไก่"));
    EXPECT_THAT(*at, Not(HasSubstr("-")));
    ASSERT_GE(lines.end() - at, 4);
    EXPECT_EQ(*(at + 1), "   + ไข่ดาว");
    EXPECT_EQ(*(at + 2), "   + ข้าวสวย");
    EXPECT_EQ(*(at + 3), "   >> ไม่เผ็ด");
    EXPECT_THAT(lines, Not(Contains(HasSubstr("ขนมจีน"))));

    const auto cancel =
        printedLines(orderTicket(order, {curry}, job.printer, job.context, kCancelTicketTitle));
    EXPECT_THAT(cancel.front(), HasSubstr("ยกเลิก / VOID"));
    // The code table has no arrow.
    const auto move =
        printedLines(orderTicket(order, {curry}, job.printer, job.context, moveTicketTitle("A3", "G2")));
    EXPECT_THAT(move.front(), HasSubstr("ย้ายโต๊ะ A3 -> G2"));
}

TEST_F(Ticket, TrainingBannerIsDoubleOn80) {
    job.context.mode = AppMode::develop;
    const Bytes b = orderTicket(order, order.items, job.printer, job.context);
    // GS ! 0x11 for double size and FS . stand directly before the banner. Develop mode alone is
    // enough to bring it.
    EXPECT_TRUE(containsBytes(b, bytesOf("\x1D!\x11\x1C.*** Training ***")));
}

class Summary : public ::testing::Test {
protected:
    SlipJob job = slipJob("context_80.json");
    SummaryInput input = summaryInputFromJson(printingJson("summary.json"));
};

TEST_F(Summary, DashPairsFillHalfALineEach) {
    const Bytes b = orderSummary(input, job.printer, job.context);
    // "Cash " padded with dashes to 24, " 1,250.50 ฿" padded on the left to 24: one line of 48
    // (a half-line column holds 23, which pushed the baht sign onto a line of its own).
    Bytes cashLine = bytesOf("Cash " + std::string(19 + 13, '-') + " 1,250.50 ");
    // 0xDF is the baht sign in the Thai code table. "Cash " with 32 dashes and " 1,250.50 " makes
    // 47 characters, the sign makes 48, and the line feed brings the size to 49.
    cashLine.insert(cashLine.end(), {0xDF, 0x0A});
    ASSERT_EQ(cashLine.size(), 49u);
    EXPECT_TRUE(containsBytes(b, cashLine));
    // Number of orders: " 17" with no currency, the dashes up to the paper's edge.
    EXPECT_TRUE(containsBytes(b, bytesOf("--------------------- 17\n")));
    const auto lines = printedLines(b);
    // Measured in cells, not bytes, because Thai marks above or below a letter take no room of
    // their own.
    for (const auto& line : lines) EXPECT_LE(countWithoutThaiVowel(std::string_view(line))[0], 48) << line;
    // The number of orders is a count, so it must not be printed with decimals like an amount.
    EXPECT_THAT(lines, Not(Contains(HasSubstr("17.00"))));
    EXPECT_THAT(lines, Contains(HasSubstr("Close without payment")));
    EXPECT_THAT(lines, Contains(HasSubstr("staff meal Cash")));
    EXPECT_THAT(lines, Contains(HasSubstr("Cash shift")));
    EXPECT_THAT(lines, Contains(HasSubstr("1,250.50")));
    // Order cash: sales after the opening entry, 798 + 452.50.
    EXPECT_THAT(lines, Contains(HasSubstr("Order cash" + std::string(14 + 13, '-') + " 1,250.50")));
    // The dashes run right up to the note, with no space between them.
    EXPECT_THAT(lines, Contains(HasSubstr("------ขาด 20 บาท")));
}

TEST_F(Summary, ItemNamesSplitIntoTwoLines) {
    const auto lines = printedLines(orderSummary(input, job.printer, job.context));
    // Limit 33 (48 * 0.7): with "Pad Thai Goong Sod Special " (27) "Large" and "Plate" would
    // reach 33 and go to the second line; "With" still fits the first.
    EXPECT_THAT(lines, Contains(HasSubstr("Pad Thai Goong Sod Special With ---")));
    // A whole-line match: the second line holds the words left over, in their old order, without
    // dashes or a quantity.
    EXPECT_THAT(lines, Contains(std::string("Large Plate Extra Noodles")));
    // Quantities get a thousands separator too, but no decimals or currency are expected.
    EXPECT_THAT(lines, Contains(HasSubstr("- 1,250")));
    EXPECT_THAT(lines, Contains(HasSubstr("Total Items sold")));
}

TEST_F(Summary, LongWordsGoToTheSecondLineAndShortOnesStillJoinTheFirst) {
    // The first word alone is over the limit of 33, so it goes to the second line although it
    // begins the name. The short words after it still fill the first line, where the dashes start.
    input.report.itemsSold = {ItemsSold{"Aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa Bb Cc", 2, ""}};
    const auto lines = printedLines(orderSummary(input, job.printer, job.context));
    EXPECT_THAT(lines, Contains(HasSubstr("Bb Cc ---")));
    EXPECT_THAT(lines, Contains(std::string("Aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa")));
}

TEST_F(Summary, OptionalBlocks) {
    // The block needs the flag and the data: switched on without a cash shift, it has to be left
    // out.
    input.cashShiftBlock = true;
    input.cashShift.reset();
    // The report keeps its items, so the flag alone must remove the block, its "Total Items sold"
    // row included.
    input.itemsSoldBlock = false;
    // An empty list has to drop the heading as well, not leave it standing over nothing.
    input.report.notPaid.clear();
    const auto lines = printedLines(orderSummary(input, job.printer, job.context));
    EXPECT_THAT(lines, Not(Contains(HasSubstr("Cash shift"))));
    EXPECT_THAT(lines, Not(Contains(HasSubstr("Items sold"))));
    EXPECT_THAT(lines, Not(Contains(HasSubstr("Close without payment"))));
    EXPECT_THAT(lines, Contains(HasSubstr("Summary")));
}

}  // namespace
}  // namespace pos
