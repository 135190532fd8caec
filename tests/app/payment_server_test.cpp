// The payment screen's view model against a real qpos-server with the demo shop and the
// virtual printer (qpos-tool vprinter) saved as the receipt and drawer printer, through the
// application's own payment service: a cash bill with change is closed on the server,
// credited to the open cash shift, the drawer is pulsed and the receipt printed as an
// abbreviated tax invoice; a bill closed without payment keeps the shop's reason.
#include <gtest/gtest.h>

#include <httplib.h>

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "app/backend/client_payment_service.h"
#include "app/backend/client_session.h"
#include "app/backend/client_session_state.h"
#include "app/common/app_localizations.h"
#include "app/payment/payment_controller.h"
#include "app/payment/qr_page_controller.h"
#include "app/shell/login_controller.h"
#include "client/cash_shift_api.h"
#include "client/client.h"
#include "client/order_api.h"
#include "client/order_queue.h"
#include "client/printing/printer_dispatch.h"
#include "client/shop_api.h"
#include "client/support/pos_server.h"
#include "client/support/run.h"
#include "core/format.h"
#include "core/issued_invoice.h"
#include "core/json_read.h"
#include "core/receipt_facts.h"
#include "support/fixture.h"
#include "support/virtual_printer.h"
#include "support/wait.h"

namespace pos::test {
namespace {

class PaymentServerTest : public ::testing::Test {
protected:
    PaymentServerTest()
        : loc(QStringLiteral(QPOS_APP_SOURCE_DIR "/common/assets/lang")), shell(&loc), spies(shell) {
        loc.setlang(QStringLiteral("en"));
    }

    void SetUp() override {
        if (!PosServer::available()) GTEST_SKIP() << "qpos-server is not built";
        server.sandbox = true;
        ASSERT_TRUE(server.start());
        // A manager registered the till as a POS, so its paid bills have a series of their own.
        ASSERT_FALSE(server.registerDevice("till-1").empty());
        port = printer.port();
        ASSERT_GT(port, 0);
        ClientOptions o;
        o.dataDir = dir.path();
        o.config.liveApiHost = server.apiBase();
        o.config.trainingApiHost = server.apiBase();
        // The server's bank sandbox stands for the bank.
        o.config.scbLive.baseUrl = root() + "sandbox/scb/v1/";
        o.secrets = SecretBackend::file;
        client = std::make_unique<Client>(std::move(o));
        // The device's serial is a saved preference: sign-in reads it from there.
        client->prefs().saveToPref("serialNumber", QStringLiteral("till-1"));
        client->session().setDeviceSerialNumber(QStringLiteral("till-1"));
        backend = std::make_unique<ClientSession>(*client);
        state = std::make_unique<ClientSessionState>(*client);
        desk = std::make_unique<PrintDesk>(
            client->session(), [this] { return client->nowMs(); },
            [this](const QString& text, int) { printerErrors << text; });
        service = std::make_unique<ClientPaymentService>(*client, *desk);

        LoginController login;
        login.setProperty("shell", QVariant::fromValue(&shell));
        login.setSession(state.get());
        login.setBackend(backend.get());
        login.setProperty("email", QStringLiteral("cashier@demo.quorvel.example"));
        login.setProperty("password", QString::fromLatin1(PosServer::kPassword));
        run(login.runSignIn());
        ASSERT_TRUE(client->session().currentUser().has_value());

        // The virtual printer prints receipts and holds the drawer (80 mm).
        PosPrinter till;
        till.name = "Till";
        till.ip = "127.0.0.1";
        till.port = port;
        till.printReceipt = true;
        till.openDrawer = true;
        till.connect = true;
        till.status = 1;
        setSessionPrinters(client->session(), {till});

        wire(ctl, backend.get(), state.get(), &shell);
        ctl.setProperty("service", QVariant::fromValue<PaymentService*>(service.get()));
        ctl.setSelectLockMs(0);
        QObject::connect(&ctl, &PaymentController::dialogRequested,
                         [this](int id, Dialog dialog, const QVariantMap& args) {
                             lastDialog = id;
                             lastKind = dialogName(dialog);
                             lastArgs = args;
                         });
    }

    // A bill of two dishes saved on the server for the first table, as currentOrder.
    Order savedBill() {
        Session& s = client->session();
        const Area area = s.globalAreas().at(0);
        const ShopTable table = s.globaltables().at(area.id).at(0);
        Order order = Order::init(client->store().nextLocalOrderId(), table, area.name);
        int added = 0;
        for (const auto& [cat, items] : s.globalCategoryItem())
            for (const auto& item : items)
                if (item.productType != 1 && item.price > 0 && added < 2) {
                    order.items.push_back(
                        CartItem::fromCatItem(item, "", QDateTime::currentMSecsSinceEpoch()));
                    ++added;
                }
        EXPECT_EQ(added, 2);
        order.updateTotal(s.currentShop()->setting);
        Order saved = run(upsertOrders(*client, order));
        EXPECT_GT(saved.id, 0);
        s.setCurrentOrder(saved);
        return saved;
    }

    std::string root() const { return "http://127.0.0.1:" + std::to_string(server.port()) + "/"; }

    int methodIndex(const std::string& method) const {
        for (std::size_t i = 0; i < ctl.methods().size(); ++i)
            if (ctl.methods()[i].method == method) return int(i);
        return -1;
    }

    void openScreen(const std::string& method) {
        ctl.start();
        ASSERT_TRUE(spinUntil([&] { return ctl.state() == 1; }));
        const int index = methodIndex(method);
        ASSERT_GE(index, 0) << method;
        ctl.chooseMethod();
        ASSERT_EQ(lastKind, QStringLiteral("single"));
        ctl.answer(lastDialog, QString::number(index));
    }

    PosServer server;
    VirtualPrinter printer;
    int port = 0;
    QTemporaryDir dir;
    std::unique_ptr<Client> client;
    std::unique_ptr<ClientSession> backend;
    std::unique_ptr<ClientSessionState> state;
    std::unique_ptr<PrintDesk> desk;
    std::unique_ptr<ClientPaymentService> service;
    AppLocalizations loc;
    AppShell shell;
    ShellSpies spies;
    PaymentController ctl;
    int lastDialog = 0;
    QString lastKind;
    QVariantMap lastArgs;
    QStringList printerErrors;
};

TEST_F(PaymentServerTest, ACashBillWithChangeIsClosedPrintedPulsedAndCredited) {
    CashShift opening =
        CashShift::init(0, 1000, client->session().currentShop()->id, client->session().currentUser()->id);
    const CashShift shift = run(upsertCashShift(*client, opening));
    ASSERT_TRUE(shift.isOpen());
    client->session().setCurrentCashShift(shift);
    const double before = shift.totalAmount;

    const Order bill = savedBill();
    openScreen("Cash");
    ctl.setPrintReceipt(true);
    ctl.setPrintPayReceipt(false);
    // Take away drops the service charge the saved dine-in bill carries: the stored bill
    // must follow the total paid here.
    ctl.setOrderType(kTakeAway);
    const double total = ctl.order().pricing.total;
    ASSERT_LT(total, bill.pricing.total);
    const double handed = ctl.suggestions().back();
    ASSERT_GT(handed, total);
    ctl.chooseSuggestion(handed);
    ctl.markAsPaid();
    ASSERT_TRUE(spinUntil([&] { return ctl.closed(); }, 10000));
    EXPECT_EQ(spies.lastRoute(), QStringLiteral("FloorPlanScreen"));
    EXPECT_FALSE(client->session().currentOrder().has_value());

    const Order onServer = run(fetchOrder(*client, bill.id));
    EXPECT_EQ(onServer.status, "close");
    ASSERT_EQ(onServer.payment.size(), 1u);
    EXPECT_EQ(onServer.payment[0].method, "Cash");
    EXPECT_DOUBLE_EQ(onServer.payment[0].recvAmount, handed);
    EXPECT_DOUBLE_EQ(onServer.change, total - handed);
    EXPECT_DOUBLE_EQ(onServer.pricing.total, total);
    EXPECT_EQ(client->store().queueSize(), 0);

    // Two jobs reach the printer: the drawer pulse and one receipt.
    ASSERT_TRUE(spinUntil([&] { return printer.jobs() >= 2; }, 10000))
        << printerErrors.join(QLatin1Char('\n')).toStdString();
    QString receipt, drawer;
    for (int job = 1; job <= printer.jobs(); ++job) {
        const QString text = printer.text(job);
        if (text.contains(QStringLiteral("[drawer pulse"))) drawer = text;
        if (text.contains(QStringLiteral("Tax Invoice"))) receipt = text;
    }
    EXPECT_FALSE(drawer.isEmpty());
    ASSERT_FALSE(receipt.isEmpty());
    EXPECT_TRUE(receipt.contains(QStringLiteral("Tax Invoice (ABB)"))) << receipt.toStdString();
    EXPECT_TRUE(receipt.contains(QStringLiteral("เลขที่ No."))) << receipt.toStdString();
    // The number is the one the server gave the close.
    ASSERT_FALSE(onServer.invoiceNo.empty());
    EXPECT_TRUE(receipt.contains(QString::fromStdString(onServer.invoiceNo))) << receipt.toStdString();
    const QString totalText = QString::fromStdString(numberFormat2Digit(total));
    const QString handedText = QString::fromStdString(numberFormat2Digit(handed));
    const QString changeText = QString::fromStdString(numberFormat2Digit(handed - total));
    const auto lineWith = [&](const char* label) {
        for (const QString& line : receipt.split(QLatin1Char('\n')))
            if (line.contains(QString::fromUtf8(label))) return line;
        return QString();
    };
    EXPECT_TRUE(lineWith("ยอดสุทธิ").contains(totalText)) << receipt.toStdString();
    EXPECT_TRUE(lineWith("รับเงิน").contains(handedText)) << receipt.toStdString();
    EXPECT_TRUE(lineWith("เงินทอน").contains(changeText)) << receipt.toStdString();
    for (const CartItem& item : bill.items)
        EXPECT_TRUE(receipt.contains(QString::fromStdString(item.labelname))) << item.labelname;

    // The shift's update goes out without waiting.
    std::optional<CashShift> credited;
    for (int i = 0; i < 50; ++i) {
        credited = run(fetchCashShift(*client));
        if (credited && credited->totalAmount > before) break;
        spinUntil([] { return false; }, 100);
    }
    ASSERT_TRUE(credited.has_value());
    EXPECT_DOUBLE_EQ(credited->totalAmount, before + total);
    ASSERT_FALSE(credited->shiftLogs.empty());
    EXPECT_DOUBLE_EQ(credited->shiftLogs.back().recvAmount, total);
}

// A till with its POS registration numbers its paid close itself: closed while the server is
// away, the receipt carries the till's next number (a restored till goes on after its last),
// and the upload keeps that number and the close's log.
TEST_F(PaymentServerTest, ARegisteredTillNumbersACloseMadeOfflineAndTheServerKeepsIt) {
    client->session().setRevenuePosId(QStringLiteral("E0123456789012"));
    ASSERT_TRUE(run(fetchPosId(*client, true)));
    bool ok = false;
    const std::int64_t pos = client->session().currentPosId().toLongLong(&ok);
    ASSERT_TRUE(ok);
    client->store().raiseInvoiceSeq(41);
    client->store().raiseInvoiceSeq(7);  // never back
    const Order bill = savedBill();
    openScreen("Cash");
    ctl.setPrintReceipt(true);
    ctl.setPrintPayReceipt(false);
    ctl.chooseSuggestion(ctl.suggestions().back());
    client->session().setApiTimeoutSeconds(0);  // the server is away: nothing is sent
    ctl.markAsPaid();
    ASSERT_TRUE(spinUntil([&] { return ctl.closed(); }, 10000));
    const std::string number = invoiceNumber(InvoiceKind::abbreviated, false, pos, 42);
    EXPECT_EQ(client->store().lastInvoiceSeq(), 42);
    EXPECT_EQ(client->store().queueSize(), 1);
    QString receipt;
    ASSERT_TRUE(spinUntil(
        [&] {
            for (int job = 1; job <= printer.jobs(); ++job)
                if (printer.text(job).contains(QStringLiteral("Tax Invoice"))) receipt = printer.text(job);
            return !receipt.isEmpty();
        },
        10000))
        << printerErrors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(receipt.contains(QString::fromStdString(number))) << receipt.toStdString();
    EXPECT_FALSE(receipt.contains(QString::fromUtf8(kInvoiceNumberFollows))) << receipt.toStdString();
    EXPECT_TRUE(receipt.contains(QString::fromStdString(client->session().currentUser()->name)))
        << receipt.toStdString();

    client->session().setApiTimeoutSeconds(10);
    run(uploadQueue(*client));
    EXPECT_EQ(client->store().queueSize(), 0);
    const Order onServer = run(fetchOrder(*client, bill.id));
    EXPECT_EQ(onServer.status, "close");
    EXPECT_EQ(onServer.invoiceNo, number);
    ASSERT_FALSE(onServer.logs.empty());
    EXPECT_EQ(onServer.logs.back().note, "closed");
    EXPECT_EQ(onServer.logs.back().device, "till-1");
}

TEST_F(PaymentServerTest, ABillClosedWithoutPaymentKeepsTheReason) {
    const Order bill = savedBill();
    openScreen("Cash");
    ctl.setPrintReceipt(false);
    ctl.setPrintPayReceipt(false);
    ctl.closeWithoutPayment();
    ASSERT_TRUE(spinUntil([&] { return lastKind == QStringLiteral("reason"); }));
    EXPECT_EQ(lastArgs[QStringLiteral("titleKey")].toString(), QStringLiteral("close_without_payment"));
    const QStringList reasons = lastArgs[QStringLiteral("reasons")].toStringList();
    ASSERT_FALSE(reasons.isEmpty());
    ctl.answer(lastDialog, reasons.front());
    ASSERT_TRUE(spinUntil([&] { return ctl.closed(); }, 10000));

    const Order onServer = run(fetchOrder(*client, bill.id));
    EXPECT_EQ(onServer.status, "close");
    ASSERT_EQ(onServer.payment.size(), 1u);
    EXPECT_EQ(onServer.payment[0].closepay, reasons.front().toStdString());
    EXPECT_DOUBLE_EQ(onServer.payment[0].recvAmount, 0);
    // Nothing was pulsed or printed.
    spinUntil([] { return false; }, 300);
    EXPECT_EQ(printer.jobs(), 0);
}

// The symbols zbar reads in a picture, exactly as their bytes are.
QStringList qrTexts(const QString& png) {
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"),
               {QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Sbinary"), png});
    if (!zbar.waitForFinished(20000)) return {};
    QStringList out;
    for (const QString& line : QString::fromUtf8(zbar.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty()) out << line.trimmed();
    return out;
}

TEST_F(PaymentServerTest, APromptPayBillIsFoundPaidThroughTheBankSandboxAndPrintedOnce) {
    if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
        GTEST_SKIP() << "zbarimg is missing";
    const Order bill = savedBill();
    openScreen("PromptPay");
    ctl.setPrintReceipt(true);
    ctl.setPrintPayReceipt(false);
    ASSERT_TRUE(ctl.thaiQrShown());
    ctl.setOrderType(kTakeAway);
    const double total = ctl.order().pricing.total;
    ASSERT_LT(total, bill.pricing.total);
    QVariantMap shown;
    QObject::connect(&ctl, &PaymentController::qrPageRequested, [&](const QVariantMap& p) { shown = p; });
    run(ctl.runPromptPay());
    ASSERT_FALSE(shown.isEmpty());
    ASSERT_TRUE(shown[QStringLiteral("picture")].toBool());

    // The page as the screen opens it; its check runs faster here than the till's 5 seconds.
    QrPageController page;
    wire(page, backend.get(), state.get(), &shell);
    page.setProperty("service", QVariant::fromValue<PaymentService*>(service.get()));
    page.setProperty("data", shown[QStringLiteral("data")]);
    page.setProperty("picture", true);
    page.setProperty("receiptMode", true);
    page.setProperty("checkMode", 0);
    page.setCheckInterval(200);
    QSignalSpy completed(&page, &QrPageController::completed);
    QObject::connect(&page, &QrPageController::completed, &ctl, &PaymentController::qrCompleted);
    page.start();

    // The bank's picture decodes to a PromptPay bill payment for this order.
    const QString shownPng = dir.filePath(QStringLiteral("shown.png"));
    {
        QFile f(shownPng);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::fromBase64(shown[QStringLiteral("data")].toString().toLatin1()));
    }
    const QStringList shownTexts = qrTexts(shownPng);
    ASSERT_EQ(shownTexts.size(), 1);
    const QString payload = shownTexts[0];
    EXPECT_TRUE(payload.startsWith(QStringLiteral("000201"))) << payload.toStdString();
    EXPECT_TRUE(
        payload.contains(QStringLiteral("POS%1S%2").arg(bill.id).arg(client->session().currentShop()->id)));

    // The receipt with the QR, printed from the page: its QR is the bank's.
    run(page.runPrint());
    ASSERT_TRUE(spinUntil([&] { return printer.jobs() >= 1; }, 10000));
    EXPECT_TRUE(qrTexts(printer.picture(1)).contains(payload)) << printer.text(1).toStdString();

    // Not paid yet: the checks go on.
    spinUntil([] { return false; }, 500);
    EXPECT_EQ(completed.size(), 0);

    // The customer pays: the sandbox tells the server, which closes the bill.
    httplib::Client bank("127.0.0.1", server.port());
    const auto token =
        bank.Post("/sandbox/scb/v1/oauth/token", {{"resourceOwnerId", "demo-key"}},
                  R"({"applicationKey":"demo-key","applicationSecret":"demo-secret"})", "application/json");
    ASSERT_TRUE(token);
    ASSERT_EQ(token->status, 200) << token->body;
    const std::string bearer = "Bearer " + Json::parse(token->body)["data"]["accessToken"].get<std::string>();
    const auto paid = bank.Post("/sandbox/scb/v1/payment/qrcode/POS" + std::to_string(bill.id) + "S" +
                                    std::to_string(client->session().currentShop()->id) + "/paid",
                                {{"authorization", bearer}}, "", "application/json");
    ASSERT_TRUE(paid);
    ASSERT_EQ(paid->status, 200) << paid->body;

    ASSERT_TRUE(spinUntil([&] { return ctl.closed(); }, 10000));
    EXPECT_EQ(completed.size(), 1);
    EXPECT_EQ(spies.lastRoute(), QStringLiteral("FloorPlanScreen"));
    ASSERT_TRUE(spinUntil([&] { return printer.jobs() >= 2; }, 10000));
    spinUntil([] { return false; }, 1000);
    EXPECT_EQ(printer.jobs(), 2);  // the receipt once, after the QR receipt
    EXPECT_TRUE(printer.text(2).contains(QStringLiteral("Tax Invoice (ABB)")))
        << printer.text(2).toStdString();
    EXPECT_TRUE(printer.text(2).contains(QStringLiteral("PromptPay"))) << printer.text(2).toStdString();

    const Order onServer = run(fetchOrder(*client, bill.id));
    EXPECT_EQ(onServer.status, "close");
    // The bank's close keeps the total the QR asked for.
    EXPECT_DOUBLE_EQ(onServer.pricing.total, total);
    // The server numbered the bill it closed for the bank in this till's series (the till stored
    // the bill before showing the QR), and the receipt carries that number.
    ASSERT_FALSE(onServer.invoiceNo.empty());
    EXPECT_NE(onServer.invoiceNo.rfind("0-", 0), 0u) << onServer.invoiceNo;
    EXPECT_TRUE(printer.text(2).contains(QString::fromStdString(onServer.invoiceNo)))
        << printer.text(2).toStdString();
    // The table is free: no open bill is left on it.
    const std::vector<Order> open = run(fetchTableOrders(*client, bill.table.id));
    EXPECT_TRUE(std::none_of(open.begin(), open.end(), [&](const Order& o) { return o.id == bill.id; }));
    EXPECT_TRUE(open.empty());
}

}  // namespace
}  // namespace pos::test
