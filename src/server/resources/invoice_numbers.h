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
// serial a manager registered with GET {shop}/posId/{serial} signed in on the device. The
// session is bound to the first serial it is used with (sessions.h), so a token numbers bills
// of its own device only, whatever serial it names later; a write from a device no manager
// registered, or without a serial, counts on POS 0.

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
// The POS id of a device serial in the shop, registered (MAX + 1) when new (422 past
// limits::kMaxPosIds); inside a write. The caller has checked the right to register.
std::int64_t registerPos(Connection& w, std::int64_t shopId, const std::string& serial);
// The POS id of the device the request acts for: the serial its session is bound to, else the
// "Device-Serial" it sends (which then binds the session); 0 for a serial no manager
// registered, or none. Inside a write.
std::int64_t requestPos(Connection& w, const Ctx& c);
// Inside the write that stores `o` as order `orderId`: a paid close (isPaidClose, core/sales_summary.h)
// without a number takes the
// next abbreviated invoice number of `pos` (the requesting device's, requestPos) and the mode, into
// doc["invoice_no"].
void numberPaidClose(Connection& w, std::int64_t shopId, std::int64_t pos, bool training,
                     std::int64_t orderId, Json& doc, const Order& o);
// Inside the write that stores `o` as order `orderId`, for a till that numbers its own bills: the
// paid close's number `number` (doc["invoice_no"] as the till sent it) is recorded for the bill,
// issued at `issuedMs` (the till's closing time), and the counter of the series is raised to it,
// so numbers the server gives that POS later (an older till, the bank's callback) follow it.
// Fails with ApiError 422 for a number that is not of this POS's abbreviated series in this
// mode, 409 for a number the series holds for another bill. A bill that has its number already
// keeps it (nothing is recorded). The till's closing time `issuedMs` is ms since the epoch.
void recordTillNumber(Connection& w, std::int64_t shopId, std::int64_t pos, bool training,
                      std::int64_t orderId, const std::string& number, std::int64_t issuedMs);
// The last number of the abbreviated series of `pos` in the mode, 0 for none: a till that lost
// its data continues from it.
std::int64_t lastInvoiceSeq(Connection& c, std::int64_t shopId, std::int64_t pos, bool training);

// The same for a close the server makes itself (the bank's payment callback), numbered in the
// series of `pos` (0: the server's own series, which no device shares).
void numberPaidCloseAt(Connection& w, std::int64_t shopId, std::int64_t pos, bool training,
                       std::int64_t orderId, Json& doc);

}  // namespace pos::server
