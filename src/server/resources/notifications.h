#pragma once

// Staff notifications: posted by devices, read by page and polled by type and time.

#include "server/resources/resource.h"

namespace pos::server {

class Notifications : public Resource {
public:
    using Resource::Resource;

    void postNotification(Ctx& c);
    void notificationPage(Ctx& c);
    void notificationsSince(Ctx& c);
};

}  // namespace pos::server
