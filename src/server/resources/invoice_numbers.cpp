/*
 * Hands out POS ids and invoice numbers, and records which order holds which number. Each shop,
 * POS, kind and training mode has its own counter row, so training bills never use up real
 * numbers. A number comes either from the server, which advances the counter and writes the
 * invoice row, or from a till that numbered its own bill, in which case the counter is raised to
 * match. The writes use the caller's connection, so counter, invoice row and order belong in one
 * transaction.
 */
#include "server/resources/invoice_numbers.h"

#include "core/order.h"
#include "core/sales_summary.h"
#include "server/limits.h"
#include "server/resources/sessions.h"

namespace pos::server {

namespace {

// These words are stored in the kind column, and several statements here spell out 'abbreviated'
// themselves. Changing one without the other would split a series.
const char* kindText(InvoiceKind k) {
    return k == InvoiceKind::full ? "full" : "abbreviated";
}

}  // namespace

std::int64_t nextInvoiceSeq(Connection& w, std::int64_t shopId, std::int64_t posId, InvoiceKind kind,
                            bool training) {
    // One statement creates the counter at 1 or adds 1 to it, so two closes at once cannot read
    // the same last number. If the caller's transaction rolls back, the step is undone with it and
    // the number is given again.
    auto s = w.prepare(
        "INSERT INTO invoice_counters(shop_id, pos_id, kind, training, last_no) VALUES(?, ?, ?, ?, 1) "
        "ON CONFLICT(shop_id, pos_id, kind, training) DO UPDATE SET last_no = invoice_counters.last_no + 1 "
        "RETURNING last_no");
    s.args(shopId, posId, kindText(kind), training ? 1 : 0);
    if (!s.step()) throw DbError("the invoice counter gave no number");
    return s.i64(0);
}

// Returns the serial's existing id or gives it the next one, so repeating the call is harmless.
// The first lookup spares known devices the lock.
std::int64_t registerPos(Connection& w, std::int64_t shopId, const std::string& serial) {
    {
        auto s = w.prepare("SELECT pos_id FROM pos_ids WHERE shop_id = ? AND serial = ?");
        s.args(shopId, serial);
        if (s.step()) return s.i64(0);
    }
    // Numbers come from MAX + 1: one device of the shop at a time.
    w.lockKey(kLockPosIds, shopId);
    {
        // Looked up again under the lock: another request may have registered the same serial
        // between the first lookup and the lock.
        auto s = w.prepare("SELECT pos_id FROM pos_ids WHERE shop_id = ? AND serial = ?");
        s.args(shopId, serial);
        if (s.step()) return s.i64(0);
    }
    std::int64_t id = 0;
    {
        auto s = w.prepare("SELECT COALESCE(MAX(pos_id), 0) + 1, COUNT(*) FROM pos_ids WHERE shop_id = ?");
        s.args(shopId);
        // An aggregate without GROUP BY always gives a row, so the step needs no check. Ids 1, 2
        // and 5 give 6 as the next id, while the limit looks at the count, 3.
        s.step();
        id = s.i64(0);
        if (s.i64(1) >= limits::kMaxPosIds)
            throw ApiError(422, "the shop has as many POS ids as it may have");
    }
    w.prepare("INSERT INTO pos_ids(shop_id, serial, pos_id) VALUES(?, ?, ?)").args(shopId, serial, id).run();
    return id;
}

// Returns the POS id of the device behind the request, or 0 when no serial is known or the serial
// is not registered. It never registers one.
std::int64_t requestPos(Connection& w, const Ctx& c) {
    std::string serial = deviceSerialOf(c);
    // A bound session writes as its device, with or without the header.
    if (serial.empty()) serial = c.me().serial;
    if (serial.empty()) return 0;
    // The lookup uses the serial bindSerial returns, which can differ from the one sent when the
    // session is already bound to another device.
    const std::string device = bindSerial(w, c, serial);
    auto s = w.prepare("SELECT pos_id FROM pos_ids WHERE shop_id = ? AND serial = ?");
    s.args(c.shopId, device);
    return s.step() ? s.i64(0) : 0;
}

void numberPaidClose(Connection& w, std::int64_t shopId, std::int64_t pos, bool training,
                     std::int64_t orderId, Json& doc, const Order& o) {
    // Only a paid close takes a number, and a document that already carries one keeps it, so
    // saving the bill again does not use up another.
    if (!isPaidClose(o)) return;
    if (const Json* n = jr::field(doc, "invoice_no"); n && n->is_string() && !n->get<std::string>().empty())
        return;
    numberPaidCloseAt(w, shopId, pos, training, orderId, doc);
}

// Numbers the bill without the checks of numberPaidClose, so the caller must have made them. Only
// doc in memory gets the number; the caller still has to store it.
void numberPaidCloseAt(Connection& w, std::int64_t shopId, std::int64_t pos, bool training,
                       std::int64_t orderId, Json& doc) {
    const std::int64_t seq = nextInvoiceSeq(w, shopId, pos, InvoiceKind::abbreviated, training);
    const std::string number = invoiceNumber(InvoiceKind::abbreviated, training, pos, seq);
    w.prepare(
         "INSERT INTO tax_invoices(shop_id, order_id, kind, training, pos_id, seq, number, issued) "
         "VALUES(?, ?, 'abbreviated', ?, ?, ?, ?, ?)")
        .args(shopId, orderId, training ? 1 : 0, pos, seq, number, nowMs())
        .run();
    doc["invoice_no"] = number;
}

}  // namespace pos::server

namespace pos::server {

// Accepts a number the till gave its own bill. It must parse as an abbreviated invoice of this POS
// and this mode; pos 0, a device without a POS id, is refused.
void recordTillNumber(Connection& w, std::int64_t shopId, std::int64_t pos, bool training,
                      std::int64_t orderId, const std::string& number, std::int64_t issuedMs) {
    const std::optional<InvoiceNumberParts> parts = parseInvoiceNumber(number);
    if (!parts || parts->kind != InvoiceKind::abbreviated || parts->training != training || pos == 0 ||
        parts->posId != pos)
        throw ApiError(422, "invoice_no " + number + " is not of this device's series");
    {
        auto s = w.prepare(
            "SELECT order_id FROM tax_invoices WHERE shop_id = ? AND kind = 'abbreviated' AND training = ? "
            "AND pos_id = ? AND seq = ?");
        s.args(shopId, training ? 1 : 0, pos, parts->seq);
        if (s.step()) {
            // The same number for the same order is a repeated send and changes nothing.
            if (s.i64(0) == orderId) return;
            throw ApiError(409, "invoice_no " + number + " is used by another bill");
        }
    }
    {
        auto s = w.prepare("SELECT 1 FROM tax_invoices WHERE order_id = ? AND kind = 'abbreviated'");
        s.args(orderId);
        // An order that already has an abbreviated invoice keeps it; neither the counter nor the
        // invoices are touched.
        if (s.step()) return;
    }
    // The counter only moves up, since till numbers may arrive out of order. At 12, number 9
    // leaves it at 12, while 15 raises it to 15 and the server's next is 16. The second text is
    // the same statement with GREATEST in place of the two-argument MAX.
    w.prepare(
         "INSERT INTO invoice_counters(shop_id, pos_id, kind, training, last_no) VALUES(?, ?, 'abbreviated', "
         "?, ?) "
         "ON CONFLICT(shop_id, pos_id, kind, training) DO UPDATE SET last_no = "
         "MAX(invoice_counters.last_no, excluded.last_no)",
         "INSERT INTO invoice_counters(shop_id, pos_id, kind, training, last_no) VALUES(?, ?, 'abbreviated', "
         "?, ?) "
         "ON CONFLICT(shop_id, pos_id, kind, training) DO UPDATE SET last_no = "
         "GREATEST(invoice_counters.last_no, excluded.last_no)")
        .args(shopId, pos, training ? 1 : 0, parts->seq)
        .run();
    w.prepare(
         "INSERT INTO tax_invoices(shop_id, order_id, kind, training, pos_id, seq, number, issued) "
         "VALUES(?, ?, 'abbreviated', ?, ?, ?, ?, ?)")
        .args(shopId, orderId, training ? 1 : 0, pos, parts->seq, number, issuedMs)
        .run();
}

std::int64_t lastInvoiceSeq(Connection& c, std::int64_t shopId, std::int64_t pos, bool training) {
    // MAX with COALESCE gives 0 for a series with no counter row yet. Only abbreviated numbers are
    // looked at.
    auto s = c.prepare(
        "SELECT COALESCE(MAX(last_no), 0) FROM invoice_counters WHERE shop_id = ? AND pos_id = ? AND kind = "
        "'abbreviated' AND training = ?");
    s.args(shopId, pos, training ? 1 : 0);
    return s.step() ? s.i64(0) : 0;
}

}  // namespace pos::server
