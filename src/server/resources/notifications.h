#pragma once

// Staff notifications: posted by devices, read by page and polled by type and time.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "server/resources/resource.h"

namespace pos::server {

class Notifications : public Resource {
public:
    using Resource::Resource;

    void postNotification(Ctx& c);
    void notificationPage(Ctx& c);
    void notificationsSince(Ctx& c);

private:
    // Posts a shop may still make now (kNotificationsPerMinute, refilled as time passes).
    bool takePost(std::int64_t shopId);
    struct Bucket {
        double tokens;
        std::chrono::steady_clock::time_point updated;
    };
    std::mutex postsMutex_;
    std::unordered_map<std::int64_t, Bucket> posts_;
};

}  // namespace pos::server
