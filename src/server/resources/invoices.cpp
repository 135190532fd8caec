/*
 * Issues full tax invoices for paid bills and lists a period's invoices for the output-tax report.
 * Issuing runs in one write transaction that locks the order row first, so two requests for the
 * same bill run one after the other and the second gets a copy of what the first stored. A bill
 * must already hold its abbreviated number, taken at its close, because the full invoice refers to
 * it and inherits its POS. The report only reads, joining each invoice to its bill and to the
 * bill's other invoice, and leaves the figures to salesTaxRow and sum. Both keep to the server's
 * current mode, training or real.
 */
#include "server/resources/invoices.h"

#include "core/issued_invoice.h"
#include "core/order.h"
#include "core/sales_summary.h"
#include "core/sales_tax_report.h"
#include "core/user.h"
#include "server/resources/catalogue.h"
#include "server/resources/invoice_numbers.h"

namespace pos::server {

namespace {

// A buyer's field: trimmed, required, bounded.
std::string buyerText(const Json& body, const char* key, const char* what, size_t max) {
    // A missing field and one of blanks alone both end as "is missing"; a value of another type is
    // refused before it is read as a string.
    const Json* v = jr::field(body, key);
    if (v && !v->is_string()) throw ApiError(400, std::string(what) + " must be a text");
    std::string s = v ? v->get<std::string>() : "";
    const auto b = s.find_first_not_of(" \t\r\n");
    const auto e = s.find_last_not_of(" \t\r\n");
    s = b == std::string::npos ? "" : s.substr(b, e - b + 1);
    if (s.empty()) throw ApiError(400, std::string(what) + " is missing");
    // Measured after trimming and in bytes, so a text outside ASCII reaches the limit with fewer
    // characters.
    if (s.size() > max) throw ApiError(400, std::string(what) + " is too long");
    return s;
}

}  // namespace

// Answers 201 with a new invoice, or 200 with a copy when the bill has one. Any throw before the
// commit leaves nothing behind, neither the row nor the raised counter.
void Invoices::issueTaxInvoice(Ctx& c) {
    requireLevel(c, kCashier);
    const std::int64_t orderId = c.num(2);
    WriteTxn t(db);
    Json stored;
    {
        auto s = t->prepare("SELECT doc FROM orders WHERE id = ? AND shop_id = ? FOR UPDATE");
        s.args(orderId, c.shopId);
        if (!s.step()) throw ApiError(404, "no such order");
        stored = jr::parse(s.text(0));
    }
    {
        // Issued before: the stored invoice again, as a copy.
        auto s = t->prepare(
            "SELECT doc, issue_count FROM tax_invoices WHERE order_id = ? AND kind = 'full' FOR UPDATE");
        // This lookup comes before the body is read, so a reprint needs no buyer details, and
        // details sent with it do not alter the stored invoice.
        s.args(orderId);
        if (s.step()) {
            IssuedTaxInvoice inv = IssuedTaxInvoice::fromJson(jr::parse(s.text(0)));
            // The column holds the running count; the stored document keeps its first state, so
            // count and copy mark are set on the answer alone. A column value of 1 is answered and
            // saved as 2.
            inv.issueCount = s.i64(1) + 1;
            inv.copy = true;
            t->prepare("UPDATE tax_invoices SET issue_count = ? WHERE order_id = ? AND kind = 'full'")
                .args(inv.issueCount, orderId)
                .run();
            t.commit();
            return c.json(inv.toJson(), 200);
        }
    }
    const Order o = Order::fromJson(stored);
    if (!isPaidClose(o)) throw ApiError(422, "the bill is not closed with payment");
    std::int64_t pos = 0;
    std::string abbreviated;
    {
        auto s = t->prepare(
            "SELECT pos_id, number, training FROM tax_invoices WHERE order_id = ? AND kind = 'abbreviated'");
        s.args(orderId);
        if (!s.step()) throw ApiError(422, "the bill has no tax invoice number");
        // The full invoice is numbered under the POS that closed the bill, not the device asking
        // for it now.
        pos = s.i64(0);
        abbreviated = s.text(1);
        // Real and training series stay apart: a bill numbered in one mode gets no full invoice
        // while the server runs in the other.
        if ((s.i64(2) != 0) != opts.training) throw ApiError(422, "the bill was numbered in the other mode");
    }

    const Json body = c.object();
    IssuedTaxInvoice inv;
    inv.buyer.name = buyerText(body, "name", "the buyer's name", 300);
    inv.buyer.address = buyerText(body, "address", "the buyer's address", 1000);
    inv.buyer.taxId = buyerText(body, "taxId", "the buyer's tax id", 13);
    if (!thaiTaxIdValid(inv.buyer.taxId))
        throw ApiError(400, "the buyer's tax id must be 13 digits with a valid check digit");
    // The type is tested before the read, since get on a non-string would throw its own error; the
    // check below then refuses that value with a 400. An absent branch stays empty, which counts
    // as the head office.
    const std::string branch = jr::field(body, "branch") && body["branch"].is_string()
                                   ? body["branch"].get<std::string>()
                                   : std::string();
    if (jr::field(body, "branch") && !body["branch"].is_string())
        throw ApiError(400, "the buyer's branch must be a text");
    if (!branchValid(branch))
        throw ApiError(400, "the buyer's branch must be empty or 00000 for the head office, or five digits");
    inv.buyer.branch = normalBranch(branch);

    const Json shop = shopDoc(t.conn(), c.shopId);
    const std::string legalName = shop.value("legal_name", "");
    const std::string legalAddress = shop.value("legal_address", "");
    // The registered legal name and address win; the shop's everyday ones stand in when those are
    // empty.
    inv.seller.name = legalName.empty() ? shop.value("name", "") : legalName;
    inv.seller.address = legalAddress.empty() ? shop.value("address", "") : legalAddress;
    inv.seller.taxId = shop.value("taxId", "");
    inv.seller.branch = normalBranch(shop.value("branch", ""));

    const TaxFigures f = taxFigures(o.pricing.total, o.pricing.vat);
    inv.beforeVat = f.beforeVat;
    inv.vat = f.vat;
    inv.total = f.total;
    inv.orderId = orderId;
    inv.replaces = abbreviated;
    inv.posId = pos;
    inv.training = opts.training;
    inv.issuedAt = nowMs();
    // Taken only after the buyer's details have passed, and in the same transaction as the insert,
    // so a refused request uses up no number.
    const std::int64_t seq = nextInvoiceSeq(t.conn(), c.shopId, pos, InvoiceKind::full, opts.training);
    inv.number = invoiceNumber(InvoiceKind::full, opts.training, pos, seq);
    t->prepare(
         "INSERT INTO tax_invoices(shop_id, order_id, kind, training, pos_id, seq, number, issued, doc) "
         "VALUES(?, ?, 'full', ?, ?, ?, ?, ?, ?)")
        .args(c.shopId, orderId, opts.training ? 1 : 0, pos, seq, inv.number, inv.issuedAt,
              jsonText(inv.toJson()))
        .run();
    t.commit();
    c.json(inv.toJson(), 201);
}

// Lists the invoices by when they were issued, not by when the bill was opened. Abbreviated ones
// come first, then full ones, each in POS and sequence order.
void Invoices::salesTaxReport(Ctx& c) {
    requireLevel(c, kManager);
    SalesTaxReport r;
    r.from = c.num(3);
    r.to = c.num(4);
    if (r.to < r.from) throw ApiError(422, "the period ends before it starts");
    // The period comes in whole seconds, both ends included, while issue times are in
    // milliseconds. From 100 to 100 therefore covers 100000 to 100999; without the 999 the last
    // second would lose nearly all its invoices.
    const std::int64_t fromMs = r.from * 1000, toMs = r.to * 1000 + 999;
    auto conn = db.read();
    // Each invoice of the period with its bill and the other invoice of the same bill.
    auto s = conn->prepare(
        "SELECT i.kind, i.number, i.issued, i.order_id, i.pos_id, i.doc, o.doc, "
        "COALESCE(x.number, ''), COALESCE(x.issued, 0) "
        "FROM tax_invoices i JOIN orders o ON o.id = i.order_id "
        "LEFT JOIN tax_invoices x ON x.order_id = i.order_id AND x.kind <> i.kind "
        "WHERE i.shop_id = ? AND i.training = ? AND i.issued BETWEEN ? AND ? "
        "ORDER BY CASE WHEN i.kind = 'abbreviated' THEN 0 ELSE 1 END, i.pos_id, i.seq");
    s.args(c.shopId, opts.training ? 1 : 0, fromMs, toMs);
    while (s.step()) {
        ListedTaxInvoice inv;
        inv.kind = s.text(0);
        inv.number = s.text(1);
        inv.issuedAt = s.i64(2);
        inv.orderId = s.i64(3);
        inv.posId = s.i64(4);
        const Order bill = Order::fromJson(jr::parse(s.text(6)));
        // Only a full invoice has its document read, for the buyer and the figures it was issued
        // with.
        if (inv.kind == "full") inv.full = IssuedTaxInvoice::fromJson(jr::parse(s.text(5)));
        // Empty, with time 0, when the bill has no invoice of the other kind.
        inv.otherNumber = s.text(7);
        inv.otherIssuedAt = s.i64(8);
        r.rows.push_back(salesTaxRow(inv, bill, r.from, r.to));
    }
    r.sum();
    c.json(r.toJson());
}

}  // namespace pos::server
