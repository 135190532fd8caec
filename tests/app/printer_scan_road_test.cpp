// The network printer scan against real listeners on loopback addresses: two virtual printers
// that answer the name request, and a listener that accepts and stays silent. The printer
// settings view model scans "127.0.0" through the client's scanner. Then two virtual printers
// on one address with a port each, as a print server with two ports serves them.
#include <gtest/gtest.h>

#include <QTcpServer>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <tuple>

#include "app/common/app_localizations.h"
#include "app/printers/printer_setting_controller.h"
#include "client/printing/printer_dispatch.h"
#include "client/printing/printer_scan.h"
#include "support/fake_printer_setup.h"
#include "support/loopback_printer.h"
#include "support/wait.h"

namespace pos::test {

// Binds port 0 on the first host so that the system picks a port, then tries that number on every
// host, for up to 20 rounds. Gives 0 if the first host can't be bound or no picked port was free
// on all of them. The list must not be empty, and the port is not held on return: the caller binds
// it.
int freeLoopbackPort(const QStringList& hosts) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        QTcpServer probe;
        if (!probe.listen(QHostAddress(hosts.first()), 0)) return 0;
        const quint16 port = probe.serverPort();
        // The probe lets go of the port first, because the loop binds it again on this same host.
        probe.close();
        bool all = true;
        for (const QString& h : hosts) {
            QTcpServer s;
            // After one refusal the remaining hosts are not tried; s closes at the end of each
            // turn.
            all = all && s.listen(QHostAddress(h), port);
        }
        if (all) return port;
    }
    return 0;
}

namespace {

// The in-memory service with the client's real subnet scanner.
class LoopbackScan : public FakePrinterSetup {
public:
    // Hands the view model's scan to scanSubnet, so real sockets are tried while the saved list
    // stays in memory.
    QCoro::Task<void> scanNetwork(QString subnet, int port, std::function<void(QString, QString)> found,
                                  std::function<void(int)> tried) override {
        co_await scanSubnet(subnet, quint16(port), std::move(found), std::move(tried));
    }
};

// The settings screen's view model in the network view, over the loopback scan.
struct NetworkView {
    NetworkView() {
        vm.setProperty("shell", QVariant::fromValue(&shell));
        vm.setProperty("service", QVariant::fromValue(static_cast<PrinterSetupService*>(&service)));
        vm.setProperty("busyMs", 0);
    }
    LoopbackScan service;
    AppLocalizations loc{QStringLiteral(QPOS_APP_SOURCE_DIR "/common/assets/lang")};
    AppShell shell{&loc};
    PrinterSettingController vm;
};

// The two virtual printers and the silent listener on one port of 127.0.0.2, .3 and .4 (the scan
// tries one port on every host). The port is free when it is chosen, but its probe sockets close
// before the listeners bind it, and a test running beside this one (on a busy machine, many do)
// can take it in between: then every listener goes and a fresh port is tried.
struct ScanHosts {
    int port = 0;
    std::unique_ptr<QTcpServer> silent;  // accepts (the kernel does) and never answers
    std::unique_ptr<LoopbackPrinter> kitchen;
    std::unique_ptr<LoopbackPrinter> bar;
};

std::optional<ScanHosts> listenOnOnePort() {
    for (int attempt = 0; attempt < 10; ++attempt) {
        ScanHosts h;
        h.port = freeLoopbackPort({"127.0.0.2", "127.0.0.3", "127.0.0.4"});
        if (h.port <= 0) continue;
        h.silent = std::make_unique<QTcpServer>();
        if (!h.silent->listen(QHostAddress(QStringLiteral("127.0.0.4")), quint16(h.port))) continue;
        h.kitchen = std::make_unique<LoopbackPrinter>(QStringLiteral("127.0.0.2"), h.port,
                                                      QStringLiteral("Kitchen VP"));
        if (!h.kitchen->ready()) continue;
        h.bar = std::make_unique<LoopbackPrinter>(QStringLiteral("127.0.0.3"), h.port,
                                                  QStringLiteral("Bar VP-80"));
        if (!h.bar->ready()) continue;
        return h;
    }
    return std::nullopt;
}

// A virtual printer on a fresh port of `host`, on another one when something took the port
// chosen before the printer bound it (as above). Null when none could be had.
std::unique_ptr<LoopbackPrinter> listenOnFreshPort(const QString& host, const QString& name, int& port) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        port = freeLoopbackPort({host});
        if (port <= 0) continue;
        auto printer = std::make_unique<LoopbackPrinter>(host, port, name);
        if (printer->ready()) return printer;
    }
    return nullptr;
}

TEST(PrinterScanRoad, FindsTheVirtualPrintersByNameAndNotTheSilentListener) {
    std::optional<ScanHosts> hosts = listenOnOnePort();
    ASSERT_TRUE(hosts);
    const int port = hosts->port;
    ASSERT_GT(port, 0);
    LoopbackPrinter& kitchen = *hosts->kitchen;
    LoopbackPrinter& bar = *hosts->bar;
    ASSERT_TRUE(kitchen.ready());
    ASSERT_TRUE(bar.ready());

    NetworkView screen;
    LoopbackScan& service = screen.service;
    PrinterSettingController& vm = screen.vm;
    PosPrinter gone;
    gone.name = "Old kitchen";
    gone.ip = "127.0.0.9";
    gone.port = port;
    gone.printTicket = true;
    service.saved = {gone};
    vm.chooseType(1);
    vm.setProperty("scanAddress", QStringLiteral("127.0.0.1"));
    vm.setPortText(QString::number(port));
    runTask(vm.runScan());

    EXPECT_EQ(vm.tried(), 255);
    const auto& shown = vm.shownPrinters();
    const auto at = [&](const char* ip) { return PosPrinters::indexOf(shown, {kPrinterNetwork, ip, port}); };
    ASSERT_GE(at("127.0.0.2"), 0);
    ASSERT_GE(at("127.0.0.3"), 0);
    EXPECT_EQ(shown[std::size_t(at("127.0.0.2"))].name, "Kitchen VP");
    EXPECT_EQ(shown[std::size_t(at("127.0.0.3"))].name, "Bar VP-80");
    EXPECT_EQ(shown[std::size_t(at("127.0.0.3"))].status, 1);
    EXPECT_EQ(shown[std::size_t(at("127.0.0.3"))].port, port);
    EXPECT_LT(at("127.0.0.4"), 0);
    ASSERT_GE(at("127.0.0.9"), 0);
    EXPECT_EQ(shown[std::size_t(at("127.0.0.9"))].status, 0);
    // The name requests made no print jobs.
    EXPECT_FALSE(kitchen.hasJob(1));
    EXPECT_FALSE(bar.hasJob(1));
}

// Till on one port and bar on the next of one address: each is its own record for the roles,
// the line width, the scan, the documents sent by role and the delete.
TEST(PrinterScanRoad, TwoPrintersOnOneAddressAreKeptEditedFoundAndDeletedApart) {
    const QString host = QStringLiteral("127.0.0.1");
    int tillPort = 0, barPort = 0;
    const auto tillVp = listenOnFreshPort(host, QStringLiteral("Till VP"), tillPort);
    ASSERT_TRUE(tillVp);
    const auto barVp = listenOnFreshPort(host, QStringLiteral("Bar VP"), barPort);  // not the till's: taken
    ASSERT_TRUE(barVp);
    LoopbackPrinter& till = *tillVp;
    LoopbackPrinter& bar = *barVp;
    const PrinterAddress tillAt{kPrinterNetwork, "127.0.0.1", tillPort};
    const PrinterAddress barAt{kPrinterNetwork, "127.0.0.1", barPort};

    NetworkView screen;
    LoopbackScan& service = screen.service;
    PrinterSettingController& vm = screen.vm;
    vm.chooseType(1);
    vm.addPrinter(QStringLiteral("Till"), host, tillPort);
    vm.addPrinter(QStringLiteral("Bar"), host, barPort);
    ASSERT_EQ(service.saved.size(), 2u);
    const auto saved = [&](const PrinterAddress& at) -> const PosPrinter& {
        const int i = PosPrinters::indexOf(service.saved, at);
        EXPECT_GE(i, 0) << at.port;
        return service.saved.at(std::size_t(std::max(i, 0)));
    };
    const auto selectBar = [&] {
        vm.select(PosPrinters::indexOf(vm.shownPrinters(), barAt));
        ASSERT_EQ(vm.current().value(QStringLiteral("name")).toString(), QStringLiteral("Bar"));
    };

    // The bar takes tickets only and a narrower line; the till keeps receipt and drawer.
    selectBar();
    vm.setRole(QStringLiteral("receipt"), false);
    vm.setRole(QStringLiteral("cash_drawer"), false);
    vm.setRole(QStringLiteral("ticket"), true);
    vm.setCharLen(32);
    EXPECT_TRUE(saved(tillAt).printReceipt && saved(tillAt).openDrawer);
    EXPECT_FALSE(saved(tillAt).printTicket);
    EXPECT_EQ(saved(tillAt).charLen, 48);
    EXPECT_TRUE(saved(barAt).printTicket);
    EXPECT_FALSE(saved(barAt).printReceipt || saved(barAt).openDrawer);
    EXPECT_EQ(saved(barAt).charLen, 32);
    // Adding the bar again selects it rather than saving a second record of it.
    vm.clearSelection();
    vm.addPrinter(QStringLiteral("Bar again"), host, barPort);
    EXPECT_EQ(service.saved.size(), 2u);
    EXPECT_EQ(vm.shownPrinters().size(), 2u);
    EXPECT_EQ(vm.current().value(QStringLiteral("name")).toString(), QStringLiteral("Bar"));

    // A scan on the bar's port credits the bar; the till was not asked on its port.
    vm.setProperty("scanAddress", host);
    vm.setPortText(QString::number(barPort));
    runTask(vm.runScan());
    EXPECT_EQ(saved(barAt).status, 1);
    EXPECT_EQ(vm.shownPrinters()[std::size_t(PosPrinters::indexOf(vm.shownPrinters(), barAt))].status, 1);
    EXPECT_EQ(vm.shownPrinters()[std::size_t(PosPrinters::indexOf(vm.shownPrinters(), tillAt))].status, 0);
    EXPECT_EQ(vm.shownPrinters().size(), 2u);

    // Documents follow the roles: the receipt reaches the till, the ticket the bar.
    PrinterTransport transport(nullptr, nullptr, nullptr);
    const auto job = [](const char* text) {
        return [text](const PosPrinter&) { return Bytes(text, text + std::strlen(text)); };
    };
    for (auto [role, at, printer] :
         {std::tuple{PrinterRole::receipt, tillAt, &till}, std::tuple{PrinterRole::ticket, barAt, &bar}}) {
        PrintSends sends = dispatch(transport, service.saved, role, 1, "job", job("road test\n"));
        ASSERT_EQ(sends.size(), 1u) << at.port;
        EXPECT_EQ(runTask(std::move(sends[0])), std::vector<bool>{true}) << at.port;
        EXPECT_TRUE(spinUntil([p = printer] { return p->hasJob(1); })) << at.port;
    }

    // The bar's main switch off and its delete leave the till as it was.
    selectBar();
    vm.setMainSwitch(false);
    EXPECT_TRUE(saved(tillAt).printReceipt && saved(tillAt).openDrawer && saved(tillAt).connect);
    selectBar();
    vm.deleteSelected();
    ASSERT_EQ(service.saved.size(), 1u);
    EXPECT_TRUE(service.saved[0].address().samePrinter(tillAt));
    EXPECT_TRUE(service.saved[0].printReceipt && service.saved[0].openDrawer);
    ASSERT_EQ(vm.shownPrinters().size(), 1u);
    EXPECT_EQ(vm.shownPrinters()[0].port, tillPort);
}

TEST(PrinterScanRoad, NameReplyAndSilentHost) {
    // The length is given because the reply ends in a zero byte: 8 bytes are the underscore, six
    // characters of name and the zero, and only the six come back.
    EXPECT_EQ(printerNameFromReply(QByteArray("_TM-T82\0", 8)), QStringLiteral("TM-T82"));
    EXPECT_EQ(printerNameFromReply(QByteArray("_", 1)), QString());
    const int port = freeLoopbackPort({"127.0.0.4"});
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress(QStringLiteral("127.0.0.4")), quint16(port)));
    // The connection succeeds but no reply comes, which gives no value, just as the refused
    // connection does below.
    EXPECT_EQ(runTask(requestPrinterName(QStringLiteral("127.0.0.4"), quint16(port), 1000, 300)),
              std::nullopt);
    // Nothing listening: refused at once.
    silent.close();
    EXPECT_EQ(runTask(requestPrinterName(QStringLiteral("127.0.0.4"), quint16(port), 1000, 300)),
              std::nullopt);
}

}  // namespace
}  // namespace pos::test
