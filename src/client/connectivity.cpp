#include "client/connectivity.h"

#include <algorithm>

#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorosignal.h>
#include <QHostInfo>
#include <QNetworkReply>
#include <QNetworkRequest>

#include "client/app_init.h"
#include "client/client.h"
#include "client/log.h"
#include "client/order_queue.h"

namespace pos {

namespace {
// Carries a resolver result into a signal so a coroutine can await it.
class LookupWaiter : public QObject {
    Q_OBJECT
public:
    // A lookup that ends without an error but yields no usable address still counts as offline.
    void deliver(const QHostInfo& info) { emit done(info.error() == QHostInfo::NoError && hasAddress(info)); }
    static bool hasAddress(const QHostInfo& info) {
        for (const auto& a : info.addresses())
            if (!a.isNull()) return true;
        return false;
    }
signals:
    void done(bool online);
};

// The catalogue watch as a task of its own: its answer (reloaded or not) matters to nobody.
QCoro::Task<void> watchCatalogue(Client& c) {
    co_await reloadCatalogueIfChanged(c);
}

}  // namespace

QCoro::Task<bool> checkInternetConnection(QString host) {
    if (host.isEmpty()) co_return false;
    LookupWaiter waiter;
    // The waiter is also the context object of the lookup, which ties the callback to its
    // lifetime, since the lambda refers to it by reference.
    QHostInfo::lookupHost(host, &waiter, [&waiter](const QHostInfo& info) { waiter.deliver(info); });
    const bool online = co_await qCoro(&waiter, &LookupWaiter::done);
    co_return online;
}

QCoro::Task<bool> checkServerAnswers(QNetworkAccessManager& nam, QUrl base, int timeoutMs) {
    if (!base.isValid() || base.isEmpty()) co_return false;
    QNetworkRequest req(base);
    // Qt treats a transfer time-out of 0 as no time-out at all, so the value is raised to at least
    // 1 ms.
    req.setTransferTimeout(std::max(1, timeoutMs));
    QNetworkReply* reply = nam.get(req);
    co_await reply;
    reply->deleteLater();
    // The status attribute is set only when an HTTP response arrived. A 404 or 500 therefore
    // counts as an answer, while a refused connection or a time-out does not.
    const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    if (!answered) qCDebug(lcSession) << "server probe: no answer:" << reply->errorString();
    co_return answered;
}

QCoro::Task<bool> probeConnection(Client& c, int timeoutMs) {
    const QUrl base(c.session().apiHost());
    const std::string publicHost = c.config().probeHost;
    // The server is asked first; when it gives no answer the public host is not looked up.
    if (!co_await checkServerAnswers(c.api().nam(), base, timeoutMs)) co_return false;
    if (publicHost.empty()) co_return true;
    co_return co_await checkInternetConnection(QString::fromStdString(publicHost));
}

ConnectivityTick::ConnectivityTick(Client& client, int intervalMs, QObject* parent)
    : QObject(parent), client_(client) {
    timer_.setInterval(intervalMs);
    timer_.setSingleShot(false);
    connect(&timer_, &QTimer::timeout, this,
            [this] { client_.startDetached(tickGuarded(), "connectivity tick"); });
    // Two thirds of the interval, kept between 1 and 2000 ms: an interval of 3000 gives 2000, 900
    // gives 600, and 1 gives 0, which is raised to 1.
    const int probeTimeoutMs = std::clamp(intervalMs * 2 / 3, 1, 2000);
    probe_ = [this, probeTimeoutMs]() { return probeConnection(client_, probeTimeoutMs); };
}

void ConnectivityTick::start() {
    timer_.start();
}

void ConnectivityTick::stop() {
    timer_.stop();
}

QCoro::Task<void> ConnectivityTick::tickGuarded() {
    // The timer keeps firing while a probe is pending, so an overlapping tick ends here. Both
    // handlers below swallow the exception, which lets the flag be cleared after a failure too;
    // otherwise no later tick would run.
    if (running_) co_return;
    running_ = true;
    try {
        co_await tick();
    } catch (const std::exception& e) {
        qCWarning(lcSession) << "connectivity tick failed:" << e.what();
    } catch (...) {
        qCWarning(lcSession) << "connectivity tick failed";
    }
    running_ = false;
}

QCoro::Task<void> ConnectivityTick::tick() {
    ++ticks_;
    // A live event stream has heard from the server within seconds: that is the probe's answer,
    // and an idle device then sends the server nothing.
    const bool pushed = client_.events().live();
    const bool online = pushed || co_await probe_();
    Session& s = client_.session();
    if (online != s.online())
        qCWarning(lcSession) << (online ? "the server answers again" : "the server cannot be reached");
    if (online) {
        s.setApiTimeoutSeconds(10);
        if (s.currentUser()) client_.startDetached(uploadQueue(client_), "queue upload");
        client_.followChanges();
        // Every fifth tick the shop is read again: a catalogue changed in the back office
        // reaches the till within a quarter of a minute. While the server pushes, its notice
        // says so, and the shop is read only as a safety net.
        const int every = pushed ? int(kSafetyReadMs / std::max(1, timer_.interval())) : 5;
        if (s.currentUser() && ticks_ % std::max(1, every) == 0)
            client_.startDetached(watchCatalogue(client_), "catalogue check");
    } else {
        s.setApiTimeoutSeconds(0);
    }
    emit ticked(online);
}

ConnectionChange applyConnectionWatch(Session& s) {
    if (s.online()) {
        s.setOnlineIndicator(true);
        // The flag is shared through the session, so the first timer to see the change gets
        // cameOnline and the others get none.
        if (!s.connectionWasOnline()) {
            s.setConnectionWasOnline(true);
            return ConnectionChange::cameOnline;
        }
        return ConnectionChange::none;
    }
    s.setOnlineIndicator(false);
    if (s.connectionWasOnline()) {
        s.setConnectionWasOnline(false);
        // A drop while the earlier alert is still open is recorded but not announced. Offline,
        // online, then offline again with the alert left open gives wentOffline, cameOnline, none.
        if (!s.offlineAlertOpen()) {
            s.setOfflineAlertOpen(true);
            return ConnectionChange::wentOffline;
        }
    }
    return ConnectionChange::none;
}

void offlineAlertClosed(Session& s) {
    s.setOfflineAlertOpen(false);
}

}  // namespace pos

#include "connectivity.moc"
