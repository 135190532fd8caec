// Printer transports and dispatch against a local TCP sink and fake device links.
#include <chrono>
#include <map>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include "client/pref_store.h"
#include "client/printing/device_channels.h"
#include "client/printing/print_images.h"
#include "client/printing/printer_discovery.h"
#include "client/printing/printer_dispatch.h"
#include "client/session.h"
#include "core/escpos_decoder.h"
#include "support/client_fixture.h"
#include "support/printer_fakes.h"

#if __has_include(<cups/cups.h>)
#include "client/printing/cups_library.h"
#endif

namespace pos {
namespace {

using test::closedPort;
using test::FakeChannel;
using test::FakeLink;
using test::FakeSpooler;
using test::networkPrinter;
using test::Sink;

// Same six bytes as the literal "\x1Bt\x1Ahi\n" that the tests compare against, since 26 is 0x1A.
// A hex escape in a string takes in every hex digit after it, so a document text starting with a
// digit or a to f would need the literal split there.
const Bytes kDoc = {0x1B, 0x74, 26, 'h', 'i', 0x0A};

TEST(PrinterTransport, NetworkCopiesAreSeparateConnections) {
    for (int copies : {0, 1, 2}) {
        SCOPED_TRACE(copies);
        Sink sink;
        // The transport is given no native channel, link or spooler here, so the network route has
        // to work without them.
        PrinterTransport t(nullptr, nullptr, nullptr);
        const auto results = QCoro::waitFor(t.sendByte(networkPrinter(sink.port()), kDoc, copies));
        // Count and value, so two copies expect {true, true} and zero copies expect an empty list
        // with no connection made.
        EXPECT_EQ(results, std::vector<bool>(std::size_t(copies), true));
        sink.waitForJobs(std::size_t(copies));
        // One more turn of the event loop gives a surplus connection the chance to show up before
        // the exact count is checked.
        QCoreApplication::processEvents();
        ASSERT_EQ(sink.jobs.size(), std::size_t(copies));
        for (const auto& j : sink.jobs) EXPECT_EQ(j, QByteArray("\x1Bt\x1Ahi\n"));
    }
}

TEST(PrinterTransport, RefusedCopyIsFalseAndTheNextIsStillTried) {
    PrinterTransport t(nullptr, nullptr, nullptr);
    QElapsedTimer timer;
    timer.start();
    // One result per copy: two entries prove that the first refusal did not end the loop over the
    // copies.
    EXPECT_EQ(QCoro::waitFor(t.sendByte(networkPrinter(closedPort()), kDoc, 2)),
              (std::vector<bool>{false, false}));
    EXPECT_LT(timer.elapsed(), 1000);  // refused at once, not after the connect time-out
}

TEST(PrinterTransport, UsbGoesToTheNativeChannelOrTheSpooler) {
    FakeChannel channel;
    FakeSpooler spooler;
    PrinterTransport t(&channel, nullptr, &spooler);
    PosPrinter vantor;
    vantor.name = kVantorUsbPrinter;
    vantor.type = kPrinterUsb;
    EXPECT_EQ(QCoro::waitFor(t.sendByte(vantor, kDoc, 2)), (std::vector<bool>{true, true}));
    EXPECT_EQ(channel.printed.size(), 2u);
    channel.answer = QStringLiteral("paper out");
    // The channel answers with a text, and this one makes the copy false. That differs from a
    // channel that throws, which leaves no entry at all.
    EXPECT_EQ(QCoro::waitFor(t.sendByte(vantor, kDoc, 1)), (std::vector<bool>{false}));
    // A failing channel is logged and the next copy is still tried; no result for it.
    channel.fail = true;
    EXPECT_TRUE(QCoro::waitFor(t.sendByte(vantor, kDoc, 2)).empty());
    // 2 + 1 + 2 calls: the fake also records the refused and the failing ones, so five shows that
    // the second copy was attempted after the first one failed.
    EXPECT_EQ(channel.printed.size(), 5u);

    PosPrinter spooled;
    spooled.name = "EPSON TM-T82";
    spooled.type = kPrinterUsb;
    // Spooled copies add nothing to the results, so an empty list says nothing about success here;
    // the jobs have to be counted at the spooler.
    EXPECT_TRUE(QCoro::waitFor(t.sendByte(spooled, kDoc, 2)).empty());
    ASSERT_EQ(spooler.jobs.size(), 2u);
    EXPECT_EQ(spooler.jobs[0].first, QStringLiteral("EPSON TM-T82"));

    // Without a spooler (a system without one) nothing is printed and nothing fails.
    PrinterTransport bare(nullptr, nullptr, nullptr);
    EXPECT_TRUE(QCoro::waitFor(bare.sendByte(spooled, kDoc, 1)).empty());
    PosPrinter other;
    other.type = 7;
    // A type that no route handles gives an empty list, even though this transport has both a
    // channel and a spooler.
    EXPECT_TRUE(QCoro::waitFor(t.sendByte(other, kDoc, 1)).empty());
}

TEST(PrinterTransport, DesktopHasNoNativeChannel) {
    UnsupportedNativeChannel channel;
    // Awaited inside a coroutine, as the transport does.
    auto refuses = [](QCoro::Task<QString> call) -> QCoro::Task<bool> {
        try {
            // The error has to come out of the await. The channel call itself is evaluated by the
            // caller, outside this try, so a channel that threw before returning its task would
            // escape the catch.
            co_await std::move(call);
        } catch (const Error&) {
            co_return true;
        }
        co_return false;
    };
    // The task is moved into the coroutine's own parameter, which keeps it alive until it is
    // awaited.
    EXPECT_TRUE(QCoro::waitFor(refuses(channel.print("x"))));
    EXPECT_TRUE(QCoro::waitFor(refuses(channel.openDrawer())));
    EXPECT_TRUE(QCoro::waitFor(refuses(channel.connectUsb())));
}

// Bluetooth results reach the user through the message callback, because the send is started and
// its list comes back empty. Each case therefore checks the link and the callback instead of the
// returned value.
TEST(PrinterTransport, BluetoothConnectsWhenNeededAndReportsOnScreen) {
    struct Case {
        const char* name;
        bool connected, canConnect, throws;
        // Attempts, whether or not they succeed: a failed connect still counts as 1, and the
        // second copy does not add another.
        int connects;
        std::size_t writes;
        QString message;
    };
    // Two copies of a line feed followed by the document make 4 writes. An open link needs no
    // connect, and a failed one leaves 0 writes.
    const Case cases[] = {
        {"already connected", true, true, false, 0, 4, {}},
        {"connects first", false, true, false, 1, 4, {}},
        {"cannot connect", false, false, false, 1, 0, QStringLiteral("Printer Error Connection Failed")},
        {"connect raises", false, true, true, 1, 0, QStringLiteral("Printer Error")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeLink link;
        link.connected = c.connected;
        link.canConnect = c.canConnect;
        link.throws = c.throws;
        QString shown;
        int duration = 0;
        // The callback holds references to the two locals above, which are declared before the
        // transport and so outlive it.
        PrinterTransport t(nullptr, &link, nullptr, [&](const QString& text, int ms) {
            shown = text;
            duration = ms;
        });
        PosPrinter p;
        p.name = "BT58";
        p.ip = "00:11:22:33:44:55";
        p.type = kPrinterBluetooth;
        EXPECT_TRUE(QCoro::waitFor(t.sendByte(p, kDoc, 2)).empty());  // started, not awaited
        // The fake link answers at once, so one pass of the event loop is enough for the started
        // send to finish.
        QCoreApplication::processEvents();
        EXPECT_EQ(int(link.connects.size()), c.connects);
        ASSERT_EQ(link.writes.size(), c.writes);
        if (c.writes) {
            EXPECT_EQ(link.writes[0], QByteArray("\n"));
            EXPECT_EQ(link.writes[1], QByteArray("\x1Bt\x1Ahi\n"));
        }
        EXPECT_EQ(shown, c.message);
        // The duration stays 0 when the callback was not called, so this also catches a message
        // shown with an empty text.
        EXPECT_EQ(duration, c.message.isEmpty() ? 0 : 5000);
    }
}

TEST(PrinterTransport, DrawerPulse) {
    Sink sink;
    FakeChannel channel;
    PrinterTransport t(&channel, nullptr, nullptr);
    // Pointing at a closed port means a pulse sent by mistake would be refused and turn the result
    // false.
    PosPrinter off = networkPrinter(closedPort());
    EXPECT_TRUE(QCoro::waitFor(t.openDrawer(off)));  // flag off: true without sending

    PosPrinter bt = networkPrinter(sink.port());
    bt.type = kPrinterBluetooth;  // the pulse goes over TCP whatever the type
    bt.openDrawer = true;
    PosPrinter vantor;
    vantor.name = kVantorUsbPrinter;
    vantor.openDrawer = true;
    PosPrinter refused = networkPrinter(closedPort());
    refused.openDrawer = true;
    // Four printers give three results, so an index in the list cannot be used to find its
    // printer. The last entry is false for the refused one, which did not stop the others.
    EXPECT_EQ(QCoro::waitFor(t.openDrawers({off, bt, vantor, refused})),
              (std::vector<bool>{true, true, false}));
    ASSERT_TRUE(sink.waitForJobs(1));
    EXPECT_EQ(sink.jobs[0], QByteArray::fromHex("1b70303330"));
    EXPECT_EQ(channel.drawers, 1);
}

TEST(PrinterDispatch, EachDocumentGoesToThePrintersThatTakeIt) {
    // One sink per role, so the port a job arrives at tells which printer was chosen.
    Sink receipts, tickets;
    test::TestClient client;
    client.openShop(7);
    const SlipContext ctx = slipContext(client->session(), client.now);
    PrinterTransport t(nullptr, nullptr, nullptr);
    const std::vector<PosPrinter> printers = {networkPrinter(receipts.port(), true, false),
                                              networkPrinter(tickets.port(), false, true)};
    Order order = Order::init(12, ShopTable{.id = 4, .name = "T4"}, "Hall");
    CartItem line;
    line.id = 1;
    line.name = line.labelname = "Tea";
    line.qty = 1;
    line.price = 40;
    order.items.push_back(line);

    // One task per chosen printer, each giving one flag per copy. Waiting for a document before
    // starting the next keeps the job order fixed, which the indexes below rely on.
    auto wait = [](PrintSends sends) {
        std::vector<std::vector<bool>> out;
        for (auto& s : sends) out.push_back(QCoro::waitFor(std::move(s)));
        return out;
    };
    EXPECT_EQ(wait(printReceipt(t, printers, order, 2, ctx)), (std::vector<std::vector<bool>>{{true, true}}));
    EXPECT_EQ(wait(printTicket(t, printers, order, order.items, ctx)),
              (std::vector<std::vector<bool>>{{true}}));
    // The QR and the summary ignore the roles and go to both printers, hence two tasks each.
    EXPECT_EQ(wait(printQr(t, printers, "https://example.com/pay", ctx)).size(), 2u);
    EXPECT_EQ(wait(printSummary(t, printers, SummaryInput{}, ctx)).size(), 2u);
    // Two receipts, the QR and the summary make 4; one ticket, the QR and the summary make 3. So
    // receipts.jobs[2] is the QR and tickets.jobs[2] the summary.
    ASSERT_TRUE(receipts.waitForJobs(4));
    ASSERT_TRUE(tickets.waitForJobs(3));
    const auto text = [](const QByteArray& b) {
        return decodedText(
            decodeEscPos(reinterpret_cast<const std::uint8_t*>(b.constData()), std::size_t(b.size())));
    };
    EXPECT_NE(text(receipts.jobs[0]).find("NOT A TAX INVOICE"), std::string::npos);
    EXPECT_EQ(receipts.jobs[0], receipts.jobs[1]);
    EXPECT_NE(text(tickets.jobs[0]).find("1. Tea"), std::string::npos);
    EXPECT_NE(text(receipts.jobs[2]).find("[QR https://example.com/pay]"), std::string::npos);
    EXPECT_NE(text(tickets.jobs[2]).find("Summary"), std::string::npos);
    // No printers: nothing is built or sent.
    EXPECT_TRUE(printReceipt(t, {}, order, 1, ctx).empty());
}

TEST(PrinterDispatch, SavedListAndSessionCopy) {
    test::TestClient client;
    PrefStore& prefs = client->prefs();
    EXPECT_TRUE(loadPrinterFromPref(prefs).empty());  // nothing saved yet
    // Two printers on one address, one port each.
    std::vector<PosPrinter> list = {networkPrinter(9100), networkPrinter(9101)};
    list[1].paperSize = 1;
    saveToPref(prefs, list);
    EXPECT_EQ(loadPrinterFromPref(prefs), list);
    setSessionPrinters(client->session(), list);
    // An edit finds its printer by type, address and port together. Both entries share the
    // address, so without the port it could change the wrong one.
    EXPECT_TRUE(editKey(client->session(), prefs, list[1].address(), "charLen", 32));
    // False reports that nothing was changed: here for a key this edit does not accept, below for
    // port 9102, which no saved printer has.
    EXPECT_FALSE(editKey(client->session(), prefs, list[1].address(), "name", 1));
    EXPECT_FALSE(editKey(client->session(), prefs, {kPrinterNetwork, list[1].ip, 9102}, "charLen", 1));
    // The edit has to reach both the session and the saved list, and leave the first printer at
    // its 48 characters.
    for (const auto& now : {sessionPrinters(client->session()), loadPrinterFromPref(prefs)}) {
        ASSERT_EQ(now.size(), 2u);
        EXPECT_EQ(now[1].charLen, 32);
        EXPECT_EQ(now[0].charLen, 48);
    }
    // A broken saved list keeps the printers before the fault.
    prefs.saveToPref(QStringLiteral("printer"), QStringLiteral(R"([{"ip":"a"},{"port":"x"}])"));
    // The first entry lacks most fields and still loads, while the second has a port that is not a
    // number and ends the reading without an error.
    ASSERT_EQ(loadPrinterFromPref(prefs).size(), 1u);
}

TEST(PrintImages, TransparentIsPaperAndDarkPrints) {
    QImage img(4, 1, QImage::Format_ARGB32);
    img.setPixel(0, 0, qRgba(0, 0, 0, 255));
    img.setPixel(1, 0, qRgba(0, 0, 0, 0));
    img.setPixel(2, 0, qRgba(255, 255, 255, 255));
    img.setPixel(3, 0, qRgba(100, 100, 100, 255));
    const GreyImage g = toGreyImage(img);
    ASSERT_EQ(g.width, 4);
    // Pixels 0 and 1 have the same black colour and differ in alpha alone, so the transparent one
    // turning 255 proves that alpha is taken into account.
    EXPECT_EQ(g.pixels[0], 0);
    EXPECT_EQ(g.pixels[1], 255);
    EXPECT_EQ(g.pixels[2], 255);
    // Bounded and not exact, so the test does not depend on how the grey value is rounded.
    EXPECT_LT(g.pixels[3], 128);
    // Unreadable data and a missing file both give an empty image and no exception, so callers
    // have to check for empty.
    EXPECT_TRUE(greyImageFromBase64("not base64 !!").empty());
    EXPECT_TRUE(loadGreyImage(QStringLiteral("/nonexistent.png")).empty());
    // A folder without pictures keeps the built-in drawings.
    EXPECT_EQ(loadSlipAssets(QStringLiteral("/nonexistent")).crestGray, builtInSlipAssets().crestGray);
}


#if __has_include(<cups/cups.h>)
// The spooler's library is loaded by name when first needed: a wrong name or a missing function
// would leave every spooler printer silent with nothing at build time to say so.
TEST(CupsSpooler, ItsLibraryLoadsWithEveryFunctionAndAJobWithoutAQueueFails) {
    const CupsLibrary* cups = CupsLibrary::get();
    ASSERT_NE(cups, nullptr);
    EXPECT_EQ(CupsLibrary::get(), cups);  // loaded once
    // On a machine with no printers the list may be empty, and then this loop checks nothing and
    // still passes.
    for (const QString& name : spoolerPrinterNames()) EXPECT_FALSE(name.isEmpty());
    // No queue by that name (and here no print service): refused, not reported as printed.
    EXPECT_FALSE(systemRawSpooler()->printDirect("\x1b@", QStringLiteral("qpos-no-such-queue")));
}
#endif

}  // namespace
}  // namespace pos
