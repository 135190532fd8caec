#pragma once

// What the payment screen needs besides the session values of Backend: the shop's payment
// methods and close reasons, the close of a bill, and the till around it (drawer, cash shift,
// receipts through the saved printers).

#include <string>
#include <vector>

#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "app/singletons.h"
#include "core/order.h"
#include "core/payment.h"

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
    // The session's service-charge switch.
    virtual bool serviceChargeEnabled() const = 0;
    // The POS id printed on receipts; "" when there is none.
    virtual QString posId() const { return {}; }
    // The shop's close reasons as this device has them (no server call).
    virtual QStringList knownCloseReasons() const { return {}; }
};

}  // namespace pos

namespace pos {

// The payment screens' services as QML reaches them: the singleton "PaymentServices", built in
// main() (or a test's main) and set before the engine loads.
class PaymentServices : public QObject {
    Q_OBJECT
    Q_PROPERTY(pos::PaymentService* payment READ payment CONSTANT)

public:
    explicit PaymentServices(PaymentService* payment, QObject* parent = nullptr)
        : QObject(parent), payment_(payment) {}

    PaymentService* payment() const { return payment_; }

    static void set(PaymentServices* services);
    static PaymentServices* instance();

private:
    QPointer<PaymentService> payment_;
};

struct PaymentServicesForeign {
    Q_GADGET
    QML_FOREIGN(pos::PaymentServices)
    QML_NAMED_ELEMENT(PaymentServices)
    QML_SINGLETON
public:
    static PaymentServices* create(QQmlEngine*, QJSEngine*) { return cppOwned(PaymentServices::instance()); }
};

}  // namespace pos
