// The back office against a real qpos-server and the virtual printer, through the
// application's own services: a shift is opened, a cash bill and a PromptPay bill are closed on
// the payment screen's view model, cash is paid in and out, and the shift is closed. The
// summary job shows the cash-shift block with the right amounts; the report shows both bills;
// the history finds each by its number, and a reprint equals the first receipt but for its
// copy mark. The notification list reads the notes the closes posted.
#include <algorithm>

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTemporaryDir>

#include "app/back_office/cash_shift_controller.h"
#include "app/back_office/notification_controller.h"
#include "app/back_office/order_history_controller.h"
#include "app/back_office/report_controller.h"
#include "app/backend/client_back_office.h"
#include "app/backend/client_payment_service.h"
#include "app/backend/client_session.h"
#include "app/backend/client_session_state.h"
#include "app/common/app_localizations.h"
#include "app/payment/payment_controller.h"
#include "app/shell/login_controller.h"
#include "client/cash_shift_api.h"
#include "client/client.h"
#include "client/order_api.h"
#include "client/printing/printer_dispatch.h"
#include "client/support/pos_server.h"
#include "client/support/run.h"
#include "core/format.h"
#include "support/fixture.h"
#include "support/virtual_printer.h"
#include "support/wait.h"

namespace pos::test {
namespace {

// Runs the client stack against a live server process and a virtual printer, one fresh fixture for
// each test. SetUp signs a cashier in, clears the shift on the device and points the session at
// the printer. Both tests then drive the controllers, which share one session and one print desk.
// savedBill has to come before closeBill, because it sets the current order that the payment
// controller pays. waitForJob and lineWith read the printed result, and run and spinUntil turn
// asynchronous work into straight steps.
class BackOfficeServerTest : public ::testing::Test {
protected:
    // Members are built in the order of their declaration, so loc exists before shell takes its
    // address and shell before spies. English is set here because the tests look for English
    // labels on the slips and compare a translated message.
    BackOfficeServerTest()
        : loc(QStringLiteral(QPOS_APP_SOURCE_DIR "/common/assets/lang")), shell(&loc), spies(shell) {
        loc.setlang(QStringLiteral("en"));
    }

    // A skip or a failed ASSERT in here also keeps the test body from running, so the tests may
    // take a signed-in client and a listening printer for granted.
    void SetUp() override {
        if (!PosServer::available()) GTEST_SKIP() << "qpos-server is not built";
        server.sandbox = true;
        ASSERT_TRUE(server.start());
        port = printer.port();
        ASSERT_GT(port, 0);
        ClientOptions o;
        o.dataDir = dir.path();
        // Both hosts name the same local server, so requests reach it whichever of the two the
        // client picks.
        o.config.liveApiHost = server.apiBase();
        o.config.trainingApiHost = server.apiBase();
        o.secrets = SecretBackend::file;
        client = std::make_unique<Client>(std::move(o));
        client->session().setDeviceSerialNumber(QStringLiteral("till-1"));
        backend = std::make_unique<ClientSession>(*client);
        state = std::make_unique<ClientSessionState>(*client);
        // Print errors are only collected here. They fail nothing by themselves, but are shown
        // when a wait for a printed job runs out.
        desk = std::make_unique<PrintDesk>(
            client->session(), [this] { return client->nowMs(); },
            [this](const QString& text, int) { printerErrors << text; });
        // Payments and back office are given the same desk, so receipts, summaries and reprints
        // all leave through it and report errors to one list.
        payments = std::make_unique<ClientPaymentService>(*client, *desk);
        office = std::make_unique<ClientBackOffice>(*client, *desk);

        // The controller is needed only for the sign-in and dies with SetUp; what the tests use
        // afterwards is the user it leaves in the client's session.
        LoginController login;
        login.setProperty("shell", QVariant::fromValue(&shell));
        login.setSession(state.get());
        login.setBackend(backend.get());
        login.setProperty("email", QStringLiteral("cashier@demo.quorvel.example"));
        login.setProperty("password", QString::fromLatin1(PosServer::kPassword));
        run(login.runSignIn());
        ASSERT_TRUE(client->session().currentUser().has_value());
        // Whatever shift the sign-in may have brought along is dropped, so each test starts with
        // none on the device and opens its own.
        client->session().setCurrentCashShift(std::nullopt);

        // The session gets this one printer, which points at the virtual printer on the loopback
        // address, with receipts switched on.
        PosPrinter till;
        till.name = "Till";
        till.ip = "127.0.0.1";
        till.port = port;
        till.printReceipt = true;
        till.openDrawer = false;
        till.connect = true;
        till.status = 1;
        setSessionPrinters(client->session(), {till});
    }

    // A bill of two dishes saved on the server, as currentOrder.
    Order savedBill(int skip) {
        // `skip` picks both the table and the first dish, so bills made with 0 and 1 stand at
        // different tables. The at() calls throw if the demo data has too few areas or tables,
        // which fails the test instead of reading past the end.
        Session& s = client->session();
        const Area area = s.globalAreas().at(0);
        const ShopTable table = s.globaltables().at(area.id).at(std::size_t(skip));
        Order order = Order::init(client->store().nextLocalOrderId(), table, area.name);
        // Counts only dishes of a fitting type with a price, as the test before it short-circuits.
        // With skip 1 the first such dish sees 0 >= 1 and is passed over, and the second and third
        // are taken; with skip 0 it is the first and second.
        int seen = 0;
        for (const auto& [cat, items] : s.globalCategoryItem())
            for (const auto& item : items)
                if (item.productType != 1 && item.price > 0 && seen++ >= skip && order.items.size() < 2)
                    order.items.push_back(
                        CartItem::fromCatItem(item, "", QDateTime::currentMSecsSinceEpoch()));
        order.updateTotal(s.currentShop()->setting);
        // The order that comes back replaces the local one, so payment, report and history work
        // with the id the server gave. The check is an EXPECT because ASSERT cannot be used in a
        // function that returns a value.
        Order saved = run(upsertOrders(*client, order));
        EXPECT_GT(saved.id, 0);
        s.setCurrentOrder(saved);
        return saved;
    }

    // Closes currentOrder on the payment screen's view model with `method`.
    void closeBill(const std::string& method) {
        // An ASSERT that fails in here leaves only this helper; the test goes on, and its next
        // wait for a receipt then fails too.
        PaymentController pay;
        wire(pay, backend.get(), state.get(), &shell);
        // The template argument names the interface on purpose: without it the variant would hold
        // a pointer to the concrete class, which is a different type from the one the property
        // takes.
        pay.setProperty("service", QVariant::fromValue<PaymentService*>(payments.get()));
        pay.setSelectLockMs(0);
        // Keeps the id of the latest dialog request, since answer() must name the dialog it
        // replies to. Nothing spins between chooseMethod() and answer(), so the request has to
        // arrive during the first call or the id is still 0.
        int dialog = 0;
        QObject::connect(&pay, &PaymentController::dialogRequested,
                         [&](int id, Dialog, const QVariantMap&) { dialog = id; });
        pay.start();
        // The list of methods is read only once the controller has reached this state.
        ASSERT_TRUE(spinUntil([&] { return pay.state() == 1; }));
        // The dialog is answered with a position in the list, not a name. -1 stands for a method
        // the shop does not offer, and the assertion then prints which one was asked for.
        int index = -1;
        for (std::size_t i = 0; i < pay.methods().size(); ++i)
            if (pay.methods()[i].method == method) index = int(i);
        ASSERT_GE(index, 0) << method;
        pay.chooseMethod();
        pay.answer(dialog, QString::number(index));
        pay.setPrintReceipt(true);
        pay.setPrintPayReceipt(false);
        if (method == "Cash") {
            // The amount handed over equals the total, so there is no change to give.
            pay.chooseSuggestion(pay.order().pricing.total);
            pay.markAsPaid();
        } else {
            pay.qrMarkedPaid(0);  // the cashier saw the transfer arrive
        }
        // The close finishes in the event loop, so the controller must stay alive until it is
        // done; stop() or the end of this scope would come too early.
        ASSERT_TRUE(spinUntil([&] { return pay.closed(); }, 10000));
        pay.stop();
    }

    // Returns the number of the first job after `after` that contains `mark`, or 0 when the time
    // runs out; jobs count from 1, so 0 is free to mean none. Each poll scans the range again, so
    // a job whose text was incomplete last time gets another look.
    int waitForJob(const QString& mark, int after) {
        int found = 0;
        spinUntil(
            [&] {
                for (int job = after + 1; job <= printer.jobs(); ++job)
                    if (printer.text(job).contains(mark)) {
                        found = job;
                        return true;
                    }
                return false;
            },
            10000);
        return found;
    }

    // Ties an amount to its label, so a figure elsewhere on the slip cannot satisfy a check. A
    // missing label gives an empty string, which contains no amount and so fails the caller's
    // check.
    static QString lineWith(const QString& text, const QString& label) {
        for (const QString& line : text.split(QLatin1Char('\n')))
            if (line.contains(label)) return line;
        return {};
    }

    // Members are destroyed in reverse order, so the server, the printer and the data folder
    // outlive the client, and the client outlives the services that hold a reference to it.
    PosServer server;
    VirtualPrinter printer;
    int port = 0;
    QTemporaryDir dir;
    std::unique_ptr<Client> client;
    std::unique_ptr<ClientSession> backend;
    std::unique_ptr<ClientSessionState> state;
    std::unique_ptr<PrintDesk> desk;
    std::unique_ptr<ClientPaymentService> payments;
    std::unique_ptr<ClientBackOffice> office;
    AppLocalizations loc;
    AppShell shell;
    ShellSpies spies;
    QStringList printerErrors;
};

// The steps build on each other: bills and payments need the open shift, the summary needs their
// sums, and the reprint is compared with the first receipt. If the cash bill came to 200, the
// drawer should hold 500 + 200 + 50 - 30 = 720.
TEST_F(BackOfficeServerTest, AShiftOfTwoBillsIsSummedPrintedReportedAndFoundAgain) {
    // Open with 500.
    CashShiftController opening;
    opening.setService(office.get());
    opening.setSession(state.get());
    opening.setProperty("shell", QVariant::fromValue(&shell));
    opening.setProperty("amount", QStringLiteral("500"));
    ASSERT_TRUE(run(opening.runSave(false)));
    ASSERT_TRUE(client->session().currentCashShift().has_value());
    ASSERT_TRUE(client->session().currentCashShift()->isOpen());
    const std::int64_t shiftId = client->session().currentCashShift()->id;

    // A cash bill and a PromptPay bill.
    const Order cashBill = savedBill(0);
    closeBill("Cash");
    // The job number is kept for two uses: the next search starts behind it, and the reprint at
    // the end is compared with its text.
    const int firstReceipt = waitForJob(QStringLiteral("Tax Invoice"), 0);
    ASSERT_GT(firstReceipt, 0) << printerErrors.join(QLatin1Char('\n')).toStdString();
    const Order qrBill = savedBill(1);
    closeBill("PromptPay");
    ASSERT_GT(waitForJob(QStringLiteral("Tax Invoice"), firstReceipt), 0);
    // Only this total enters the drawer sums below; the PromptPay bill brings in no cash.
    const double cash = cashBill.pricing.total;

    // Pay in 50, pay out 30.
    TransactionController tx;
    tx.setProperty("service", QVariant::fromValue<BackOfficeService*>(office.get()));
    tx.setProperty("session", QVariant::fromValue<SessionState*>(state.get()));
    tx.setProperty("shell", QVariant::fromValue(&shell));
    EXPECT_TRUE(run(tx.runAdd(true, 50, QStringLiteral("coins"))));
    EXPECT_TRUE(run(tx.runAdd(false, 30, QStringLiteral("ice"))));

    // The server holds the same sums as the device: 500 + the cash bill + 50 - 30.
    const double expected = 500 + cash + 50 - 30;
    // Fetches the shift anew on each poll until both the sum and the two pay logs are there. The
    // tolerance allows for rounding in doubles, and the last answer stays in onServer for the
    // checks that follow.
    std::optional<CashShift> onServer;
    ASSERT_TRUE(spinUntil(
        [&] {
            onServer = run(fetchCashShift(*client));
            return onServer && std::abs(onServer->totalAmount - expected) < 0.001 &&
                   onServer->payLogs.size() == 2;
        },
        10000));
    EXPECT_EQ(onServer->id, shiftId);
    EXPECT_DOUBLE_EQ(ShiftLogs::total(onServer->shiftLogs), cash);

    CashShiftController closing;
    closing.setService(office.get());
    closing.setSession(state.get());
    closing.setProperty("shell", QVariant::fromValue(&shell));
    // This property makes the same runSave() close the shift; the opening controller above left it
    // unset.
    closing.setProperty("closing", true);
    const QVariantList figures = closing.figures();
    ASSERT_EQ(figures.size(), 5);
    // The values are already formatted text, hence the string comparisons. Cash from bills and
    // money paid in share figure 2, so with a cash bill of 200 the figures 1 to 4 stand for 500,
    // 250, 30 and 720.
    const auto figure = [&](int i) { return figures[i].toMap().value(QStringLiteral("value")).toString(); };
    EXPECT_EQ(figure(1), QStringLiteral("500.00"));
    EXPECT_EQ(figure(2), QString::fromStdString(numberFormat2Digit(cash + 50)));
    EXPECT_EQ(figure(3), QStringLiteral("30.00"));
    EXPECT_EQ(figure(4), QString::fromStdString(numberFormat2Digit(expected)));

    // Close with the counted cash; the summary job carries the cash-shift block.
    const int before = printer.jobs();
    // Two less than expected, so that the slip proves it prints the counted amount and not the
    // computed one.
    closing.setProperty("amount", QString::number(expected - 2));
    closing.setProperty("comment", QStringLiteral("two baht short"));
    ASSERT_TRUE(run(closing.runSave(false)));
    EXPECT_FALSE(client->session().currentCashShift().has_value());
    ASSERT_TRUE(spinUntil([&] { return printer.jobs() > before; }, 10000))
        << printerErrors.join(QLatin1Char('\n')).toStdString();
    const int summary = before + 1;
    const QString slip = printer.text(summary);
    // Adds the whole slip to any failure from here to the end of the test.
    SCOPED_TRACE(slip.toStdString());
    EXPECT_TRUE(lineWith(slip, QStringLiteral("Start Amount")).contains(QStringLiteral("500.00")));
    EXPECT_TRUE(lineWith(slip, QStringLiteral("Paid in")).contains(QStringLiteral("50.00")));
    EXPECT_TRUE(lineWith(slip, QStringLiteral("Paid out")).contains(QStringLiteral("30.00")));
    EXPECT_TRUE(lineWith(slip, QStringLiteral("Close Amount"))
                    .contains(QString::fromStdString(numberFormat2Digit(expected - 2))));
    EXPECT_TRUE(lineWith(slip, QStringLiteral("Order cash"))
                    .contains(QString::fromStdString(numberFormat2Digit(cash))));
    EXPECT_TRUE(lineWith(slip, QStringLiteral("Note")).contains(QStringLiteral("two baht")));
    // Either answer will do: no shift at all, or one that is no longer open.
    const std::optional<CashShift> closed = run(fetchCashShift(*client));
    EXPECT_FALSE(closed.has_value() && closed->isOpen());

    // The report of the day shows both bills.
    ReportController report;
    report.setService(office.get());
    report.setSession(state.get());
    report.setShell(&shell);
    report.start();
    run(report.runCreateReport());
    EXPECT_EQ(report.report().orderItem, 2);
    // Rows with the same name are added up. A name that is absent reads as 0, so the PromptPay sum
    // holds whichever of the two names the report uses.
    std::map<std::string, double> byMethod;
    for (const PaymentMethod& m : report.report().summary) byMethod[m.methodName] += m.price;
    EXPECT_DOUBLE_EQ(byMethod["Cash"], cash);
    EXPECT_DOUBLE_EQ(byMethod["PromptPay QR"] + byMethod["PromptPay"], qrBill.pricing.total);

    // The history finds each bill by its number; the reprint is the receipt marked as a copy.
    OrderHistoryController history;
    history.setService(office.get());
    history.setSession(state.get());
    history.setShell(&shell);
    history.start();
    run(history.settle());
    EXPECT_GE(history.rows()->rowCount(), 2);
    for (const Order& bill : {cashBill, qrBill}) {
        SCOPED_TRACE(bill.id);
        history.openSearch();
        // The number is padded to five digits, so id 42 is searched as 00042; a longer id stays
        // whole.
        history.setSearchText(QStringLiteral("%1").arg(bill.id, 5, 10, QLatin1Char('0')));
        run(history.settle());
        ASSERT_EQ(history.rows()->rowCount(), 1);
        ASSERT_TRUE(history.detail()->hasOrder());
        EXPECT_EQ(history.detail()->order()->id, bill.id);
        EXPECT_TRUE(history.detail()->closed());
        // Leaves the search and lets the list reload, so the next bill is not looked for within
        // the last result.
        history.closeSearch();
        run(history.settle());
    }
    // The loop ended on the other bill, and runReprint() prints what the detail shows, so the cash
    // bill has to be found again first.
    history.openSearch();
    history.setSearchText(QStringLiteral("%1").arg(cashBill.id, 5, 10, QLatin1Char('0')));
    run(history.settle());
    const int beforeReprint = printer.jobs();
    ASSERT_TRUE(run(history.detail()->runReprint()));
    const int reprint = waitForJob(QStringLiteral("COPY"), beforeReprint);
    ASSERT_GT(reprint, 0);
    QStringList copy = printer.text(reprint).split(QLatin1Char('\n'));
    // Matches a line only if the mark is all it holds, with the padding around it trimmed off.
    const auto mark = [](const QString& line) {
        const QString t = line.trimmed();
        return t == QStringLiteral("สำเนา") || t == QStringLiteral("COPY");
    };
    EXPECT_EQ(std::count_if(copy.begin(), copy.end(), mark), 2);
    // The marks are counted before they are removed; every line left must then equal the first
    // receipt, in the same order.
    copy.removeIf(mark);
    EXPECT_EQ(copy.join(QLatin1Char('\n')), printer.text(firstReceipt));

    // The closes posted staff notifications; the list reads them.
    NotificationController notes;
    notes.setProperty("service", QVariant::fromValue<BackOfficeService*>(office.get()));
    notes.setProperty("session", QVariant::fromValue<SessionState*>(state.get()));
    notes.setProperty("shell", QVariant::fromValue(&shell));
    run(notes.runFetch(false));
    EXPECT_GE(notes.rows()->rowCount(), 2);
}

// Puts a shift with a foreign id into the session to provoke the refusal, then checks three
// places: the message on screen, the shift on the device, which must stay open with its logs, and
// the real shift on the server.
TEST_F(BackOfficeServerTest, ARefusedCloseLeavesTheShiftOpenAsTheServerHasIt) {
    CashShiftController opening;
    opening.setService(office.get());
    opening.setSession(state.get());
    opening.setProperty("shell", QVariant::fromValue(&shell));
    opening.setProperty("amount", QStringLiteral("200"));
    ASSERT_TRUE(run(opening.runSave(false)));
    const CashShift open = *client->session().currentCashShift();

    // The server refuses a close of a shift that is not this user's (a wrong id).
    CashShift wrong = open;
    wrong.id = open.id + 1000;
    client->session().setCurrentCashShift(wrong);
    CashShiftController closing;
    closing.setService(office.get());
    closing.setSession(state.get());
    closing.setProperty("shell", QVariant::fromValue(&shell));
    closing.setProperty("closing", true);
    closing.setProperty("amount", QStringLiteral("200"));
    EXPECT_FALSE(run(closing.runSave(false)));
    EXPECT_EQ(spies.lastMessage(), loc.translate(QStringLiteral("close_shift_failed")));
    ASSERT_TRUE(client->session().currentCashShift().has_value());
    EXPECT_TRUE(client->session().currentCashShift()->isOpen());
    EXPECT_EQ(client->session().currentCashShift()->shiftLogs.size(), wrong.shiftLogs.size());
    // Asks the server again, because the session still holds the altered copy; the answer must
    // carry the original id.
    const std::optional<CashShift> still = run(fetchCashShift(*client));
    ASSERT_TRUE(still.has_value());
    EXPECT_TRUE(still->isOpen());
    EXPECT_EQ(still->id, open.id);
}

}  // namespace
}  // namespace pos::test
