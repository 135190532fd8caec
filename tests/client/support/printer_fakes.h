#pragma once

// A TCP sink on 127.0.0.1 and fake device links, for the printer transports and the print desk.

#include <chrono>

#include <qcoro/qcorotimer.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include "client/printing/device_channels.h"
#include "core/error.h"
#include "core/pos_printer.h"

namespace pos::test {

// Accepts connections on 127.0.0.1 and keeps the bytes of each closed one.
class Sink : public QObject {
public:
    Sink() {
        // Port 0 lets the system pick a free one, which port() then reports.
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server.nextPendingConnection()) {
                // The buffer belongs to its connection: readyRead fills it, and the disconnected
                // handler stores a copy and frees it.
                auto* buf = new QByteArray;
                connect(s, &QTcpSocket::readyRead, s, [s, buf] { buf->append(s->readAll()); });
                connect(s, &QTcpSocket::disconnected, this, [this, s, buf] {
                    // Picks up bytes still unread at the close, so the end of a job is not lost.
                    buf->append(s->readAll());
                    jobs.push_back(*buf);
                    delete buf;
                    s->deleteLater();
                });
            }
        });
    }
    quint16 port() const { return server.serverPort(); }
    // Lets the event loop run until `n` jobs arrived or two seconds passed.
    bool waitForJobs(std::size_t n) {
        QElapsedTimer t;
        t.start();
        // The sockets are served by this thread's event loop, so a plain sleep here would never
        // let a job arrive. Each pass runs for at most 20 ms.
        while (jobs.size() < n && t.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return jobs.size() >= n;
    }

    QTcpServer server;
    std::vector<QByteArray> jobs;
};

// A port on 127.0.0.1 that nobody listens on.
inline quint16 closedPort() {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    // Read before close(), since a server that is not listening reports port 0.
    const quint16 p = s.serverPort();
    s.close();
    return p;
}

inline PosPrinter networkPrinter(quint16 port, bool receipt = true, bool ticket = true) {
    PosPrinter p;
    p.name = "Kitchen";
    p.ip = "127.0.0.1";
    p.port = port;
    p.printReceipt = receipt;
    p.printTicket = ticket;
    return p;
}

class FakeChannel : public NativeDeviceChannel {
public:
    QCoro::Task<QString> print(QByteArray bytes) override {
        // Recorded before the failure check, so a failed attempt shows in `printed` too.
        printed.push_back(bytes);
        // Thrown inside a coroutine, so the caller meets the error when it awaits the task, not at
        // the call itself.
        if (fail) throw Error("channel broke");
        co_return answer;
    }
    QCoro::Task<QString> openDrawer() override {
        ++drawers;
        co_return answer;
    }
    QCoro::Task<QString> connectUsb() override { co_return QStringLiteral("usb-1"); }

    std::vector<QByteArray> printed;
    int drawers = 0;
    QString answer;
    bool fail = false;
};

class FakeLink : public BluetoothPrinterLink {
public:
    QCoro::Task<bool> isConnected() override { co_return connected; }
    QCoro::Task<bool> connect(QString name, QString address) override {
        connects.push_back(name + "@" + address);
        // A throw leaves `connected` as it was, while a refusal through `canConnect` sets it to
        // false.
        if (throws) throw Error("adapter off");
        connected = canConnect;
        co_return canConnect;
    }
    QCoro::Task<void> printNewLine() override {
        writes.push_back("\n");
        co_return;
    }
    QCoro::Task<bool> writeBytes(QByteArray bytes) override {
        // A real link takes its time; a send that overtook another would show in `writes`.
        if (writeDelayMs > 0) co_await QCoro::sleepFor(std::chrono::milliseconds(writeDelayMs));
        // Recorded after the wait, so `writes` shows the order of completion: with a delay of 50,
        // a printNewLine() called during the wait lands ahead of these bytes.
        writes.push_back(bytes);
        co_return true;
    }
    void disconnect() override {
        connected = false;
        ++disconnects;
    }

    bool connected = false, canConnect = true, throws = false;
    int writeDelayMs = 0, disconnects = 0;
    std::vector<QString> connects;
    std::vector<QByteArray> writes;
};

class FakeSpooler : public RawSpooler {
public:
    bool printDirect(const QByteArray& bytes, const QString& name) override {
        // The pair holds the printer name first, the reverse of the parameter order.
        jobs.push_back({name, bytes});
        return true;
    }
    std::vector<std::pair<QString, QByteArray>> jobs;
};

}  // namespace pos::test
