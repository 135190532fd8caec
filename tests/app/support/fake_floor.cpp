/*
 * Answers floor requests from maps that a test fills beforehand. Each coroutine logs itself in
 * calls before it can throw, so a failed request is still on record, while the const lookups leave
 * no trace. The server's orders, the stored ones and the unsaved ones sit in separate maps, and
 * nothing here copies between them.
 */
#include "support/fake_floor.h"

#include "app/common/session.h"
#include "core/error.h"

namespace pos::test {

// nullopt means no area is held at all. Once the map has an entry, an unknown area gives an empty
// list: with only area 1 held, tablesOf(2) is empty, not nullopt.
std::optional<std::vector<ShopTable>> FakeFloor::tablesOf(std::int64_t areaId) const {
    if (tables.empty()) return std::nullopt;
    auto it = tables.find(areaId);
    return it == tables.end() ? std::vector<ShopTable>{} : it->second;
}

QCoro::Task<std::vector<ShopTable>> FakeFloor::fetchTables(std::int64_t areaId) {
    calls << QStringLiteral("fetchTables %1").arg(areaId);
    // operator[] adds an empty entry for an unknown area, so after this call tablesOf() no longer
    // returns nullopt.
    co_return std::vector<ShopTable>(tables[areaId]);
}

QCoro::Task<std::vector<ShopTable>> FakeFloor::fetchTableStatus(std::vector<ShopTable> shown,
                                                                std::int64_t areaId) {
    calls << QStringLiteral("fetchTableStatus %1").arg(areaId);
    if (unreachable) throw ServerUnreachableError("the server cannot be reached");
    auto it = statusAnswers.find(areaId);
    co_return it == statusAnswers.end() ? shown : std::vector<ShopTable>(it->second);
}

QCoro::Task<std::vector<Order>> FakeFloor::fetchTableOrders(std::int64_t tableId) {
    calls << QStringLiteral("fetchTableOrders %1").arg(tableId);
    // Checked first, so with both flags set the caller gets the plain Error, not
    // ServerUnreachableError.
    if (tableOrdersThrow) throw Error("Failed to load orders 500");
    if (unreachable) throw ServerUnreachableError("the server cannot be reached");
    auto it = serverTableOrders.find(tableId);
    co_return it == serverTableOrders.end() ? std::vector<Order>{} : std::vector<Order>(it->second);
}

std::vector<Order> FakeFloor::storedTableOrders(std::int64_t tableId) const {
    auto it = storedOrders.find(tableId);
    return it == storedOrders.end() ? std::vector<Order>{} : it->second;
}

QCoro::Task<Order> FakeFloor::fetchOrder(std::int64_t orderId) {
    calls << QStringLiteral("fetchOrder %1").arg(orderId);
    auto it = serverOrders.find(orderId);
    if (it == serverOrders.end()) throw Error("Failed to load order 404");
    co_return Order(it->second);
}

std::vector<Order> FakeFloor::unsavedOrders(std::int64_t tableId) const {
    auto it = unsaved.find(tableId);
    return it == unsaved.end() ? std::vector<Order>{} : it->second;
}

bool FakeFloor::hasUnsavedOrder(std::int64_t tableId) const {
    auto it = unsaved.find(tableId);
    // deleteUnsavedOrder() can leave an empty list under the table's key, so finding the key is
    // not enough.
    return it != unsaved.end() && !it->second.empty();
}

void FakeFloor::deleteUnsavedOrder(std::int64_t tableId, std::int64_t orderId) {
    calls << QStringLiteral("deleteUnsaved %1/%2").arg(tableId).arg(orderId);
    auto& list = unsaved[tableId];
    std::erase_if(list, [&](const Order& o) { return o.id == orderId; });
}

QCoro::Task<bool> FakeFloor::selectTable(ShopTable table, QString areaName) {
    calls << QStringLiteral("selectTable %1 %2").arg(table.id).arg(areaName);
    // Both the pointer and the optional it points to must be set. The order is changed in place,
    // with no signal emitted here.
    if (selectTableResult && sessionOrder && *sessionOrder) {
        (*sessionOrder)->table = table;
        (*sessionOrder)->areaName = areaName.toStdString();
    }
    co_return selectTableResult;
}

}  // namespace pos::test
