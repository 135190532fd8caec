#pragma once

// The cash shift calls and the pay-in/pay-out step.

#include <optional>

#include <qcoro/qcorotask.h>
#include <QString>

#include "core/cash_shift.h"

namespace pos {

class Client;

// The user's open shift (key "cashShift"), or none for "[]" or a record that cannot be read.
// Fails "Failed to load cashShift " + status when refused.
QCoro::Task<std::optional<CashShift>> fetchCashShift(Client& c, bool forceCache = false);
// Appends the open/close entry to `shift` and POSTs (id below 1) or PATCHes it. Returns the
// server's record; fails "Failed to load cashShift " + status.
QCoro::Task<CashShift> upsertCashShift(Client& c, CashShift& shift);
// PATCH of a whole shift body; 200 or fails "Failed to update cashShift " + status.
QCoro::Task<int> updateCashShift(Client& c, std::int64_t id, Json body);
// Records a pay-in (true) or pay-out on currentCashShift and sends the shift; the in-memory
// change stays when the request fails. Fails without an open shift.
QCoro::Task<int> addTransaction(Client& c, bool paidIn, double amount, QString note);
// The shift a cash sale credits: adds the bill total and its shift log, then sends the shift
// without waiting. Does nothing without an open shift.
void creditCashSale(Client& c, double total);

}  // namespace pos
