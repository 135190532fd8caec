#pragma once

// The kitchen record: one per shop, merged from order pushes and kitchen-display writes.

#include "server/resources/resource.h"

namespace pos {
struct Kitchen;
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

}  // namespace pos::server
