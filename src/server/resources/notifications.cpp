/*
 * Stores a shop's staff notifications and serves them by page or as everything newer than a given
 * time. A post passes the size check, then the shop's rate limit, and only then opens a write,
 * where it gets a time later than the shop's earlier ones. Readers see entries addressed to
 * everyone (receiver 0) or to themselves, and the polling read relies on those increasing times.
 */
#include "server/resources/notifications.h"

#include <algorithm>

#include "core/notification.h"
#include "server/limits.h"

namespace pos::server {

namespace {

constexpr std::int64_t kNotificationPage = 20;
constexpr std::int64_t kNotificationPoll = 100;

// Reads columns by position, so both SELECT lists below must keep this order.
Json notificationRow(Stmt& s) {
    PosNotification n;
    n.id = s.i64(0);
    n.type = s.i64(1);
    n.reciverId = s.i64(2);
    n.message = s.text(3);
    n.title = s.text(4);
    n.status = s.i64(5);
    n.timeStamp = s.i64(6);
    return n.toJson();
}

}  // namespace

// A token bucket per shop, held in this object's memory. The steady clock keeps changes of the
// wall clock from adding or removing tokens.
bool Notifications::takePost(std::int64_t shopId) {
    using namespace std::chrono;
    const auto now = steady_clock::now();
    std::lock_guard<std::mutex> g(postsMutex_);
    // A shop's first post finds a full bucket, so a burst up to the whole minute's limit passes at
    // once.
    auto [it, fresh] = posts_.try_emplace(shopId, Bucket{limits::kNotificationsPerMinute, now});
    Bucket& b = it->second;
    if (!fresh) {
        // Tokens come back in proportion to the time passed: 30 idle seconds return half the
        // limit, and the cap stops a long pause from saving up more than one minute's worth.
        const double minutes = duration<double>(now - b.updated).count() / 60;
        b.tokens =
            std::min(limits::kNotificationsPerMinute, b.tokens + minutes * limits::kNotificationsPerMinute);
        b.updated = now;
    }
    // A refused post spends nothing and the fraction refilled so far is kept, so frequent retries
    // do not delay the next token.
    if (b.tokens < 1) return false;
    b.tokens -= 1;
    return true;
}

void Notifications::postNotification(Ctx& c) {
    PosNotification n;
    try {
        n = PosNotification::fromJson(c.object());
    } catch (const Error& e) {
        throw ApiError(422, std::string("the notification cannot be read: ") + e.what());
    }
    if (n.message.size() > limits::kMaxTextBytes || n.title.size() > limits::kMaxTextBytes)
        throw ApiError(422, "a notification's message and title are at most " +
                                std::to_string(limits::kMaxTextBytes) + " bytes");
    // Comes after the size check, so an unreadable or oversized post costs no token, and before
    // the transaction, so a flood does not queue for the writer.
    if (!takePost(c.shopId)) {
        c.res.set_header("Retry-After", "1");
        throw ApiError(429, "too many notifications from this shop; try again in a moment");
    }
    WriteTxn t(db);
    // Server time, strictly increasing per shop: pollers ask for "newer than the last one
    // seen", which must not skip one written in the same millisecond. Taken under the shop's
    // lock, so the times also follow the order of the commits.
    t->lockKey(kLockNotifications, c.shopId);
    std::int64_t ts = nowMs();
    {
        auto s = t->prepare("SELECT COALESCE(MAX(ts), 0) FROM notifications WHERE shop_id = ?");
        s.args(c.shopId);
        // With a newest stored time of 5000 and a clock at 5000 or behind it, the new entry gets
        // 5001.
        if (s.step()) ts = std::max(ts, s.i64(0) + 1);
    }
    n.timeStamp = ts;
    if (n.status < 0) n.status = 0;
    t->prepare(
         "INSERT INTO notifications(shop_id, type, reciver_id, message, title, status, ts) VALUES(?, ?, ?, "
         "?, ?, ?, ?)")
        .args(c.shopId, n.type, n.reciverId, n.message, n.title, n.status, n.timeStamp)
        .run();
    // Read straight after the insert, before another statement can run on this connection.
    n.id = t->lastId();
    t.announce(c.shopId, "notis:" + std::to_string(n.type));
    // The shop keeps its newest ones.
    t->prepare(
         "DELETE FROM notifications WHERE shop_id = ? AND ts < (SELECT ts FROM notifications WHERE shop_id = "
         "? "
         "ORDER BY ts DESC LIMIT 1 OFFSET ?)")
        .args(c.shopId, c.shopId, limits::kMaxNotificationsPerShop)
        .run();
    t.commit();
    c.json(n.toJson(), 201);
}

void Notifications::notificationPage(Ctx& c) {
    // Pages count from 0: page 2 skips 40 entries and returns the next 20. The upper bound also
    // limits how many rows the offset makes the database step over.
    const std::int64_t page = c.num(3);
    if (page < 0 || page > limits::kMaxPage)
        throw ApiError(422, "the page must be from 0 to " + std::to_string(limits::kMaxPage));
    auto conn = db.read();
    auto s = conn->prepare(
        "SELECT id, type, reciver_id, message, title, status, ts FROM notifications "
        "WHERE shop_id = ? AND (reciver_id = 0 OR reciver_id = ?) ORDER BY ts DESC LIMIT ? OFFSET ?");
    s.args(c.shopId, c.me().id, kNotificationPage, page * kNotificationPage);
    Json list = Json::array();
    while (s.step()) list.push_back(notificationRow(s));
    c.json(list);
}

void Notifications::notificationsSince(Ctx& c) {
    auto conn = db.read();
    // Oldest first, so the poller's last entry is the newest; after a long pause only the
    // newest ones are worth an alert.
    auto s = conn->prepare(
        "SELECT * FROM (SELECT id, type, reciver_id, message, title, status, ts FROM notifications "
        "WHERE shop_id = ? AND type = ? AND ts > ? AND (reciver_id = 0 OR reciver_id = ?) "
        "ORDER BY ts DESC LIMIT ?) AS newest ORDER BY ts");
    // The time is exclusive, so a poller passes the last timeStamp it got and does not receive
    // that entry again. If 150 are waiting, the newest 100 are returned and the 50 older ones are
    // left to the paged list.
    s.args(c.shopId, c.num(3), c.num(5), c.me().id, kNotificationPoll);
    Json list = Json::array();
    while (s.step()) list.push_back(notificationRow(s));
    c.json(list);
}

}  // namespace pos::server
