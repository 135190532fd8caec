#pragma once

// What the payment screen needs besides the session values (app/common/session_state.h): the shop's payment
// methods and close reasons, the close of a bill, and the till around it (drawer, cash shift,
// receipts through the saved printers).

#include <optional>
#include <string>
#include <vector>

#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "app/common/singletons.h"
#include "core/order.h"
#include "core/payment.h"
#include "core/tax_invoice.h"

namespace pos {

// How a close ended. `kept`: the server did not answer; the close waits in this device's
// order queue (under its idempotency key) and is sent when the server answers again.
enum class CloseResult { closed, kept, refused };

class PaymentService : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("provided by the application")

public:
    using QObject::QObject;

    // The shop's payment methods; the built-in ones when the server has none, refuses or
    // sends something unreadable. Throws pos::Error when they cannot be loaded at all.
    virtual QCoro::Task<std::vector<Payment>> payments() = 0;
    // The texts of the shop's close-without-payment reasons. Throws pos::Error.
    virtual QCoro::Task<QStringList> closeReasons() = 0;
    // PATCH of `keys` of the closed `order`; when the server took it, the order's local copies
    // go and the staff notification (title, message) is posted.
    virtual QCoro::Task<CloseResult> closeOrder(Order order, std::vector<std::string> keys, QString title,
                                                QString message) = 0;
    // The drawer pulse to every drawer printer, started without waiting.
    virtual void openDrawers() = 0;
    // Adds a cash sale to the open cash shift and sends the shift without waiting; nothing
    // without an open shift.
    virtual void creditCashSale(double total) = 0;
    // At least one printer is saved ("globalPrinter" not empty).
    virtual bool hasPrinter() const = 0;
    // Some saved printer uses 58 mm paper.
    virtual bool hasNarrowPrinter() const = 0;
    // `copies` receipt copies on every receipt printer; true when a printer took them.
    virtual QCoro::Task<bool> printReceipt(Order order, int copies) = 0;
    // The shop's close reasons as this device has them (no server call).
    virtual QStringList knownCloseReasons() const { return {}; }
    // The till's clock (ms since the epoch) and the device's serial: a close is logged with them.
    virtual std::int64_t nowMs() const { return QDateTime::currentMSecsSinceEpoch(); }
    virtual QString deviceSerial() const { return {}; }

    // Stores the bill's pricing and order type on the server before a bank QR (the bank's
    // callback closes the bill there); true when the server took them.
    virtual QCoro::Task<bool> saveBill(Order order) {
        Q_UNUSED(order);
        co_return true;
    }
    // QR payments. The bank's PromptPay QR for the bill: the base64 text of its picture, none
    // when the bank gave no token. Throws pos::Error when the bank refused.
    virtual QCoro::Task<std::optional<QString>> createPromptPayQr(QString amount, std::int64_t orderId) = 0;
    // Asks (with a fresh bank token) whether the bank's payment of the order has arrived.
    virtual QCoro::Task<bool> promptPayPaid(Order order) = 0;
    // The wallet's QR text; none when the shop has no merchant code or the wallet refused.
    virtual QCoro::Task<std::optional<QString>> createWalletQr(QString amount, QString currency) = 0;
    // The tax invoice number the server gave the order when it closed it (a bill the bank's
    // callback closed on the server); "" when it has none or the server did not answer.
    virtual QCoro::Task<QString> invoiceNumberOf(std::int64_t orderId) {
        Q_UNUSED(orderId);
        co_return QString();
    }
    // The bank's QR keys are configured for the current mode.
    virtual bool hasBankKeys() const = 0;
    // The shop's PromptPay id for QR codes made on this device; "" when none is set.
    virtual QString promptPayId() const = 0;
    // One receipt with the payment QR (`qr`: the base64 picture, or the text to encode).
    virtual QCoro::Task<bool> printQrReceipt(Order order, QString qr, bool qrIsPicture) = 0;
    // The QR of `data` on a slip of its own naming the shop, the order and its amount.
    virtual QCoro::Task<bool> printQr(QString data, Order order) = 0;
    // Stores the full tax invoice of the paid `order` on the server with the buyer of `invoice`
    // and returns it as issued: its own number, the abbreviated invoice it replaces, the seller
    // as the server recorded it, and `copy` when it had been issued before (a reprint). Throws
    // pos::Error when the server refused (its reason in the text) or did not answer.
    virtual QCoro::Task<FullTaxInvoice> issueTaxInvoice(Order order, FullTaxInvoice invoice) = 0;
    // One full tax invoice of the closed order on every receipt printer.
    virtual QCoro::Task<bool> printTaxInvoice(Order order, FullTaxInvoice invoice) = 0;
};

}  // namespace pos

namespace pos {

// The payment screens' services as QML reaches them: the singleton "PaymentServices", built in
// main() (or a test's main) and set before the engine loads.
class PaymentServices : public QObject, public SingleInstance<PaymentServices> {
    Q_OBJECT
    Q_PROPERTY(pos::PaymentService* payment READ payment CONSTANT)

public:
    explicit PaymentServices(PaymentService* payment, QObject* parent = nullptr)
        : QObject(parent), payment_(payment) {}

    PaymentService* payment() const { return payment_; }

private:
    QPointer<PaymentService> payment_;
};

struct PaymentServicesForeign : QmlSingleton<PaymentServices> {
    Q_GADGET
    QML_FOREIGN(pos::PaymentServices)
    QML_NAMED_ELEMENT(PaymentServices)
    QML_SINGLETON
};

}  // namespace pos
