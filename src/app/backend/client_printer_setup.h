#pragma once

// The printer settings' device services over libposclient: globalPrinter and the saved list,
// the network scan, the native USB channel, the spooler and Bluetooth, and the transports.

#include "app/printers/printer_setup_service.h"
#include "client/printing/print_desk.h"

namespace pos {

class Client;

class ClientPrinterSetupService : public PrinterSetupService {
public:
    // Prints through the device's one print desk, which outlives the service.
    ClientPrinterSetupService(Client& client, PrintDesk& desk, QObject* parent = nullptr);

    std::vector<PosPrinter> savedPrinters() const override;
    void savePrinters(const std::vector<PosPrinter>& printers) override;
    QString localIpAddress() const override;
    QCoro::Task<void> scanNetwork(QString subnet, int port, std::function<void(QString, QString)> found,
                                  std::function<void(int)> tried) override;
    QCoro::Task<QString> connectUsb() override;
    QStringList spoolerPrinters() const override;
    bool bluetoothAvailable() const override;
    QCoro::Task<std::vector<BluetoothDevice>> bluetoothDevices() override;
    QCoro::Task<bool> send(PosPrinter printer, Bytes bytes) override;
    QCoro::Task<bool> testPrint(PosPrinter printer) override;
    QCoro::Task<bool> openDrawer(PosPrinter printer) override;
    QString revenuePosId() const override;
    void setRevenuePosId(const QString& id) override;
    bool posRegistrationMissing() const override;

private:
    Client& c_;
    PrintDesk& desk_;
};

}  // namespace pos
