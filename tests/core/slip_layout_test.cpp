// No printed line of any slip is wider than the paper and no word is broken across lines, on
// either paper width.
#include <regex>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include "core/money_rows.h"
#include "core/receipt_facts.h"
#include "core/sales_tax_slip.h"
#include "core/slips.h"
#include "support/slip_fixtures.h"

namespace pos {
namespace {

using namespace pos::testing;

// Thai is written without spaces between words: a line may end between two words of a run,
// so each run of whole dictionary words inside a token counts as a word too.
void addThaiRuns(std::set<std::string>& words, const std::string& token) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createWordInstance(icu::Locale("th"), status));
    // A fatal assertion leaves only this helper, not the test: the caller goes on with a
    // vocabulary that lacks the runs, so complaints about Thai words after this failure may just
    // follow from it.
    ASSERT_TRUE(U_SUCCESS(status));
    // The iterator reports its boundaries in UTF-16 units, so the runs are cut from this string
    // and not from the UTF-8 token. The string must also stay unchanged while the iterator walks
    // it.
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(token);
    it->setText(text);
    std::vector<int32_t> bounds;
    // The start and the end of the token are boundaries too. A token of three words gives four
    // bounds and so six runs: three single words, two pairs and the whole token.
    for (int32_t b = it->first(); b != icu::BreakIterator::DONE; b = it->next()) bounds.push_back(b);
    for (std::size_t i = 0; i < bounds.size(); ++i)
        for (std::size_t j = i + 1; j < bounds.size(); ++j) {
            // toUTF8String() appends to its argument, so each pair of bounds needs a fresh string.
            std::string run;
            text.tempSubStringBetween(bounds[i], bounds[j]).toUTF8String(run);
            words.insert(run);
        }
}

// Splits on whitespace exactly as the test splits a printed line, so punctuation stays attached:
// "Tel:" is stored with its colon and matches only in that form.
void addWords(std::set<std::string>& words, const std::string& text) {
    std::istringstream in(text);
    for (std::string w; in >> w;) {
        words.insert(w);
        // In UTF-8 the Thai block, U+0E00 to U+0E7F, begins with the bytes E0 B8 or E0 B9, so
        // finding either pair marks a token that needs its runs added.
        if (w.find("\xE0\xB8") != std::string::npos || w.find("\xE0\xB9") != std::string::npos)
            addThaiRuns(words, w);
    }
}

// Declared ahead because vocabulary() takes its words from the same rows that print() later puts
// on the slip.
SalesTaxReport salesTaxReport();

// Every word the slip may print: its fixed texts, and the words of what it was given.
std::set<std::string> vocabulary(const Order& order, const SlipContext& ctx, const ReceiptOptions& opt,
                                 const SummaryInput& summary) {
    // One set serves all slip types, so a word known from one type is accepted on another. The set
    // answers whether a word is whole, not whether it belongs on that slip.
    std::set<std::string> words;
    for (const char* fixed :
         {"*** Training ***",
          "Inv No# Ref# TAX ID# POS ID# Order Table Date Open Waiter Cashier Method Time Name Qty",
          "Company Address Customer Tax Id:", "Items Price QTY x Each - Subtotal Discount Service charge VAT",
          "Rounding Total Received Change included in the Total -------- Follow us Social QR Scan here to "
          "pay",
          "Tel: POS by", kInvoiceNumberFollows, "สำนักงานใหญ่ สาขาที่",
          "Area From To Payment Method Items sold Quantity Total Items sold Summary Close without payment",
          "Cash shift Start Amount Order cash Paid in Paid out Total Amount Close Amount Note",
          "Test Receipt ทดสอบ : หมูหมึกกุ้งไก่ อุ่นหุงตุ๋นต้มนึ่ง",
          "รายงานภาษีขาย Sales tax report 12/2026 Tax ID + (replaced by",
          "มูลค่าก่อนภาษี / Before VAT ภาษีมูลค่าเพิ่ม / VAT รวม / Total จำนวน / Invoices",
          kPosRegistrationWarningThai, kPosRegistrationWarning, ">>", kCancelTicketTitle})
        addWords(words, fixed);
    for (const auto kind : {ReceiptKind::preBill, ReceiptKind::notTaxInvoice, ReceiptKind::abbreviated,
                            ReceiptKind::fullTaxInvoice})
        for (const auto& t : receiptTitles(kind, true, true)) {
            addWords(words, t.thai);
            addWords(words, t.english);
        }
    const MoneyRows rows = moneyRows(order, ctx.shop.setting, true);
    // Walks the enumerators by number and relies on vatIncluded being the last one. The words of a
    // kind added after it would be missing here and be reported as broken.
    for (int k = 0; k <= int(MoneyRowKind::vatIncluded); ++k) {
        // A label can carry a rate, as in "Discount 10%", so it is built from this order's rows
        // and coupon and not listed among the fixed texts.
        const MoneyRowLabel l = moneyRowLabel(MoneyRowKind(k), rows, order.coupon);
        addWords(words, l.thai);
        addWords(words, l.english);
    }
    namespace L = receipt_label;
    for (const ReceiptLabel& l : {L::number, L::posId, L::order, L::table, L::date, L::issued, L::open,
                                  L::waiter, L::cashier, L::method, L::taxId, L::seller, L::buyer}) {
        addWords(words, l.thai);
        addWords(words, l.english);
    }
    addWords(words, replacesStatement("") + " / " + waiterName(order));
    for (const MoneyRowLabel& l : {kReceivedLabel, kChangeLabel}) {
        addWords(words, l.thai);
        addWords(words, l.english);
    }
    const Shop& s = ctx.shop;
    for (const auto& text : {s.name, s.address, s.phone, s.taxId, ctx.vendorDomain, ctx.printedPosId(),
                             order.areaName, order.table.name, order.table.comment, order.invoiceNo})
        addWords(words, text);
    // The address may hold a backslash followed by the letter n, two characters, as its line mark.
    // Without the replacement the words on both sides of the mark would be stored as one token,
    // and the printed pieces would match nothing.
    std::string address = s.address;
    for (std::size_t at; (at = address.find("\\n")) != std::string::npos;) address.replace(at, 2, " ");
    addWords(words, address);
    for (const auto& p : order.payment) addWords(words, p.method + " " + p.closepay);
    for (const auto& l : order.logs) addWords(words, l.staff.name);
    std::string table = order.table.name;
    // Only the first underscore goes, as on the ticket: "Terrace_12" becomes "Terrace12". The
    // unchanged name was added above with the other order texts.
    if (const auto at = table.find('_'); at != std::string::npos) table.erase(at, 1);
    // The brackets are put on before splitting because they print without a space: an area
    // "ในร้าน" has to be known as "(ในร้าน)".
    addWords(words, table + " (" + order.areaName + ")");
    for (const auto& item : order.items) {
        addWords(words, item.name + " " + item.labelname + " " + item.note);
        for (const auto& option : item.optionNames()) addWords(words, option);
    }
    const SummaryLabels& l = summary.labels;
    for (const auto& text : {summary.areaText, l.serviceCharge, l.vat, l.discount, l.total, l.totalOrder})
        addWords(words, text);
    const OrdersReport& r = summary.report;
    for (const auto& m : r.summary) addWords(words, m.methodName);
    for (const auto& m : r.notPaid) addWords(words, m.closepay + " " + m.methodName);
    for (const auto& item : r.itemsSold) addWords(words, item.name);
    if (summary.cashShift) addWords(words, summary.cashShift->note);
    // The closing bracket belongs to the fixed text "(replaced by", so the number is stored as it
    // prints, "F7-000003)". A row that was not replaced adds a bare ")", which does no harm.
    for (const auto& row : salesTaxReport().rows)
        addWords(words, row.number + " " + row.buyerName + " " + row.buyerTaxId + " " + row.buyerBranch +
                            " " + row.replacedBy + ")");
    // The detail is optional and present only for full tax invoices. Its numbers are added once
    // for each party, but the set keeps one copy.
    if (opt.fullTaxInvoiceDetail)
        for (const auto* p : {&opt.fullTaxInvoiceDetail->seller, &opt.fullTaxInvoiceDetail->customer})
            addWords(words, p->name + " " + p->address + " " + p->taxId + " " + branchText(p->branch) + " " +
                                opt.fullTaxInvoiceDetail->number + " " + opt.fullTaxInvoiceDetail->replaces);
    return words;
}

bool numberLike(const std::string& w) {
    // Amounts, percentages, quantities, dates and times as the slips print them.
    static const std::regex number(
        R"(^-?[0-9][0-9,]*(\.[0-9]+)?(%|฿)?$|^฿$|^[0-9]{2}-[0-9]{2}-[0-9]{4}$|^[0-9]{2}:[0-9]{2}$|^(AM|PM)$|^-+$|^[0-9.]+:[0-9]+$|^[0-9]+\.$|^[0-9]{2}/[0-9]{2}/[0-9]{4}$)");
    // The whole word has to match, so "12x" is refused while "1,250.50", "7%" and "2." pass. The
    // expression works on bytes and ฿ takes three in UTF-8, which is why the pattern has it as an
    // alternative in a group and not inside a character class.
    return std::regex_match(w, number);
}

enum class SlipType { receipt, ticket, summary, qr, testPage, salesTax };

// One case of the test. It holds its own copies of order and job, so the fixtures can go on being
// varied after a case is built. The type comes last with a default so that receipt cases can leave
// it out.
struct Slip {
    std::string name;
    Order order;
    SlipJob job;
    ReceiptOptions options;
    SlipType type = SlipType::receipt;
};

SummaryInput summaryInput() {
    return summaryInputFromJson(printingJson("summary.json"));
}

// A month's output-tax report with a full invoice to a buyer with a long name.
SalesTaxReport salesTaxReport() {
    SalesTaxReport r;
    SalesTaxRow abb;
    abb.number = "POS7-000123";
    abb.kind = "abbreviated";
    abb.issuedAt = 1797303600000;
    abb.beforeVat = 745.33;
    abb.vat = 52.17;
    abb.total = 798;
    abb.counted = false;
    abb.replacedBy = "F7-000003";
    // Starts as a copy of the abbreviated row because both describe the same sale with the same
    // amounts. Fields that differ must be set again below, including replacedBy, which would
    // otherwise make the full invoice name itself as its replacement.
    SalesTaxRow full = abb;
    full.number = "F7-000003";
    full.kind = "full";
    full.buyerName = "บริษัท ลูกค้าผู้ซื้อสินค้าและบริการจัดเลี้ยง จำกัด (มหาชน)";
    full.buyerTaxId = "0105559876543";
    full.buyerBranch = "00001";
    full.counted = true;
    full.replacedBy.clear();
    full.replaces = "POS7-000123";
    r.rows = {abb, full};
    r.sum();
    return r;
}

// Picks the slip function for the case. Summary, QR, test page and sales tax slips do not read
// slip.order; it is still filled because vocabulary() takes an order for every case.
Bytes print(const Slip& slip) {
    const PosPrinter& printer = slip.job.printer;
    const SlipContext& ctx = slip.job.context;
    switch (slip.type) {
        case SlipType::receipt:
            return orderReceipt(slip.order, printer, ctx, slip.options);
        case SlipType::ticket:
            return orderTicket(slip.order, slip.order.items, printer, ctx);
        case SlipType::summary:
            return orderSummary(summaryInput(), printer, ctx);
        case SlipType::qr:
            return qrPrint(ctx.shop.urlSocial, true, printer, ctx);
        case SlipType::testPage:
            return printerTestPage(printer, ctx);
        case SlipType::salesTax:
            // The month must also stand among the fixed texts in vocabulary(): numberLike() knows
            // slashed dates only with a day, so "12/2026" would not pass as a number.
            return salesTaxSlip(salesTaxReport(), ctx.shop, "12/2026", 420, ctx.training(), printer);
    }
    return {};
}

std::vector<Slip> slips() {
    const SlipJob live80 = slipJob("context_80.json");
    SlipJob training58 = slipJob("context_58_training.json");
    // The live 58 mm job is the training fixture with only its mode changed, so both share the
    // same shop and printer, and the pair differs in what the mode adds.
    SlipJob live58 = training58;
    live58.context.mode = AppMode::live;
    SlipJob vatOnTop58 = live58;
    vatOnTop58.context.shop.setting.vat_exclude = 1;
    SlipJob training80 = live80;
    training80.context.mode = AppMode::develop;

    Order paid = fixtureOrder("order_paid.json");
    // Set before the copies below are taken, so they inherit the number; the offline order then
    // clears it again.
    paid.invoiceNo = "POS7-000123";
    Order offline = paid;
    offline.invoiceNo.clear();
    Order staffMeal = paid;
    staffMeal.payment.front().closepay = "Staff meal";
    const Order unpaid = fixtureOrder("order_unpaid.json");
    Order big = paid;
    big.items.front().qty = 12;
    big.items.front().price = 1250;
    // Has to follow the changes to quantity and price, since the totals would otherwise still
    // belong to the old items. The first line alone now comes to 12 x 1,250 = 15,000. The setting
    // is that of the job this order is printed with.
    big.updateTotal(live58.context.shop.setting);
    big.payment.front().recvAmount = 20000;
    // The kitchen gets the names as the menu has them: long Thai and English ones, options, notes.
    Order kitchen = paid;
    kitchen.table.name = "Terrace_12";
    kitchen.areaName = "สวนหลังร้านริมน้ำ";
    kitchen.table.comment = "สมศักดิ์ ใจดีมาก";
    kitchen.items.front().name = "ข้าวผัดกะเพราหมูสับไข่ดาวพิเศษ";
    kitchen.items.front().note = "ไม่ใส่ผงชูรส เผ็ดน้อย แยกน้ำปลา";
    kitchen.items.back().name = "Stir-fried Holy Basil with Minced Pork and Crispy Fried Egg";
    kitchen.items.back().note = "no chilli, sauce on the side please";
    Order noTable = kitchen;
    // Table id 1 stands for no table: the ticket then leaves out the table row and starts with the
    // waiter.
    noTable.table.id = 1;

    ReceiptOptions full;
    full.fullTaxInvoiceDetail = FullTaxInvoice{
        AddressDetail{"บริษัท ครัวไทย จำกัด (สำนักงานใหญ่)",
                      "เลขที่ 99/1 อาคารสุขุมวิท ชั้น 12 ถนนสุขุมวิท แขวงคลองเตยเหนือ เขตวัฒนา กรุงเทพมหานคร 10110",
                      "0105551234567", "00000"},
        AddressDetail{"บริษัท ลูกค้าผู้ซื้อสินค้า จำกัด (มหาชน)",
                      "เลขที่ 1234/56 หมู่ 7 ถนนพระรามที่ 4 แขวงคลองเตย เขตคลองเตย กรุงเทพมหานคร 10110",
                      "0105559876543", "00001"},
        "F7-000003", "POS7-000123", true};
    ReceiptOptions reprint;
    reprint.copy = true;

    std::vector<Slip> out = {
        {"paid, 80 mm", paid, live80, {}},
        {"paid, 58 mm", paid, live58, {}},
        {"paid offline, 58 mm", offline, live58, {}},
        {"training, 58 mm", paid, training58, {}},
        {"pre-bill with a coupon, 80 mm", unpaid, live80, {}},
        {"pre-bill with a coupon, 58 mm", unpaid, live58, {}},
        {"staff meal, 58 mm", staffMeal, live58, {}},
        {"large amounts, 58 mm", big, live58, {}},
        {"VAT on top, 58 mm", paid, vatOnTop58, {}},
        {"full tax invoice, 80 mm", paid, live80, full},
        {"full tax invoice, 58 mm", paid, live58, full},
        {"reprint, 80 mm", paid, live80, reprint},
        {"reprint, 58 mm", paid, live58, reprint},
    };
    // Pointers to locals are enough here, because each push_back copies the job into its Slip and
    // nothing returned refers back to them. Four jobs with seven slips each add 28 cases to the 13
    // receipts.
    const SlipJob* const jobs[] = {&live58, &training58, &live80, &training80};
    for (const SlipJob* job : jobs) {
        const std::string paper = job->printer.paper() == PaperSize::mm58 ? "58 mm" : "80 mm";
        const std::string mode = job->context.training() ? ", training" : "";
        out.push_back({"kitchen ticket, " + paper + mode, paid, *job, {}, SlipType::ticket});
        out.push_back({"kitchen ticket, long names, " + paper + mode, kitchen, *job, {}, SlipType::ticket});
        out.push_back({"kitchen ticket, no table, " + paper + mode, noTable, *job, {}, SlipType::ticket});
        out.push_back({"summary, " + paper + mode, paid, *job, {}, SlipType::summary});
        out.push_back({"QR printout, " + paper + mode, paid, *job, {}, SlipType::qr});
        out.push_back({"test print, " + paper + mode, paid, *job, {}, SlipType::testPage});
        out.push_back({"sales tax report, " + paper + mode, paid, *job, {}, SlipType::salesTax});
    }
    return out;
}

// Each slip is printed to bytes and decoded back into positioned chunks, so the checks see what
// reaches the paper and not what the layout code intended. A failure carries the slip's name
// through the trace.
TEST(SlipLayout, NoLineIsWiderThanThePaperAndNoWordIsBroken) {
    for (const auto& slip : slips()) {
        SCOPED_TRACE(slip.name);
        const PosPrinter& printer = slip.job.printer;
        const Bytes b = print(slip);
        const DecodedJob job = decodeEscPos(b, printer.paper());
        // Dots per character cell, kept as a double so that division does not cut it short. With
        // 12 dots to a cell, for example, a chunk at dot 240 starts in column 20.
        const double cell = double(paperWidthDots(printer.paper())) / paperChars(printer.paper());
        const std::set<std::string> words =
            vocabulary(slip.order, slip.job.context, slip.options, summaryInput());
        for (const auto& block : job.blocks) {
            // Blocks that are not text, such as pictures, give null here and are skipped; neither
            // check applies to them.
            const auto* line = std::get_if<DecodedLine>(&block);
            if (!line) continue;
            std::string text;
            for (const auto& c : line->chunks) {
                // The printer starts a new line itself at the paper's edge: that would break the line.
                const long col = std::lround(c.x / cell);
                // Thai vowel and tone marks above or below a letter take no cell of their own, so
                // neither bytes nor code points would give the printed width.
                const int cells = countWithoutThaiVowel(std::string_view(c.text))[0];
                // Columns count from zero, so ending exactly at charLen still fits: column 36 plus
                // 12 cells is 48. Double-width text takes two cells per character, so 10 cells
                // from column 4 end at 24.
                EXPECT_LE(col + long(cells) * c.style.width, printer.charLen) << "[" << c.text << "]";
                // The space keeps neighbouring columns from running together into a word that no
                // vocabulary holds.
                text += " " + c.text;
            }
            // Dash fills run up to a word without a space; they are not part of it.
            text = std::regex_replace(text, std::regex("--+"), " $& ");
            std::istringstream in(text);
            // Each line is judged alone, so a word split over two lines shows up as pieces: "Min"
            // and "ced" are neither known words nor numbers. A Thai piece passes when it consists
            // of whole dictionary words.
            for (std::string w; in >> w;)
                EXPECT_TRUE(words.count(w) || numberLike(w)) << "\"" << w << "\" in [" << text << "]";
        }
    }
}

}  // namespace
}  // namespace pos
