#pragma once

// The kitchen record: one per shop, merged from order pushes and kitchen-display writes.

#include "server/resources/resource.h"

#include "core/kitchen.h"

namespace pos {
struct Order;
}

namespace pos::server {

class KitchenRecord : public Resource {
public:
    using Resource::Resource;

    void getKitchen(Ctx& c);
    void putKitchen(Ctx& c);
    void putKitchenOrder(Ctx& c);
};

// Writes the shop's kitchen record (finished orders older than a day leave it first) and
// returns the stored text.
std::string saveKitchen(Connection& conn, Kitchen& k, std::int64_t now);

// The kitchen's entry of an order follows every write of that order, whichever device makes it
// and whether it comes at once or later from a device's queue (in the order the writes come):
// a move takes the entry to the new table and area, a removed line leaves it, and a bill closed
// (paid or not) leaves the cooking list as status 2, which no view of the display shows. An
// order the kitchen never had stays out of the record.
//
// Takes the shop's kitchen row lock. A write of an order takes it before the order's row, as the
// kitchen's own writes do, so two writers never wait on each other.
void lockKitchen(Connection& conn, std::int64_t shopId);
// The entry of `o` rebuilt from it, inside the write that stores `o` (after lockKitchen).
void followOrderInKitchen(Connection& conn, std::int64_t shopId, const Order& o, std::int64_t now);
// The same as a pure step over the record: true when the record changed.
bool followOrder(Kitchen& k, const Order& o, std::int64_t now);
// An entry built from the order as stored, merged with the kitchen's entry of it: lines that
// come back as they were (same line, quantity, note and options) keep the kitchen's finished
// mark, an order with nothing new stays finished, and the kitchen counts the wait from when
// it first had the order.
KitchenOrder mergeKitchenEntry(const KitchenOrder& old, KitchenOrder pushed);

}  // namespace pos::server
