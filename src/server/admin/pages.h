#pragma once

// The pages of the back office (one file per subject) and what they share.

#include <algorithm>
#include <string>
#include <vector>

#include "server/admin/site.h"

namespace pos::server::admin {

using PageGet = std::string (*)(AdminSite&, Req&);
using PagePost = void (*)(AdminSite&, Req&);

struct PageDef {
    const char* path;     // under /admin/
    const char* titleEn;  // also the navigation entry
    PageGet get;
    PagePost post;  // null: nothing to post
};

// The navigation order.
const std::vector<PageDef>& pageDefs();

// The whole HTML page around a body.
std::string layout(const Req& r, const std::string& title, const std::string& body, const std::string& current);

// Shop profile, devices, change log (pages_shop.cpp)
std::string shopPage(AdminSite&, Req&);
void shopPost(AdminSite&, Req&);
std::string devicesPage(AdminSite&, Req&);
void devicesPost(AdminSite&, Req&);
std::string logPage(AdminSite&, Req&);
// Floor (pages_floor.cpp)
std::string floorPage(AdminSite&, Req&);
void floorPost(AdminSite&, Req&);
// Menu (pages_menu.cpp)
std::string menuPage(AdminSite&, Req&);
void menuPost(AdminSite&, Req&);
std::string itemPage(AdminSite&, Req&);
void itemPost(AdminSite&, Req&);
// CSV (pages_csv.cpp)
std::string csvPage(AdminSite&, Req&);
void csvPost(AdminSite&, Req&);
std::string menuCsvText(Database& db, std::int64_t shopId);
// Coupons, payment methods, reasons (pages_lists.cpp)
std::string couponsPage(AdminSite&, Req&);
void couponsPost(AdminSite&, Req&);
std::string paymentsPage(AdminSite&, Req&);
void paymentsPost(AdminSite&, Req&);
std::string reasonsPage(AdminSite&, Req&);
void reasonsPost(AdminSite&, Req&);
// Staff (pages_staff.cpp)
std::string staffPage(AdminSite&, Req&);
void staffPost(AdminSite&, Req&);

// Shared bits of the pages.
std::string heading(const std::string& text);
std::string notice(const Req& r);  // the error of a refused form, or "saved" after a change
// Moves `id` one place up or down among `ids` (in their shown order) and writes every position
// again with `write(id, position)`.
template <class Write>
void reorder(std::vector<std::int64_t> ids, std::int64_t id, bool up, Write write) {
    auto it = std::find(ids.begin(), ids.end(), id);
    if (it == ids.end()) return;
    if (up && it != ids.begin()) std::iter_swap(it, it - 1);
    if (!up && it + 1 != ids.end()) std::iter_swap(it, it + 1);
    for (size_t i = 0; i < ids.size(); ++i) write(ids[i], std::int64_t(i));
}

// A row id from the form that names a row of the user's shop in `table` (FormError otherwise).
std::int64_t ownedId(Connection& c, const Req& r, const char* field, const char* existsSql);

}  // namespace pos::server::admin
