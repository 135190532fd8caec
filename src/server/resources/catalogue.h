#pragma once

// The shop, its floor plan and menu, payment methods, coupons, reasons and POS ids.

#include "server/resources/resource.h"

namespace pos::server {

class Catalogue : public Resource {
public:
    using Resource::Resource;

    void shop(Ctx& c);
    void posId(Ctx& c);
    void orderReasons(Ctx& c);
    void itemReasons(Ctx& c);
    void areas(Ctx& c);
    void tables(Ctx& c);
    void tableStatus(Ctx& c);
    void categories(Ctx& c);
    void items(Ctx& c);
    void paymentMethods(Ctx& c);
    void coupons(Ctx& c);

private:
    void reasons(Ctx& c, const char* kind);
    void tables(Ctx& c, bool statusOnly);
};

// The shop's settings block as stored (defaults when unreadable); 404 for no such shop.
Json shopDoc(Connection& conn, std::int64_t shopId);

}  // namespace pos::server
