/*
 * Posts staff notifications to the server, polls for newer ones and turns them into a sound and Qt
 * signals. notiInit must run first: it picks the type to poll, restores the last notification and
 * starts the timer. Each poll then asks from the last notification's time and hands the list to
 * setGlobalNotis. Background posts leave a mark in own_, so their echo raises no alert, and wait
 * in unsent_ when unanswered until a poll gets through.
 */
#include "client/notification_api.h"

#include <algorithm>

#include <QSoundEffect>
#include <QUrl>

#include "client/client.h"
#include "client/log.h"

namespace pos {

namespace {
// `rest` brings its own leading slash: shop 7 with "/notis/" gives "7/notis/".
QString shopPath(Client& c, const QString& rest) {
    return QString::number(c.session().shopId()) + rest;
}

// Drops each recall together with the ready notice before it that it takes back; a recall
// without one stays. `notice` gives an entry's notification.
template <class T, class Notice>
void cancelRecalled(std::vector<T>& list, Notice notice) {
    // The list is rebuilt in order, so a recall can only cancel an entry that came earlier: ready
    // A, recall A, ready A leaves the last ready A.
    std::vector<T> kept;
    for (T& n : list) {
        const auto recall = ReadyNotice::readRecall(notice(n));
        // Taken anew for each entry, since push_back and erase invalidate iterators into `kept`.
        auto ready = kept.end();
        if (recall)
            ready = std::find_if(kept.begin(), kept.end(),
                                 [&](const T& k) { return ReadyNotice::read(notice(k)) == recall; });
        if (ready != kept.end())
            kept.erase(ready);
        else
            kept.push_back(std::move(n));
    }
    list = std::move(kept);
}
}  // namespace

QCoro::Task<void> postNotification(Client& c, const PosNotification& notification) {
    // The coroutine keeps its own copy, as the caller's object may be gone once the request
    // suspends.
    const PosNotification n = notification;
    if (!c.session().currentUser()) throw Error("Failed to post notification: no user");
    auto a = co_await c.api().request(
        "POST", c.api().url(shopPath(c, "/notis/")), QByteArray::fromStdString(n.toPostJson().dump()),
        apiPostHeader(*c.session().currentUser()), c.session().apiTimeoutSeconds());
    if (!a) throw Error("Failed to post notification: no answer");
    if (a->status != 200 && a->status != 201)
        throw Error("Failed to post notification " + std::to_string(a->status));
}

namespace {
// True when the server answered (taken or refused); false without an answer.
QCoro::Task<bool> postAnswered(Client& c, PosNotification n) {
    // Without a user nothing is sent; true keeps the callers from holding the notice for another
    // try.
    if (!c.session().currentUser()) co_return true;
    auto a = co_await c.api().request(
        "POST", c.api().url(shopPath(c, "/notis/")), QByteArray::fromStdString(n.toPostJson().dump()),
        apiPostHeader(*c.session().currentUser()), c.session().apiTimeoutSeconds());
    if (!a) co_return false;
    if (a->status != 200 && a->status != 201) qCInfo(lcApi) << "notification refused:" << a->status;
    co_return true;
}
}  // namespace

void startPostNotification(Client& c, PosNotification n) {
    // Remembered before the request starts, so a poll that brings the notice back while the post
    // is still under way already recognises it.
    c.notifications().rememberOwn(n);
    // The lambda captures nothing: client and notice are parameters, which live in the coroutine
    // frame after the lambda object is gone.
    c.startDetached(
        [](Client& cl, PosNotification p) -> QCoro::Task<void> {
            const bool answered = co_await postAnswered(cl, p);
            if (!answered) cl.notifications().keepUnsent(p);
        }(c, std::move(n)),
        "notification post");
}

QCoro::Task<std::vector<PosNotification>> fetchNotificationsPage(Client& c, int page) {
    Answer a = co_await c.api().fetchApi(shopPath(c, "/notis/page/" + QString::number(page)),
                                         FetchOptions("notifications"));
    if (!a.accepted()) throw Error("Failed to load notification " + std::to_string(a.status));
    auto list = notificationsFromJson(a.json());
    c.prefs().saveToPref("notifications", QString::fromStdString(notificationsToJson(list).dump()));
    co_return list;
}

QCoro::Task<std::vector<PosNotification>> fetchNotificationsTypeTS(Client& c, std::int64_t type,
                                                                   std::int64_t timestamp) {
    const QString path =
        shopPath(c, "/notis/type/" + QString::number(type) + "/ts/" + QString::number(timestamp));
    Answer a = co_await c.api().fetchApi(path, FetchOptions("notifications"));
    if (!a.accepted())
        throw Error("Failed to load notification : " + path.toStdString() + " " + std::to_string(a.status) +
                    " " + a.text());
    // A stored answer is old news; the empty list makes setGlobalNotis return without an alert.
    if (a.status == kFromStore) co_return std::vector<PosNotification>{};
    co_return notificationsFromJson(a.json());
}

std::optional<PosNotification> fetchCachedNotifications(Client& c) {
    return lastNotificationFromStored(c.prefs().loadText("notifications").toStdString());
}

NotificationPoller::NotificationPoller(Client& client, int intervalMs, QObject* parent)
    : QObject(parent), client_(client), intervalMs_(intervalMs) {
    timer_.setInterval(intervalMs);
    connect(&timer_, &QTimer::timeout, this,
            [this] { client_.startDetached(pollOnce(), "notification poll"); });
}

NotificationPoller::~NotificationPoller() = default;

void NotificationPoller::setPushLive(bool live) {
    // The larger value wins, so a period configured longer than kSafetyReadMs is not shortened
    // when push goes live.
    timer_.setInterval(live ? int(std::max<long long>(intervalMs_, kSafetyReadMs)) : intervalMs_);
}

// Later calls refresh the type and the last notification, but the session flag keeps the timer
// from being started again.
void NotificationPoller::notiInit() {
    Session& s = client_.session();
    pollType_ = (s.currentUser() && s.currentUser()->role == "kds") ? 1 : 0;
    s.setLastNotification(fetchCachedNotifications(client_));
    if (!s.notificationPollStarted()) {
        s.setNotificationPollStarted(true);
        timer_.start();
    }
}

QCoro::Task<void> NotificationPoller::pollOnce() {
    Session& s = client_.session();
    if (!s.currentUser() || !s.currentShop()) co_return;
    // With no last notification the read starts from time 0. A failed read throws out of the poll
    // and leaves unsent_ untouched.
    const std::int64_t ts = s.lastNotification() ? s.lastNotification()->timeStamp : 0;
    auto list = co_await fetchNotificationsTypeTS(client_, pollType_, ts);
    setGlobalNotis(list);
    // Online again: what was posted while the server could not be reached goes now, in order,
    // stamped now so that the other devices' polls (newer than what they saw) find it.
    if (!s.online() || unsent_.empty()) co_return;
    std::vector<PosNotification> waiting;
    // Emptying unsent_ before the first wait lets keepUnsent add to it during the posts, and an
    // overlapping poll finds nothing to send twice.
    waiting.swap(unsent_);
    cancelRecalled(waiting, [](const PosNotification& n) -> const PosNotification& { return n; });
    for (std::size_t i = 0; i < waiting.size(); ++i) {
        waiting[i].timeStamp = client_.nowMs();
        const bool answered = co_await postAnswered(client_, waiting[i]);
        if (!answered) {
            // The unanswered notice and those behind it go back ahead of newer arrivals: if the
            // second of three fails, the second and third return and the first is done.
            unsent_.insert(unsent_.begin(), waiting.begin() + std::ptrdiff_t(i), waiting.end());
            break;
        }
    }
}

void NotificationPoller::rememberOwn(const PosNotification& n) {
    // A device posts a few a minute; posts that never came back are not kept for ever.
    if (own_.size() >= 64) own_.erase(own_.begin());
    // A multiset counts equal posts: two with the same title and message absorb two echoes, and a
    // third is news.
    own_.insert({n.title, n.message});
}

void NotificationPoller::setGlobalNotis(const std::vector<PosNotification>& list) {
    if (list.empty()) return;
    const PosNotification& last = list.back();
    // Own posts move the last notification too, so the next poll asks from the end of this list.
    client_.session().setLastNotification(last);
    client_.prefs().saveToPref("notifications", QString::fromStdString(last.toJson().dump()));
    std::vector<const PosNotification*> news;
    for (const auto& n : list) {
        const auto mine = own_.find({n.title, n.message});
        if (mine != own_.end())
            own_.erase(mine);
        else
            news.push_back(&n);
    }
    // A ready notice taken back in the same answer is no reason to go to the kitchen, and a
    // recall alone is none either.
    std::vector<const PosNotification*> alerting = news;
    // Works on a copy, because `news` must stay whole for the signals below. Ready A and recall A
    // in one answer leave nothing here: no sound, yet both signals go out in order.
    cancelRecalled(alerting, [](const PosNotification* n) -> const PosNotification& { return *n; });
    std::erase_if(alerting, [](const PosNotification* n) { return ReadyNotice::readRecall(*n).has_value(); });
    if (!alerting.empty()) {
        ++alerts_;
        playAlert();
        emit alerted(*alerting.back());
    }
    for (const PosNotification* n : news) {
        if (auto ready = ReadyNotice::read(*n))
            emit readyNotice(*ready);
        else if (auto recall = ReadyNotice::readRecall(*n))
            emit readyRecalled(*recall);
    }
}

void NotificationPoller::playAlert() {
    if (playSound_) {
        playSound_();
        return;
    }
    if (!sound_) {
        // Created at the first alert, so a replaced sound never needs an audio object; the poller
        // owns it as its parent.
        sound_ = new QSoundEffect(this);
        sound_->setSource(QUrl(QStringLiteral("qrc:/audios/CookingAlert.wav")));
    }
    sound_->play();
    // Desktop terminals have no vibrator: the vibration is a no-op here.
}

}  // namespace pos
