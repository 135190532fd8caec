/*
 * Stands in for the server and printer behind the back-office screens, so tests can run them
 * without either. A test sets the answers and refusal flags, hands the screens this service with
 * its session state, and afterwards reads the recorded arguments. Calls are recorded before a
 * refusal is thrown, so a failed call can be inspected too. Errors are thrown inside coroutines
 * and so reach the caller when the task is awaited.
 */
#pragma once

#include <map>
#include <optional>
#include <vector>

#include <qcoro/qcorotimer.h>
#include <QTimer>

#include "app/back_office/back_office_service.h"
#include "core/error.h"
#include "support/fake_session_state.h"

namespace pos::test {

// A scripted back-office service: the answers are members, every call is recorded. The session
// the screens are given with it is `state`, its values named below as the fixtures set them.
// Shift writes change `shift` as the client would when the server takes them.
class FakeBackOffice : public BackOfficeService {
public:
    // Makes the starting value the same for each test, whatever default the session state carries.
    FakeBackOffice() { state.charge = false; }

    // Must stay declared before the references below: members are initialised in declaration
    // order, and those references bind to fields of this object.
    FakeSessionState state;
    std::optional<User>& user = state.user;
    std::optional<Shop>& shop = state.shop;
    std::optional<CashShift>& shift = state.shift;
    // This alias and pending differ in name from what they bind to: online is state.indicator and
    // pending is state.queued.
    bool& online = state.indicator;
    bool& charge = state.charge;
    int& pending = state.queued;  // orders the server has not taken
    std::vector<Area> areaList;
    std::int64_t now = 1767225600000;  // 2026-01-01 00:00 UTC
    bool printers = true;

    // Covers both opening and closing. A refused call leaves the current shift as it was.
    bool refuseShift = false;
    bool refusePay = false;
    std::vector<double> opened;
    std::vector<CashShift> closes;
    struct Pay {
        bool in;
        double amount;
        QString note;
    };
    std::vector<Pay> pays;

    std::optional<OrdersReport> report;  // none: the fetch fails
    struct ReportAsk {
        QString from, to, area;
    };
    std::vector<ReportAsk> reportAsks;

    // Pages of the history by page number (missing: empty); one order per number.
    std::map<int, std::vector<Order>> pages;
    std::map<std::int64_t, Order> byNumber;
    bool historyFails = false;
    struct PageAsk {
        QString area, from, to;
        int page;
    };
    std::vector<PageAsk> pageAsks;
    std::vector<std::int64_t> numberAsks;

    std::map<int, std::vector<PosNotification>> notes;
    std::vector<int> noteAsks;

    std::vector<SummaryInput> summaries;
    std::vector<Order> reprints;
    std::optional<Order> invoiceOrder;

    std::vector<Area> areas() const override { return areaList; }
    std::int64_t nowMs() const override { return now; }

    QCoro::Task<CashShift> openShift(double startAmount) override {
        opened.push_back(startAmount);
        if (refuseShift) throw Error("Failed to load cashShift 500");
        // Without a shop or user in the session, the id falls back to 1, so a shift can be opened
        // on a bare fixture.
        CashShift s = CashShift::init(7, startAmount, shop ? shop->id : 1, user ? user->id : 1);
        // The clock is in milliseconds and openTime in seconds: the default 1767225600000 becomes
        // 1767225600.
        s.openTime = now / 1000;
        state.setShift(s);
        co_return s;
    }
    QCoro::Task<void> closeShift(CashShift closing) override {
        closes.push_back(closing);
        if (refuseShift) throw Error("Failed to load cashShift 500");
        state.setShift(std::nullopt);
        co_return;
    }
    QCoro::Task<void> addTransaction(bool paidIn, double amount, QString note) override {
        pays.push_back({paidIn, amount, note});
        // With no open shift the payment is only recorded in pays. With one, the log is added
        // before refusePay is read, so the shift holds the entry even when the call then throws.
        if (shift) {
            PayLog log;
            log.type = paidIn ? 1 : 0;
            log.amount = amount;
            log.note = note.toStdString();
            shift->addPayLog(log);
        }
        if (refusePay) throw Error("Failed to update cashShift 500");
        co_return;
    }
    QCoro::Task<OrdersReport> fetchReport(QString from, QString to, QString area) override {
        reportAsks.push_back({from, to, area});
        if (!report) throw Error("Failed to load orders 500");
        // Returning a copy leaves the scripted report in place for the next fetch.
        OrdersReport copy = *report;
        co_return copy;
    }
    QCoro::Task<std::vector<Order>> fetchHistoryPage(QString area, QString from, int page,
                                                     QString to) override {
        // The parameters come as area, from, page, to, while PageAsk holds page last, so the order
        // is changed here on purpose.
        pageAsks.push_back({area, from, to, page});
        // Suspends the task so the answer arrives through the event loop, as a network reply
        // would. The failure flag and the pages are read after the wait, so a change made while
        // the call is pending still counts.
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        if (historyFails) throw Error("Failed to load orders 500");
        // The count check keeps operator[] from adding an empty page to the test's map.
        std::vector<Order> copy = pages.count(page) ? pages[page] : std::vector<Order>{};
        co_return copy;
    }
    QCoro::Task<std::vector<Order>> fetchHistoryOrder(std::int64_t orderId) override {
        numberAsks.push_back(orderId);
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        if (historyFails) throw Error("Failed to load order 500");
        std::vector<Order> copy;
        // An unknown number gives an empty list, not an error; only historyFails makes this call
        // throw.
        if (byNumber.count(orderId)) copy.push_back(byNumber[orderId]);
        co_return copy;
    }
    QCoro::Task<std::vector<PosNotification>> fetchNotificationsPage(int page) override {
        noteAsks.push_back(page);
        std::vector<PosNotification> copy = notes.count(page) ? notes[page] : std::vector<PosNotification>{};
        co_return copy;
    }
    bool hasPrinter() const override { return printers; }
    // Reports success without looking at printers, which affects hasPrinter alone.
    QCoro::Task<bool> printSummary(SummaryInput summary) override {
        summaries.push_back(summary);
        co_return true;
    }
    QCoro::Task<bool> reprintReceipt(Order order) override {
        reprints.push_back(order);
        co_return true;
    }
    // Keeps only the latest order, unlike the recording lists above.
    void setInvoiceOrder(Order order) override { invoiceOrder = std::move(order); }
};

}  // namespace pos::test
