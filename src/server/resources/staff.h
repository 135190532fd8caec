#pragma once

// The shop's staff list, with one-time login codes for the users a manager may sign in as.

#include "server/resources/resource.h"

namespace pos::server {

class Staff : public Resource {
public:
    using Resource::Resource;

    void staffList(Ctx& c);
};

}  // namespace pos::server
