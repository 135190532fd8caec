#pragma once

// Tax invoice calls: issuing the full tax invoice of a paid bill, and the output-tax report.
// Both need the server itself (nothing is kept on the device: an invoice is a legal record
// the server numbers, and a report from a stale copy would mislead).

#include <cstdint>
#include <optional>
#include <string>

#include <qcoro/qcorotask.h>

#include "core/issued_invoice.h"
#include "core/order.h"
#include "core/sales_tax_report.h"

namespace pos {

class Client;

// POST {shop}/order/{id}/taxInvoice with the buyer's name, address, tax id and branch. Returns
// the stored invoice: the first time a new one of this POS's series (copy false), afterwards
// the same invoice again with `copy` true and the issue count raised. Fails with an Error whose
// text begins "Failed to issue tax invoice " + status, followed by the server's reason
// ("... 400: the buyer's tax id must be ..."), or "Failed to issue tax invoice: no answer".
QCoro::Task<IssuedTaxInvoice> issueTaxInvoice(Client& c, std::int64_t orderId, InvoiceParty buyer);

// The number a till with its POS registration gives its paid close, before anything prints,
// online or offline: the next of its own series (LocalStore::nextInvoiceSeq) under the POS id
// the server gave this device, in the session's mode. Nothing for a close that is not paid, one
// that has its number, or a device without the registration or a POS id; fails with pos::Error
// when the number cannot be kept on disk.
std::optional<std::string> issueTillNumber(Client& c, const Order& order);

// GET {shop}/salesTax/dt/{from}/{to} (seconds since the epoch, both ends included). Fails
// "Failed to load sales tax report " + status (or ": no answer").
QCoro::Task<SalesTaxReport> fetchSalesTaxReport(Client& c, std::int64_t from, std::int64_t to);

}  // namespace pos
