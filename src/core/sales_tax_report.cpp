/*
 * Builds the sales-tax report: one row per invoice, totals over the counted rows, and JSON and CSV
 * forms. salesTaxRow joins a listed invoice with its bill and decides whether it counts in the
 * period, so that an abbreviated invoice and the full one replacing it do not both add the same
 * sale. sum must run after the rows are filled in and before the totals are read, because neither
 * toJson nor salesTaxCsv computes them.
 */
#include "core/sales_tax_report.h"

#include <cstdio>

#include "core/error.h"
#include "core/issued_invoice.h"
#include "core/order.h"
#include "core/sales_summary.h"

namespace pos {

namespace {

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void civilFromDays(std::int64_t z, int& y, unsigned& m, unsigned& d) {
    // Moves day 0 to 1 March of year 0. Years that start in March have the leap day at their end,
    // so it does not disturb the month arithmetic.
    z += 719468;
    // An era is 400 years, or 146097 days. The adjustment for negative z makes the division round
    // down, which keeps doe within 0 to 146096.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing by 365, giving a year of the era from 0 to 399.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0 to February as 11; 153 days is the length of each five-month
    // run from March.
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the next civil year. For day 0: era 4, doe 135080, yoe 369,
    // doy 306, mp 10, hence 1 January and 369 + 1600 + 1 = 1970.
    y = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2 ? 1 : 0));
}

std::string dateText(std::int64_t ms, int offsetMinutes) {
    // The offset is added before splitting into days, so the date is the local one: 17:00 UTC on 1
    // January 1970 with an offset of 420 gives 86400 seconds, which is 2 January.
    const std::int64_t s = ms / 1000 + std::int64_t(offsetMinutes) * 60;
    // Rounds down for times before 1970 as well: -1 second is day -1, while plain division would
    // give day 0.
    const std::int64_t days = s >= 0 ? s / 86400 : (s - 86399) / 86400;
    int y = 0;
    unsigned m = 0, d = 0;
    civilFromDays(days, y, m, d);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02u/%02u/%04d", d, m, y);
    return buf;
}

std::string money(double v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.2f", centsHalfUp(v));
    return buf;
}

// Quotes a CSV value only when it holds a comma, quote or line break, and doubles inner quotes:
// a"b becomes "a""b".
std::string field(const std::string& s) {
    if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
    std::string out = "\"";
    for (char ch : s) {
        if (ch == '"') out += '"';
        out += ch;
    }
    return out + "\"";
}

}  // namespace

SalesTaxRow SalesTaxRow::fromJson(const Json& j) {
    SalesTaxRow r;
    r.number = jr::requiredText(j, "number");
    r.kind = jr::text(j, "kind");
    r.issuedAt = jr::integer(j, "issuedAt", 0);
    r.orderId = jr::integer(j, "orderId", 0);
    r.posId = jr::integer(j, "posId", 0);
    r.buyerName = jr::text(j, "buyerName");
    r.buyerTaxId = jr::text(j, "buyerTaxId");
    r.buyerBranch = jr::text(j, "buyerBranch");
    r.beforeVat = jr::realFromNumber(j, "beforeVat");
    r.vat = jr::realFromNumber(j, "vat");
    r.total = jr::realFromNumber(j, "total");
    r.counted = jr::boolean(j, "counted", true);
    r.cancelled = jr::boolean(j, "cancelled", false);
    r.replacedBy = jr::text(j, "replacedBy");
    r.replaces = jr::text(j, "replaces");
    return r;
}

Json SalesTaxRow::toJson() const {
    Json j = Json::object();
    j["number"] = number;
    j["kind"] = kind;
    j["issuedAt"] = issuedAt;
    j["orderId"] = orderId;
    j["posId"] = posId;
    j["buyerName"] = buyerName;
    j["buyerTaxId"] = buyerTaxId;
    j["buyerBranch"] = buyerBranch;
    j["beforeVat"] = real(beforeVat);
    j["vat"] = real(vat);
    j["total"] = real(total);
    j["counted"] = counted;
    j["cancelled"] = cancelled;
    j["replacedBy"] = replacedBy;
    j["replaces"] = replaces;
    return j;
}

SalesTaxReport SalesTaxReport::fromJson(const Json& j) {
    if (!j.is_object()) throw Error("the sales-tax report must be an object");
    SalesTaxReport r;
    r.from = jr::integer(j, "from", 0);
    r.to = jr::integer(j, "to", 0);
    // Without a rows entry the list stays empty. The totals further down are taken as sent, not
    // recomputed from the rows.
    const Json* rows = jr::field(j, "rows");
    if (rows) {
        if (!rows->is_array()) throw Error("rows must be a list");
        for (const auto& e : *rows) {
            if (!e.is_object()) throw Error("every row must be an object");
            r.rows.push_back(SalesTaxRow::fromJson(e));
        }
    }
    r.beforeVat = jr::realFromNumber(j, "beforeVat");
    r.vat = jr::realFromNumber(j, "vat");
    r.total = jr::realFromNumber(j, "total");
    r.count = jr::integer(j, "count", 0);
    return r;
}

Json SalesTaxReport::toJson() const {
    Json j = Json::object();
    j["from"] = from;
    j["to"] = to;
    j["rows"] = listToJson(rows);
    j["beforeVat"] = real(beforeVat);
    j["vat"] = real(vat);
    j["total"] = real(total);
    j["count"] = count;
    return j;
}

SalesTaxRow salesTaxRow(const ListedTaxInvoice& inv, const Order& bill, std::int64_t fromS,
                        std::int64_t toS) {
    // The period is in whole seconds and invoice times in milliseconds. Adding 999 includes the
    // entire last second: toS 100 reaches 100999, so an invoice at 100500 is inside.
    const std::int64_t fromMs = fromS * 1000, toMs = toS * 1000 + 999;
    const bool otherInPeriod = inv.otherIssuedAt >= fromMs && inv.otherIssuedAt <= toMs;
    SalesTaxRow row;
    row.kind = inv.kind;
    row.number = inv.number;
    row.issuedAt = inv.issuedAt;
    row.orderId = inv.orderId;
    row.posId = inv.posId;
    // A full invoice carries its own buyer and amounts, while the abbreviated one takes its
    // figures from the bill.
    if (inv.kind == "full") {
        row.buyerName = inv.full.buyer.name;
        row.buyerTaxId = inv.full.buyer.taxId;
        row.buyerBranch = inv.full.buyer.branch;
        row.beforeVat = inv.full.beforeVat;
        row.vat = inv.full.vat;
        row.total = inv.full.total;
        row.replaces = inv.otherNumber;
        // Counted here when its sale is of this period; an earlier period counted it.
        row.counted = otherInPeriod;
    } else {
        const TaxFigures f = taxFigures(bill.pricing.total, bill.pricing.vat);
        row.beforeVat = f.beforeVat;
        row.vat = f.vat;
        row.total = f.total;
        row.replacedBy = inv.otherNumber;
        // The mirror of the rule for full invoices: a replaced one steps aside only when its
        // replacement falls in the same period. If the replacement comes a month later, the sale
        // counts here and the full invoice is left uncounted in its own month.
        row.counted = inv.otherNumber.empty() || !otherInPeriod;
    }
    // Comes after both branches because it overrides their amounts and counted flag. The row
    // itself remains, so the invoice number still appears in the report.
    if (!isPaidClose(bill)) {
        row.cancelled = true;
        row.counted = false;
        row.beforeVat = row.vat = row.total = 0;
    }
    return row;
}

void SalesTaxReport::sum() {
    // Summed in whole cents, so a thousand bills add up without binary drift.
    std::int64_t b = 0, v = 0, t = 0;
    // Starting from zero and overwriting the totals at the end makes it possible to call this
    // again after the rows change.
    count = 0;
    for (const auto& r : rows) {
        if (!r.counted) continue;
        // The cast drops the fraction, so half a unit is added away from zero first: 1.15 * 100
        // may be stored just under 115, and 115.49 still becomes 115 rather than 114.
        b += std::int64_t(centsHalfUp(r.beforeVat) * 100 + (r.beforeVat < 0 ? -0.5 : 0.5));
        v += std::int64_t(centsHalfUp(r.vat) * 100 + (r.vat < 0 ? -0.5 : 0.5));
        t += std::int64_t(centsHalfUp(r.total) * 100 + (r.total < 0 ? -0.5 : 0.5));
        ++count;
    }
    beforeVat = double(b) / 100;
    vat = double(v) / 100;
    total = double(t) / 100;
}

std::string salesTaxCsv(const SalesTaxReport& r, int utcOffsetMinutes) {
    // The UTF-8 byte order mark lets spreadsheet programs recognise the encoding, which the Thai
    // headings need.
    std::string out = "\xEF\xBB\xBF";
    out +=
        "ลำดับ / No.,วันที่ / Date,เลขที่ใบกำกับภาษี / Invoice No.,ชนิด / Kind,ผู้ซื้อ / Buyer,"
        "เลขประจำตัวผู้เสียภาษี / Buyer Tax ID,สาขา / Branch,มูลค่าสินค้าหรือบริการ / Amount before VAT,"
        "ภาษีมูลค่าเพิ่ม / VAT,รวม / Total,หมายเหตุ / Note\r\n";
    int n = 0;
    for (const auto& row : r.rows) {
        std::string note;
        // Only one note fits, and the first match wins: cancellation goes before any replacement,
        // and the earlier-period wording must be tested before the plain one.
        if (row.cancelled)
            note = "cancelled";
        else if (!row.replacedBy.empty())
            note = "replaced by " + row.replacedBy;
        else if (!row.counted && !row.replaces.empty())
            note = "replaces " + row.replaces + " of an earlier period";
        else if (!row.replaces.empty())
            note = "replaces " + row.replaces;
        // The running number covers every row, including cancelled and uncounted ones, so it can
        // end higher than r.count. Dates and amounts skip field() because their formats contain no
        // comma or quote.
        out += std::to_string(++n) + "," + dateText(row.issuedAt, utcOffsetMinutes) + "," +
               field(row.number) + "," + (row.kind == "full" ? "full" : "abbreviated") + "," +
               field(row.buyerName) + "," + field(row.buyerTaxId) + "," + field(row.buyerBranch) + "," +
               money(row.beforeVat) + "," + money(row.vat) + "," + money(row.total) + "," + field(note) +
               "\r\n";
    }
    // Six empty columns put the label under Branch, so the sums line up with their amount columns
    // and the count falls under Note.
    out += ",,,,,,รวม / Total," + money(r.beforeVat) + "," + money(r.vat) + "," + money(r.total) + "," +
           "counted: " + std::to_string(r.count) + "\r\n";
    return out;
}

}  // namespace pos
