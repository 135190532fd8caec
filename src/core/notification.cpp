/*
 * Carries staff messages to and from JSON and packs a kitchen notice into a plain notification.
 * The order id and table travel inside the title, the dishes as the message. A ready notice and
 * its recall share one writer and one parser and differ only in the title's ending, so reading
 * depends on the exact wording that was written.
 */
#include "core/notification.h"

#include <utility>

namespace pos {

PosNotification PosNotification::fromJson(const Json& j) {
    PosNotification n;
    n.id = jr::integer(j, "id", 0);
    n.type = jr::integer(j, "type", 0);
    n.reciverId = jr::integer(j, "reciverId", 0);
    n.message = jr::text(j, "message");
    n.title = jr::text(j, "title");
    n.status = jr::integer(j, "status", -1);
    n.timeStamp = jr::integer(j, "timeStamp", 0);
    return n;
}

Json PosNotification::toJson() const {
    Json j = Json::object();
    j["id"] = id;
    j["type"] = type;
    j["reciverId"] = reciverId;
    j["message"] = message;
    j["title"] = title;
    j["status"] = status;
    j["timeStamp"] = timeStamp;
    return j;
}

Json PosNotification::toPostJson() const {
    Json j = Json::object();
    j["reciverId"] = reciverId;
    j["type"] = type;
    j["message"] = message;
    j["title"] = title;
    j["status"] = status;
    j["timeStamp"] = timeStamp;
    return j;
}

PosNotification PosNotification::init(std::string message, std::string title, std::int64_t nowMs,
                                      std::int64_t inType) {
    // Filled by position: message comes before title, and as both are strings, reordering the
    // struct's fields would swap them without a compile error.
    return PosNotification{-1, inType, 0, std::move(message), std::move(title), 0, nowMs};
}

std::vector<PosNotification> notificationsFromJson(const Json& arr) {
    return jr::arrayStrict<PosNotification>(arr, PosNotification::fromJson);
}

Json notificationsToJson(const std::vector<PosNotification>& list) {
    Json a = Json::array();
    for (const auto& n : list) a.push_back(n.toJson());
    return a;
}

std::optional<PosNotification> lastNotificationFromStored(const std::string& stored) {
    try {
        const Json j = jr::parse(stored);
        if (!j.is_object()) return std::nullopt;
        return PosNotification::fromJson(j);
    } catch (const Error&) {
        return std::nullopt;
    }
}

namespace {
// Titles already sent or stored are parsed with these texts, so changing one makes earlier notices
// unreadable.
constexpr std::string_view kReadyHead = "Order #";
constexpr std::string_view kReadyTail = " is ready";
constexpr std::string_view kRecallTail = " is no longer ready";

PosNotification titled(const ReadyNotice& r, std::string_view tail, std::int64_t nowMs) {
    return PosNotification::init(
        r.dishes, std::string(kReadyHead) + std::to_string(r.orderId) + " - " + r.table + std::string(tail),
        nowMs, 0);
}

// For "Order #12 - A3 is ready" the 7 characters of the head and the 9 of the tail are cut off,
// leaving "12 - A3"; the dash found at 2 gives order 12 and table "A3".
std::optional<ReadyNotice> readTitled(const PosNotification& n, std::string_view tail) {
    const std::string& t = n.title;
    // The size is tested so that head and tail cannot overlap and the length passed to substr
    // cannot wrap below zero.
    if (n.type != 0 || t.size() <= kReadyHead.size() + tail.size() || !t.starts_with(kReadyHead) ||
        !t.ends_with(tail))
        return std::nullopt;
    const std::string body = t.substr(kReadyHead.size(), t.size() - kReadyHead.size() - tail.size());
    // The first dash ends the id, so a table named "A - 3" is read back whole.
    const auto dash = body.find(" - ");
    if (dash == std::string::npos || dash == 0) return std::nullopt;
    ReadyNotice r;
    if (!jr::parseInteger(body.substr(0, dash), r.orderId) || r.orderId == 0) return std::nullopt;
    r.table = body.substr(dash + 3);
    r.dishes = n.message;
    return r;
}
}  // namespace

PosNotification ReadyNotice::toNotification(std::int64_t nowMs) const {
    return titled(*this, kReadyTail, nowMs);
}

std::optional<ReadyNotice> ReadyNotice::read(const PosNotification& n) {
    return readTitled(n, kReadyTail);
}

PosNotification ReadyNotice::toRecall(std::int64_t nowMs) const {
    return titled(*this, kRecallTail, nowMs);
}

std::optional<ReadyNotice> ReadyNotice::readRecall(const PosNotification& n) {
    return readTitled(n, kRecallTail);
}

}  // namespace pos
