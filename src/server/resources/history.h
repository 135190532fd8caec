#pragma once

// Closed and open bills looked back on: history pages, one bill in the page shape, and the
// sales report of a period.

#include "server/resources/resource.h"

namespace pos::server {

class History : public Resource {
public:
    using Resource::Resource;

    void historyPage(Ctx& c);
    void historyOrder(Ctx& c);
    void report(Ctx& c);
};

}  // namespace pos::server
