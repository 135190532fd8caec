#pragma once

// What the back-office screens need besides the session values (app/common/session_state.h):
// the till's cash shift, the sales report, the order history with its reprints, and the staff
// notifications. The application builds one over libposclient in main(); view-model tests use
// their own.

#include <cstdint>
#include <optional>
#include <vector>

#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>
#include <QObject>
#include <QPointer>
#include <QString>

#include "app/common/session_state.h"
#include "app/common/singletons.h"
#include "core/cash_shift.h"
#include "core/notification.h"
#include "core/order.h"
#include "core/orders_report.h"
#include "core/shop.h"
#include "core/slips.h"
#include "core/user.h"

namespace pos {

class BackOfficeService : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("provided by the application")

public:
    using QObject::QObject;

    // The shop's areas as this device holds them, and the clock.
    virtual std::vector<Area> areas() const = 0;
    virtual std::int64_t nowMs() const = 0;

    // Opens a shift with `startAmount` in the drawer; on success it is the session's shift.
    // Throws pos::Error when the server refuses or does not answer (no shift then).
    virtual QCoro::Task<CashShift> openShift(double startAmount) = 0;
    // Sends the closing record (status, counted cash and note set); on success the session
    // has no shift. Throws pos::Error when the server refuses; the session's shift is then
    // the open one the server still has.
    virtual QCoro::Task<void> closeShift(CashShift closing) = 0;
    // A pay-in (true) or pay-out on the open shift, sent at once. The in-memory record keeps
    // the entry either way; throws pos::Error when the server refused it.
    virtual QCoro::Task<void> addTransaction(bool paidIn, double amount, QString note) = 0;

    // The server's report for an area ("all" or an id) and a range in seconds. Throws.
    virtual QCoro::Task<OrdersReport> fetchReport(QString from, QString to, QString area) = 0;
    // A page of 15 orders of the range, or the order of that number. Throw pos::Error.
    virtual QCoro::Task<std::vector<Order>> fetchHistoryPage(QString area, QString from, int page,
                                                             QString to) = 0;
    virtual QCoro::Task<std::vector<Order>> fetchHistoryOrder(std::int64_t orderId) = 0;
    // A page of the notification list (stored as the last page seen). Throws.
    virtual QCoro::Task<std::vector<PosNotification>> fetchNotificationsPage(int page) = 0;

    // At least one printer is saved.
    virtual bool hasPrinter() const = 0;
    // The sales summary on every saved printer; true when a printer took it.
    virtual QCoro::Task<bool> printSummary(SummaryInput summary) = 0;
    // One receipt of a past bill titled as a copy ("สำเนา / COPY"), on every receipt printer.
    virtual QCoro::Task<bool> reprintReceipt(Order order) = 0;
    // Makes `order` the one the tax invoice form works on (currentOrder).
    virtual void setInvoiceOrder(Order order) = 0;

signals:
    // The saved printers changed (hasPrinter may answer otherwise).
    void printersChanged();
};

// Who may open what. Levels: owner 0, manager 1, cashier 2, staff 3, kitchen 4.
struct BackOfficeAccess {
    // Opening and closing the shift, pay-in and pay-out, and the order history.
    static bool canManageCash(const std::optional<User>& user);
    static bool canSeeHistory(const std::optional<User>& user) { return canManageCash(user); }
    // The sales report: the shop's `report_lv` at or above the user's level.
    static bool canSeeReport(const std::optional<User>& user, const std::optional<Shop>& shop);
};

// The back-office services as QML reaches them: the singleton "BackOffice".
class BackOffice : public QObject, public SingleInstance<BackOffice> {
    Q_OBJECT
    Q_PROPERTY(pos::BackOfficeService* service READ service CONSTANT)
    // The user's shift is open (the shift dialog then closes it).
    Q_PROPERTY(bool shiftOpen READ shiftOpen NOTIFY sessionChanged)

public:
    BackOffice(BackOfficeService* service, SessionState* session, QObject* parent = nullptr);

    BackOfficeService* service() const { return service_; }
    bool shiftOpen() const;

    // Opening a screen by name from another screen (the settings hub): "CashShift" (the
    // shift dialog in the form the shift's state asks for), "Transaction", "Report",
    // "History", "Notifications". False when the user may not open it.
    Q_INVOKABLE bool allowed(const QString& screen) const;
    // Opens one of them when allowed (the navigator shows it); false otherwise. A dialog's
    // end is announced with finished(screen, saved).
    Q_INVOKABLE bool open(const QString& screen);
    // The navigator reports a dialog's end.
    Q_INVOKABLE void reportFinished(const QString& screen, bool saved) { emit finished(screen, saved); }

    // The one set, or an empty stand-in (no service: nothing allowed) so that screens load in
    // a run that has no back office.
    static BackOffice* instance();

signals:
    void sessionChanged();
    // `closing`: the shift dialog's closing form (a shift is open).
    void openRequested(const QString& screen, bool closing);
    void finished(const QString& screen, bool saved);

private:
    QPointer<BackOfficeService> service_;
    QPointer<SessionState> session_;
};

struct BackOfficeForeign : QmlSingleton<BackOffice> {
    Q_GADGET
    QML_FOREIGN(pos::BackOffice)
    QML_NAMED_ELEMENT(BackOffice)
    QML_SINGLETON
};

}  // namespace pos
