// The output-tax report screen's view model against a real qpos-server through the
// application's own service: the month's invoices and sums as the server counts them, a
// replaced abbreviated invoice marked so, the CSV export to the file named on screen, the print
// on the virtual printer, and the earlier month empty. Below manager level nothing is asked.
#include <gtest/gtest.h>

#include <httplib.h>

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include "app/back_office/sales_tax_report_controller.h"
#include "app/backend/client_sales_tax.h"
#include "app/backend/client_session_state.h"
#include "app/common/app_localizations.h"
#include "app/common/app_shell.h"
#include "client/app_init.h"
#include "client/client.h"
#include "client/printing/printer_dispatch.h"
#include "client/support/pos_server.h"
#include "client/support/run.h"
#include "core/json_read.h"
#include "support/virtual_printer.h"
#include "support/wait.h"

namespace pos::test {
namespace {

// Two paid bills and a full tax invoice for the first, made over HTTP as a till would.
void sellTwoBills(const std::string& apiBase) {
    // Keeps only what stands before "/api/", since the httplib client takes the host part and the
    // request paths below bring their own /api/v3.
    const std::string root = apiBase.substr(0, apiBase.find("/api/"));
    httplib::Client http(root);
    auto login =
        http.Post("/api/v3/user/login",
                  Json{{"email", "cashier@demo.quorvel.example"}, {"password", PosServer::kPassword}}.dump(),
                  "application/json");
    ASSERT_TRUE(login && login->status == 200);
    // The serial is the one the test registers before it calls this helper; the token from the
    // login goes with each later request.
    const httplib::Headers h = {
        {"authorization", "Bearer " + jr::parse(login->body)["apiToken"].get<std::string>()},
        {"Device-Serial", "till-1"}};
    // Zero means no bill made yet; the loop stores the id of the 107.00 bill and leaves it alone
    // on the second pass.
    std::int64_t first = 0;
    // Two dishes off the menu, taken away (no service charge), priced as the till prices them.
    for (double total : {107.0, 53.0}) {
        // The total already includes 7% VAT, so the tax is taken out of it: 107 gives 100 before
        // tax and 7.00 of VAT, 53 gives 49.53 and 3.47.
        Json o = {
            {"areaName", "Indoor"},
            {"table", {{"id", 2}, {"areaId", 1}, {"name", "A1"}, {"status", 1}, {"comment", ""}}},
            {"items", Json::array({{{"id", 990001}, {"name", "Test dish"}, {"price", total}, {"qty", 1}}})},
            {"delivery_method", 2},
            {"pricing",
             {{"subTotal", total},
              {"total", total},
              {"vat", total / 107 * 100 * 0.07},
              {"services_charge", 0}}},
            {"payment", Json::array({{{"method", "cash"}, {"recvAmount", total}, {"closepay", "normal"}}})},
            {"change", 0},
            {"status", 1}};
        auto made = http.Post("/api/v3/1/order", h, o.dump(), "application/json");
        ASSERT_TRUE(made && made->status == 201) << (made ? made->body : "no answer");
        if (!first) first = jr::parse(made->body)["id"].get<std::int64_t>();
    }
    // These details come back in the report's buyer column as the name, then the tax id and branch
    // in brackets.
    Json buyer = {{"name", "บริษัท ลูกค้า จำกัด"},
                  {"address", "กรุงเทพมหานคร"},
                  {"taxId", "0994000165510"},
                  {"branch", "00001"}};
    auto full = http.Post("/api/v3/1/order/" + std::to_string(first) + "/taxInvoice", h, buyer.dump(),
                          "application/json");
    ASSERT_TRUE(full && full->status == 201) << (full ? full->body : "no answer");
}

// Wires the controller to a real client, print desk and session state over a server of its own for
// each test. Signing in is left to the test, because the user's role decides what the report
// shows.
class SalesTaxReportControllerTest : public ::testing::Test {
protected:
    // The language is fixed to English because the tests compare translated text, such as the
    // "Replaced by" note.
    SalesTaxReportControllerTest()
        : loc(QStringLiteral(QPOS_APP_SOURCE_DIR "/common/assets/lang")), shell(&loc) {
        loc.setlang(QStringLiteral("en"));
    }
    // A skip here also skips the test body. The server has to be running before its address is
    // copied into the client options; both the live and the training host point at it, so either
    // mode reaches the same data.
    void SetUp() override {
        if (!PosServer::available()) GTEST_SKIP() << "qpos-server is not built";
        ASSERT_TRUE(server.start());
        ClientOptions o;
        o.dataDir = dir.path();
        o.config.liveApiHost = server.apiBase();
        o.config.trainingApiHost = server.apiBase();
        o.secrets = SecretBackend::file;
        client = std::make_unique<Client>(std::move(o));
        client->session().setDeviceSerialNumber(QStringLiteral("office"));
        // The desk takes its time from the client through a callback that captures the fixture, so
        // both clocks agree.
        desk = std::make_unique<PrintDesk>(client->session(), [this] { return client->nowMs(); });
        service = std::make_unique<ClientSalesTax>(*client, *desk);
        state = std::make_unique<ClientSessionState>(*client);
        controller.setSession(state.get());
        controller.setShell(&shell);
        controller.setService(service.get());
    }
    void signIn(const char* email) {
        ASSERT_TRUE(run(appInit(*client, {}, email, PosServer::kPassword)));
        ASSERT_TRUE(client->session().currentUser().has_value());
    }
    // Waits for loading to end, whatever comes next: ready, empty and failed all count as settled,
    // so callers check the state afterwards. False means the wait ran out.
    bool settled() {
        return spinUntil([&] { return controller.state() != QLatin1String("loading"); });
    }

    // The order matters at teardown, which runs from the bottom up: the controller goes before the
    // state, service and shell it was given pointers to, and the client goes before its data
    // folder and the server.
    AppLocalizations loc;
    AppShell shell;
    PosServer server;
    QTemporaryDir dir;
    std::unique_ptr<Client> client;
    std::unique_ptr<PrintDesk> desk;
    std::unique_ptr<ClientSalesTax> service;
    std::unique_ptr<ClientSessionState> state;
    SalesTaxReportController controller;
};

TEST_F(SalesTaxReportControllerTest, TheMonthFromTheServerExportedAndPrinted) {
    // The device is registered first, because the sales that follow are sent under its serial.
    ASSERT_EQ(server.registerDevice("till-1"), "1");
    sellTwoBills(server.apiBase());
    signIn("manager@demo.quorvel.example");
    controller.start();
    ASSERT_TRUE(settled());
    ASSERT_EQ(controller.state(), QStringLiteral("ready")) << controller.error().toStdString();
    EXPECT_EQ(controller.period(), QDateTime::currentDateTime().date().toString(QStringLiteral("MM/yyyy")));
    // The current month is the latest one on offer; going back a month below makes the next one
    // available again.
    EXPECT_FALSE(controller.canGoNext());

    // Two abbreviated invoices, the first replaced by the full one: two bills counted.
    ASSERT_EQ(controller.rows()->rowCount(), 3);
    // Rows 0 and 1 are the abbreviated invoices and row 2 is the full one. The replaced invoice
    // stays in the list but is left out of the count and the sums.
    const QVariantMap replaced = controller.rows()->get(0);
    EXPECT_EQ(replaced[QStringLiteral("number")], QStringLiteral("1-000001"));
    EXPECT_EQ(replaced[QStringLiteral("counted")], false);
    EXPECT_EQ(replaced[QStringLiteral("note")], QStringLiteral("Replaced by F1-000001"));
    const QVariantMap full = controller.rows()->get(2);
    EXPECT_EQ(full[QStringLiteral("number")], QStringLiteral("F1-000001"));
    EXPECT_EQ(full[QStringLiteral("buyer")], QStringLiteral("บริษัท ลูกค้า จำกัด (0994000165510 Branch 00001)"));
    EXPECT_EQ(full[QStringLiteral("total")], QStringLiteral("107.00"));
    EXPECT_EQ(controller.count(), 2);
    // 107 + 53 = 160, with the first sale taken once, through its full invoice. The VAT is 160 × 7
    // / 107 = 10.47, which leaves 149.53 before tax.
    EXPECT_EQ(controller.sumTotal(), QStringLiteral("160.00"));
    EXPECT_EQ(controller.sumVat(), QStringLiteral("10.47"));
    EXPECT_EQ(controller.sumBeforeVat(), QStringLiteral("149.53"));

    // The export goes to the documents folder by default, or to the file typed in.
    EXPECT_TRUE(controller.exportPath().endsWith(
        QStringLiteral("sales-tax-") +
        QDateTime::currentDateTime().date().toString(QStringLiteral("yyyy-MM")) + QStringLiteral(".csv")));
    // The exports folder does not exist yet, so a successful export also shows that missing
    // folders are created.
    const QString path = dir.filePath(QStringLiteral("exports/tax.csv"));
    controller.setExportPath(path);
    ASSERT_TRUE(controller.exportCsv());
    EXPECT_EQ(controller.exportedTo(), path);
    QFile csv(path);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(csv.readAll());
    EXPECT_EQ(text.count(QStringLiteral("\r\n")), 5);  // header, three invoices, sums
    // The closing line of the file has to carry the same sums and count as the screen.
    EXPECT_TRUE(text.contains(QStringLiteral(",149.53,10.47,160.00,counted: 2\r\n"))) << text.toStdString();
    // Nothing can be created under /proc, even by root, so this export has to report failure.
    controller.setExportPath(QStringLiteral("/proc/no-such-folder/tax.csv"));
    EXPECT_FALSE(controller.exportCsv());

    // Printed on the virtual printer, the receipt printer.
    VirtualPrinter printer;
    const int port = printer.port();
    ASSERT_GT(port, 0);
    // The printer is placed straight into the client's session, at the loopback port where the
    // virtual printer listens, and is marked as the one for receipts.
    PosPrinter till;
    till.name = "Till";
    till.ip = "127.0.0.1";
    till.port = port;
    till.printReceipt = true;
    till.connect = true;
    till.status = 1;
    setSessionPrinters(client->session(), {till});
    EXPECT_TRUE(run(controller.runPrint()));
    // The job is waited for separately, since the printer receives it on its own side and may
    // finish after runPrint returns.
    ASSERT_TRUE(spinUntil([&] { return printer.jobs() == 1; }, 10000));
    const QString slip = printer.text(1);
    // The slip's title is expected in Thai although the screen language is English.
    EXPECT_TRUE(slip.contains(QStringLiteral("รายงานภาษีขาย"))) << slip.toStdString();
    EXPECT_TRUE(slip.contains(QStringLiteral("F1-000001"))) << slip.toStdString();
    EXPECT_TRUE(slip.contains(QStringLiteral("160.00"))) << slip.toStdString();

    // The month before has no invoice.
    controller.previousMonth();
    // A month without invoices has to end as empty, not failed, and the three rows of the month
    // before must be gone.
    ASSERT_TRUE(settled());
    EXPECT_EQ(controller.state(), QStringLiteral("empty"));
    EXPECT_EQ(controller.rows()->rowCount(), 0);
    EXPECT_TRUE(controller.canGoNext());
}

// The role is refused twice over: allowed() is already false after sign-in, and a start made
// anyway ends as failed with no rows, which keeps a refusal apart from an empty month.
TEST_F(SalesTaxReportControllerTest, ACashierIsNotShownIt) {
    signIn("cashier@demo.quorvel.example");
    EXPECT_FALSE(controller.allowed());
    controller.start();
    ASSERT_TRUE(settled());
    EXPECT_EQ(controller.state(), QStringLiteral("failed"));
    EXPECT_EQ(controller.rows()->rowCount(), 0);
}

}  // namespace
}  // namespace pos::test
