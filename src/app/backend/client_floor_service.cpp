/*
 * Feeds the floor plan from the client's session, its local documents and the server, and turns
 * server events into tablesChanged. The fetches of table orders and table status throw
 * ServerUnreachableError when the server gave no answer, so the caller knows to fall back on what
 * the device holds. Moving an order changes the session's current order in place and may then send
 * a ticket to the printers without waiting for it.
 */
#include "app/backend/client_floor_service.h"

#include <QLoggingCategory>

#include "client/client.h"
#include "client/order_api.h"
#include "client/shop_api.h"
#include "core/slips.h"

Q_LOGGING_CATEGORY(lcFloorBackend, "qpos.backend")

namespace pos {
ClientFloorService::ClientFloorService(Client& client, QObject* parent) : FloorService(parent), c_(client) {
    connect(&c_.events(), &EventStream::changed, this, [this](const QString& topic) {
        static const QString prefix = QStringLiteral("tables:");
        if (!topic.startsWith(prefix)) return;
        bool ok = false;
        // The topic "tables:12" gives tablesChanged(12); if the rest is not a number, ok is false
        // and the event is dropped.
        const qint64 area = topic.mid(prefix.size()).toLongLong(&ok);
        if (ok) emit tablesChanged(area);
    });
    // A reset names no single area, so 0 goes out in place of an area id.
    connect(&c_.events(), &EventStream::resetAll, this, [this] { emit tablesChanged(0); });
}

bool ClientFloorService::pushLive() const {
    return c_.events().live();
}

std::vector<Area> ClientFloorService::areas() const {
    return c_.session().globalAreas();
}
std::optional<std::vector<ShopTable>> ClientFloorService::tablesOf(std::int64_t areaId) const {
    const auto& all = c_.session().globaltables();
    if (all.empty()) return std::nullopt;
    auto it = all.find(areaId);
    // An area missing from a filled map gives an empty list, which callers can tell from the
    // nullopt of an empty map.
    return it == all.end() ? std::vector<ShopTable>{} : it->second;
}
void ClientFloorService::setTables(std::int64_t areaId, std::vector<ShopTable> tables) {
    c_.session().setTables(areaId, std::move(tables));
}
QCoro::Task<std::vector<Order>> ClientFloorService::fetchTableOrders(std::int64_t tableId) {
    bool fromServer = false;
    std::vector<Order> orders =
        co_await pos::fetchTableOrders(c_, tableId, QStringLiteral("active"), &fromServer);
    // The call can return without the server having answered; its orders are then withheld, and
    // the caller reads storedTableOrders instead.
    if (!fromServer) throw ServerUnreachableError("the server cannot be reached");
    co_return orders;
}
std::vector<Order> ClientFloorService::storedTableOrders(std::int64_t tableId) const {
    std::vector<Order> orders;
    for (const auto& [id, doc] : c_.docs().loadAllFromCollection(LocalStore::tableOrders(tableId))) {
        // The try is inside the loop so that one unreadable document is logged and skipped while
        // the table's other orders still come back.
        try {
            orders.push_back(Order::fromJson(doc, c_.readContext()));
        } catch (const std::exception& e) {
            qCWarning(lcFloorBackend)
                << "stored order" << QString::fromStdString(id) << "not read:" << e.what();
        }
    }
    return orders;
}
QCoro::Task<Order> ClientFloorService::fetchOrder(std::int64_t orderId) {
    co_return co_await pos::fetchOrder(c_, orderId);
}
std::vector<Order> ClientFloorService::unsavedOrders(std::int64_t tableId) const {
    std::vector<Order> orders;
    for (const auto& [id, doc] : c_.docs().loadAllFromCollection(LocalStore::unSaveOrders(tableId)))
        orders.push_back(Order::fromJson(doc, c_.readContext()));
    return orders;
}
bool ClientFloorService::hasUnsavedOrder(std::int64_t tableId) const {
    return c_.docs().countDocuments(LocalStore::unSaveOrders(tableId)) > 0;
}
void ClientFloorService::deleteUnsavedOrder(std::int64_t tableId, std::int64_t orderId) {
    c_.docs().deleteDocument(LocalStore::unSaveOrders(tableId), orderId);
}
std::int64_t ClientFloorService::nextLocalOrderId() const {
    return c_.store().nextLocalOrderId();
}
QCoro::Task<std::vector<ShopTable>> ClientFloorService::fetchTableStatus(std::vector<ShopTable> tables,
                                                                         std::int64_t areaId) {
    bool fromServer = false;
    std::vector<ShopTable> updated =
        co_await pos::fetchTablesStatus(c_, std::move(tables), areaId, false, &fromServer);
    if (!fromServer) throw ServerUnreachableError("the server cannot be reached");
    co_return updated;
}
QCoro::Task<std::vector<ShopTable>> ClientFloorService::fetchTables(std::int64_t areaId) {
    co_return co_await pos::fetchTables(c_, areaId, false, true);
}
QCoro::Task<bool> ClientFloorService::selectTable(ShopTable table, QString areaName) {
    // A reference into the session, not a copy: the move below changes the current order itself.
    auto& order = c_.session().currentOrderRef();
    if (!order) co_return false;
    // Kept from before the move, because the ticket needs the old table's name and the lines as
    // they were.
    const Order before = *order;
    // Read now, since table is moved into the call below and its name cannot be relied on
    // afterwards.
    const std::string to = table.name;
    const bool moved = co_await pos::selectTable(c_, *order, std::move(table), areaName);
    c_.session().notifyCurrentOrderChanged();
    // Local orders have ids -1, -2 and so on, so the test on the id leaves them without a move
    // ticket.
    if (moved && printers_ && before.id > 0) {
        // The dishes the kitchen already has (saved lines) follow the order to its new table.
        const bool food = printers_->printOrderTicket();
        // With food false, a saved line of productType 1 still goes on the ticket and one of
        // productType 2 does not; with food true both do.
        std::vector<CartItem> sent;
        for (const CartItem& line : before.items)
            if (line.status == kLineUpdate && line.qty > 0 && (food || line.productType == 1))
                sent.push_back(line);
        if (!sent.empty()) {
            // Read again because the move changed the order in place; the earlier copy stands in
            // if the session has no current order by now.
            Order after = c_.session().currentOrder().value_or(before);
            const QString title = QString::fromStdString(moveTicketTitle(before.table.name, to));
            // The lambda captures nothing: parameters are kept in the coroutine's frame, while
            // captures would be gone with the temporary lambda once it suspends. The QPointer
            // reads null if the printer service is destroyed before the ticket starts.
            c_.startDetached(
                [](QPointer<PrinterService> p, Order o, std::vector<CartItem> lines,
                   QString t) -> QCoro::Task<void> {
                    if (p) co_await p->printTicket(std::move(o), std::move(lines), std::move(t));
                }(printers_, std::move(after), std::move(sent), title),
                "move ticket");
        }
    }
    co_return moved;
}

std::int64_t ClientFloorService::nowMs() const {
    return c_.nowMs();
}

}  // namespace pos
