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

#include "core/json_read.h"

namespace pos {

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

// The report as CSV (RFC 4180, UTF-8 with a byte-order mark so spreadsheet programs read the
// Thai text): a header line, one line per row, then the sums line. Dates are written
// "dd/MM/yyyy" in the shop's time zone, given as its offset from UTC in minutes.
std::string salesTaxCsv(const SalesTaxReport& r, int utcOffsetMinutes);

}  // namespace pos
