#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json_read.h"

namespace pos {

// A short message between staff devices. Type 0 is for the staff, type 1 for the kitchen.
struct PosNotification {
    std::int64_t id = 0;  // -1 for a new notification
    std::int64_t type = 0;
    std::int64_t reciverId = 0;  // 0 for a new notification
    std::string message;
    std::string title;
    std::int64_t status = -1;    // 0 for a new notification
    std::int64_t timeStamp = 0;  // ms since the epoch

    // Numbers must be JSON integers and texts JSON strings.
    static PosNotification fromJson(const Json& j);
    Json toJson() const;
    // The body of a post: every key but "id".
    Json toPostJson() const;

    // A new notification created at `nowMs`.
    static PosNotification init(std::string message, std::string title, std::int64_t nowMs,
                                std::int64_t inType = 0);

    bool operator==(const PosNotification&) const = default;
};

// A server page or poll answer: every entry must read.
std::vector<PosNotification> notificationsFromJson(const Json& arr);
// The list form (CountNoti): each entry as toJson.
Json notificationsToJson(const std::vector<PosNotification>& list);

// The kitchen's notice that food is ready, for the waiters: titled "Order #12 - A3 is ready",
// the dishes as its message ("Pad Thai x2, Som Tam x1").
struct ReadyNotice {
    std::int64_t orderId = 0;
    std::string table;
    std::string dishes;

    PosNotification toNotification(std::int64_t nowMs) const;
    // None for any other notification.
    static std::optional<ReadyNotice> read(const PosNotification& n);
    // The kitchen took the finish back: the same order, table and dishes, titled
    // "Order #12 - A3 is no longer ready", which read() does not take for a ready notice.
    PosNotification toRecall(std::int64_t nowMs) const;
    // None for anything but a recall.
    static std::optional<ReadyNotice> readRecall(const PosNotification& n);

    bool operator==(const ReadyNotice&) const = default;
};

// The stored last notification: only the object form counts (the list screen stores pages
// under the same key); anything unreadable is none.
std::optional<PosNotification> lastNotificationFromStored(const std::string& stored);

}  // namespace pos
