#pragma once

// Orders: a table's orders, one order, creation with an idempotency key (refused when the key
// was first sent for another order), partial updates (a closed bill's sale never changes; its
// note changes only at manager level, into its log), and the PromptPay payment check.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "core/order.h"
#include "core/shop.h"
#include "server/resources/resource.h"

namespace pos::server {

// Inside a write: the devices following the area of order `orderId`'s table hear that its
// tables changed (push.h).
void announceTables(Connection& conn, std::int64_t shopId, std::int64_t orderId);

class Orders : public Resource {
public:
    using Resource::Resource;

    void tableOrders(Ctx& c);
    void getOrder(Ctx& c);
    void postOrder(Ctx& c);
    void patchOrder(Ctx& c);
    void paymentCheck(Ctx& c);

private:
    // The bill check (bill_check.h); `stored` is the bill before this write, if it exists.
    void checkPricing(Connection& conn, const Ctx& c, const Order& o, const Json* stored = nullptr);
    // The shop's settings for pricing, read again after a few seconds (every write prices its
    // bill; the settings change rarely).
    ShopSetting settingsOf(Connection& conn, std::int64_t shopId);

    struct Settings {
        ShopSetting setting;
        std::chrono::steady_clock::time_point read;
    };
    std::mutex settingsMutex_;
    std::unordered_map<std::int64_t, Settings> settings_;
};

}  // namespace pos::server
