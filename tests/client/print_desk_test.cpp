// The print desk: one set of links for every document of the device, and the answers the
// screens read ("is there a printer for this", "was it taken").
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include "client/printing/print_desk.h"
#include "client/session.h"
#include "core/escpos_decoder.h"
#include "support/client_fixture.h"
#include "support/printer_fakes.h"

namespace pos {
namespace {

using test::closedPort;
using test::FakeChannel;
using test::FakeLink;
using test::FakeSpooler;
using test::networkPrinter;
using test::Sink;

PosPrinter bluetoothPrinter(const char* address, bool receipt = true, bool ticket = true) {
    PosPrinter p;
    p.name = "BT58";
    p.ip = address;
    p.type = kPrinterBluetooth;
    p.printReceipt = receipt;
    p.printTicket = ticket;
    return p;
}

Order teaOrder() {
    Order order = Order::init(12, ShopTable{.id = 4, .name = "T4"}, "Hall");
    CartItem line;
    line.id = 1;
    line.name = line.labelname = "Tea";
    line.qty = 1;
    line.price = 40;
    order.items.push_back(line);
    return order;
}

class PrintDeskTest : public ::testing::Test {
protected:
    PrintDeskTest()
        : desk(
              client->session(), [this] { return client.now; }, &channel, &link, &spooler) {
        client.openShop(7);
    }
    void save(const std::vector<PosPrinter>& printers) { setSessionPrinters(client->session(), printers); }
    // Lets the started Bluetooth sends (which the fake link answers at once) run to their end.
    void settle() {
        for (int i = 0; i < 50; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    test::TestClient client;
    FakeChannel channel;
    FakeLink link;
    FakeSpooler spooler;
    PrintDesk desk;
};

TEST_F(PrintDeskTest, HasAPrinterForEachRole) {
    struct Case {
        const char* name;
        std::vector<PosPrinter> printers;
        bool any, receipt, ticket;
    };
    const Case cases[] = {
        {"none saved", {}, false, false, false},
        {"a receipt printer", {networkPrinter(9100, true, false)}, true, true, false},
        {"a kitchen printer", {networkPrinter(9100, false, true)}, true, false, true},
        {"one of each",
         {networkPrinter(9100, false, true), bluetoothPrinter("01:02", true, false)},
         true,
         true,
         true},
        {"a printer for nothing", {networkPrinter(9100, false, false)}, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        save(c.printers);
        EXPECT_EQ(desk.hasPrinter(), c.any);
        EXPECT_EQ(desk.hasPrinter(PrinterRole::receipt), c.receipt);
        EXPECT_EQ(desk.hasPrinter(PrinterRole::ticket), c.ticket);
    }
    // An entry the settings list holds but that does not read still makes the list non-empty.
    client->session().setGlobalPrinter({Json{{"port", "x"}}});
    EXPECT_TRUE(desk.hasPrinter());
    EXPECT_FALSE(desk.hasPrinter(PrinterRole::receipt));
}

TEST_F(PrintDeskTest, TakenWhenSomePrinterTookIt) {
    Sink sink;
    PosPrinter spooled;
    spooled.name = "EPSON TM-T82";
    spooled.type = kPrinterUsb;
    spooled.printReceipt = true;
    struct Case {
        const char* name;
        std::vector<PosPrinter> printers;
        bool taken;
        std::size_t jobsAtTheSink;  // so far
    };
    const Case cases[] = {
        {"no printer", {}, false, 0},
        {"a printer that refuses", {networkPrinter(closedPort())}, false, 0},
        {"one refuses, one takes", {networkPrinter(closedPort()), networkPrinter(sink.port())}, true, 1},
        {"only kitchen printers", {networkPrinter(sink.port(), false, true)}, false, 1},
        {"Bluetooth reports on screen later", {bluetoothPrinter("01:02")}, true, 1},
        {"the spooler reports to the log", {spooled}, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        save(c.printers);
        EXPECT_EQ(QCoro::waitFor(desk.printReceipt(teaOrder())), c.taken);
        settle();
        EXPECT_TRUE(sink.waitForJobs(c.jobsAtTheSink));
    }
    EXPECT_EQ(spooler.jobs.size(), 1u);
    // A document that cannot be built for a printer is skipped there and goes to the others.
    save({networkPrinter(sink.port()), networkPrinter(sink.port())});
    int built = 0;
    const bool taken = QCoro::waitFor(desk.print(
        PrinterRole::any,
        [&](const PosPrinter&, const SlipContext&) -> Bytes {
            if (built++ == 0) throw Error("no picture");
            return {'o', 'k', '\n'};
        },
        1, "test slip"));
    EXPECT_TRUE(taken);
    EXPECT_EQ(built, 2);
    ASSERT_TRUE(sink.waitForJobs(2));
    EXPECT_EQ(sink.jobs.back(), QByteArray("ok\n"));
}

TEST_F(PrintDeskTest, EveryDocumentGoesOverTheOneLink) {
    save({bluetoothPrinter("01:02", true, true)});
    EXPECT_TRUE(QCoro::waitFor(desk.printTicket(teaOrder(), teaOrder().items)));
    settle();
    EXPECT_TRUE(QCoro::waitFor(desk.printReceipt(teaOrder(), 2)));
    settle();
    EXPECT_TRUE(QCoro::waitFor(desk.printQr("https://example.com/pay")));
    settle();
    // Connected once; the ticket, two receipts and the QR each behind a new line.
    EXPECT_EQ(link.connects, (std::vector<QString>{QStringLiteral("BT58@01:02")}));
    ASSERT_EQ(link.writes.size(), 8u);
    const auto text = [](const QByteArray& b) {
        return decodedText(
            decodeEscPos(reinterpret_cast<const std::uint8_t*>(b.constData()), std::size_t(b.size())));
    };
    EXPECT_NE(text(link.writes[1]).find("1. Tea"), std::string::npos);
    EXPECT_NE(text(link.writes[3]).find("NOT A TAX INVOICE"), std::string::npos);
    EXPECT_EQ(link.writes[3], link.writes[5]);
    EXPECT_NE(text(link.writes[7]).find("[QR https://example.com/pay]"), std::string::npos);

    // Another Bluetooth printer: the link leaves the first one for it.
    save({bluetoothPrinter("0A:0B")});
    EXPECT_TRUE(QCoro::waitFor(desk.printSummary(SummaryInput{})));
    settle();
    EXPECT_EQ(link.connects.back(), QStringLiteral("BT58@0A:0B"));
    EXPECT_EQ(link.connects.size(), 2u);
}

// A paid, closed tea: one close, logged by the till.
Order paidTea(std::int64_t closedAt) {
    Order o = teaOrder();
    o.status = "close";
    o.invoiceNo = "1-000007";
    OrderPayment p;
    p.method = "Cash";
    p.recvAmount = 40;
    p.closepay = "normal";
    o.payment = {p};
    User cashier;
    cashier.id = 3;
    cashier.name = "Nok";
    o.logs.push_back(OrderLog{cashier, "closed", closedAt, "till-A"});
    return o;
}

// One original per sale: of two receipts the second is a copy, so is every later print of the
// same close (under the server's id by then); another sale has its own original, an unpaid bill
// is never a copy, and an original no printer took is still owed.
TEST_F(PrintDeskTest, ASaleHasOneOriginalReceipt) {
    const auto text = [](const QByteArray& b) {
        return decodedText(
            decodeEscPos(reinterpret_cast<const std::uint8_t*>(b.constData()), std::size_t(b.size())));
    };
    const auto isCopy = [&](const QByteArray& b) { return text(b).find("COPY") != std::string::npos; };
    Order uploaded = paidTea(1700000000000);
    uploaded.id = 4412;
    Order refused = paidTea(1700000500000);
    const struct {
        const char* name;
        Order order;
        int copies;
        std::vector<bool> copyMarks;  // of the receipts printed, in order
    } cases[] = {
        {"a sale's two receipts", paidTea(1700000000000), 2, {false, true}},
        {"the same sale printed again", paidTea(1700000000000), 1, {true}},
        {"the same close under the server's id", uploaded, 1, {true}},
        {"another sale", paidTea(1700000300000), 1, {false}},
        {"a bill not paid yet", teaOrder(), 2, {false, false}},
    };
    save({bluetoothPrinter("01:02")});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        link.writes.clear();
        EXPECT_TRUE(QCoro::waitFor(desk.printReceipt(c.order, c.copies)));
        settle();
        std::vector<bool> marks;
        for (const QByteArray& w : link.writes)
            if (text(w).find("Tea") != std::string::npos) marks.push_back(isCopy(w));
        EXPECT_EQ(marks, c.copyMarks);
    }
    // No printer took the original: the next print is the original.
    Sink sink;
    save({networkPrinter(closedPort())});
    EXPECT_FALSE(QCoro::waitFor(desk.printReceipt(refused, 1)));
    save({networkPrinter(sink.port())});
    EXPECT_TRUE(QCoro::waitFor(desk.printReceipt(refused, 2)));
    ASSERT_TRUE(sink.waitForJobs(2));
    EXPECT_FALSE(isCopy(sink.jobs[0]));
    EXPECT_TRUE(isCopy(sink.jobs[1]));
}

TEST_F(PrintDeskTest, DocumentsStartedTogetherDoNotInterleaveOnTheLink) {
    link.writeDelayMs = 30;
    save({bluetoothPrinter("01:02")});
    desk.transport().sendByte(bluetoothPrinter("01:02"), {'A', '\n'}, 2);
    desk.transport().sendByte(bluetoothPrinter("01:02"), {'B', '\n'}, 1);
    QElapsedTimer waited;
    waited.start();
    while (link.writes.size() < 6 && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    EXPECT_EQ(link.writes, (std::vector<QByteArray>{"\n", "A\n", "\n", "A\n", "\n", "B\n"}));
    EXPECT_EQ(link.connects.size(), 1u);
}

TEST_F(PrintDeskTest, TestPrintUsesAFreshConnection) {
    link.connected = true;  // left open by the receipts
    EXPECT_TRUE(QCoro::waitFor(desk.transport().sendBluetoothFresh(bluetoothPrinter("01:02"), {'T', '\n'})));
    EXPECT_EQ(link.connects.size(), 1u);  // connected again, for this test
    EXPECT_FALSE(link.connected);         // and closed after it
    EXPECT_EQ(link.writes.back(), QByteArray("T\n"));

    link.canConnect = false;
    EXPECT_FALSE(QCoro::waitFor(desk.transport().sendBluetoothFresh(bluetoothPrinter("01:02"), {'T', '\n'})));
}

TEST_F(PrintDeskTest, DrawersAndSingleSends) {
    Sink sink;
    PosPrinter drawer = networkPrinter(sink.port());
    drawer.openDrawer = true;
    PosPrinter vantor;
    vantor.name = kVantorUsbPrinter;
    vantor.type = kPrinterUsb;
    vantor.openDrawer = true;
    save({drawer, networkPrinter(closedPort()), vantor});
    desk.openDrawers();
    ASSERT_TRUE(sink.waitForJobs(1));
    EXPECT_EQ(sink.jobs[0], QByteArray::fromHex("1b70303330"));
    for (int i = 0; i < 50 && channel.drawers == 0; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(channel.drawers, 1);

    EXPECT_TRUE(QCoro::waitFor(desk.send(vantor, {'x'})));
    EXPECT_FALSE(QCoro::waitFor(desk.send(networkPrinter(closedPort()), {'x'})));
    EXPECT_EQ(channel.printed.size(), 1u);
}

}  // namespace
}  // namespace pos
