#pragma once

// The QR page: shows a payment QR (the bank's picture or a text drawn on the device), prints
// it, and in check mode 0 asks every 5 seconds, with a fresh bank token, whether the bank's
// payment arrived. completed() is emitted at most once; the checks stop when the page closes,
// when currentOrder is gone or when the payment is found.

#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include "app/common/app_shell.h"
#include "app/common/screen_controller.h"
#include "app/common/session_state.h"
#include "app/payment/payment_services.h"

namespace pos {

class QrPageController : public pos::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pos::SessionState* session MEMBER session_ NOTIFY changed)
    Q_PROPERTY(pos::AppShell* shell MEMBER shell_ NOTIFY changed)
    Q_PROPERTY(pos::PaymentService* service MEMBER service_ NOTIFY changed)
    // The base64 picture or the QR text.
    Q_PROPERTY(QString data MEMBER data_ NOTIFY changed)
    Q_PROPERTY(bool picture MEMBER picture_ NOTIFY changed)
    // Print gives the receipt with the QR instead of the bare QR printout.
    Q_PROPERTY(bool receiptMode MEMBER receiptMode_ NOTIFY changed)
    // 0: the bank check every 5 seconds; negative: no checks.
    Q_PROPERTY(int checkMode MEMBER checkMode_ NOTIFY changed)
    Q_PROPERTY(bool printing READ printing NOTIFY changed)
    Q_PROPERTY(bool active READ active NOTIFY changed)

public:
    explicit QrPageController(QObject* parent = nullptr);
    ~QrPageController() override;

    bool printing() const { return printing_; }
    bool active() const { return active_; }

    void start() override;
    // The page goes: no more checks (the timer stops at its next tick); a check or a print under
    // way ends unseen.
    void stop() override;
    Q_INVOKABLE void print();

    void setCheckInterval(int ms) { timer_.setInterval(ms); }
    QCoro::Task<> check();
    QCoro::Task<> runPrint();

signals:
    void changed();
    // The bank's payment of currentOrder was found (once).
    void completed();

private:
    QPointer<SessionState> session_;
    QPointer<AppShell> shell_;
    QPointer<PaymentService> service_;
    QString data_;
    bool picture_ = false;
    bool receiptMode_ = false;
    int checkMode_ = -1;
    bool printing_ = false;
    bool active_ = false;
    bool checking_ = false;
    bool done_ = false;
    QTimer timer_;
};

}  // namespace pos
