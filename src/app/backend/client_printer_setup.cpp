/*
 * Connects the printer settings screen to the session, the preferences, the device discovery
 * functions and the print desk. The saved list and the revenue POS id are written to both session
 * and preferences, and read back from the session. Ordinary sends and drawer openings go through
 * the desk, while a test print picks its route by printer type.
 */
#include "app/backend/client_printer_setup.h"

#include "client/client.h"
#include "client/pref_store.h"
#include "client/printing/printer_discovery.h"
#include "client/printing/printer_dispatch.h"
#include "client/printing/printer_scan.h"
#include "client/session.h"

namespace pos {

ClientPrinterSetupService::ClientPrinterSetupService(Client& client, PrintDesk& desk, QObject* parent)
    : PrinterSetupService(parent), c_(client), desk_(desk) {}

std::vector<PosPrinter> ClientPrinterSetupService::savedPrinters() const {
    return sessionPrinters(c_.session());
}

void ClientPrinterSetupService::savePrinters(const std::vector<PosPrinter>& printers) {
    // savedPrinters reads the session, so this step makes the new list visible at once; the next
    // one stores it in the preferences.
    setSessionPrinters(c_.session(), printers);
    saveToPref(c_.prefs(), printers);
}

QString ClientPrinterSetupService::localIpAddress() const {
    // The pos:: qualifier selects the free function. Without it the name would find this member
    // and call itself without end.
    return pos::localIpAddress();
}

QCoro::Task<void> ClientPrinterSetupService::scanNetwork(QString subnet, int port,
                                                         std::function<void(QString, QString)> found,
                                                         std::function<void(int)> tried) {
    // The cast keeps the low 16 bits, so 9100 passes unchanged but 65537 would turn into 1;
    // callers must stay within 0 to 65535.
    co_await scanSubnet(subnet, quint16(port), std::move(found), std::move(tried));
}

QCoro::Task<QString> ClientPrinterSetupService::connectUsb() {
    NativeDeviceChannel* channel = desk_.channel();
    // A desk may have no native channel, and then the task fails with an Error instead of
    // returning an empty id.
    if (!channel) throw Error("no native device channel");
    const QString id = co_await channel->connectUsb();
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
    const bool ok = co_await desk_.send(std::move(printer), std::move(bytes));
    co_return ok;
}

QString ClientPrinterSetupService::revenuePosId() const {
    return c_.session().revenuePosId();
}

void ClientPrinterSetupService::setRevenuePosId(const QString& id) {
    const QString value = id.trimmed();
    // Blank input means no id: "  " trims to empty and removes the key, while " 42 " is stored as
    // "42". The session gets the trimmed value in both cases.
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
    const SlipContext ctx = desk_.slipContext();
    const Bytes bytes = printerTestPage(printer, ctx);
    if (printer.type == kPrinterNetwork) {
        // QByteArray copies the page into a local of the coroutine, so the data stays valid while
        // the TCP send is suspended.
        const QByteArray data(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
        const bool ok =
            co_await sendTcp(QString::fromStdString(printer.ip), quint16(printer.port), data, 1000);
        co_return ok;
    }
    if (printer.type == kPrinterBluetooth) {
        // Over a connection of its own, so the test shows the printer can be reached now.
        const bool ok = co_await desk_.transport().sendBluetoothFresh(printer, bytes);
        co_return ok;
    }
    // Other printer types take the ordinary route through the desk. The printer may be moved from
    // here because the page is already built and the type checks are done.
    const bool ok = co_await send(std::move(printer), bytes);
    co_return ok;
}

QCoro::Task<bool> ClientPrinterSetupService::openDrawer(PosPrinter printer) {
    const bool ok = co_await desk_.openDrawer(std::move(printer));
    co_return ok;
}

}  // namespace pos
