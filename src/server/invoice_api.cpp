// Tax invoices: the running number a paid bill gets at its close, full tax invoices issued
// for paid bills, and the output-tax report.
//
// Gap-free numbering comes from a counter row per (shop, POS, kind, mode) in
// `invoice_counters`, raised by one upsert ("INSERT ... ON CONFLICT DO UPDATE ... RETURNING")
// inside the transaction that closes the bill or issues the invoice. On PostgreSQL the upsert
// holds the counter row's lock until that transaction ends, so servers sharing the database
// take numbers one after the other, and a transaction that rolls back gives its number back
// with it; on SQLite the writer lock already runs one write at a time. A number is never
// taken outside a committed close, so there are no gaps, and the unique keys of
// `tax_invoices` make a second number for the same bill impossible.
//
// The POS of a close is the device that sends it: writes carry the "Device-Serial" header, the
// serial the device registered with GET {shop}/posId/{serial}; an unknown serial is registered
// there and then, and a write without the header counts on POS 0.

#include <algorithm>

#include "core/issued_invoice.h"
#include "core/order.h"
#include "core/sales_tax_report.h"
#include "core/user.h"
#include "server/app.h"

namespace pos::server {

namespace {

const char* kindText(InvoiceKind k) {
    return k == InvoiceKind::full ? "full" : "abbreviated";
}

std::int64_t nextSeq(Connection& w, std::int64_t shopId, std::int64_t posId, InvoiceKind kind,
                     bool training) {
    auto s = w.prepare(
        "INSERT INTO invoice_counters(shop_id, pos_id, kind, training, last_no) VALUES(?, ?, ?, ?, 1) "
        "ON CONFLICT(shop_id, pos_id, kind, training) DO UPDATE SET last_no = invoice_counters.last_no + 1 "
        "RETURNING last_no");
    s.args(shopId, posId, kindText(kind), training ? 1 : 0);
    if (!s.step()) throw DbError("the invoice counter gave no number");
    return s.i64(0);
}

std::string dump(const Json& j) {
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// A buyer's field: trimmed, required, bounded.
std::string buyerText(const Json& body, const char* key, const char* what, size_t max) {
    const Json* v = jr::field(body, key);
    if (v && !v->is_string()) throw ApiError(400, std::string(what) + " must be a text");
    std::string s = v ? v->get<std::string>() : "";
    const auto b = s.find_first_not_of(" \t\r\n");
    const auto e = s.find_last_not_of(" \t\r\n");
    s = b == std::string::npos ? "" : s.substr(b, e - b + 1);
    if (s.empty()) throw ApiError(400, std::string(what) + " is missing");
    if (s.size() > max) throw ApiError(400, std::string(what) + " is too long");
    return s;
}

}  // namespace

bool paidClose(const Order& o) {
    if (o.status != "close") return false;
    // The payment that settled the bill: the last one with a method, as the report reads it.
    for (auto it = o.payment.rbegin(); it != o.payment.rend(); ++it) {
        if (it->method.empty() || it->method == "Empty") continue;
        return it->closepay.empty() || it->closepay == "normal";
    }
    return false;
}

std::int64_t registerPos(Connection& w, std::int64_t shopId, const std::string& serial) {
    {
        auto s = w.prepare("SELECT pos_id FROM pos_ids WHERE shop_id = ? AND serial = ?");
        s.args(shopId, serial);
        if (s.step()) return s.i64(0);
    }
    // Numbers come from MAX + 1: one device of the shop at a time.
    w.lockKey(kLockPosIds, shopId);
    {
        auto s = w.prepare("SELECT pos_id FROM pos_ids WHERE shop_id = ? AND serial = ?");
        s.args(shopId, serial);
        if (s.step()) return s.i64(0);
    }
    std::int64_t id = 0;
    {
        auto s = w.prepare("SELECT COALESCE(MAX(pos_id), 0) + 1 FROM pos_ids WHERE shop_id = ?");
        s.args(shopId);
        s.step();
        id = s.i64(0);
    }
    w.prepare("INSERT INTO pos_ids(shop_id, serial, pos_id) VALUES(?, ?, ?)").args(shopId, serial, id).run();
    return id;
}

std::int64_t requestPos(Connection& w, const Ctx& c) {
    const std::string serial = c.req.get_header_value("Device-Serial");
    if (serial.empty()) return 0;
    if (serial.size() > 128) throw ApiError(422, "the Device-Serial header is too long");
    return registerPos(w, c.shopId, serial);
}

void numberPaidClose(Connection& w, std::int64_t shopId, std::int64_t pos, bool training, std::int64_t orderId,
                     Json& doc, const Order& o) {
    if (!paidClose(o)) return;
    if (const Json* n = jr::field(doc, "invoice_no"); n && n->is_string() && !n->get<std::string>().empty())
        return;
    numberPaidCloseAt(w, shopId, pos, training, orderId, doc);
}

void numberPaidCloseAt(Connection& w, std::int64_t shopId, std::int64_t pos, bool training,
                       std::int64_t orderId, Json& doc) {
    const std::int64_t seq = nextSeq(w, shopId, pos, InvoiceKind::abbreviated, training);
    const std::string number = invoiceNumber(InvoiceKind::abbreviated, training, pos, seq);
    w.prepare(
         "INSERT INTO tax_invoices(shop_id, order_id, kind, training, pos_id, seq, number, issued) "
         "VALUES(?, ?, 'abbreviated', ?, ?, ?, ?, ?)")
        .args(shopId, orderId, training ? 1 : 0, pos, seq, number, nowMs())
        .run();
    doc["invoice_no"] = number;
}

void App::issueTaxInvoice(Ctx& c) {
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
        s.args(orderId);
        if (s.step()) {
            IssuedTaxInvoice inv = IssuedTaxInvoice::fromJson(jr::parse(s.text(0)));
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
    if (!paidClose(o)) throw ApiError(422, "the bill is not closed with payment");
    std::int64_t pos = 0;
    std::string abbreviated;
    {
        auto s = t->prepare(
            "SELECT pos_id, number, training FROM tax_invoices WHERE order_id = ? AND kind = 'abbreviated'");
        s.args(orderId);
        if (!s.step()) throw ApiError(422, "the bill has no tax invoice number");
        pos = s.i64(0);
        abbreviated = s.text(1);
        if ((s.i64(2) != 0) != opts.training) throw ApiError(422, "the bill was numbered in the other mode");
    }

    const Json body = c.object();
    IssuedTaxInvoice inv;
    inv.buyer.name = buyerText(body, "name", "the buyer's name", 300);
    inv.buyer.address = buyerText(body, "address", "the buyer's address", 1000);
    inv.buyer.taxId = buyerText(body, "taxId", "the buyer's tax id", 13);
    if (!thaiTaxIdValid(inv.buyer.taxId))
        throw ApiError(400, "the buyer's tax id must be 13 digits with a valid check digit");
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
    const std::int64_t seq = nextSeq(t.conn(), c.shopId, pos, InvoiceKind::full, opts.training);
    inv.number = invoiceNumber(InvoiceKind::full, opts.training, pos, seq);
    t->prepare(
         "INSERT INTO tax_invoices(shop_id, order_id, kind, training, pos_id, seq, number, issued, doc) "
         "VALUES(?, ?, 'full', ?, ?, ?, ?, ?, ?)")
        .args(c.shopId, orderId, opts.training ? 1 : 0, pos, seq, inv.number, inv.issuedAt,
              dump(inv.toJson()))
        .run();
    t.commit();
    c.json(inv.toJson(), 201);
}

void App::salesTaxReport(Ctx& c) {
    requireLevel(c, kManager);
    SalesTaxReport r;
    r.from = c.num(3);
    r.to = c.num(4);
    if (r.to < r.from) throw ApiError(422, "the period ends before it starts");
    const std::int64_t fromMs = r.from * 1000, toMs = r.to * 1000 + 999;
    auto inRange = [&](std::int64_t ms) { return ms >= fromMs && ms <= toMs; };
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
        SalesTaxRow row;
        row.kind = s.text(0);
        row.number = s.text(1);
        row.issuedAt = s.i64(2);
        row.orderId = s.i64(3);
        row.posId = s.i64(4);
        const Order o = Order::fromJson(jr::parse(s.text(6)));
        const std::string other = s.text(7);
        const std::int64_t otherIssued = s.i64(8);
        if (row.kind == "full") {
            const IssuedTaxInvoice inv = IssuedTaxInvoice::fromJson(jr::parse(s.text(5)));
            row.buyerName = inv.buyer.name;
            row.buyerTaxId = inv.buyer.taxId;
            row.buyerBranch = inv.buyer.branch;
            row.beforeVat = inv.beforeVat;
            row.vat = inv.vat;
            row.total = inv.total;
            row.replaces = other;
            // Counted here when its sale is of this period; an earlier period counted it.
            row.counted = inRange(otherIssued);
        } else {
            const TaxFigures f = taxFigures(o.pricing.total, o.pricing.vat);
            row.beforeVat = f.beforeVat;
            row.vat = f.vat;
            row.total = f.total;
            row.replacedBy = other;
            row.counted = other.empty() || !inRange(otherIssued);
        }
        if (!paidClose(o)) {
            row.cancelled = true;
            row.counted = false;
            row.beforeVat = row.vat = row.total = 0;
        }
        r.rows.push_back(std::move(row));
    }
    r.sum();
    c.json(r.toJson());
}

}  // namespace pos::server
