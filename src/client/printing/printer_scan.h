#pragma once

// Finding network printers: every host of a /24 subnet is tried on one port, and each that
// accepts is asked for its name with the ESC/POS transmit-printer-ID request (GS I 67). A
// printer is a host that accepts and answers; one that accepts and stays silent is not listed.

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>
#include <QString>

namespace pos {

struct PrinterScanOptions {
    int connectTimeoutMs = 5000;
    // Sockets open at once. With one per host the whole subnet shares a single connect
    // time-out, so a scan of hosts that never answer still ends within about 5 seconds.
    int maxConnections = 255;
    // How long an accepting host has to answer the name request.
    int replyTimeoutMs = 800;
};

// The request bytes 1D 49 43.
QByteArray printerNameRequest();

// The name in a reply to the name request: the reply less its first (the "_" header) and last
// (the NUL) character. Empty when the reply is shorter than that.
QString printerNameFromReply(const QByteArray& reply);

// Connects to host:port within `connectTimeoutMs`, sends the name request and waits for the
// first data up to `replyTimeoutMs`. No value when the host does not accept or does not answer.
QCoro::Task<std::optional<QString>> requestPrinterName(QString host, quint16 port, int connectTimeoutMs,
                                                       int replyTimeoutMs);

// Tries subnet.1 .. subnet.255 on `port` (subnet is the address up to its last dot, as
// "192.168.1"), at most options.maxConnections at once. `found(ip, name)` is called as each
// printer answers, `tried(count)` each time a host is done. Returns when every host is done.
QCoro::Task<void> scanSubnet(QString subnet, quint16 port, std::function<void(QString, QString)> found,
                             std::function<void(int)> tried, PrinterScanOptions options = {});

}  // namespace pos
