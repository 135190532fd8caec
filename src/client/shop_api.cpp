/*
 * Reads the shop catalogue into typed objects. The fetches share one path: build the address and
 * FetchOptions, await fetchApi, leave early when the answer is not accepted, parse, and only then
 * call writeBack, so an answer whose parsing throws never replaces the stored copy. A refusal
 * shows as an empty result, false or the unchanged input, except for reasons and categories, which
 * throw. fetchTables and fetchTablesStatus share one cache address per area, and item lists are
 * parsed on the worker thread.
 */
#include "client/shop_api.h"

#include "client/client.h"
#include "client/log.h"
#include "client/worker.h"

namespace pos {

namespace {
// Shop 7 with "/areas" gives "7/areas". The id comes from the session at the moment of the call,
// so a session shop has to be set before the fetches that use this.
QString shopPath(Client& c, const QString& rest) {
    return QString::number(c.session().shopId()) + rest;
}

// Takes a plain function pointer, so a reader that captures context cannot pass through here;
// fetchCategoryItems calls arrayStrict with its own lambda for that reason.
template <class T>
std::vector<T> readArray(const Answer& a, T (*read)(const Json&)) {
    return jr::arrayStrict<T>(a.json(), read);
}

std::vector<FeedBackReason> readReasons(const Answer& a) {
    return jr::arrayStrict<FeedBackReason>(a.json(),
                                           [](const Json& j) { return FeedBackReason::fromJson(j); });
}
}  // namespace

QCoro::Task<std::optional<Shop>> fetchShop(Client& c, std::int64_t shopId, bool forceCache) {
    Answer a =
        co_await c.api().fetchApi(QString::number(shopId) + "/shop", FetchOptions("shop").force(forceCache));
    if (!a.accepted()) co_return std::nullopt;
    qCDebug(lcApi) << "shop:" << a.body.left(200);
    std::string err;
    Shop shop;
    try {
        // Trouble is reported in two ways: an exception ends the fetch, while text in `err` comes
        // with a usable return value and is only logged. The placeholder test then decides whether
        // there is a shop, and it stands before writeBack so that a placeholder is not stored.
        shop = Shop::fromJson(a.json(), &err);
    } catch (const Error& e) {
        qCWarning(lcApi) << "can't create shop" << e.what();
        co_return std::nullopt;
    }
    if (!err.empty()) qCWarning(lcApi) << "can't create shop" << QString::fromStdString(err);
    if (shop.isPlaceholder()) co_return std::nullopt;
    c.api().writeBack(a, "shop");
    co_return shop;
}

QCoro::Task<bool> fetchPosId(Client& c, bool forceFetch) {
    Answer a = co_await c.api().fetchApi(shopPath(c, "/posId/" + c.session().deviceSerialNumber()),
                                         FetchOptions("posId").fetch(forceFetch).prefer());
    if (!a.accepted()) co_return false;
    Json j = a.json();
    if (!j.is_object()) co_return false;
    c.session().setCurrentPosId(QString::fromStdString(jr::text(j, "posId")));
    // Where the server has this device's series: a reinstalled till goes on after it.
    if (const Json* last = jr::field(j, "lastInvoiceSeq"); last && last->is_number_integer()) {
        // Reached only for a JSON integer: 41 is taken, while "41" or 41.0 is passed over. A store
        // failure is caught here because the POS id is already in the session, so the fetch still
        // succeeds.
        try {
            c.store().raiseInvoiceSeq(last->get<std::int64_t>());
        } catch (const std::exception& e) {
            qCWarning(lcApi) << "the invoice series could not be kept:" << e.what();
        }
    }
    c.api().writeBack(a, "posId");
    co_return true;
}

QCoro::Task<std::vector<FeedBackReason>> fetchRemoveOrderReasons(Client& c, bool forceCache) {
    Answer a = co_await c.api().fetchApi("removeOrderReasons",
                                         FetchOptions("removeOrderReasons").force(forceCache).prefer());
    // Thrown rather than returned as an empty list, so the caller can tell a refusal from a shop
    // without reasons.
    if (!a.accepted()) throw Error("Failed to load FeedBackReason " + std::to_string(a.status));
    auto list = readReasons(a);
    c.api().writeBack(a, "removeOrderReasons");
    co_return list;
}

QCoro::Task<std::vector<FeedBackReason>> fetchRemoveItemReasons(Client& c) {
    Answer a = co_await c.api().fetchApi("removeItemReasons", FetchOptions("removeItemReasons").prefer());
    if (!a.accepted()) throw Error("Failed to load FeedBackReason " + std::to_string(a.status));
    auto list = readReasons(a);
    c.api().writeBack(a, "removeItemReasons");
    co_return list;
}

QCoro::Task<std::vector<Area>> fetchAreas(Client& c, bool forceCache) {
    Answer a =
        co_await c.api().fetchApi(shopPath(c, "/areas"), FetchOptions("areas").force(forceCache).prefer());
    if (!a.accepted()) co_return std::vector<Area>{};
    auto list = readArray<Area>(a, &Area::fromJson);
    c.api().writeBack(a, "areas");
    co_return list;
}

QCoro::Task<std::vector<ShopTable>> fetchTables(Client& c, std::int64_t areaId, bool forceCache,
                                                bool forceFetch) {
    // The same text goes to at() and to writeBack; if the two differed, an area's list would be
    // stored where the next read does not look.
    const std::string query = std::to_string(areaId);
    Answer a = co_await c.api().fetchApi(
        shopPath(c, "/tables/" + QString::number(areaId)),
        FetchOptions("tables").force(forceCache).fetch(forceFetch).prefer().at(query));
    if (!a.accepted()) {
        qCInfo(lcApi) << "#2002" << a.status;
        co_return std::vector<ShopTable>{};
    }
    Json arr = a.json();
    std::vector<ShopTable> tables;
    if (arr.is_array()) {
        for (const auto& e : arr) {
            try {
                tables.push_back(ShopTable::fromJson(e));
            } catch (const Error& err) {
                qCInfo(lcApi) << "#2001" << err.what();
                // With three elements and the second unreadable, the caller gets the first alone.
                // Returning from here skips writeBack, so the shortened list does not replace a
                // complete stored one.
                co_return tables;
            }
        }
    }
    c.api().writeBack(a, "tables", query);
    co_return tables;
}

// `tables` is taken by value and edited in place across the suspension. `fromServer` is a raw
// pointer written after it, so the caller's flag has to live until the task completes.
QCoro::Task<std::vector<ShopTable>> fetchTablesStatus(Client& c, std::vector<ShopTable> tables,
                                                      std::int64_t areaId, bool forceCache,
                                                      bool* fromServer) {
    const std::string query = std::to_string(areaId);
    // Uses the cache address of fetchTables, so a stored answer is a whole table list. The loop
    // below reads both kinds, as it takes just the id, status and comment.
    Answer a = co_await c.api().fetchApi(shopPath(c, "/tables/status/" + QString::number(areaId)),
                                         FetchOptions("tables").force(forceCache).at(query));
    // Set before the accepted check: a server that answers 500 still counts as having answered.
    if (fromServer) *fromServer = a.status != kNoAnswer && a.status != kFromStore;
    if (!a.accepted()) co_return tables;
    try {
        Json arr = a.json();
        if (!arr.is_array()) co_return tables;
        for (const auto& e : arr) {
            ShopTable t = ShopTable::fromJson(e);
            // Searches from the end and stops at the first match: if table 5 stands at positions 0
            // and 4, only position 4 is updated. An entry whose id is not in `tables` changes
            // nothing.
            for (auto it = tables.rbegin(); it != tables.rend(); ++it) {
                if (it->id != t.id) continue;
                it->status = t.status;
                it->comment = t.comment;
                break;
            }
        }
    } catch (const std::exception& e) {
        qCDebug(lcApi) << "table status not read:" << e.what();
        // Entries applied before the failure stay in the returned list, but the store keeps its
        // earlier copy.
        co_return tables;
    }
    if (a.fromServer()) {
        // Stores the merged tables instead of the raw status answer, because fetchTables reads
        // this same address and needs whole tables.
        Json list = Json::array();
        for (const auto& t : tables) list.push_back(t.toJson());
        Answer stored{200, QByteArray::fromStdString(list.dump()), {}};
        c.api().writeBack(stored, "tables", query);
    }
    co_return tables;
}

QCoro::Task<std::vector<Category>> fetchCategories(Client& c, bool forceCache, bool forceFetch) {
    Answer a = co_await c.api().fetchApi(
        shopPath(c, "/categories"), FetchOptions("categories").force(forceCache).prefer().fetch(forceFetch));
    if (!a.accepted()) throw Error("Failed to load categories");
    auto list = readArray<Category>(a, &Category::fromJson);
    c.api().writeBack(a, "categories");
    co_return list;
}

QCoro::Task<std::vector<CategoryItem>> fetchCategoryItems(Client& c, std::int64_t categoryId, bool forceCache,
                                                          bool forceFetch) {
    const std::string query = std::to_string(categoryId);
    Answer a = co_await c.api().fetchApi(
        shopPath(c, "/items/categoryId/" + QString::number(categoryId)),
        FetchOptions("categoryItems").force(forceCache).prefer().fetch(forceFetch).at(query));
    if (!a.accepted()) co_return std::vector<CategoryItem>{};
    // Read on a worker: a large menu (thousands of items) would hold the floor plan back, and
    // nothing on it needs the items. The worker gets copies of what the read needs.
    const ReadContext ctx = c.readContext();
    // `ctx.shop` is a pointer, so the setting itself is copied; copying the context alone would
    // leave the worker reading the session's object.
    std::optional<ShopSetting> setting;
    if (ctx.shop) setting = *ctx.shop;
    auto read = [body = a.body, uploadsBase = ctx.uploadsBase, setting] {
        ReadContext own;
        own.uploadsBase = uploadsBase;
        // The pointer is taken inside the running function because the closure is moved on its way
        // to the worker; an address taken earlier would not follow its `setting`.
        own.shop = setting ? &*setting : nullptr;
        return jr::arrayStrict<CategoryItem>(
            jr::parse(std::string_view(body.constData(), static_cast<std::size_t>(body.size()))),
            [&](const Json& j) { return CategoryItem::fromJson(j, own); });
    };
    // The client may be gone when the worker is done (a sign-out that ends it, a test's
    // device): nothing of it is touched then.
    const QPointer<Client> alive(&c);
    // A parse error on the worker is rethrown here as Error, so an unreadable menu never reaches
    // writeBack.
    std::vector<CategoryItem> list = co_await onWorker(std::move(read));
    if (!alive) throw Error("the client closed while its menu was read");
    c.api().writeBack(a, "categoryItems", query);
    co_return list;
}

// Asks the local store without suspending; one stored document is enough.
bool hasOrderInCache(Client& c, const ShopTable& table) {
    return c.docs().countDocuments(LocalStore::unSaveOrders(table.id)) > 0;
}

}  // namespace pos
