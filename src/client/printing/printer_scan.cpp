/*
 * Sweeps a subnet for network printers with a pool of coroutines that share one counter. Each
 * worker takes the next host number, connects, sends the name request, turns the first reply bytes
 * into a name and reports through the callbacks. A host that refuses, stays silent or fails with a
 * std::exception yields no find but still counts as tried. There is no lock, because the workers
 * take turns only where they await, so the scan relies on running on one thread.
 */
#include "client/printing/printer_scan.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <qcoro/qcoroabstractsocket.h>
#include <qcoro/qcorotimer.h>
#include <QElapsedTimer>
#include <QTcpSocket>

#include "client/printing/print_log.h"

namespace pos {

QByteArray printerNameRequest() {
    return QByteArray("\x1d\x49\x43", 3);
}

QString printerNameFromReply(const QByteArray& reply) {
    if (reply.size() < 2) return {};
    // A reply of "_", "A", "B", NUL has 4 bytes, so mid(1, 2) keeps "AB"; a 2-byte reply gives an
    // empty name.
    return QString::fromLatin1(reply.mid(1, reply.size() - 2));
}

namespace {

// Connected, refused or unreachable, whichever comes first; false after `timeoutMs`. Polled:
// a refused connection must end the wait at once, not at the time-out.
QCoro::Task<bool> connectWithin(QTcpSocket& socket, const QString& host, quint16 port, int timeoutMs) {
    using namespace std::chrono_literals;
    QElapsedTimer clock;
    clock.start();
    socket.connectToHost(host, port);
    while (socket.state() != QAbstractSocket::ConnectedState) {
        if (socket.state() == QAbstractSocket::UnconnectedState || clock.elapsed() >= timeoutMs)
            co_return false;
        co_await QCoro::sleepFor(20ms);
    }
    co_return true;
}

}  // namespace

QCoro::Task<std::optional<QString>> requestPrinterName(QString host, quint16 port, int connectTimeoutMs,
                                                       int replyTimeoutMs) {
    QTcpSocket socket;
    if (!co_await connectWithin(socket, host, port, connectTimeoutMs)) {
        socket.abort();
        co_return std::nullopt;
    }
    qCDebug(lcPrint) << "Found device: " << host;
    socket.write(printerNameRequest());
    QElapsedTimer clock;
    clock.start();
    QByteArray reply;
    while (reply.isEmpty() && clock.elapsed() < replyTimeoutMs &&
           socket.state() == QAbstractSocket::ConnectedState) {
        // The clock can pass the limit between the loop test and here; the floor of 1 ms keeps the
        // wait from becoming zero or negative.
        const auto left = std::chrono::milliseconds(std::max<qint64>(1, replyTimeoutMs - clock.elapsed()));
        if (socket.bytesAvailable() == 0 && !co_await qCoro(socket).waitForReadyRead(left)) break;
        reply = socket.readAll();
    }
    // A host that answers and closes at once can end the loop by its state while its bytes are
    // still buffered.
    if (reply.isEmpty()) reply = socket.readAll();
    socket.abort();
    if (reply.isEmpty()) co_return std::nullopt;
    co_return printerNameFromReply(reply);
}

QCoro::Task<void> scanSubnet(QString subnet, quint16 port, std::function<void(QString, QString)> found,
                             std::function<void(int)> tried, PrinterScanOptions options) {
    struct Shared {
        int next = 1;
        int done = 0;
    };
    auto shared = std::make_shared<Shared>();
    // Captures nothing and takes everything by value: parameters are copied into the coroutine's
    // frame and outlive each suspension, while captures would live in the lambda object.
    const auto worker = [](QString subnet, quint16 port, std::shared_ptr<Shared> shared,
                           std::function<void(QString, QString)> found, std::function<void(int)> tried,
                           PrinterScanOptions options) -> QCoro::Task<void> {
        while (shared->next <= 255) {
            const QString host = subnet + QLatin1Char('.') + QString::number(shared->next++);
            try {
                const std::optional<QString> name =
                    co_await requestPrinterName(host, port, options.connectTimeoutMs, options.replyTimeoutMs);
                // Tests for a value, not for text, so a printer whose name comes out empty is
                // reported too.
                if (name && found) found(host, *name);
            } catch (const std::exception& e) {
                qCWarning(lcPrint) << "scan" << host << e.what();
            }
            ++shared->done;
            if (tried) tried(shared->done);
        }
    };
    const int workers = std::clamp(options.maxConnections, 1, 255);
    std::vector<QCoro::Task<void>> running;
    running.reserve(std::size_t(workers));
    // A QCoro task starts running when it is called, so all workers are under way before the loop
    // below awaits the first.
    for (int i = 0; i < workers; ++i) running.push_back(worker(subnet, port, shared, found, tried, options));
    for (auto& t : running) co_await std::move(t);
}

}  // namespace pos
