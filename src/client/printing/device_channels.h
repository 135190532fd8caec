#pragma once

// The printer links that are not plain TCP: the host's native device channel (the Vantor USB
// printer), the Bluetooth serial link and the raw print spooler. Each is an interface so the
// transport can be tested with fakes and each platform brings what it has.

#include <memory>

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QObject>
#include <QString>

class QBluetoothSocket;

namespace pos {

// The host application's device channel, methods "print", "openDrawer" and "connectUsb".
// Each answers a text: empty means done ("connectUsb": the id of the connected printer).
// A failure of the channel itself fails the task with pos::Error.
class NativeDeviceChannel {
public:
    virtual ~NativeDeviceChannel() = default;
    virtual QCoro::Task<QString> print(QByteArray bytes) = 0;
    virtual QCoro::Task<QString> openDrawer() = 0;
    virtual QCoro::Task<QString> connectUsb() = 0;
};

// Desktop builds have no host channel: every call fails with "unsupported".
class UnsupportedNativeChannel : public NativeDeviceChannel {
public:
    QCoro::Task<QString> print(QByteArray bytes) override;
    QCoro::Task<QString> openDrawer() override;
    QCoro::Task<QString> connectUsb() override;
};

// The one Bluetooth serial printer link of the app; its connection stays open between
// documents.
class BluetoothPrinterLink {
public:
    virtual ~BluetoothPrinterLink() = default;
    virtual QCoro::Task<bool> isConnected() = 0;
    // Connects to the device with that name and address; false when it could not.
    virtual QCoro::Task<bool> connect(QString name, QString address) = 0;
    virtual QCoro::Task<void> printNewLine() = 0;
    // Writes the whole buffer; false when the link failed on the way.
    virtual QCoro::Task<bool> writeBytes(QByteArray bytes) = 0;
    virtual void disconnect() = 0;
};

// RFCOMM on the Serial Port Profile (QtBluetooth).
class RfcommPrinterLink : public QObject, public BluetoothPrinterLink {
    Q_OBJECT
public:
    explicit RfcommPrinterLink(QObject* parent = nullptr);
    ~RfcommPrinterLink() override;

    QCoro::Task<bool> isConnected() override;
    QCoro::Task<bool> connect(QString name, QString address) override;
    QCoro::Task<void> printNewLine() override;
    QCoro::Task<bool> writeBytes(QByteArray bytes) override;
    void disconnect() override;

private:
    QBluetoothSocket* socket_ = nullptr;
};

// A RAW job on the system print spooler, under the printer's spooler name. True when the
// job was written; the steps and their failures go to the log.
class RawSpooler {
public:
    virtual ~RawSpooler() = default;
    virtual bool printDirect(const QByteArray& bytes, const QString& printerName) = 0;
};

// The spooler of this platform: the Win32 spooler on Windows, CUPS where it was built in,
// otherwise one that logs that there is none and answers false.
std::unique_ptr<RawSpooler> systemRawSpooler();

}  // namespace pos
