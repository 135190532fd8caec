#pragma once

// The cash-shift dialog: opens the user's shift with the cash counted into the drawer, or
// closes it with the cash counted out, showing the shift's figures (start, cash in, cash out,
// expected) and printing the shift summary before the closing is sent. The dialog closes as
// soon as save is accepted (finished(true)); the server's answer comes later, and a refusal is
// shown in red, with the session's shift left as the server has it.
//
// Closing while orders of this device still wait for upload (or were refused) first asks
// (pendingConfirmRequested(count)); confirmPending() goes on, and the printed summary says
// that its figures miss those orders.
//
// The pay-in/pay-out dialog (TransactionController) is in the same family.

#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantList>

#include "app/back_office/back_office_service.h"
#include "app/common/app_shell.h"
#include "app/common/session_state.h"

namespace pos {

class CashShiftController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pos::BackOfficeService* service READ service WRITE setService NOTIFY changed)
    Q_PROPERTY(pos::SessionState* session READ session WRITE setSession NOTIFY changed)
    Q_PROPERTY(pos::AppShell* shell MEMBER shell_ NOTIFY changed)
    // Set by the caller: the closing form (true) or the opening one.
    Q_PROPERTY(bool closing MEMBER closing_ NOTIFY changed)
    Q_PROPERTY(QString amount MEMBER amount_ NOTIFY changed)
    Q_PROPERTY(QString comment MEMBER comment_ NOTIFY changed)
    // The current time, refreshed every second while the dialog is up.
    Q_PROPERTY(QString clock READ clock NOTIFY clockChanged)
    // Save is drawn as active only while the amount field holds text.
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
    // Closing form: {label, value, tone} rows ("shift_beginning", "starting_cash", "paid_in",
    // "paid_out", "expected_amount"); tone "in", "out", "total" or "".
    Q_PROPERTY(QVariantList figures READ figures NOTIFY changed)
    // Orders of this device the server has not taken yet.
    Q_PROPERTY(int pending READ pending NOTIFY changed)
    // The user's level allows the dialog at all.
    Q_PROPERTY(bool allowed READ allowed NOTIFY changed)

public:
    explicit CashShiftController(QObject* parent = nullptr);

    SessionState* session() const { return session_; }
    void setSession(SessionState* session);

    BackOfficeService* service() const { return service_; }
    void setService(BackOfficeService* s);
    QString clock() const;
    bool canSave() const { return !amount_.isEmpty(); }
    QVariantList figures() const;
    int pending() const { return session_ ? session_->queuedOrders() + session_->refusedOrders() : 0; }
    bool allowed() const { return session_ && BackOfficeAccess::canManageCash(session_->currentUser()); }

    // The clock (1 s) runs between start and stop.
    Q_INVOKABLE void start();
    Q_INVOKABLE void stop();
    // The save button: nothing with an empty amount; asks first when closing with orders
    // pending; otherwise finished(true) at once and the server call in the background.
    Q_INVOKABLE void save();
    // The answer to pendingConfirmRequested: go on with the close.
    Q_INVOKABLE void confirmPending();

    // What save runs after the dialog closed; true when the server took it. Tests await it.
    QCoro::Task<bool> runSave(bool missingPending);
    // The amount field as a number (text that does not read as one counts 0).
    double amountValue() const;

signals:
    void changed();
    void clockChanged();
    void finished(bool saved);
    void pendingConfirmRequested(int count);
    // The background save ended (ok: the server took it).
    void saveDone(bool ok);

private:
    QCoro::Task<void> printReport(const CashShift& closing, bool missingPending);
    QString say(const char* key) const;
    QString locale() const;

    QPointer<BackOfficeService> service_;
    QPointer<SessionState> session_;
    QPointer<AppShell> shell_;
    bool closing_ = false;
    QString amount_, comment_;
    QTimer clock_;
};

// The pay-in/pay-out dialog: amount and comment, then paid out or paid in. An amount that is
// not a positive number is refused on the form (error) and nothing is sent.
class TransactionController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pos::BackOfficeService* service MEMBER service_ NOTIFY changed)
    Q_PROPERTY(pos::AppShell* shell MEMBER shell_ NOTIFY changed)
    Q_PROPERTY(QString amount MEMBER amount_ NOTIFY changed)
    Q_PROPERTY(QString comment MEMBER comment_ NOTIFY changed)
    // The form's refusal ("" while none).
    Q_PROPERTY(QString error READ error NOTIFY changed)

public:
    using QObject::QObject;

    QString error() const { return error_; }
    // Paid in (true) or out: with a positive amount finished(true) and the entry is sent.
    Q_INVOKABLE void add(bool paidIn);
    // The entry of add(); true when the server took it. Tests await it.
    QCoro::Task<bool> runAdd(bool paidIn, double amount, QString note);

signals:
    void changed();
    void finished(bool added);
    void addDone(bool ok);

private:
    QPointer<BackOfficeService> service_;
    QPointer<AppShell> shell_;
    QString amount_, comment_, error_;
};

// Reads a typed amount: plain digits with an optional decimal point (grouping commas are
// allowed); nullopt for anything else.
std::optional<double> readAmount(const QString& text);

}  // namespace pos
