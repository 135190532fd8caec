#pragma once

// The shop catalogue reads: shop, POS id, reasons, areas, tables with their status,
// categories and items. Every read goes through the fetch policy with its cache address and
// writes an answer from the server back to it.

#include <cstdint>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "core/catalog.h"
#include "core/shop.h"

namespace pos {

class Client;

// Key "shop", network first; none when refused. A shop that cannot be read is none too.
QCoro::Task<std::optional<Shop>> fetchShop(Client& c, std::int64_t shopId, bool forceCache = false);
// Key "posId", preferCache; sets currentPosId. False when refused.
QCoro::Task<bool> fetchPosId(Client& c, bool forceFetch = false);
// Fail "Failed to load FeedBackReason " + status when refused.
QCoro::Task<std::vector<FeedBackReason>> fetchRemoveOrderReasons(Client& c, bool forceCache = false);
QCoro::Task<std::vector<FeedBackReason>> fetchRemoveItemReasons(Client& c);
// Empty when refused.
QCoro::Task<std::vector<Area>> fetchAreas(Client& c, bool forceCache = false);
// Empty when refused ("#2002" and the status in the log); an element that cannot be read ends
// the list there and nothing is written back.
QCoro::Task<std::vector<ShopTable>> fetchTables(Client& c, std::int64_t areaId, bool forceCache = false,
                                                bool forceFetch = false);
// The given tables with the status and comment of the answer applied (the later entry wins
// for a table listed twice); the updated list is stored under "tables/" + area. `fromServer`,
// when given, says whether the server itself answered.
QCoro::Task<std::vector<ShopTable>> fetchTablesStatus(Client& c, std::vector<ShopTable> tables,
                                                      std::int64_t areaId, bool forceCache = false,
                                                      bool* fromServer = nullptr);
// Fails "Failed to load categories" when refused. `forceFetch` asks the server even with a
// stored copy (the catalogue changed).
QCoro::Task<std::vector<Category>> fetchCategories(Client& c, bool forceCache = false, bool forceFetch = false);
// Empty when refused.
QCoro::Task<std::vector<CategoryItem>> fetchCategoryItems(Client& c, std::int64_t categoryId,
                                                          bool forceCache = false, bool forceFetch = false);

// True when this device keeps a working copy of an order at the table.
bool hasOrderInCache(Client& c, const ShopTable& table);

}  // namespace pos
