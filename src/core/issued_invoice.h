#pragma once

// Tax invoice numbers and the full tax invoice as the server stores it.
//
// Numbers are running numbers per POS, one series per kind and mode, written so a reader sees
// which series a number belongs to: "<pos>-000123" for an abbreviated invoice (the receipt of a
// paid bill), "F<pos>-000007" for a full tax invoice, both with a "T" in front in training
// ("T<pos>-000045", "TF<pos>-000002"). Sequence numbers below a million take six digits.

#include <cstdint>
#include <optional>
#include <string>

#include "core/json_read.h"

namespace pos {

enum class InvoiceKind { abbreviated, full };

// The number of invoice `seq` of `kind` on POS `posId`, training or live.
std::string invoiceNumber(InvoiceKind kind, bool training, std::int64_t posId, std::int64_t seq);

// A number read back into its series and place: only a number invoiceNumber writes (seq from 1).
struct InvoiceNumberParts {
    InvoiceKind kind = InvoiceKind::abbreviated;
    bool training = false;
    std::int64_t posId = 0;
    std::int64_t seq = 0;
};
std::optional<InvoiceNumberParts> parseInvoiceNumber(std::string_view number);

// A Thai tax id: 13 digits, the last one the check digit of the first twelve (weights 13 down
// to 2, then 11 minus the sum modulo 11, modulo 10).
bool thaiTaxIdValid(std::string_view id);
// A branch as written on tax invoices: "" or "00000" for the head office, else five digits.
bool branchValid(std::string_view branch);
// "00000" for the head office, else the branch as given.
std::string normalBranch(std::string_view branch);

// One party of a stored full tax invoice.
struct InvoiceParty {
    std::string name;
    std::string address;
    std::string taxId;
    std::string branch;  // "00000" head office, else five digits

    static InvoiceParty fromJson(const Json& j);
    Json toJson() const;
    bool operator==(const InvoiceParty&) const = default;
};

// A full tax invoice issued for a paid bill. The seller is the shop's registered record at the
// moment of issue; a later change of the shop does not change an issued invoice.
struct IssuedTaxInvoice {
    std::string number;  // "F1-000007"
    std::int64_t orderId = 0;
    std::string replaces;  // the abbreviated invoice's number
    std::int64_t posId = 0;
    bool training = false;
    std::int64_t issuedAt = 0;  // ms since the epoch
    InvoiceParty seller;
    InvoiceParty buyer;
    // The bill's money as the invoice states it (cents, VAT rounded half up).
    double beforeVat = 0;
    double vat = 0;
    double total = 0;
    // How many times it was asked for; every answer after the first is a copy.
    std::int64_t issueCount = 1;
    bool copy = false;

    // Fails with pos::Error when "number" is missing or a present value has the wrong kind.
    static IssuedTaxInvoice fromJson(const Json& j);
    Json toJson() const;
    bool operator==(const IssuedTaxInvoice&) const = default;
};

// The tax figures of a paid bill from its stored pricing: the total as charged, the VAT to the
// cent with halves up, and the amount before VAT as their difference (service charge and the
// rounding of a VAT-included total belong to it), so the three always add up.
struct TaxFigures {
    double beforeVat = 0;
    double vat = 0;
    double total = 0;
};
TaxFigures taxFigures(double pricingTotal, double pricingVat);

// Money to the cent, halves up (a stored 0.125 that is really 0.12499999 still goes up).
double centsHalfUp(double v);

}  // namespace pos
