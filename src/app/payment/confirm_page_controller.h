#pragma once

// The page after a close that printed two receipts on a 58 mm printer: one more customer
// receipt, or none. Either way currentOrder is cleared and the floor plan is the only screen.

#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>
#include <QObject>
#include <QPointer>

#include "app/common/app_shell.h"
#include "app/common/screen_controller.h"
#include "app/common/session_state.h"
#include "app/payment/payment_services.h"

namespace pos {

class ConfirmPageController : public pos::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pos::SessionState* session MEMBER session_ NOTIFY changed)
    Q_PROPERTY(pos::AppShell* shell MEMBER shell_ NOTIFY changed)
    Q_PROPERTY(pos::PaymentService* service MEMBER service_ NOTIFY changed)
    // A receipt is being printed; the buttons wait.
    Q_PROPERTY(bool busy READ busy NOTIFY changed)

public:
    using ScreenController::ScreenController;

    bool busy() const { return busy_; }

    // One receipt of currentOrder, then the floor plan.
    Q_INVOKABLE void confirm();
    // The floor plan without printing.
    Q_INVOKABLE void cancel();

    QCoro::Task<> printAndLeave();
    // printAndLeave(), and the floor plan even when the print failed.
    QCoro::Task<> confirmAndLeave();

signals:
    void changed();

private:
    void leave();

    QPointer<SessionState> session_;
    QPointer<AppShell> shell_;
    QPointer<PaymentService> service_;
    bool busy_ = false;
};

}  // namespace pos
