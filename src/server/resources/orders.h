#pragma once

// Orders: a table's orders, one order, creation with an idempotency key, partial updates (a
// closed bill changes only at manager level, into its log), and the PromptPay payment check.

#include "server/resources/resource.h"

namespace pos::server {

class Orders : public Resource {
public:
    using Resource::Resource;

    void tableOrders(Ctx& c);
    void getOrder(Ctx& c);
    void postOrder(Ctx& c);
    void patchOrder(Ctx& c);
    void paymentCheck(Ctx& c);
};

}  // namespace pos::server
