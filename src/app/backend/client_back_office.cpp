/*
 * Passes the back-office screens' requests on to the client library and the print desk. Most
 * answers go back as they come; the cash shift calls also keep the session's current shift in step
 * with the result. No error is swallowed here, so an exception from a server call reaches the
 * screen that awaits it.
 */
#include "app/backend/client_back_office.h"

#include <QLoggingCategory>

#include "client/cash_shift_api.h"
#include "client/client.h"
#include "client/notification_api.h"
#include "client/printing/printer_dispatch.h"
#include "client/report_api.h"

namespace pos {

ClientBackOffice::ClientBackOffice(Client& client, PrintDesk& desk, QObject* parent)
    : BackOfficeService(parent), c_(client), desk_(desk) {
    connect(&c_.session(), &Session::globalPrinterChanged, this, &BackOfficeService::printersChanged);
}

std::vector<Area> ClientBackOffice::areas() const {
    return c_.session().globalAreas();
}

std::int64_t ClientBackOffice::nowMs() const {
    return c_.nowMs();
}

QCoro::Task<CashShift> ClientBackOffice::openShift(double startAmount) {
    // With nobody signed in, the shift carries the id of a default User instead of being refused.
    const User u = c_.session().currentUser().value_or(User{});
    CashShift shift = CashShift::init(-1, startAmount, c_.session().shopId(), u.id);
    CashShift opened = co_await upsertCashShift(c_, shift);
    // Takes the shift the call returned, not the draft made with id -1; a throw above skips this
    // line.
    c_.session().setCurrentCashShift(opened);
    co_return opened;
}

QCoro::Task<void> ClientBackOffice::closeShift(CashShift closing) {
    // Copied before the await, because the catch below needs the shift as it stood without the
    // closing entry.
    const std::optional<CashShift> before = c_.session().currentCashShift();
    try {
        co_await upsertCashShift(c_, closing);
    } catch (const Error&) {
        // The server still has the shift open: so does this device, without the closing entry.
        c_.session().setCurrentCashShift(before);
        throw;
    }
    // Reached only when the upsert did not throw; from here on this device has no open shift.
    c_.session().setCurrentCashShift(std::nullopt);
}

QCoro::Task<void> ClientBackOffice::addTransaction(bool paidIn, double amount, QString note) {
    // The pos:: is needed: inside the class the plain name finds this member, which hides the free
    // function.
    co_await pos::addTransaction(c_, paidIn, amount, note);
}

QCoro::Task<OrdersReport> ClientBackOffice::fetchReport(QString from, QString to, QString area) {
    co_return co_await fetchOrdersReport(c_, from, to, area);
}

QCoro::Task<std::vector<Order>> ClientBackOffice::fetchHistoryPage(QString area, QString from, int page,
                                                                   QString to) {
    co_return co_await fetchHistoryOrders(c_, area, from, page, to);
}

QCoro::Task<std::vector<Order>> ClientBackOffice::fetchHistoryOrder(std::int64_t orderId) {
    co_return co_await pos::fetchHistoryOrder(c_, orderId);
}

QCoro::Task<std::vector<PosNotification>> ClientBackOffice::fetchNotificationsPage(int page) {
    co_return co_await pos::fetchNotificationsPage(c_, page);
}

bool ClientBackOffice::hasPrinter() const {
    return desk_.hasPrinter();
}

QCoro::Task<bool> ClientBackOffice::printSummary(SummaryInput summary) {
    const bool took = co_await desk_.printSummary(std::move(summary));
    co_return took;
}

QCoro::Task<bool> ClientBackOffice::reprintReceipt(Order order) {
    // Titled "สำเนา / COPY": a reprint is not a second tax invoice.
    ReceiptOptions reprint;
    reprint.copy = true;
    const bool took = co_await desk_.printReceipt(std::move(order), 1, std::move(reprint));
    co_return took;
}

void ClientBackOffice::setInvoiceOrder(Order order) {
    // The order becomes the session's current order and replaces the one that was there.
    c_.session().setCurrentOrder(std::move(order));
}

}  // namespace pos
