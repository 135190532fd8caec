#include "app/backend/client_printer_setup.h"

#include "client/client.h"
#include "client/pref_store.h"
#include "client/printing/printer_discovery.h"
#include "client/printing/printer_dispatch.h"
#include "client/printing/printer_scan.h"
#include "client/session.h"

namespace pos {

struct ClientPrinterSetupService::Links {
    UnsupportedNativeChannel channel;
    RfcommPrinterLink bluetooth;
    std::unique_ptr<RawSpooler> spooler = systemRawSpooler();
};

ClientPrinterSetupService::ClientPrinterSetupService(Client& client, PrinterMessage showError,
                                                     QObject* parent)
    : PrinterSetupService(parent), c_(client), links_(std::make_unique<Links>()) {
    transport_ = std::make_unique<PrinterTransport>(&links_->channel, &links_->bluetooth,
                                                    links_->spooler.get(), std::move(showError));
}

ClientPrinterSetupService::~ClientPrinterSetupService() = default;

std::vector<PosPrinter> ClientPrinterSetupService::savedPrinters() const {
    return sessionPrinters(c_.session());
}

void ClientPrinterSetupService::savePrinters(const std::vector<PosPrinter>& printers) {
    setSessionPrinters(c_.session(), printers);
    saveToPref(c_.prefs(), printers);
}

QString ClientPrinterSetupService::localIpAddress() const {
    return pos::localIpAddress();
}

QCoro::Task<void> ClientPrinterSetupService::scanNetwork(QString subnet, int port,
                                                         std::function<void(QString, QString)> found,
                                                         std::function<void(int)> tried) {
    co_await scanSubnet(subnet, quint16(port), std::move(found), std::move(tried));
}

QCoro::Task<QString> ClientPrinterSetupService::connectUsb() {
    const QString id = co_await links_->channel.connectUsb();
    co_return id;
}

QStringList ClientPrinterSetupService::spoolerPrinters() const {
    return spoolerPrinterNames();
}

bool ClientPrinterSetupService::bluetoothAvailable() const {
    return bluetoothAdapterPresent();
}

QCoro::Task<std::vector<BluetoothDevice>> ClientPrinterSetupService::bluetoothDevices() {
    const std::vector<FoundBluetoothDevice> found = co_await pairedBluetoothDevices();
    std::vector<BluetoothDevice> out;
    for (const auto& d : found) out.push_back({d.name, d.address});
    co_return out;
}

QCoro::Task<bool> ClientPrinterSetupService::send(PosPrinter printer, Bytes bytes) {
    const std::vector<bool> copies = co_await transport_->sendByte(std::move(printer), std::move(bytes), 1);
    bool ok = true;
    for (bool c : copies) ok = ok && c;
    co_return ok;
}

QString ClientPrinterSetupService::revenuePosId() const {
    return c_.session().revenuePosId();
}

void ClientPrinterSetupService::setRevenuePosId(const QString& id) {
    const QString value = id.trimmed();
    if (value.isEmpty())
        c_.prefs().remove(QStringLiteral("revenue_pos_id"));
    else
        c_.prefs().saveToPref(QStringLiteral("revenue_pos_id"), value);
    c_.session().setRevenuePosId(value);
}

bool ClientPrinterSetupService::posRegistrationMissing() const {
    return slipContext(c_.session(), c_.nowMs()).posRegistrationMissing();
}

QCoro::Task<bool> ClientPrinterSetupService::testPrint(PosPrinter printer) {
    const SlipContext ctx = slipContext(c_.session(), c_.nowMs());
    const Bytes bytes = printerTestPage(printer, ctx);
    if (printer.type == kPrinterNetwork) {
        const QByteArray data(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
        const bool ok =
            co_await sendTcp(QString::fromStdString(printer.ip), quint16(printer.port), data, 1000);
        co_return ok;
    }
    if (printer.type == kPrinterBluetooth) {
        const bool ok = co_await transport_->sendBluetooth(printer, bytes, 1);
        links_->bluetooth.disconnect();
        co_return ok;
    }
    const bool ok = co_await send(std::move(printer), bytes);
    co_return ok;
}

QCoro::Task<bool> ClientPrinterSetupService::openDrawer(PosPrinter printer) {
    const bool ok = co_await transport_->openDrawer(std::move(printer));
    co_return ok;
}

}  // namespace pos
