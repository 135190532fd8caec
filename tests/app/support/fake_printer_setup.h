/*
 * Replays printer discovery and records output without touching a device. Scans and pairing answer
 * from members the test fills, while saving replaces the whole list that savedPrinters() returns.
 * Sending bytes, test prints and drawer openings each go to their own record and share one result.
 */
#pragma once

// A printer settings service in memory: the saved list, scripted scan answers, and a record of
// what was sent.

#include <map>

#include "app/printers/printer_setup_service.h"
#include "core/error.h"

namespace pos::test {

class FakePrinterSetup : public PrinterSetupService {
public:
    std::vector<PosPrinter> saved;
    // Counts calls, so saving an identical list again can still be noticed.
    int saves = 0;
    QString localIp = QStringLiteral("192.0.2.15");
    // ip -> name of the printers a network scan finds.
    std::map<QString, QString> network;
    // While empty, connectUsb() throws "unsupported".
    QString usbId;
    QStringList spooler;
    bool bluetooth = false;
    std::vector<BluetoothDevice> paired;
    QString scannedSubnet;
    int scannedPort = 0;
    std::vector<std::pair<PosPrinter, Bytes>> sent;
    std::vector<PosPrinter> tests, drawers;
    // The result of send(), testPrint() and openDrawer() alike; each records its printer even when
    // this is false.
    bool answer = true;

    std::vector<PosPrinter> savedPrinters() const override { return saved; }
    void savePrinters(const std::vector<PosPrinter>& printers) override {
        saved = printers;
        ++saves;
    }
    QString localIpAddress() const override { return localIp; }
    QCoro::Task<void> scanNetwork(QString subnet, int port, std::function<void(QString, QString)> found,
                                  std::function<void(int)> tried) override {
        scannedSubnet = subnet;
        scannedPort = port;
        for (const auto& [ip, name] : network) found(ip, name);
        tried(255);
        co_return;
    }
    QCoro::Task<QString> connectUsb() override {
        if (usbId.isEmpty()) throw Error("unsupported");
        co_return usbId;
    }
    QStringList spoolerPrinters() const override { return spooler; }
    bool bluetoothAvailable() const override { return bluetooth; }
    QCoro::Task<std::vector<BluetoothDevice>> bluetoothDevices() override { co_return paired; }
    QCoro::Task<bool> send(PosPrinter printer, Bytes bytes) override {
        sent.emplace_back(std::move(printer), std::move(bytes));
        co_return answer;
    }
    QCoro::Task<bool> testPrint(PosPrinter printer) override {
        tests.push_back(std::move(printer));
        co_return answer;
    }
    QCoro::Task<bool> openDrawer(PosPrinter printer) override {
        drawers.push_back(std::move(printer));
        co_return answer;
    }
};

}  // namespace pos::test
