// The back-office view models over a scripted service: the shift dialog's sums, saves and
// refusals, pay-in/pay-out amounts, who may open what, the range panel's time rules, the
// report's rows and folding, the history's paging, search and status filter, the order
// detail, and the notification pages.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/back_office/cash_shift_controller.h"
#include "app/back_office/notification_controller.h"
#include "app/back_office/order_history_controller.h"
#include "app/back_office/report_controller.h"
#include "app/common/app_localizations.h"
#include "client/support/run.h"
#include "core/escpos_decoder.h"
#include "core/money_rows.h"
#include "core/slips.h"
#include "support/fake_back_office.h"
#include "support/fixture.h"
#include "support/wait.h"

namespace pos::test {
namespace {

// Pushing this entry into shiftLogs by hand changes no sum, so a test that books a sale also has
// to raise totalAmount by the same figure.
ShiftLog shiftLog(double amount) {
    ShiftLog l;
    l.status = 0;
    l.byStaffId = 5;
    l.recvAmount = amount;
    return l;
}

// The direction sits in the type alone, 1 for in and 0 for out, while the amount stays positive
// both ways. payLog(false, 30) gives type 0 and amount 30, and it is the shift that takes the 30
// off.
PayLog payLog(bool in, double amount) {
    PayLog p;
    p.type = in ? 1 : 0;
    p.amount = amount;
    p.note = "float";
    return p;
}

// Each test gets a fresh fixture, so a changed service does not leak from one test into the next.
// Inside a table-driven test the same service lives through the whole loop, which is why those
// loops clear or reset what they count.
class BackOfficeTest : public ::testing::Test {
protected:
    // English is set before a test looks up any text, since several expected values are English
    // words or dates. The area ids run 10 then 7, so a test that picks an area by its position and
    // expects an id cannot pass by confusing the two.
    BackOfficeTest()
        : loc(QStringLiteral(QPOS_APP_SOURCE_DIR "/common/assets/lang")), shell(&loc), spies(shell) {
        loc.setlang(QStringLiteral("en"));
        service.user = makeUser(kCashier);
        service.shop = makeShop();
        service.shop->currencySymbol = "฿";
        service.areaList = {Area{10, "Hall"}, Area{7, "Garden"}};
    }

    // A shift opened with 500 at 2026-01-01 00:00 UTC.
    CashShift openShift() {
        // The 500 is the base of the sums below: with 100 in and 30 out the shift has to hold 570.
        // The open time is in seconds, while the service clock and the printed summary use
        // milliseconds.
        CashShift s = CashShift::init(7, 500, 1, 5);
        s.openTime = 1767225600;
        // The opening writes an entry of its own, so even a shift without sales has a non-empty
        // log. The paid-in figure must not count that entry as a sale.
        s.addShiftLog(5);
        return s;
    }

    // Keeps the order of the figures, because the test reads them by position: 0 is the opening
    // time, 1 the opening amount, 2 paid in, 3 paid out and 4 the cash expected in the drawer.
    std::vector<QString> figureValues(CashShiftController& c) {
        std::vector<QString> out;
        for (const QVariant& v : c.figures())
            out.push_back(v.toMap().value(QStringLiteral("value")).toString());
        return out;
    }

    // The order of these members matters. C++ builds them as declared: the shell takes the address
    // of loc, and the spies attach to the shell. They are destroyed in reverse, so nothing
    // outlives what it points to.
    AppLocalizations loc;
    AppShell shell;
    ShellSpies spies;
    FakeBackOffice service;
};

// The figures come from the shift held by the service, with no request to wait for: they are read
// straight after the controller gets its service, session and shell.
TEST_F(BackOfficeTest, ShiftFiguresAreWorkedOutFromTheShift) {
    struct Case {
        const char* name;
        std::vector<double> sales;
        std::vector<std::pair<bool, double>> pays;
        const char* paidIn;
        const char* paidOut;
        const char* expected;
    };
    // Paid in is sales and pay-ins together. In the third case 100 + 250.5 + 20 gives 370.50,
    // nothing goes out, and 500 + 370.50 gives the expected 870.50. In the first, 500 + 100 - 30
    // gives 570.
    const Case cases[] = {
        {"a cash bill of 100 and 30 paid out", {100}, {{false, 30}}, "100.00", "30.00", "570.00"},
        {"only the opening entry: paid in shows the pay-ins alone",
         {},
         {{true, 100}, {false, 30}},
         "100.00",
         "30.00",
         "570.00"},
        {"sales and pay-ins add up", {100, 250.5}, {{true, 20}}, "370.50", "0.00", "870.50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CashShift s = openShift();
        for (double sale : c.sales) {
            s.shiftLogs.push_back(shiftLog(sale));
            // Entry and running total are kept in step by hand here. The pay entries below go
            // through addPayLog, which needs no such second step.
            s.totalAmount += sale;
        }
        for (const auto& [in, amount] : c.pays) s.addPayLog(payLog(in, amount));
        service.shift = s;
        CashShiftController ctl;
        ctl.setService(&service);
        ctl.setSession(&service.state);
        // setProperty finds the property by name at run time. A misspelt name still compiles and
        // merely adds a dynamic property to the object, leaving the controller without its shell.
        ctl.setProperty("shell", QVariant::fromValue(&shell));
        const std::vector<QString> values = figureValues(ctl);
        // A fatal check, because the lines after it index the vector and would read past its end
        // if a figure were missing.
        ASSERT_EQ(values.size(), 5u);
        EXPECT_TRUE(values[0].contains(QStringLiteral("2026"))) << values[0].toStdString();
        EXPECT_EQ(values[1], QStringLiteral("500.00"));
        EXPECT_EQ(values[2], QString::fromLatin1(c.paidIn));
        EXPECT_EQ(values[3], QString::fromLatin1(c.paidOut));
        EXPECT_EQ(values[4], QString::fromLatin1(c.expected));
    }
}

// Two signals tell the two moments of a save apart: finished lets the dialog go at once, and
// saveDone follows when the service has answered, with true or false for the result.
TEST_F(BackOfficeTest, OpeningSavesWithoutWaitingAndShowsARefusal) {
    CashShiftController ctl;
    ctl.setService(&service);
    ctl.setSession(&service.state);
    ctl.setProperty("shell", QVariant::fromValue(&shell));
    QSignalSpy finished(&ctl, &CashShiftController::finished);
    QSignalSpy done(&ctl, &CashShiftController::saveDone);

    ctl.save();  // empty amount: nothing happens
    EXPECT_EQ(finished.size(), 0);
    EXPECT_FALSE(ctl.canSave());

    // The thousands comma is accepted in the typed text and dropped from the number, so "1,500.50"
    // reaches the service as 1500.5.
    ctl.setProperty("amount", QStringLiteral("1,500.50"));
    EXPECT_TRUE(ctl.canSave());
    ctl.save();
    // No event loop has run since save(), so this holds only if finished is emitted inside the
    // call itself, before the answer of the service.
    ASSERT_EQ(finished.size(), 1);
    EXPECT_TRUE(finished.first().at(0).toBool());
    // The rest of the save needs the event loop, so the test spins it until the second signal
    // arrives. What the service holds is looked at only after that.
    ASSERT_TRUE(spinUntil([&] { return done.size() == 1; }));
    EXPECT_EQ(service.opened, std::vector<double>{1500.5});
    ASSERT_TRUE(service.shift.has_value());
    EXPECT_TRUE(service.shift->isOpen());

    // The server refuses: the dialog has gone, the user is told in red, and no shift is held.
    service.shift.reset();
    // The controller is used again with the amount it still holds. The spy keeps counting from the
    // first save, so the refusal is the second saveDone.
    service.refuseShift = true;
    ctl.save();
    ASSERT_TRUE(spinUntil([&] { return done.size() == 2; }));
    EXPECT_FALSE(done.last().at(0).toBool());
    EXPECT_FALSE(service.shift.has_value());
    ASSERT_FALSE(spies.messages.isEmpty());
    // The first argument of the message signal is the colour, which is the only thing here that
    // tells an error from an ordinary notice.
    EXPECT_EQ(spies.messages.last().at(0).value<QColor>(), AppShell::red());
    EXPECT_EQ(spies.lastMessage(), loc.translate(QStringLiteral("open_shift_failed")));
}

// The closing asks for the report of the shift's own period, prints it together with the shift and
// sends the closed shift. The drawer should hold 500 + 100 = 600, so the typed 598 is what the
// comment calls two short.
TEST_F(BackOfficeTest, ClosingPrintsTheSummaryWithTheShiftBlockBeforeSending) {
    CashShift s = openShift();
    s.shiftLogs.push_back(shiftLog(100));
    s.totalAmount += 100;
    service.shift = s;
    OrdersReport report;
    report.total = 100;
    report.orderItem = 1;
    service.report = report;
    service.now = 1767232800000;  // two hours later

    CashShiftController ctl;
    ctl.setService(&service);
    ctl.setSession(&service.state);
    ctl.setProperty("shell", QVariant::fromValue(&shell));
    ctl.setProperty("closing", true);
    ctl.setProperty("amount", QStringLiteral("598"));
    ctl.setProperty("comment", QStringLiteral("two short"));
    // runSave is the awaitable form of the save. run() drives it to its end, so the result can be
    // checked directly without spying on signals.
    EXPECT_TRUE(run(ctl.runSave(false)));

    ASSERT_EQ(service.reportAsks.size(), 1u);
    // The report is asked for in seconds, as text, from the opening of the shift until now. The
    // clock value 1767232800000 is cut to 1767232800, and the area is "all" because a shift is not
    // tied to one area.
    EXPECT_EQ(service.reportAsks[0].from, QStringLiteral("1767225600"));
    EXPECT_EQ(service.reportAsks[0].to, QStringLiteral("1767232800"));
    EXPECT_EQ(service.reportAsks[0].area, QStringLiteral("all"));
    ASSERT_EQ(service.summaries.size(), 1u);
    // This is a reference into the service's list, so it is read before the second closing below
    // adds another summary, which may move the elements.
    const SummaryInput& printed = service.summaries[0];
    EXPECT_TRUE(printed.cashShiftBlock);
    EXPECT_FALSE(printed.itemsSoldBlock);
    EXPECT_EQ(printed.report, report);
    // The summary takes the same two moments as the request, but in milliseconds: 1767225600 *
    // 1000 for the opening. Mixing the units would put the printed period in January 1970.
    EXPECT_EQ(printed.from, 1767225600000);
    EXPECT_EQ(printed.to, 1767232800000);
    ASSERT_TRUE(printed.cashShift.has_value());
    // The printed shift already carries the counted amount and the comment, so the closing values
    // have to be filled in before the summary is built.
    EXPECT_EQ(printed.cashShift->closeAmount, 598);
    EXPECT_EQ(printed.cashShift->note, "two short");
    EXPECT_EQ(printed.labels.totalOrder, loc.translate(QStringLiteral("total_order")).toStdString());
    ASSERT_EQ(service.closes.size(), 1u);
    EXPECT_EQ(service.closes[0].shiftStatus, 1);
    EXPECT_EQ(service.closes[0].closeAmount, 598);
    // A closing that succeeds drops the held shift. The block below therefore has to put the open
    // shift back before it can close again.
    EXPECT_FALSE(service.shift.has_value());

    // A failed report still prints, with the empty report.
    service.shift = s;
    // An empty optional stands for a report that could not be fetched. The cashier must still be
    // able to close, so the closing goes on and puts the empty report on paper.
    service.report.reset();
    EXPECT_TRUE(run(ctl.runSave(false)));
    ASSERT_EQ(service.summaries.size(), 2u);
    EXPECT_EQ(service.summaries[1].report, OrdersReport::initEmpty());
}

TEST_F(BackOfficeTest, ClosingWithOrdersWaitingForUploadAsksFirstAndSaysSoOnPaper) {
    service.shift = openShift();
    service.report = OrdersReport::initEmpty();
    // Orders not yet uploaded are missing from the server's report, so the count makes the closing
    // stop and ask before anything is printed or sent.
    service.pending = 3;
    CashShiftController ctl;
    ctl.setService(&service);
    ctl.setSession(&service.state);
    ctl.setProperty("shell", QVariant::fromValue(&shell));
    ctl.setProperty("closing", true);
    ctl.setProperty("amount", QStringLiteral("500"));
    QSignalSpy asked(&ctl, &CashShiftController::pendingConfirmRequested);
    QSignalSpy finished(&ctl, &CashShiftController::finished);
    QSignalSpy done(&ctl, &CashShiftController::saveDone);

    // With orders waiting, save() only emits the question with their number. The dialog stays
    // open, since finished is not emitted, and no closing goes out until confirmPending().
    ctl.save();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().at(0).toInt(), 3);
    EXPECT_EQ(finished.size(), 0);
    EXPECT_TRUE(service.closes.empty());

    ctl.confirmPending();
    ASSERT_TRUE(spinUntil([&] { return done.size() == 1; }));
    ASSERT_EQ(service.summaries.size(), 1u);
    // The warning is added to the printed copy of the shift alone. The search is for the digit 3,
    // so the wording and the language of the note may change freely.
    const std::string note = service.summaries[0].cashShift->note;
    EXPECT_NE(note.find('3'), std::string::npos) << note;
    ASSERT_EQ(service.closes.size(), 1u);
    EXPECT_EQ(service.closes[0].note, "");  // the server gets what the cashier typed
}

// Same refusal switch as for the opening, but with a message of its own. runSave() hands the
// refusal back as false, so the caller knows that the shift was not closed on the server.
TEST_F(BackOfficeTest, AClosingTheServerRefusesIsShownInRed) {
    service.shift = openShift();
    service.report = OrdersReport::initEmpty();
    service.refuseShift = true;
    CashShiftController ctl;
    ctl.setService(&service);
    ctl.setSession(&service.state);
    ctl.setProperty("shell", QVariant::fromValue(&shell));
    ctl.setProperty("closing", true);
    ctl.setProperty("amount", QStringLiteral("500"));
    EXPECT_FALSE(run(ctl.runSave(false)));
    EXPECT_EQ(spies.lastMessage(), loc.translate(QStringLiteral("close_shift_failed")));
    EXPECT_EQ(spies.messages.last().at(0).value<QColor>(), AppShell::red());
}

// The amount is checked before the dialog goes. A refused amount sets the error text and leaves
// the dialog open, so the cashier can correct it.
TEST_F(BackOfficeTest, PayInAndOutRefuseAnAmountThatIsNotPositive) {
    service.shift = openShift();
    struct Case {
        const char* amount;
        bool sent;
        double value;
    };
    // "1e3" is a valid number to a plain text-to-double conversion, giving 1000, yet it is refused
    // here. "1,000" and ".5" are accepted as 1000 and 0.5. "0.00" is a proper number but fails
    // because the amount must be above zero.
    const Case cases[] = {{"", false, 0},        {"0", false, 0},       {"-5", false, 0},
                          {"abc", false, 0},     {"1e3", false, 0},     {"0.00", false, 0},
                          {"12.50", true, 12.5}, {"1,000", true, 1000}, {".5", true, 0.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        // The service outlives the loop pass, so an entry left from an earlier accepted amount
        // would upset the counts of this one.
        service.pays.clear();
        TransactionController ctl;
        // The template argument makes the variant hold a pointer to the base class. Deduced from
        // the argument it would hold a FakeBackOffice pointer, which is another type to the
        // property system.
        ctl.setProperty("service", QVariant::fromValue<BackOfficeService*>(&service));
        ctl.setProperty("session", QVariant::fromValue<SessionState*>(&service.state));
        ctl.setProperty("shell", QVariant::fromValue(&shell));
        ctl.setProperty("amount", QString::fromLatin1(c.amount));
        ctl.setProperty("comment", QStringLiteral("ice"));
        QSignalSpy finished(&ctl, &TransactionController::finished);
        QSignalSpy done(&ctl, &TransactionController::addDone);
        ctl.add(false);
        if (!c.sent) {
            EXPECT_EQ(finished.size(), 0);
            EXPECT_EQ(ctl.error(), loc.translate(QStringLiteral("amount_must_be_positive")));
            // The condition is never true, so this just runs the event loop for 20 ms. A request
            // that was wrongly started would reach the service in that time, whereas checking at
            // once would miss it.
            spinUntil([] { return false; }, 20);
            EXPECT_TRUE(service.pays.empty());
            continue;
        }
        EXPECT_EQ(finished.size(), 1);
        EXPECT_TRUE(ctl.error().isEmpty());
        ASSERT_TRUE(spinUntil([&] { return done.size() == 1; }));
        ASSERT_EQ(service.pays.size(), 1u);
        // add(false) means money going out, and the direction has to arrive unchanged, because the
        // amount carries no sign.
        EXPECT_FALSE(service.pays[0].in);
        EXPECT_EQ(service.pays[0].amount, c.value);
        EXPECT_EQ(service.pays[0].note, QStringLiteral("ice"));
    }
}

TEST_F(BackOfficeTest, PaidInThenOutOnAShiftOfFiveHundredExpectsFiveHundredSeventy) {
    service.shift = openShift();
    TransactionController ctl;
    ctl.setProperty("service", QVariant::fromValue<BackOfficeService*>(&service));
    ctl.setProperty("session", QVariant::fromValue<SessionState*>(&service.state));
    ctl.setProperty("shell", QVariant::fromValue(&shell));
    EXPECT_TRUE(run(ctl.runAdd(true, 100, QStringLiteral("change"))));
    service.refusePay = true;  // refused: the entry stays on the device and the user is told
    EXPECT_FALSE(run(ctl.runAdd(false, 30, QStringLiteral("ice"))));
    EXPECT_EQ(spies.lastMessage(), loc.translate(QStringLiteral("transaction_failed")));
    // 500 + 100 - 30 = 570. The 30 counts although the server refused it, because the cash has
    // left the drawer whatever the server says.
    EXPECT_EQ(service.shift->totalAmount, 570);
    EXPECT_EQ(PayLogs::paidIn(service.shift->payLogs), 100);
    EXPECT_EQ(PayLogs::paidOut(service.shift->payLogs), 30);
}

// One table drives the menu, the report screen and the history screen, so the three places that
// decide who may enter cannot drift apart unnoticed.
TEST_F(BackOfficeTest, LevelRulesOfTheScreens) {
    struct Case {
        int level;
        std::int64_t reportLv;
        bool cash, report;
    };
    // The owner sees the report whatever report_lv says. The manager and the cashier see it at 2,
    // but not at the lower values tried here. For staff and the kitchen display even 4 opens
    // nothing, so report_lv cannot lift a user who has no access to the cash screens.
    const Case cases[] = {{kOwner, 0, true, true},   {kManager, 0, true, false}, {kManager, 2, true, true},
                          {kCashier, 2, true, true}, {kCashier, 1, true, false}, {kStaff, 4, false, false},
                          {kKds, 4, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " report_lv " << c.reportLv);
        service.user = makeUser(c.level);
        service.shop->setting.report_lv = c.reportLv;
        // An open shift is needed in every pass, since pay-in and pay-out are refused without one.
        // Otherwise the Transaction check would fail for a reason that has nothing to do with the
        // level.
        service.shift = openShift();
        BackOffice office(&service, &service.state);
        EXPECT_EQ(office.allowed(QStringLiteral("CashShift")), c.cash);
        EXPECT_EQ(office.allowed(QStringLiteral("Transaction")), c.cash);
        EXPECT_EQ(office.allowed(QStringLiteral("History")), c.cash);
        EXPECT_EQ(office.allowed(QStringLiteral("Report")), c.report);
        EXPECT_TRUE(office.allowed(QStringLiteral("Notifications")));
        QSignalSpy opened(&office, &BackOffice::openRequested);
        // open() applies the same rule as allowed() and emits its signal only when the rule
        // passes, so a refused screen sends no request to the view.
        EXPECT_EQ(office.open(QStringLiteral("Report")), c.report);
        EXPECT_EQ(opened.size(), c.report ? 1 : 0);

        ReportController report;
        report.setService(&service);
        report.setSession(&service.state);
        EXPECT_EQ(report.allowed(), c.report);
        OrderHistoryController history;
        history.setService(&service);
        history.setSession(&service.state);
        EXPECT_EQ(history.allowed(), c.cash);
        history.start();  // a user who may not see it asks the server nothing
        if (!c.cash) {
            EXPECT_TRUE(service.pageAsks.empty());
        }
        // Lets a started fetch end before the controller goes out of scope with the loop pass. The
        // recorded requests are then cleared, so the next pass can demand an empty list.
        spinUntil([&] { return !history.loading(); });
        service.pageAsks.clear();
    }
    // No open shift: no pay-in/pay-out, and the shift dialog opens in its opening form.
    service.user = makeUser(kCashier);
    service.shift.reset();
    // The shift is now missing while the user is still a cashier, so a refusal here comes from the
    // shift and not from the level.
    BackOffice office(&service, &service.state);
    EXPECT_FALSE(office.allowed(QStringLiteral("Transaction")));
    QSignalSpy opened(&office, &BackOffice::openRequested);
    EXPECT_TRUE(office.open(QStringLiteral("CashShift")));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_FALSE(opened.first().at(1).toBool());
}

// The filter's range starts as the whole day of the given moment, whatever the hour: 15:30 gives
// 00:00:00 to 23:59:59. The clock value is passed in, so the checks do not depend on the day the
// test runs.
TEST_F(BackOfficeTest, RangeTimeRules) {
    OrdersFilter f;
    f.setShell(&shell);
    const QDateTime now(QDate(2026, 3, 14), QTime(15, 30));
    f.reset(now.toMSecsSinceEpoch());
    EXPECT_EQ(f.from(), QDateTime(QDate(2026, 3, 14), QTime(0, 0, 0)));
    EXPECT_EQ(f.to(), QDateTime(QDate(2026, 3, 14), QTime(23, 59, 59)));

    struct Case {
        bool fromEnd;
        const char* hour;
        const char* minute;
        bool taken;
    };
    // The rows depend on their order, because each accepted time stays in the filter. The start
    // moves to 09:05 first, which is why an end of 08:00 is then refused, while an end of 09:05,
    // equal to the start, is still taken.
    const Case cases[] = {
        {true, "24", "00", false}, {true, "7", "60", false},   {true, "-1", "10", false},
        {true, "", "10", false},   {true, "ab", "1", false},   {false, "23", "59", true},
        {true, "9", "05", true},   {false, "08", "00", false},  // would end before it starts
        {false, "09", "05", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fromEnd << " " << c.hour << ":" << c.minute);
        // Both ends are kept for comparison, since a refused time must leave the whole range
        // untouched and must not emit filterChanged.
        const QDateTime from = f.from(), to = f.to();
        QSignalSpy applied(&f, &OrdersFilter::filterChanged);
        EXPECT_EQ(f.pickTime(c.fromEnd, QString::fromLatin1(c.hour), QString::fromLatin1(c.minute)), c.taken);
        EXPECT_EQ(applied.size(), c.taken ? 1 : 0);
        if (!c.taken) {
            EXPECT_EQ(f.from(), from);
            EXPECT_EQ(f.to(), to);
        }
    }
    // A picked time has its seconds set to 0. The end has gone from 23:59:59 to 23:59:00 and then
    // to 09:05:00, which leaves start and end on the same moment.
    EXPECT_EQ(f.from(), QDateTime(QDate(2026, 3, 14), QTime(9, 5, 0)));
    EXPECT_EQ(f.to(), QDateTime(QDate(2026, 3, 14), QTime(9, 5, 0)));

    // Dates: from 2000-01-01 (the end: from the start's date) to today.
    EXPECT_EQ(f.dateBounds(true).value(QStringLiteral("first")).toString(), QStringLiteral("2000-01-01"));
    // The start is on 14 March and so is today, so the end date has a single choice. The last date
    // follows the moment given to reset().
    EXPECT_EQ(f.dateBounds(false).value(QStringLiteral("first")).toString(), QStringLiteral("2026-03-14"));
    EXPECT_EQ(f.dateBounds(false).value(QStringLiteral("last")).toString(), QStringLiteral("2026-03-14"));
    // After an accepted date the filter asks for the time that goes with it, true standing for the
    // start. A refused date must not bring up the time question.
    QSignalSpy timeAsked(&f, &OrdersFilter::timeRequested);
    EXPECT_FALSE(f.pickDate(true, 2026, 3, 15));  // tomorrow
    EXPECT_FALSE(f.pickDate(true, 1999, 12, 31));
    EXPECT_FALSE(f.pickDate(false, 2026, 3, 13));  // before the start
    EXPECT_EQ(timeAsked.size(), 0);
    EXPECT_TRUE(f.pickDate(true, 2026, 3, 1));
    // Picking a date changes the day alone and keeps the time of day, here midnight.
    EXPECT_EQ(f.from(), QDateTime(QDate(2026, 3, 1), QTime(0, 0, 0)));
    ASSERT_EQ(timeAsked.size(), 1);
    EXPECT_TRUE(timeAsked.first().at(0).toBool());
    // A start picked after the end takes the end to the close of that day.
    f.setRange(QDateTime(QDate(2026, 3, 1), QTime(0, 0)), QDateTime(QDate(2026, 3, 2), QTime(12, 0)));
    // The old end, 2 March 12:00, lies before the new start of 10 March. Left alone it would give
    // a range that ends before it begins.
    EXPECT_TRUE(f.pickDate(true, 2026, 3, 10));
    EXPECT_EQ(f.to(), QDateTime(QDate(2026, 3, 10), QTime(23, 59, 59)));
}

// The count of item lines is what the print tests vary, since it decides whether printing asks
// first. The other figures agree with each other: 1200 + 300 = 1500, which holds 1500 * 7 / 107 =
// 98.13 of VAT.
OrdersReport reportWithItems(int lines) {
    OrdersReport r;
    r.summary = {PaymentMethod{"cash", "Cash", 1200}, PaymentMethod{"promptpay", "PromptPay", 300}};
    r.notPaid = {PaymentMethodClosePay{"staff meal", "Cash", 80}};
    r.total = 1500;
    r.totalVat = 98.13;
    r.orderItem = 12;
    for (int i = 0; i < lines; ++i)
        r.itemsSold.push_back(ItemsSold{"dish " + std::to_string(i), i + 1, i % 2 ? "Drinks" : "Food"});
    return r;
}

// Folded rows stay in the model with "shown" set to false. The full list therefore tests the
// structure of the report, and the shown list tests the folding.
std::vector<std::string> kinds(ReportController& c, bool shownOnly) {
    std::vector<std::string> out;
    for (const QVariantMap& r : c.rows()->rows())
        if (!shownOnly || r.value(QStringLiteral("shown")).toBool())
            out.push_back(r.value(QStringLiteral("kind")).toString().toStdString());
    return out;
}

TEST_F(BackOfficeTest, ReportRowsAndFolding) {
    ReportController ctl;
    ctl.setService(&service);
    ctl.setSession(&service.state);
    ctl.setShell(&shell);
    ctl.start();
    // Nothing is fetched before "create_a_report"; the empty report shows its summary.
    EXPECT_TRUE(service.reportAsks.empty());
    EXPECT_EQ(kinds(ctl, false),
              (std::vector<std::string>{"note", "header", "row", "row", "row", "row", "row"}));

    OrdersReport r;
    r.summary = {PaymentMethod{"cash", "Cash", 1200}};
    r.notPaid = {PaymentMethodClosePay{"staff meal", "Cash", 80}};
    r.total = 1200;
    r.orderItem = 3;
    r.itemsSold = {ItemsSold{"Pad thai", 2, "A"}, ItemsSold{"Cola", 3, "B"}, ItemsSold{"Som tam", 1, "A"}};
    service.report = r;
    run(ctl.runCreateReport());
    // The sequence pins the positions used below: 2 is the cash payment, 9 the number of orders,
    // 13 the bill closed without payment. A row added to the report shifts these indexes, so they
    // have to be changed together.
    const std::vector<std::string> all = {
        "note",     "header", "row",      "divider", "header",   "row",  "row",       "row",
        "row",      "row",    "divider",  "note",    "header",   "row",  "divider",   "itemsHeader",
        "category", "item",   "category", "item",    "category", "item", "itemsTotal"};
    EXPECT_EQ(kinds(ctl, false), all);
    const auto& rows = ctl.rows()->rows();
    EXPECT_EQ(rows[2].value(QStringLiteral("value")).toString(), QStringLiteral("1,200.00 ฿"));
    EXPECT_EQ(rows[9].value(QStringLiteral("value")).toString(), QStringLiteral("3"));
    EXPECT_EQ(rows[13].value(QStringLiteral("label")).toString(), QStringLiteral("staff meal Cash"));
    // The last row adds up quantities, not lines: 2 + 3 + 1 = 6 for three item lines.
    EXPECT_EQ(rows.last().value(QStringLiteral("value")).toString(), QStringLiteral("6"));

    // Folded: no category and no item shows; the total of items always does.
    const auto count = [&](const char* kind) {
        // The rows are read again on every call, so the count follows the present state of the
        // folding.
        const auto k = kinds(ctl, true);
        return std::count(k.begin(), k.end(), std::string(kind));
    };
    EXPECT_EQ(count("category"), 0);
    EXPECT_EQ(count("itemsTotal"), 1);
    // Opening the block shows the category headers alone, because each category has a fold of its
    // own that starts closed.
    ctl.toggleItemsSold();
    EXPECT_EQ(count("category"), 3);  // A, B, A: three headers
    EXPECT_EQ(count("item"), 0);
    // Folding goes by category name, so this one call opens both runs of A and shows Pad thai and
    // Som tam.
    ctl.toggleCategory(QStringLiteral("A"));
    EXPECT_EQ(count("item"), 2);
    ctl.toggleAllCategories();  // one is open: all close
    EXPECT_EQ(count("item"), 0);
    ctl.toggleAllCategories();  // none open: all open
    EXPECT_EQ(count("item"), 3);
    // The categories are still open at this point, yet no item shows: a closed block hides
    // everything beneath it, whatever the state of its categories.
    ctl.toggleItemsSold();
    EXPECT_EQ(count("item"), 0);
    ctl.toggleAllCategories();  // a long press unfolds as well
    EXPECT_TRUE(ctl.itemsSoldOpen());

    // A failed fetch shows the empty report.
    service.report.reset();
    // The old report must not stay on the screen after a failed fetch, or its figures would pass
    // for those of the newly chosen range.
    run(ctl.runCreateReport());
    EXPECT_EQ(ctl.report(), OrdersReport::initEmpty());
}

TEST_F(BackOfficeTest, ReportRangeAreaAndPrints) {
    ReportController ctl;
    ctl.setService(&service);
    ctl.setSession(&service.state);
    ctl.setShell(&shell);
    // The clock is set before start(), which takes the day of the range from it. Both requests
    // below then cover 14 March.
    service.now = QDateTime(QDate(2026, 3, 14), QTime(15, 30)).toMSecsSinceEpoch();
    ctl.start();
    service.report = reportWithItems(20);
    run(ctl.runCreateReport());
    // Areas are chosen by position but sent by id: position 1 is Garden, sent as "7". With nothing
    // chosen the request says "all".
    ctl.filter()->chooseArea(1);  // the second area, id 7
    run(ctl.runCreateReport());
    ASSERT_EQ(service.reportAsks.size(), 2u);
    EXPECT_EQ(service.reportAsks[0].area, QStringLiteral("all"));
    EXPECT_EQ(service.reportAsks[1].area, QStringLiteral("7"));
    // The expected seconds are built from local date and time, as the filter does it, so the check
    // holds in whatever time zone the test runs.
    EXPECT_EQ(service.reportAsks[0].from,
              QString::number(QDateTime(QDate(2026, 3, 14), QTime(0, 0)).toSecsSinceEpoch()));
    EXPECT_EQ(service.reportAsks[0].to,
              QString::number(QDateTime(QDate(2026, 3, 14), QTime(23, 59, 59)).toSecsSinceEpoch()));

    QSignalSpy asked(&ctl, &ReportController::confirmRequested);
    QSignalSpy printed(&ctl, &ReportController::printed);
    // The limit lies between the two reports used here: 20 item lines print at once, 21 ask first.
    // What counts is the number of lines, not the number of dishes sold.
    ctl.printItemsSold();  // 20 lines: at once
    ASSERT_TRUE(spinUntil([&] { return printed.size() == 1; }));
    EXPECT_EQ(asked.size(), 0);
    ASSERT_EQ(service.summaries.size(), 1u);
    EXPECT_TRUE(service.summaries[0].itemsSoldBlock);
    EXPECT_FALSE(service.summaries[0].cashShiftBlock);
    EXPECT_EQ(service.summaries[0].areaText, "7");

    service.report = reportWithItems(21);
    run(ctl.runCreateReport());
    ctl.printItemsSold();  // 21 lines: asks first
    ASSERT_EQ(asked.size(), 1);
    // The signal carries the key of the text, not the translated sentence, which leaves the
    // wording to the dialog.
    EXPECT_EQ(asked.first().at(0).toString(), QStringLiteral("items_sold_msg"));
    // The question alone prints nothing: the count is still 1 until confirmPrintItems() is called.
    EXPECT_EQ(service.summaries.size(), 1u);
    ctl.confirmPrintItems();
    ASSERT_TRUE(spinUntil([&] { return printed.size() == 2; }));
    ctl.print();
    ASSERT_TRUE(spinUntil([&] { return printed.size() == 3; }));
    EXPECT_FALSE(service.summaries[2].itemsSoldBlock);

    // Offline or without a printer the print buttons lead to the printer settings.
    for (const bool offline : {true, false}) {
        // Each pass breaks one condition and keeps the other: first offline with a printer, then
        // online without one. Either is enough to lead to the settings.
        service.online = !offline;
        service.printers = offline;
        const qsizetype before = spies.pushes.size();
        ctl.print();
        ctl.printItemsSold();
        // Both buttons push the screen, hence two more entries in each pass. The summaries stay at
        // 3 afterwards, so nothing was printed on the way.
        EXPECT_EQ(spies.pushes.size(), before + 2);
        EXPECT_EQ(spies.lastPush(), QStringLiteral("PrinterSettingScreen"));
    }
    EXPECT_EQ(service.summaries.size(), 3u);
}

// The last digit of the id names the table, so 12345 sits at A5. The two lines are identical on
// purpose, so that merging can be seen. Each is 2 * 60 = 120, together 240, which holds 240 * 7 /
// 107 = 15.70 of VAT.
Order pastOrder(std::int64_t id, std::string status = "close") {
    Order o = Order::init(id, makeTable(3, "A" + std::to_string(id % 10)), "Hall");
    o.status = std::move(status);
    CartItem line;
    line.name = "Pad thai";
    line.qty = 2;
    line.price = 60;
    line.createTS = 1767225600000;
    o.items = {line, line};
    o.pricing.total = 240;
    o.pricing.subTotal = 240;
    o.pricing.vat = 15.7;
    return o;
}

// The ids run on from firstId, so a row index can be turned into an id: in page(40001, 15) row 3
// is order 40004.
std::vector<Order> page(std::int64_t firstId, int n, const char* status = "close") {
    std::vector<Order> out;
    for (int i = 0; i < n; ++i) out.push_back(pastOrder(firstId + i, status));
    return out;
}

// Too short a list cannot be scrolled, so the next page has to be fetched without a gesture. Once
// an empty page has come, nothing more is asked, not even by scrolling.
TEST_F(BackOfficeTest, HistoryPaging) {
    struct Case {
        const char* name;
        std::vector<int> sizes;       // pages 1, 2, ...
        std::vector<int> askedFirst;  // pages asked without scrolling
        std::vector<int> afterScroll;
    };
    // In the first case 9 orders bring page 2 at once, and 9 + 15 = 24 are enough to wait for a
    // scroll. In the last case 4 + 4 = 8 are still too few, page 3 comes back empty, and the later
    // scroll asks nothing.
    const Case cases[] = {
        {"9 orders ask the second page at once", {9, 15}, {1, 2}, {1, 2, 3}},
        {"a page of 15 waits for scrolling", {15, 15}, {1}, {1, 2}},
        {"a range with no orders asks nothing more", {}, {1}, {1}},
        {"short pages go on until one is empty", {4, 4, 0}, {1, 2, 3}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.pages.clear();
        service.pageAsks.clear();
        // Pages start at 1, and their ids lie 100 apart, so no order appears on two pages. A case
        // without sizes leaves the map empty, which makes page 1 itself the empty answer.
        for (std::size_t i = 0; i < c.sizes.size(); ++i)
            service.pages[int(i) + 1] = page(10000 + std::int64_t(i) * 100, c.sizes[i]);
        OrderHistoryController ctl;
        ctl.setService(&service);
        ctl.setSession(&service.state);
        ctl.setShell(&shell);
        ctl.start();
        ASSERT_TRUE(spinUntil([&] { return ctl.ready() && !ctl.loading(); }));
        // The list can look settled just before a further page is asked for. These 20 ms let such
        // a request show up in the record.
        spinUntil([] { return false; }, 20);
        std::vector<int> asked;
        for (const auto& a : service.pageAsks) asked.push_back(a.page);
        EXPECT_EQ(asked, c.askedFirst);
        ctl.scrolled(0.5);  // not far enough
        // The argument is the share of the list scrolled past. The point at which the next page is
        // fetched lies above 0.5 and no higher than 0.8.
        ctl.scrolled(0.8);
        spinUntil([&] { return !ctl.loading(); });
        spinUntil([] { return false; }, 20);
        asked.clear();
        for (const auto& a : service.pageAsks) asked.push_back(a.page);
        EXPECT_EQ(asked, c.afterScroll);
        if (c.sizes.empty()) {
            EXPECT_EQ(ctl.rows()->rowCount(), 0);
        }
    }
    EXPECT_EQ(service.pageAsks.front().area, QStringLiteral("all"));
}

TEST_F(BackOfficeTest, HistorySearchByNumber) {
    // A page of 15 does not fetch a second one by itself, so the request counts below are exact.
    service.pages[1] = page(20001, 15);
    service.byNumber[12345] = pastOrder(12345);
    OrderHistoryController ctl;
    ctl.setService(&service);
    ctl.setSession(&service.state);
    ctl.setShell(&shell);
    ctl.start();
    ASSERT_TRUE(spinUntil([&] { return ctl.ready() && !ctl.loading(); }));
    ASSERT_EQ(ctl.rows()->rowCount(), 15);

    ctl.openSearch();
    // A search starts at five digits. While the user is still typing, the shorter text must not
    // cost a request.
    ctl.setSearchText(QStringLiteral("1234"));  // four digits: nothing
    spinUntil([] { return false; }, 20);
    EXPECT_TRUE(service.numberAsks.empty());
    ctl.setSearchText(QStringLiteral("12345"));
    run(ctl.settle());
    spinUntil([] { return false; }, 20);
    // Settled twice with a pause between, so that a wrongly started second request has time to
    // appear. One result is a very short list, just the case in which the range list would go on
    // to the next page.
    run(ctl.settle());
    // One answer, asked once: a number search never pages.
    EXPECT_EQ(service.numberAsks, std::vector<std::int64_t>{12345});
    ASSERT_EQ(ctl.rows()->rowCount(), 1);
    EXPECT_EQ(ctl.rows()->rows()[0].value(QStringLiteral("title")).toString(),
              QStringLiteral("#12345, Table A5"));
    // The list puts the currency sign before the amount, while the report and the detail rows put
    // it after.
    EXPECT_EQ(ctl.rows()->rows()[0].value(QStringLiteral("total")).toString(), QStringLiteral("฿240.00"));
    ctl.scrolled(1.0);
    spinUntil([] { return false; }, 20);
    EXPECT_EQ(service.numberAsks.size(), 1u);

    ctl.setSearchText(QStringLiteral("99999"));  // a number that is not there
    run(ctl.settle());
    // The order found before must be gone, or it would look like the answer to the new number.
    EXPECT_EQ(ctl.rows()->rowCount(), 0);

    const std::size_t pagesBefore = service.pageAsks.size();
    ctl.setSearchText(QString());  // deleting every digit: back to the range list
    EXPECT_FALSE(ctl.searchMode());
    run(ctl.settle());
    // Going back to the range list fetches its first page again, exactly one request more, because
    // the search has replaced the rows.
    EXPECT_EQ(service.pageAsks.size(), pagesBefore + 1);
    EXPECT_EQ(ctl.rows()->rowCount(), 15);

    ctl.openSearch();
    // No search was made this time, so the range list is still in place and closing needs no
    // request. That is why the count stays at pagesBefore + 1.
    ctl.closeSearch();  // with no text only leaves the search
    EXPECT_FALSE(ctl.searchMode());
    EXPECT_EQ(service.pageAsks.size(), pagesBefore + 1);
}

TEST_F(BackOfficeTest, HistoryStatusFilterAndTheFilterDialog) {
    // 6 active, 6 closed and 1 void order make 13. With the void one counted as closed, the status
    // filter must show 6 and then 7.
    std::vector<Order> first = page(30001, 6, "active");
    for (Order& o : page(30101, 6, "close")) first.push_back(o);
    first.push_back(pastOrder(30201, "void"));  // any other word counts as closed
    service.pages[1] = first;
    OrderHistoryController ctl;
    ctl.setService(&service);
    ctl.setSession(&service.state);
    ctl.setShell(&shell);
    ctl.start();
    ASSERT_TRUE(spinUntil([&] { return ctl.ready() && !ctl.loading(); }));
    run(ctl.settle());
    const auto shown = [&] { return ctl.rows()->rowCount(); };
    EXPECT_EQ(shown(), 13);
    // The row count is read right after the call, with no event loop in between, so the status
    // filter has to work on the orders already loaded.
    ctl.filter()->chooseStatus(1);
    EXPECT_EQ(shown(), 6);
    ctl.filter()->chooseStatus(2);
    EXPECT_EQ(shown(), 7);
    EXPECT_TRUE(ctl.summary().contains(QStringLiteral("Close")));

    // Cancelling after a change of range shows the new range but keeps the old list.
    const std::size_t asked = service.pageAsks.size();
    // The dialog counts as open from here until it is cancelled or saved, and a second request is
    // turned down in the meantime.
    EXPECT_TRUE(ctl.requestFilter());
    EXPECT_FALSE(ctl.requestFilter());  // one at a time
    ctl.filter()->setRange(QDateTime(QDate(2026, 2, 1), QTime(0, 0)),
                           QDateTime(QDate(2026, 2, 2), QTime(0, 0)));
    ctl.filterCancelled();
    EXPECT_TRUE(ctl.summary().contains(QStringLiteral("Feb 1, 2026 00:00"))) << ctl.summary().toStdString();
    // The range on show and the list may differ after a cancel. No request goes out until
    // filterSaved(), and the status filter keeps its 7 rows.
    EXPECT_EQ(service.pageAsks.size(), asked);
    EXPECT_EQ(shown(), 7);
    ctl.filterSaved();
    run(ctl.settle());
    // Only growth is checked, because the new range may fetch more than one page. The last request
    // proves that the new start was used.
    EXPECT_GT(service.pageAsks.size(), asked);
    EXPECT_EQ(service.pageAsks.back().from,
              QString::number(QDateTime(QDate(2026, 2, 1), QTime(0, 0)).toSecsSinceEpoch()));
}

// On a large screen list and detail stand side by side, so the first order is selected without a
// tap. On a small one a tap has to ask for the detail screen.
TEST_F(BackOfficeTest, HistorySelectionOnLargeAndSmallScreens) {
    service.pages[1] = page(40001, 15);
    OrderHistoryController ctl;
    ctl.setService(&service);
    ctl.setSession(&service.state);
    ctl.setShell(&shell);
    ctl.start();
    run(ctl.settle());
    EXPECT_EQ(ctl.selectedIndex(), 0);
    ASSERT_TRUE(ctl.detail()->hasOrder());
    ctl.tap(3);
    EXPECT_EQ(ctl.selectedIndex(), 3);
    EXPECT_TRUE(ctl.detailLoading());
    // The selection moves at once, while the detail follows a little later, so the test has to
    // wait, with a longer limit given here, before it reads the order.
    ASSERT_TRUE(spinUntil([&] { return !ctl.detailLoading(); }, 1000));
    EXPECT_EQ(ctl.detail()->order()->id, 40004);
    EXPECT_TRUE(ctl.rows()->rows()[3].value(QStringLiteral("selected")).toBool());

    QSignalSpy opened(&ctl, &OrderHistoryController::detailRequested);
    // With the large screen switched off the order is set within tap() itself. The next checks run
    // without spinning, and row 5 gives 40001 + 5 = 40006.
    ctl.setProperty("largeScreen", false);
    ctl.tap(5);
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(ctl.detail()->order()->id, 40006);
}

// The cashier of a bill is who closed it; its opening is not the close's own entry.
TEST_F(BackOfficeTest, OrderDetailNamesWhoClosedTheBill) {
    const auto entry = [](const char* name, const char* note, std::int64_t at) {
        OrderLog l;
        l.staff = makeUser(kCashier);
        l.staff.name = name;
        l.note = note;
        l.timeStamp = at;
        return l;
    };
    const OrderLog removed = entry("Malee", "Delete Item 1,Tea,Qty1,$20", 1767233400000);
    const OrderLog closed = entry("Dao", "closed", 1767237000000);
    // The opening time is that of the first log entry unless that entry is the close. If the close
    // stands alone, the time falls back to the order lines, which lie on 31 December in Bangkok.
    // The last case has no close entry, so the cashier is taken from the entry there is.
    const struct {
        const char* name;
        std::vector<OrderLog> logs;
        const char* cashier;
        bool openTimeFromTheLog;
    } cases[] = {
        {"closed by another than the first entry", {removed, closed}, "Dao", true},
        {"the close is the only entry", {closed}, "Dao", false},
        {"closed before closes were logged", {removed}, "Malee", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OrderDetailController d;
        d.setProperty("service", QVariant::fromValue<BackOfficeService*>(&service));
        d.setProperty("shell", QVariant::fromValue(&shell));
        Order o = pastOrder(12346);
        for (CartItem& line : o.items) line.createTS = 1767200000000;  // Dec 31 in Bangkok, 23:53
        o.logs = c.logs;
        d.setOrder(o);
        // The rows are gathered by label, so the checks do not depend on their order or on how
        // many rows the receipt shows.
        std::map<QString, QString> receipt;
        for (const QVariant& v : d.receiptRows())
            receipt[v.toMap().value(QStringLiteral("label")).toString()] =
                v.toMap().value(QStringLiteral("value")).toString();
        const auto at = [&](const char* key) { return receipt[loc.translate(QString::fromLatin1(key))]; };
        EXPECT_EQ(at("cashier"), QString::fromLatin1(c.cashier));
        // The date alone tells the two sources apart: the log entries fall on 1 January, the order
        // lines on the evening before.
        EXPECT_EQ(at("open_time").contains(QStringLiteral("Jan 1, 2026")), c.openTimeFromTheLog)
            << at("open_time").toStdString();
    }
}

TEST_F(BackOfficeTest, OrderDetailBlocks) {
    OrderDetailController d;
    d.setProperty("service", QVariant::fromValue<BackOfficeService*>(&service));
    d.setProperty("session", QVariant::fromValue<SessionState*>(&service.state));
    d.setProperty("shell", QVariant::fromValue(&shell));
    Order o = pastOrder(12345);
    OrderLog opened;
    opened.staff = makeUser(kCashier);
    opened.staff.name = "Malee";
    opened.note = "Create";
    opened.timeStamp = 1767233400;  // ten digits: seconds
    // The copy keeps the staff member, so opening and close have the same cashier and differ in
    // note and time alone.
    OrderLog closed = opened;
    closed.note = "Closed";
    closed.timeStamp = 1767237000000;  // thirteen digits: milliseconds
    o.logs = {opened, closed};
    o.payment = {OrderPayment{"cash", 3, "Cash", "", true, 300, "normal"}};
    o.coupon = Coupon{"Ten", "TEN", 10, 1};
    // Both lines are marked for the coupon, so the 10 % is worked out on the whole 240.
    for (CartItem& line : o.items) line.chkcoupon = 1;
    o.delivery_method = kTakeAway;
    // Replaces the pricing written by pastOrder(). It comes after the coupon, the line marks and
    // the delivery method, because the new sums depend on them.
    o.updateTotal(service.shop->setting);
    d.setOrder(o);

    EXPECT_EQ(d.title(), QStringLiteral("Receipt #12345 : close")
                             .replace(QStringLiteral("Receipt"), loc.translate(QStringLiteral("receipt"))));
    std::map<QString, QString> receipt;
    for (const QVariant& v : d.receiptRows())
        receipt[v.toMap().value(QStringLiteral("label")).toString()] =
            v.toMap().value(QStringLiteral("value")).toString();
    // Looking up a missing label gives an empty text and also inserts it into the map. The check
    // that there is no waiter row therefore uses count() and not this helper.
    const auto at = [&](const char* key) { return receipt[loc.translate(QString::fromLatin1(key))]; };
    EXPECT_EQ(at("cashier"), QStringLiteral("Malee"));
    EXPECT_TRUE(at("open_time").contains(QStringLiteral("Jan 1, 2026"))) << at("open_time").toStdString();
    EXPECT_TRUE(at("closing_time").contains(QStringLiteral("Jan 1, 2026")))
        << at("closing_time").toStdString();
    // Logs may hold either unit. The ten-digit value is multiplied by 1000, the thirteen-digit one
    // is left alone, and both must give a date in 2026.
    EXPECT_EQ(OrderDetailController::asMs(1767233400), 1767233400000);
    EXPECT_EQ(OrderDetailController::asMs(1767237000000), 1767237000000);
    EXPECT_EQ(receipt.count(loc.translate(QStringLiteral("waiter"))), 0u);
    EXPECT_EQ(at("table"), QStringLiteral("A5"));

    EXPECT_EQ(d.itemRows().size(), 2);           // the lines as they are, not merged
    EXPECT_EQ(d.previewLines()->rowCount(), 1);  // the preview merges them
    const QVariantList money = d.moneyRows();
    // Subtotal, discount, total, and what the total holds (no service charge on a take-away).
    ASSERT_EQ(money.size(), 5);
    EXPECT_EQ(money[0].toMap().value(QStringLiteral("value")).toString(), QStringLiteral("240.00 ฿"));
    // The discount on the lines' basis, VAT included like them: 10 % of 240.
    EXPECT_EQ(money[1].toMap().value(QStringLiteral("value")).toString(), QStringLiteral("24.00 ฿"));
    const QVariantList pay = d.paymentRows();
    ASSERT_EQ(pay.size(), 4);
    EXPECT_EQ(pay[2].toMap().value(QStringLiteral("value")).toString(), QStringLiteral("300 ฿"));
    EXPECT_EQ(pay[3].toMap().value(QStringLiteral("value")).toString(), QStringLiteral("TEN (10 %)"));
    EXPECT_EQ(d.logRows().size(), 2);

    // Print and tax invoice need the connection dot.
    QSignalSpy preview(&d, &OrderDetailController::orderListRequested);
    QSignalSpy printerError(&d, &OrderDetailController::printerErrorRequested);
    // Offline, both buttons end in the printer error, hence two signals. Neither the preview nor
    // the invoice may open.
    service.online = false;
    d.print();
    d.taxInvoice();
    EXPECT_EQ(printerError.size(), 2);
    EXPECT_EQ(preview.size(), 0);
    service.online = true;
    d.print();
    EXPECT_EQ(preview.size(), 1);
    EXPECT_TRUE(run(d.runReprint()));
    ASSERT_EQ(service.reprints.size(), 1u);
    // The reprint takes the merged lines, as the preview does: two equal lines of 2 go out as one
    // item.
    EXPECT_EQ(service.reprints[0].items.size(), 1u);
    d.taxInvoice();
    ASSERT_TRUE(service.invoiceOrder.has_value());
    EXPECT_EQ(service.invoiceOrder->id, 12345);
    EXPECT_EQ(spies.lastPush(), QStringLiteral("TaxInvoiceDialog"));

    EXPECT_TRUE(d.canTaxInvoice());

    // An open bill, a bill closed without payment and a voided one offer no tax invoice.
    struct Case {
        const char* name;
        const char* status;
        std::vector<OrderPayment> payment;
    };
    // The status does not decide alone. The open bill has a payment of 300 but is not closed, the
    // second is closed with an amount of 0, and the voided one also reads "close" and is told
    // apart by its payment.
    const Case none[] = {
        {"open", "active", {OrderPayment{"cash", 3, "Cash", "", true, 300, "normal"}}},
        {"closed without payment", "close", {OrderPayment{"cash", 3, "Cash", "", true, 0, "Staff meal"}}},
        {"voided, never paid", "close", {OrderPayment{"", 3, "", "", false, 0, "void"}}},
    };
    for (const Case& c : none) {
        SCOPED_TRACE(c.name);
        // The paid bill above has left its order here. Without the reset the last check would find
        // that one and fail.
        service.invoiceOrder.reset();
        Order bill = pastOrder(2, c.status);
        bill.payment = c.payment;
        d.setOrder(bill);
        EXPECT_FALSE(d.canTaxInvoice());
        d.taxInvoice();
        EXPECT_FALSE(service.invoiceOrder.has_value());
    }
}

// The money of the detail is the money of the receipt printed for the same bill: the same rows,
// each following from the one above to the total.
TEST_F(BackOfficeTest, OrderDetailMoneyIsTheReceiptsMoney) {
    struct Case {
        const char* name;
        std::int64_t vatExclude;
        std::optional<Coupon> coupon;
        // A list rather than a map, so that the order of the rows is compared as well as their
        // amounts.
        std::vector<std::pair<MoneyRowKind, const char*>> rows;
    };
    using K = MoneyRowKind;
    // The service charge is taken after the discount: 10 % of 460 - 46 = 414 is 41.40. With VAT on
    // top the prices are raised first: 460 * 1.07 = 492.20 and 46 * 1.07 = 49.22, together 541.42,
    // of which 506 * 0.07 = 35.42 is VAT.
    const Case cases[] = {
        // 460 with VAT in the prices, 10 % service charge on it: 506, which holds 33.10 of VAT.
        {"VAT included",
         0,
         std::nullopt,
         {{K::subtotal, "460.00"},
          {K::serviceCharge, "46.00"},
          {K::total, "506.00"},
          {K::beforeVat, "472.90"},
          {K::vatIncluded, "33.10"}}},
        // 460 - 46 + 41.40 = 455.40, charged 455.
        {"VAT included, coupon",
         0,
         Coupon{"Ten", "TEN", 10, 1},
         {{K::subtotal, "460.00"},
          {K::discount, "46.00"},
          {K::serviceCharge, "41.40"},
          {K::rounding, "-0.40"},
          {K::total, "455.00"},
          {K::beforeVat, "425.23"},
          {K::vatIncluded, "29.77"}}},
        // The receipt of a paid bill is an abbreviated invoice: VAT-inclusive prices.
        {"VAT on top",
         1,
         std::nullopt,
         {{K::subtotal, "492.20"},
          {K::serviceCharge, "49.22"},
          {K::total, "541.42"},
          {K::beforeVat, "506.00"},
          {K::vatIncluded, "35.42"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.charge = true;
        // The shop's settings are shared by all passes, so the VAT mode is set anew in each one,
        // before updateTotal() reads it.
        service.shop->setting.vat_exclude = c.vatExclude;
        service.shop->setting.services_charge_enable = 1;
        Order o = pastOrder(77);
        // Cuts the two lines of pastOrder() down to one, which then becomes a single piece at 460,
        // the base of all three cases.
        o.items.resize(1);
        o.items[0].qty = 1;
        o.items[0].price = 460;
        o.items[0].chkcoupon = 1;
        if (c.coupon) o.coupon = *c.coupon;
        o.payment = {OrderPayment{"cash", 3, "Cash", "", true, 600, "normal"}};
        o.updateTotal(service.shop->setting);
        OrderDetailController d;
        d.setProperty("service", QVariant::fromValue<BackOfficeService*>(&service));
        d.setProperty("session", QVariant::fromValue<SessionState*>(&service.state));
        d.setProperty("shell", QVariant::fromValue(&shell));
        d.setOrder(o);

        // These rows serve only to build the labels. The expected amounts come from the table, so
        // the test does not compare the calculation with itself.
        const MoneyRows rows = moneyRows(o, service.shop->setting, true, PriceBasis::vatInclusive);
        std::vector<std::pair<QString, QString>> shown, expected;
        for (const QVariant& v : d.moneyRows())
            shown.emplace_back(v.toMap().value(QStringLiteral("label")).toString(),
                               v.toMap().value(QStringLiteral("value")).toString());
        for (const auto& [kind, amount] : c.rows)
            expected.emplace_back(QString::fromStdString(moneyRowLabel(kind, rows, o.coupon, "en")),
                                  QString::fromLatin1(amount) + QStringLiteral(" ฿"));
        EXPECT_EQ(shown, expected);

        // The printed receipt of the same bill says the same, row for row.
        SlipContext ctx;
        ctx.shop = *service.shop;
        // The slip gets its own switch for the service charge. It has to agree with service.charge
        // above, or the slip and the detail would differ by that row.
        ctx.serviceChargeEnabled = true;
        PosPrinter printer;
        printer.paperSize = 2;
        printer.charLen = 48;
        // The receipt is made as printer commands and decoded back into lines of text, so the
        // check sees what would stand on the paper.
        const std::vector<std::string> slip = decodeEscPos(orderReceipt(o, printer, ctx)).textLines();
        // The amount of the slip's line that starts with the label, with its currency sign.
        const auto printed = [&](const std::string& label) {
            // rfind with position 0 matches only at the start of the line. The last two words are
            // the amount and the sign, so a line ending in "460.00 ฿" gives exactly that. A
            // missing label gives an empty text, which fails the comparison.
            for (const std::string& line : slip)
                if (line.rfind(label, 0) == 0) {
                    const QStringList words =
                        QString::fromStdString(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
                    return words.size() < 2 ? QString()
                                            : words[words.size() - 2] + QLatin1Char(' ') + words.last();
                }
            return QString();
        };
        // The slip is searched by the Thai label, while the detail was compared by the English
        // one. The amounts have to be the same in both.
        for (const auto& [kind, amount] : c.rows) {
            SCOPED_TRACE(amount);
            EXPECT_EQ(printed(moneyRowLabel(kind, rows, o.coupon).thai),
                      QString::fromLatin1(amount) + QStringLiteral(" ฿"));
        }
    }
}

TEST_F(BackOfficeTest, NotificationPages) {
    // All notes get the same id, and the list still grows to 20 rows, so it must not drop entries
    // by id.
    const auto note = [](const char* title, std::int64_t type) {
        PosNotification n = PosNotification::init("Order #12 is ready", title, 1767233400000, type);
        n.id = 1;
        return n;
    };
    // Notification pages count from 0, unlike the history's, which count from 1. Two pages of 10
    // are filled, so page 2 is the first empty one.
    for (int p = 0; p < 2; ++p)
        for (int i = 0; i < 10; ++i) service.notes[p].push_back(note("Table A1", i % 2));
    NotificationController ctl;
    ctl.setProperty("service", QVariant::fromValue<BackOfficeService*>(&service));
    ctl.setProperty("session", QVariant::fromValue<SessionState*>(&service.state));
    ctl.setProperty("shell", QVariant::fromValue(&shell));
    ctl.start();
    ASSERT_TRUE(spinUntil([&] { return !ctl.loading(); }));
    EXPECT_EQ(ctl.rows()->rowCount(), 10);
    ctl.scrolled(0.5);
    EXPECT_EQ(service.noteAsks, std::vector<int>{0});
    // Half way down asks for nothing, 0.9 brings the next page. Its rows are added below the first
    // ten, which gives 20.
    ctl.scrolled(0.9);
    ASSERT_TRUE(spinUntil([&] { return !ctl.loading(); }));
    EXPECT_EQ(ctl.rows()->rowCount(), 20);
    ctl.scrolled(0.95);  // an empty page appends nothing
    ASSERT_TRUE(spinUntil([&] { return !ctl.loading(); }));
    EXPECT_EQ(ctl.rows()->rowCount(), 20);
    // Refresh fetches the page the counter holds, replacing the list.
    ctl.fetchNoti();
    ASSERT_TRUE(spinUntil([&] { return !ctl.loading(); }));
    // The empty answer leaves the counter at 2, so the refresh asks for page 2 once more. That
    // page is empty and replaces the list, which is why no row is left.
    EXPECT_EQ(service.noteAsks, (std::vector<int>{0, 1, 2, 2}));
    EXPECT_EQ(ctl.rows()->rowCount(), 0);
    EXPECT_TRUE(ctl.rows()->rows().isEmpty());
}

}  // namespace
}  // namespace pos::test
