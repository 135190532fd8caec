#pragma once

// Staff notifications: post, the two reads, the 3-second poll and the alert on news.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <qcoro/qcorotask.h>
#include <QObject>
#include <QString>
#include <QTimer>

#include "core/notification.h"

class QSoundEffect;

namespace pos {

class Client;

// POST {shopId}/notis/ with time-out apiTimeoutSeconds. Fails with "Failed to post
// notification " + status, or when there is no answer; nothing is queued or retried.
QCoro::Task<void> postNotification(Client& c, const PosNotification& notification);
// Starts a post nobody waits for. One that gets no answer (offline, the server down) waits on
// this device and goes with the next poll that reaches the server, once; a refusal is only
// logged.
void startPostNotification(Client& c, PosNotification notification);
// A page of the list screen; stores the page under "notifications".
QCoro::Task<std::vector<PosNotification>> fetchNotificationsPage(Client& c, int page);
// The poll read: notifications of a type since a time; an answer from the store gives none.
QCoro::Task<std::vector<PosNotification>> fetchNotificationsTypeTS(Client& c, std::int64_t type,
                                                                   std::int64_t timestamp);
// The stored last notification (object form only), or none.
std::optional<PosNotification> fetchCachedNotifications(Client& c);

// The poll and the alert. One per client; the poll, once started, runs for the whole run.
class NotificationPoller : public QObject {
    Q_OBJECT
public:
    explicit NotificationPoller(Client& client, int intervalMs = 3000, QObject* parent = nullptr);
    ~NotificationPoller() override;

    // Reads the last notification and starts the poll once (for the type of the user logged
    // in at that moment: 1 for "kds", else 0).
    void notiInit();
    // On a non-empty list: the last entry becomes the last notification and is stored. What this
    // device posted itself is no news to it; on anything else the alert sounds once (vibration
    // is a no-op where the device has none) and each kitchen "ready" notice is announced. A
    // recall of a ready notice is announced as well, without a sound: nothing is to be fetched.
    void setGlobalNotis(const std::vector<PosNotification>& list);
    // A post of this device, left out when the poll brings it back.
    void rememberOwn(const PosNotification& n);
    // A post that got no answer, sent again by the next poll. A ready notice and its recall
    // both waiting cancel out: neither is sent.
    void keepUnsent(const PosNotification& n) { unsent_.push_back(n); }
    std::size_t unsentCount() const { return unsent_.size(); }
    QCoro::Task<void> pollOnce();
    std::int64_t pollType() const { return pollType_; }
    // While the server pushes notices (event_stream.h) the poll only runs as a safety net
    // (kSafetyReadMs); otherwise at its period.
    void setPushLive(bool live);
    // Replaces the alert sound (tests, or a build without audio).
    void setAlertSound(std::function<void()> play) { playSound_ = std::move(play); }
    int alerts() const { return alerts_; }

signals:
    void alerted(const PosNotification& last);
    void readyNotice(const pos::ReadyNotice& notice);
    void readyRecalled(const pos::ReadyNotice& notice);

private:
    void playAlert();

    Client& client_;
    QTimer timer_;
    int intervalMs_ = 3000;
    std::int64_t pollType_ = 0;
    int alerts_ = 0;
    QSoundEffect* sound_ = nullptr;
    std::function<void()> playSound_;
    // (title, message) of this device's posts not seen back yet (the server stamps the time);
    // each leaves when the poll brings it back.
    std::multiset<std::pair<std::string, std::string>> own_;
    std::vector<PosNotification> unsent_;
};

}  // namespace pos
