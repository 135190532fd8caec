/*
 * Prints the sales-tax report as a paper slip: heading and shop, a short block per row, then the
 * sums. The layout helpers measure text in printed cells instead of UTF-16 units, which keeps
 * right-hand amounts aligned beside Thai text. Sums and count are taken from the report as stored,
 * so they must be up to date before the call.
 */
#include "core/sales_tax_slip.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "core/issued_invoice.h"
#include "core/text_wrap.h"
#include "core/thai_encoder.h"

namespace pos {

namespace {

std::u16string u16(std::string_view s) {
    return toUtf16(s);
}

int cells(std::u16string_view s) {
    return countWithoutThaiVowel(s)[0];
}

std::string amount(double v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.2f", centsHalfUp(v));
    // Thousands separators, as on the receipts.
    std::string s = buf;
    const auto dot = s.find('.');
    const size_t start = s[0] == '-' ? 1 : 0;
    // Walks left from the dot in threes: 1234567.50 becomes 1234,567.50 and then 1,234,567.50.
    // Starting after a minus sign keeps -123.00 from turning into -,123.00.
    for (auto i = dot; i > start + 3; i -= 3) s.insert(i - 3, ",");
    return s;
}

// `left` then `right` on one line of `width` cells; a left part too long for both ends goes on
// its own line first.
void leftRight(EscPosGenerator& g, const std::u16string& left, const std::u16string& right, int width) {
    const int l = cells(left), r = cells(right);
    // At least one blank must separate the two. On 32 cells, 20 and 10 fit with a gap of 2, while
    // 22 and 10 need 33 and take two lines, the second led by 22 blanks.
    if (l + 1 + r > width) {
        g.textThai(left);
        // The floor of 0 matters: a negative count cast to size_t would ask for an enormous
        // string.
        g.textThai(std::u16string(size_t(std::max(0, width - r)), u' ') + right);
        return;
    }
    g.textThai(left + std::u16string(size_t(width - l - r), u' ') + right);
}

// An indented text broken between words to the line's width.
void indented(EscPosGenerator& g, const std::string& text, int width) {
    // Two cells go to the indent, and the floor of 1 keeps the wrap width positive on a very
    // narrow line.
    for (const auto& line : wrapText(u16(text), std::max(1, width - 2))) g.textThai(u"  " + line);
}

void centred(EscPosGenerator& g, const std::u16string& text, bool bold) {
    PosStyles st = bold ? PosStyles::boldStyle(PosAlign::center) : PosStyles::plain(PosAlign::center);
    // Empty columns of 1 on both sides of 10 centre the text. The column is given both the encoded
    // bytes and the original text.
    g.row({PosColumn{{}, {}, 1, PosStyles::plain()}, PosColumn{{}, thaiEncode(text), 10, st, text},
           PosColumn{{}, {}, 1, PosStyles::plain(PosAlign::right)}});
}

std::string dateText(std::int64_t ms, int offsetMinutes) {
    // The offset is added first and the result read as UTC, so the date does not depend on the
    // time zone of the machine.
    std::time_t s = std::time_t(ms / 1000 + std::int64_t(offsetMinutes) * 60);
    std::tm tm{};
    gmtime_r(&s, &tm);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900);
    return buf;
}

}  // namespace

Bytes salesTaxSlip(const SalesTaxReport& report, const Shop& shop, const std::string& period,
                   int utcOffsetMinutes, bool training, const PosPrinter& printer) {
    EscPosGenerator g(printer.paper());
    g.setWordWrap(true);  // a long name or branch breaks between words, never inside one
    g.setCodeTable(printer.codeTable);
    const int width = printer.charLen;
    if (training) centred(g, u"*** Training ***", true);
    centred(g, u"รายงานภาษีขาย", true);
    centred(g, u"Sales tax report " + u16(period), true);
    g.emptyLines(1);
    centred(g, u16(shop.legalName.empty() ? shop.name : shop.legalName), false);
    // normalBranch brings the stored branch to one form, so a single comparison with "00000"
    // recognises the head office.
    const std::string branch = normalBranch(shop.branch);
    centred(g,
            u16("Tax ID " + shop.taxId + " " +
                (branch == "00000" ? std::string("สำนักงานใหญ่") : "สาขาที่ " + branch)),
            false);
    g.hr(width);
    for (const auto& row : report.rows) {
        leftRight(g, u16(row.number), u16(dateText(row.issuedAt, utcOffsetMinutes)), width);
        // Only full invoices carry a buyer, so other rows skip these lines.
        if (row.kind == "full") {
            indented(g, row.buyerName, width);
            indented(g, row.buyerTaxId + " " + normalBranch(row.buyerBranch), width);
        }
        // Reads as amount before VAT + VAT on the left and the total on the right, for example
        // 100.00 + 7.00 and 107.00.
        leftRight(g, u16("  " + amount(row.beforeVat) + " + " + amount(row.vat)), u16(amount(row.total)),
                  width);
        std::string note;
        if (row.cancelled)
            note = "cancelled";
        else if (!row.replacedBy.empty() && !row.counted)
            note = "replaced by " + row.replacedBy;
        else if (!row.counted)
            note = "sale of an earlier period, " + row.replaces;
        if (!note.empty()) indented(g, "(" + note + ")", width);
    }
    g.hr(width);
    leftRight(g, u"มูลค่าก่อนภาษี / Before VAT", u16(amount(report.beforeVat)), width);
    leftRight(g, u"ภาษีมูลค่าเพิ่ม / VAT", u16(amount(report.vat)), width);
    leftRight(g, u"รวม / Total", u16(amount(report.total)), width);
    leftRight(g, u"จำนวน / Invoices", u16(std::to_string(report.count)), width);
    // The training mark is repeated at the foot, so either end of the slip shows it.
    if (training) centred(g, u"*** Training ***", true);
    g.cut();
    return g.take();
}

}  // namespace pos
