#pragma once

// Delivers finished byte buffers to printers, and pulses cash drawers. Nothing here fails
// towards the caller for an unreachable printer: network and Vantor USB copies come back as
// false, spooler outcomes go to the log, Bluetooth failures show the on-screen messages.

#include <functional>
#include <vector>

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QString>

#include "client/printing/device_channels.h"
#include "core/pos_printer.h"

namespace pos {

// One copy over raw TCP: connect within `connectTimeoutMs`, write everything, close. True when
// every byte was handed to the network.
QCoro::Task<bool> sendTcp(QString host, quint16 port, QByteArray bytes, int connectTimeoutMs = 1000);

// Shows a short coloured message on screen (text as it stands, duration in ms).
using PrinterMessage = std::function<void(const QString& text, int durationMs)>;

class PrinterTransport {
public:
    // The links are not owned; any may be null (a null link acts as an absent one).
    PrinterTransport(NativeDeviceChannel* channel, BluetoothPrinterLink* bluetooth, RawSpooler* spooler,
                     PrinterMessage showError = {});

    // `copies` deliveries of the buffer by the printer's type. One result per attempted
    // network or Vantor USB copy; copies to one printer go strictly one after the other.
    // Bluetooth sending is started and not awaited (no results).
    QCoro::Task<std::vector<bool>> sendByte(PosPrinter printer, Bytes bytes, int copies);

    // The drawer pulse to one printer: the native "openDrawer" for the Vantor USB printer,
    // otherwise 1B 70 30 33 30 over TCP to ip:port whatever the type. True at once, without
    // sending, when the printer's openDrawer flag is off.
    QCoro::Task<bool> openDrawer(PosPrinter printer);
    // The pulse to every printer whose openDrawer flag is set, one after the other.
    QCoro::Task<std::vector<bool>> openDrawers(std::vector<PosPrinter> printers);

    // The Bluetooth road of sendByte, awaitable: true when every copy was written. Failures
    // are also shown on screen ("Printer Error", "Printer Error Connection Failed"). The link
    // carries one document at a time (a send waits for the one before it), and a link this
    // transport connected to another printer is reconnected to this one.
    QCoro::Task<bool> sendBluetooth(PosPrinter printer, Bytes bytes, int copies);
    // The same over a fresh connection that is closed afterwards, so it shows that the printer
    // can be reached now (the printer settings' test print).
    QCoro::Task<bool> sendBluetoothFresh(PosPrinter printer, Bytes bytes);

private:
    QCoro::Task<bool> pulse(const PosPrinter& printer);
    QCoro::Task<bool> sendOverLink(const PosPrinter& printer, const QByteArray& data, int copies);
    QCoro::Task<void> waitForLink();

    NativeDeviceChannel* channel_;
    BluetoothPrinterLink* bluetooth_;
    RawSpooler* spooler_;
    PrinterMessage showError_;
    bool linkBusy_ = false;
    QString linkAddress_;  // the printer this transport connected the link to
};

}  // namespace pos
