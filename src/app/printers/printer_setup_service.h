#pragma once

// What the printer settings screen needs from the device: the saved printer list, finding
// printers (network scan, the native USB channel, the spooler's printers, Bluetooth), and
// sending to one printer. Built in main() (or a test's main) and reached from QML as the
// singleton "PrinterSetup".

#include <functional>
#include <vector>

#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include "app/common/singletons.h"
#include "core/pos_printer.h"

namespace pos {

// A device found by a Bluetooth search: its name and address.
struct BluetoothDevice {
    QString name;
    QString address;
};

class PrinterSetupService : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("provided by the application")

public:
    using QObject::QObject;

    // globalPrinter, in saved order.
    virtual std::vector<PosPrinter> savedPrinters() const = 0;
    // Replaces globalPrinter and starts writing the saved list ("printer").
    virtual void savePrinters(const std::vector<PosPrinter>& printers) = 0;

    // The address of the interface "tun0", else "wlan0", else the first other one; "" when
    // there is none or the interfaces cannot be listed.
    virtual QString localIpAddress() const = 0;
    // Tries every host of `subnet` ("192.168.1") on `port`: `found(ip, name)` for each printer
    // that answers the name request, `tried(count)` as hosts are done. Ends when all are done.
    virtual QCoro::Task<void> scanNetwork(QString subnet, int port,
                                          std::function<void(QString, QString)> found,
                                          std::function<void(int)> tried) = 0;
    // "connectUsb" on the native device channel: the id of the connected USB printer, "" for
    // none. Fails with pos::Error where there is no channel.
    virtual QCoro::Task<QString> connectUsb() = 0;
    // The print spooler's printers by name (CUPS, Windows); empty where there is none.
    virtual QStringList spoolerPrinters() const = 0;
    // A Bluetooth adapter is there to search with.
    virtual bool bluetoothAvailable() const = 0;
    // The paired (or, where pairing cannot be read, nearby) devices. Fails with pos::Error.
    virtual QCoro::Task<std::vector<BluetoothDevice>> bluetoothDevices() = 0;

    // One copy of `bytes` to the printer over its transport; false when it was not delivered.
    virtual QCoro::Task<bool> send(PosPrinter printer, Bytes bytes) = 0;
    // The test print: for a network printer only after a connection within a second.
    virtual QCoro::Task<bool> testPrint(PosPrinter printer) = 0;
    // The drawer pulse; true at once when the printer's drawer role is off.
    virtual QCoro::Task<bool> openDrawer(PosPrinter printer) = 0;

    // The Revenue Department's registration number of this POS ("revenue_pos_id"), printed as
    // the POS id on slips; "" when none is set.
    virtual QString revenuePosId() const { return {}; }
    // Keeps the number (trimmed) on the device; "" removes it.
    virtual void setRevenuePosId(const QString& id) { Q_UNUSED(id); }
    // The shop is VAT-registered (has a tax id), the device is live and has no number: its
    // tax invoices lack the approved POS's number. The test print shows the same warning.
    virtual bool posRegistrationMissing() const { return false; }
};

class PrinterSetup : public QObject, public SingleInstance<PrinterSetup> {
    Q_OBJECT
    Q_PROPERTY(pos::PrinterSetupService* service READ service CONSTANT)

public:
    explicit PrinterSetup(PrinterSetupService* service, QObject* parent = nullptr)
        : QObject(parent), service_(service) {}

    PrinterSetupService* service() const { return service_; }

    // The device's POS registration number for the settings screens.
    Q_INVOKABLE QString revenuePosId() const { return service_ ? service_->revenuePosId() : QString(); }
    Q_INVOKABLE void setRevenuePosId(const QString& id) {
        if (service_) service_->setRevenuePosId(id);
    }
    Q_INVOKABLE bool posRegistrationMissing() const { return service_ && service_->posRegistrationMissing(); }

    // set() and instance() (SingleInstance): the instance QML gets; set before the engine loads, cleared
    // after it is gone.

private:
    QPointer<PrinterSetupService> service_;
};

struct PrinterSetupForeign : QmlSingleton<PrinterSetup> {
    Q_GADGET
    QML_FOREIGN(pos::PrinterSetup)
    QML_NAMED_ELEMENT(PrinterSetup)
    QML_SINGLETON
};

}  // namespace pos
