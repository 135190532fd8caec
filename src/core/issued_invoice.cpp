/*
 * Writes and reads invoice numbers, checks tax ids and branches, carries invoice records to and
 * from JSON, and rounds bill money to cents. The number reader leans on the writer: it splits a
 * text into parts, writes those parts again and accepts only an identical text, so a change of the
 * written form has to be made in both. The functions keep no shared state.
 */
#include "core/issued_invoice.h"

#include <cmath>
#include <cstdio>

#include "core/error.h"

namespace pos {

namespace {

// True for an empty text as well, so callers check the length or emptiness themselves.
bool allDigits(std::string_view s) {
    for (char ch : s)
        if (ch < '0' || ch > '9') return false;
    return true;
}

}  // namespace

std::string invoiceNumber(InvoiceKind kind, bool training, std::int64_t posId, std::int64_t seq) {
    char digits[32];
    // Six is a minimum width: 7 gives 000007, while 1000000 keeps its seven digits.
    std::snprintf(digits, sizeof digits, "%06lld", static_cast<long long>(seq));
    std::string out = training ? "T" : "";
    if (kind == InvoiceKind::full) out += 'F';
    return out + std::to_string(posId) + "-" + digits;
}

std::optional<InvoiceNumberParts> parseInvoiceNumber(std::string_view number) {
    InvoiceNumberParts p;
    std::string_view rest = number;
    if (!rest.empty() && rest.front() == 'T') {
        p.training = true;
        rest.remove_prefix(1);
    }
    if (!rest.empty() && rest.front() == 'F') {
        p.kind = InvoiceKind::full;
        rest.remove_prefix(1);
    }
    const std::size_t dash = rest.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    const std::string_view pos = rest.substr(0, dash), seq = rest.substr(dash + 1);
    // Signs and blanks, which stoll would accept, are turned away here, as is a second dash, which
    // lands in the sequence part. Twelve digits at most keep stoll within 64 bits, so it cannot
    // throw.
    if (pos.empty() || seq.empty() || pos.size() > 12 || seq.size() > 12 || !allDigits(pos) ||
        !allDigits(seq))
        return std::nullopt;
    p.posId = std::stoll(std::string(pos));
    p.seq = std::stoll(std::string(seq));
    // One spelling per number: no leading zeros beyond the six digits, no sequence 0.
    if (p.seq < 1 || invoiceNumber(p.kind, p.training, p.posId, p.seq) != number) return std::nullopt;
    return p;
}

bool thaiTaxIdValid(std::string_view id) {
    if (id.size() != 13 || !allDigits(id)) return false;
    int sum = 0;
    for (int i = 0; i < 12; ++i) sum += (id[size_t(i)] - '0') * (13 - i);
    // For 123456789012 the sum is 352, remainder 0, and 11 modulo 10 makes the check digit 1;
    // remainder 1 gives 10 and so 0.
    return (11 - sum % 11) % 10 == id[12] - '0';
}

bool branchValid(std::string_view branch) {
    return branch.empty() || (branch.size() == 5 && allDigits(branch));
}

std::string normalBranch(std::string_view branch) {
    return branch.empty() ? std::string("00000") : std::string(branch);
}

InvoiceParty InvoiceParty::fromJson(const Json& j) {
    InvoiceParty p;
    p.name = jr::text(j, "name");
    p.address = jr::text(j, "address");
    p.taxId = jr::text(j, "taxId");
    p.branch = jr::text(j, "branch");
    return p;
}

Json InvoiceParty::toJson() const {
    Json j = Json::object();
    j["name"] = name;
    j["address"] = address;
    j["taxId"] = taxId;
    j["branch"] = branch;
    return j;
}

IssuedTaxInvoice IssuedTaxInvoice::fromJson(const Json& j) {
    if (!j.is_object()) throw Error("a tax invoice must be an object");
    IssuedTaxInvoice t;
    t.number = jr::requiredText(j, "number");
    t.orderId = jr::integer(j, "orderId", 0);
    t.replaces = jr::text(j, "replaces");
    t.posId = jr::integer(j, "posId", 0);
    t.training = jr::boolean(j, "training", false);
    t.issuedAt = jr::integer(j, "issuedAt", 0);
    if (const Json* s = jr::field(j, "seller"); s && s->is_object()) t.seller = InvoiceParty::fromJson(*s);
    if (const Json* b = jr::field(j, "buyer"); b && b->is_object()) t.buyer = InvoiceParty::fromJson(*b);
    t.beforeVat = jr::realFromNumber(j, "beforeVat");
    t.vat = jr::realFromNumber(j, "vat");
    t.total = jr::realFromNumber(j, "total");
    t.issueCount = jr::integer(j, "issueCount", 1);
    t.copy = jr::boolean(j, "copy", false);
    return t;
}

Json IssuedTaxInvoice::toJson() const {
    Json j = Json::object();
    j["number"] = number;
    j["orderId"] = orderId;
    j["replaces"] = replaces;
    j["posId"] = posId;
    j["training"] = training;
    j["issuedAt"] = issuedAt;
    j["seller"] = seller.toJson();
    j["buyer"] = buyer.toJson();
    j["beforeVat"] = real(beforeVat);
    j["vat"] = real(vat);
    j["total"] = real(total);
    j["issueCount"] = issueCount;
    j["copy"] = copy;
    return j;
}

double centsHalfUp(double v) {
    // The margin absorbs the binary error of amounts that are a decimal half cent.
    const double scaled = std::fabs(v) * 100 + 1e-6;
    // Rounding works on the absolute value and the sign returns after, so halves move away from
    // zero: 1.005 gives 1.01 and -1.005 gives -1.01.
    const double r = std::floor(scaled + 0.5) / 100;
    return v < 0 ? -r : r;
}

TaxFigures taxFigures(double pricingTotal, double pricingVat) {
    TaxFigures f;
    f.total = centsHalfUp(pricingTotal);
    f.vat = centsHalfUp(pricingVat);
    // Taken from the two rounded figures, not from the raw pricing: 100 with VAT 6.542056 gives
    // 6.54 and 93.46. Rounding the difference again only removes the binary residue of the
    // subtraction.
    f.beforeVat = centsHalfUp(f.total - f.vat);
    return f;
}

}  // namespace pos
