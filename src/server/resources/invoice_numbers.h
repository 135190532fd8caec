#pragma once

// The running tax invoice numbers of paid bills, and the POS ids they are numbered by.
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

#include <cstdint>
#include <string>

#include "core/issued_invoice.h"
#include "server/context.h"
#include "server/db.h"

namespace pos {
struct Order;
}

namespace pos::server {

// The next number of a series, inside the write that uses it.
std::int64_t nextInvoiceSeq(Connection& w, std::int64_t shopId, std::int64_t posId, InvoiceKind kind,
                            bool training);
// The POS id of a device serial in the shop, registered (MAX + 1) when new; inside a write.
std::int64_t registerPos(Connection& w, std::int64_t shopId, const std::string& serial);
// The POS id of the device that sent the request ("Device-Serial"), registered when new; 0 without
// the header. Inside a write.
std::int64_t requestPos(Connection& w, const Ctx& c);
// Inside the write that stores `o` as order `orderId`: a paid close (isPaidClose, core/sales_summary.h)
// without a number takes the
// next abbreviated invoice number of `pos` (the requesting device's, requestPos) and the mode, into
// doc["invoice_no"].
void numberPaidClose(Connection& w, std::int64_t shopId, std::int64_t pos, bool training,
                     std::int64_t orderId, Json& doc, const Order& o);
// The same for a close the server makes itself (the bank's payment callback), numbered in the
// series of `pos` (0: the server's own series, which no device shares).
void numberPaidCloseAt(Connection& w, std::int64_t shopId, std::int64_t pos, bool training,
                       std::int64_t orderId, Json& doc);

}  // namespace pos::server
