#pragma once

// The output-tax report (รายงานภาษีขาย) of a period: every tax invoice issued in it, abbreviated
// and full, in number order, and the period's sums.
//
// A bill's money is counted once, in the period of its sale: by its full tax invoice when
// that was issued in the same period (its abbreviated invoice is then listed as replaced),
// otherwise by its abbreviated invoice. A full invoice issued later for an earlier sale is
// listed with its figures but not counted again. A numbered bill that is no longer closed with
// payment (a manager reopened or voided it) keeps its row, marked cancelled, with zeros.

#include <cstdint>
#include <string>
#include <vector>

#include "core/issued_invoice.h"
#include "core/json_read.h"

namespace pos {

struct Order;

struct SalesTaxRow {
    std::string number;
    std::string kind;           // "abbreviated" or "full"
    std::int64_t issuedAt = 0;  // ms since the epoch
    std::int64_t orderId = 0;
    std::int64_t posId = 0;
    // The buyer, on full invoices only.
    std::string buyerName;
    std::string buyerTaxId;
    std::string buyerBranch;
    double beforeVat = 0;
    double vat = 0;
    double total = 0;
    bool counted = true;     // part of the period's sums
    bool cancelled = false;  // the bill is no longer a paid sale
    std::string replacedBy;  // abbreviated: the full invoice that replaces it
    std::string replaces;    // full: the abbreviated invoice it replaces

    static SalesTaxRow fromJson(const Json& j);
    Json toJson() const;
    bool operator==(const SalesTaxRow&) const = default;
};

struct SalesTaxReport {
    std::int64_t from = 0;  // seconds since the epoch, as asked
    std::int64_t to = 0;
    std::vector<SalesTaxRow> rows;
    // Sums of the counted rows.
    double beforeVat = 0;
    double vat = 0;
    double total = 0;
    std::int64_t count = 0;  // counted rows

    // Fails with pos::Error when "rows" is not a list of objects or a value has the wrong kind.
    static SalesTaxReport fromJson(const Json& j);
    Json toJson() const;
    bool operator==(const SalesTaxReport&) const = default;

    // Recomputes the sums from the counted rows, to the cent.
    void sum();
};

// One tax invoice issued in the period as the store lists it, beside the other invoice of the
// same bill (a full invoice's abbreviated one, or the full one that replaced an abbreviated).
struct ListedTaxInvoice {
    std::string kind;  // "abbreviated" or "full"
    std::string number;
    std::int64_t issuedAt = 0;  // ms since the epoch
    std::int64_t orderId = 0;
    std::int64_t posId = 0;
    IssuedTaxInvoice full;    // the stored full invoice; read only for kind "full"
    std::string otherNumber;  // empty when the bill has no other invoice
    std::int64_t otherIssuedAt = 0;
};

// The report's row of `inv` for the period `fromS` to `toS` (seconds, both included), by the
// rules above: a full invoice shows its own figures and buyer and is counted when its sale (the
// abbreviated invoice) is of the period; an abbreviated one shows the bill's tax figures and is
// counted unless a full invoice of the same period replaced it. A `bill` that is no longer a
// paid close makes the row cancelled: not counted, all figures zero.
SalesTaxRow salesTaxRow(const ListedTaxInvoice& inv, const Order& bill, std::int64_t fromS, std::int64_t toS);

// The report as CSV (RFC 4180, UTF-8 with a byte-order mark so spreadsheet programs read the
// Thai text): a header line, one line per row, then the sums line. Dates are written
// "dd/MM/yyyy" in the shop's time zone, given as its offset from UTC in minutes.
std::string salesTaxCsv(const SalesTaxReport& r, int utcOffsetMinutes);

}  // namespace pos
