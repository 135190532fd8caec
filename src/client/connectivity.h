#pragma once

// The connectivity tick, the probe it runs and the connection-watch rule of the screen timers.

#include <functional>

#include <qcoro/qcorotask.h>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

class QNetworkAccessManager;

namespace pos {

class Client;
class Session;

// Looks up a host with the system resolver: true when it yields at least one address.
QCoro::Task<bool> checkInternetConnection(QString host);

// A cheap GET of the server base address with a short time-out: true when the server answered
// with any HTTP status. A resolvable host name says nothing about a server that is down.
QCoro::Task<bool> checkServerAnswers(QNetworkAccessManager& nam, QUrl base, int timeoutMs);

// The tick's probe: the server of the current mode answers within `timeoutMs` and, when a
// public probe host is configured, that host resolves too.
QCoro::Task<bool> probeConnection(Client& c, int timeoutMs);

// Every `interval` (first tick one interval after start): probe, set apiTimeoutSeconds to 10
// (online: the server answered) or 0, and while online with a user logged in start an upload
// pass of the order queue without waiting for it. A failure inside a tick is logged and the
// next tick runs as usual; a tick that finds the previous one still probing is skipped.
class ConnectivityTick : public QObject {
    Q_OBJECT
public:
    using Probe = std::function<QCoro::Task<bool>()>;

    // The probe's time-out stays under the interval, so a server that hangs costs no tick.
    explicit ConnectivityTick(Client& client, int intervalMs = 3000, QObject* parent = nullptr);

    // Replaces the probe (tests).
    void setProbe(Probe probe) { probe_ = std::move(probe); }
    void start();
    void stop();
    bool isActive() const { return timer_.isActive(); }
    // One tick, awaited.
    QCoro::Task<void> tick();
    int ticks() const { return ticks_; }

signals:
    void ticked(bool online);

private:
    QCoro::Task<void> tickGuarded();

    Client& client_;
    QTimer timer_;
    Probe probe_;
    bool running_ = false;
    int ticks_ = 0;
};

// What a screen timer has to announce after applying the watch once.
enum class ConnectionChange { none, cameOnline, wentOffline };

// The rule every screen timer applies to the shared flags. On wentOffline the caller opens
// its error alert and calls offlineAlertClosed() when the alert is closed; at most one alert
// is open at a time, and each change of state is announced once.
ConnectionChange applyConnectionWatch(Session& session);
void offlineAlertClosed(Session& session);

}  // namespace pos
