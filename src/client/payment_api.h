#pragma once

// Payment methods, coupons and the two QR payment providers (SCB PromptPay and the wallet).

#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>
#include <QString>

#include "core/order.h"
#include "core/payment.h"
#include "core/qr_payment.h"

namespace pos {

class Client;

// Key "payments"; the built-in methods when refused, unreadable or empty.
QCoro::Task<std::vector<Payment>> fetchPayments(Client& c);
// Key "coupons", preferCache; fails "Failed to load Coupons" when refused.
QCoro::Task<std::vector<Coupon>> fetchCoupons(Client& c, bool forceCache = false);

// The SCB settings of the current mode are used. None when refused or unanswered.
QCoro::Task<std::optional<QString>> getToken(Client& c);
// None without a token; fails "Cannot CreateQr : " + status + " : " + body when refused.
QCoro::Task<std::optional<SCBQrPayment>> createSCBQR(Client& c, QString amount, std::int64_t orderId);
// Asks the point-of-sale server whether the SCB payment of the order arrived; when it did,
// drops the order's local copies and posts "Order Closed !".
QCoro::Task<bool> callBackSCB(Client& c, const Order& order, std::optional<QString> token);
// None when the shop has no merchant code or the wallet refuses.
QCoro::Task<std::optional<QVLWalletQR>> createQvlWalletQR(Client& c, QString amount, QString currency);

}  // namespace pos
