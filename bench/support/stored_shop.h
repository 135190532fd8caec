/*
 * Seeds a client's local storage with generated data, so a benchmark can start from a known shop
 * without a server. fillStore writes the user, the shop and the small lists as preferences. It
 * then builds each area's tables and each category's items and hands them to save, which picks the
 * storage layout. The lists of areas and categories go in last, once the loops have filled them.
 * Ids tie the parts together: a table or item list is stored under the id of its area or category.
 */
#pragma once

// A shop as a device keeps it after an online start (shop, areas with their tables, categories
// with their items) and the remembered login of its last user, so appInit can run offline.

#include <string>
#include <vector>

#include <QString>

#include "client/client.h"
#include "client/user_api.h"
#include "core/shop.h"
#include "core/user.h"

namespace pos::bench {

// With the defaults there are no areas and 40 categories of 50 items, 2000 items in all. A
// tablesPerArea of {12, 0, 30} makes areas 1 to 3, where area 2 exists but has an empty table
// list.
struct StoredShop {
    std::vector<int> tablesPerArea;  // one entry per area
    int categories = 40;
    int itemsPerCategory = 50;
    int largeCategoryItems = 0;  // when above 0, one more category (the last) with this many items
    QString email = QStringLiteral("lek@shop.th");
    QString password = QStringLiteral("pw-54");
    // The lists as devices before the one-file lists kept them: a document per table and item.
    bool olderLayout = false;
};

// `list` is a whole JSON array as text. The collection name is the same in both layouts, only the
// way of storing differs.
inline void save(Client& c, const std::string& list, const std::string& collection, bool olderLayout) {
    if (olderLayout)
        c.docs().saveToListJson(list, collection);
    else
        c.docs().saveWholeList(list, collection);
}

inline void fillStore(Client& c, const StoredShop& spec) {
    User u;
    u.id = 3;
    // Has to match shop.id below, so that the user belongs to the stored shop.
    u.shopId = 1;
    u.name = "Lek";
    u.role = "staff";
    saveUserToPref(c, u, spec.email, spec.password);
    Shop shop = Shop::placeholder();
    shop.id = 1;
    shop.name = "Bench shop";
    c.prefs().saveToPref("shop", QString::fromStdString(shop.toJson().dump()));
    c.prefs().saveToPref("lastShop", QString::fromStdString(shop.toJson().dump()));
    c.prefs().saveToPref("cashShift", QStringLiteral("[]"));
    c.prefs().saveToPref("coupons", QStringLiteral(R"([{"name":"10%","code":"A","value":10,"distype":1}])"));
    c.prefs().saveToPref("removeOrderReasons", QStringLiteral(R"([{"reason":"Customer left"}])"));
    // Explicit arrays, so that a spec without areas or categories is stored as [] and not as null.
    Json areas = Json::array(), categories = Json::array();
    for (std::size_t i = 0; i < spec.tablesPerArea.size(); ++i) {
        const int a = int(i) + 1;
        areas.push_back({{"id", a}, {"name", "Area " + std::to_string(a)}});
        Json tables = Json::array();
        // Ids run from a * 1000, so area 2 starts at 2000 and an area has room for 1000 tables
        // before its ids meet the next area's. Of 10 tables, t = 0, 4 and 8 get status 1, and t =
        // 0 and 7 the comment.
        for (int t = 0; t < spec.tablesPerArea[i]; ++t)
            tables.push_back({{"id", a * 1000 + t},
                              {"areaId", a},
                              {"name", "T" + std::to_string(t + 1)},
                              {"status", t % 4 == 0 ? 1 : 0},
                              {"comment", t % 7 == 0 ? "VIP" : ""},
                              {"x", t * 10.0},
                              {"y", 5.0},
                              {"h", 80.0},
                              {"w", 80.0}});
        save(c, tables.dump(), "tables/" + std::to_string(a), spec.olderLayout);
    }
    const int categoryCount = spec.categories + (spec.largeCategoryItems > 0 ? 1 : 0);
    for (int k = 1; k <= categoryCount; ++k) {
        // With 40 categories and largeCategoryItems = 3000, k = 41 takes the 3000. Being last, its
        // ids 41000 to 43999 can run past the usual 1000 without meeting another category's.
        const int itemCount = k > spec.categories ? spec.largeCategoryItems : spec.itemsPerCategory;
        categories.push_back(
            {{"id", k}, {"name", "Cat " + std::to_string(k)}, {"type", "Dishes"}, {"imageUrl", ""}});
        Json items = Json::array();
        for (int i = 0; i < itemCount; ++i)
            items.push_back({{"id", k * 1000 + i},
                             {"categoryId", k},
                             {"name", "ผัดไทย " + std::to_string(i)},
                             {"labelname", "Pad Thai"},
                             {"desc", "Rice noodles with shrimp"},
                             {"imageUrl", "bench-" + std::to_string(i)},  // under the uploads base
                             {"price", 60.0 + i},
                             {"chkcoupon", 1},
                             {"productType", 0},
                             {"options", Json::array({{{"id", 1}, {"name", "Extra egg"}, {"price", 10.0}},
                                                      {{"id", 2}, {"name", "Spicy"}, {"price", 0.0}}})}});
        save(c, items.dump(), "categoryItems/" + std::to_string(k), spec.olderLayout);
    }
    c.prefs().saveToPref("areas", QString::fromStdString(areas.dump()));
    c.prefs().saveToPref("categories", QString::fromStdString(categories.dump()));
}

}  // namespace pos::bench
