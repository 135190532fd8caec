/*
 * Carries finished bytes to a printer over TCP, Bluetooth, the native device channel or the
 * spooler, and sends cash drawer pulses. sendByte picks the road by printer type. TCP copies each
 * use their own socket, while Bluetooth sends share one link and must take turns: waitForLink
 * claims it, LinkTurn gives it back, and sendOverLink runs only in between. The coroutines wait by
 * yielding to the event loop, so other sends can interleave at each co_await.
 */
#include "client/printing/printer_transport.h"

#include <memory>

#include <qcoro/qcoroabstractsocket.h>
#include <qcoro/qcorotimer.h>
#include <QTcpSocket>

#include "client/printing/print_log.h"
#include "core/error.h"

namespace pos {

namespace {

QByteArray toQByteArray(const Bytes& b) {
    return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
}

}  // namespace

// Takes its arguments by value because they must live on in the coroutine across the waits. Empty
// `bytes` on a host that accepts still gives true, which makes it a plain reachability test.
QCoro::Task<bool> sendTcp(QString host, quint16 port, QByteArray bytes, int connectTimeoutMs) {
    QTcpSocket socket;
    socket.connectToHost(host, port);
    // Connected, refused or unreachable, whichever comes first; time-out after connectTimeoutMs.
    using namespace std::chrono_literals;
    // Polls every 10 ms and counts the sleeps, not the clock: with a time-out of 1000 it gives up
    // after 100 sleeps, or a little over a second when the event loop is busy. Falling back to
    // UnconnectedState means the attempt has already failed, so there is no point in waiting on.
    for (int waited = 0; socket.state() != QAbstractSocket::ConnectedState; waited += 10) {
        if (socket.state() == QAbstractSocket::UnconnectedState || waited >= connectTimeoutMs) {
            qCDebug(lcPrint) << "tcp" << host << port << "not connected:" << socket.errorString();
            socket.abort();
            co_return false;
        }
        co_await QCoro::sleepFor(10ms);
    }
    if (socket.write(bytes) != bytes.size()) {
        socket.abort();
        co_return false;
    }
    // One wait may cover only part of the buffer, so it repeats until nothing is pending. The 10
    // seconds apply to each wait, not to the whole document.
    while (socket.bytesToWrite() > 0) {
        if (!co_await qCoro(socket).waitForBytesWritten(std::chrono::seconds(10))) {
            qCDebug(lcPrint) << "tcp" << host << port << "write failed:" << socket.errorString();
            socket.abort();
            co_return false;
        }
    }
    // The close is given a second to complete before the socket is destroyed. Its outcome does not
    // change the result, since all bytes have left the socket's buffer by now.
    socket.disconnectFromHost();
    if (socket.state() != QAbstractSocket::UnconnectedState)
        co_await qCoro(socket).waitForDisconnected(std::chrono::seconds(1));
    co_return true;
}

PrinterTransport::PrinterTransport(NativeDeviceChannel* channel, BluetoothPrinterLink* bluetooth,
                                   RawSpooler* spooler, PrinterMessage showError)
    : channel_(channel), bluetooth_(bluetooth), spooler_(spooler), showError_(std::move(showError)) {}

// Results are collected per copy, and a failed copy does not stop the next: three network copies
// with the second refused give true, false, true. Bluetooth and spooler copies add no entry, so an
// empty result does not mean failure.
QCoro::Task<std::vector<bool>> PrinterTransport::sendByte(PosPrinter printer, Bytes bytes, int copies) {
    std::vector<bool> results;
    const QByteArray data = toQByteArray(bytes);
    switch (printer.type) {
        case kPrinterNetwork:
            for (int i = 0; i < copies; ++i)
                results.push_back(
                    co_await sendTcp(QString::fromStdString(printer.ip), quint16(printer.port), data));
            break;
        case kPrinterBluetooth: {
            // Started, not awaited: the link answers on its own time and reports on screen.
            auto run = [](PrinterTransport* self, PosPrinter p, Bytes b, int n) -> QCoro::Task<void> {
                try {
                    co_await self->sendBluetooth(std::move(p), std::move(b), n);
                } catch (const std::exception& e) {
                    qCWarning(lcPrint) << "#3001 " << e.what();
                }
            };
            // The lambda captures nothing and takes everything as parameters, because parameters
            // are copied into the coroutine while captures would die with the lambda object. A
            // QCoro task starts at once and keeps running when dropped, so the transport has to
            // outlive it.
            if (copies > 0) run(this, printer, bytes, copies);
            break;
        }
        case kPrinterUsb:
            for (int i = 0; i < copies; ++i) {
                try {
                    if (printer.isVantorUsb()) {
                        if (!channel_) throw Error("no native device channel");
                        const QString answer = co_await channel_->print(data);
                        // The channel answers with an error text, so an empty answer counts as
                        // success.
                        results.push_back(answer.isEmpty());
                    } else {
                        const bool ok =
                            spooler_ && spooler_->printDirect(data, QString::fromStdString(printer.name));
                        qCDebug(lcPrint) << "spooler job" << QString::fromStdString(printer.name) << ok;
                    }
                } catch (const std::exception& e) {
                    qCWarning(lcPrint) << "#3002 " << e.what();
                }
            }
            break;
        default:
            break;
    }
    co_return results;
}

QCoro::Task<void> PrinterTransport::waitForLink() {
    using namespace std::chrono_literals;
    while (linkBusy_) co_await QCoro::sleepFor(20ms);
    // Nothing suspends between the last test and this line, so on one event loop two waiters
    // cannot both claim the link. Whoever wakes first gets it; there is no queue.
    linkBusy_ = true;
}

namespace {
// Frees the link when the send ends, however it ends.
struct LinkTurn {
    bool& busy;
    ~LinkTurn() { busy = false; }
};
}  // namespace

QCoro::Task<bool> PrinterTransport::sendBluetooth(PosPrinter printer, Bytes bytes, int copies) {
    if (!bluetooth_) throw Error("no Bluetooth link");
    const QByteArray data = toQByteArray(bytes);
    co_await waitForLink();
    // Must follow waitForLink directly: from here on the flag is cleared on every way out,
    // exceptions included. Without it one failed send would leave later ones waiting forever.
    LinkTurn turn{linkBusy_};
    const bool all = co_await sendOverLink(printer, data, copies);
    co_return all;
}

QCoro::Task<bool> PrinterTransport::sendBluetoothFresh(PosPrinter printer, Bytes bytes) {
    if (!bluetooth_) throw Error("no Bluetooth link");
    const QByteArray data = toQByteArray(bytes);
    co_await waitForLink();
    LinkTurn turn{linkBusy_};
    // Dropping the connection and forgetting its address forces sendOverLink to connect anew, so
    // an old open link cannot stand in for a reachable printer.
    bluetooth_->disconnect();
    linkAddress_.clear();
    const bool all = co_await sendOverLink(printer, data, 1);
    bluetooth_->disconnect();
    linkAddress_.clear();
    co_return all;
}

// The caller must hold the link's turn and keep `printer` and `data` alive until this ends, as
// both are references used across waits.
QCoro::Task<bool> PrinterTransport::sendOverLink(const PosPrinter& printer, const QByteArray& data,
                                                 int copies) {
    // For Bluetooth printers the `ip` field holds the device address.
    const QString address = QString::fromStdString(printer.ip);
    bool connected = co_await bluetooth_->isConnected();
    // Only a link known to belong to another printer is dropped. One that is open with no
    // remembered address was not connected here and is used as it stands.
    if (connected && !linkAddress_.isEmpty() && linkAddress_ != address) {
        bluetooth_->disconnect();
        connected = false;
    }
    if (!connected) {
        linkAddress_.clear();
        try {
            connected = co_await bluetooth_->connect(QString::fromStdString(printer.name), address);
            qCDebug(lcPrint) << "bluetooth.connect " << connected;
        } catch (const std::exception& e) {
            qCWarning(lcPrint) << "#3001 " << e.what();
            if (showError_) showError_(QStringLiteral("Printer Error"), 5000);
            co_return false;
        }
        if (!connected) {
            if (showError_) showError_(QStringLiteral("Printer Error Connection Failed"), 5000);
            co_return false;
        }
        linkAddress_ = address;
    }
    bool all = true;
    for (int i = 0; i < copies; ++i) {
        co_await bluetooth_->printNewLine();
        // The write stands first so that it runs even after an earlier copy failed; with && the
        // other way round, one failure would skip the remaining copies. Results false, true give
        // false.
        all = (co_await bluetooth_->writeBytes(data)) && all;
    }
    co_return all;
}

QCoro::Task<bool> PrinterTransport::pulse(const PosPrinter& printer) {
    if (printer.isVantorUsb()) {
        try {
            if (!channel_) throw Error("no native device channel");
            co_return (co_await channel_->openDrawer()).isEmpty();
        } catch (const std::exception& e) {
            qCWarning(lcPrint) << "#3003 " << e.what();
            co_return false;
        }
    }
    co_return co_await sendTcp(QString::fromStdString(printer.ip), quint16(printer.port),
                               toQByteArray(printer.drawerPulseBytes()));
}

QCoro::Task<bool> PrinterTransport::openDrawer(PosPrinter printer) {
    if (!printer.openDrawer) co_return true;
    co_return co_await pulse(printer);
}

// Gives one result per flagged printer, not per printer passed: with the flag set on the first and
// third of three, two results come back. The flag is tested here because pulse does not look at
// it.
QCoro::Task<std::vector<bool>> PrinterTransport::openDrawers(std::vector<PosPrinter> printers) {
    std::vector<bool> results;
    for (const auto& p : printers)
        if (p.openDrawer) results.push_back(co_await pulse(p));
    co_return results;
}

}  // namespace pos
