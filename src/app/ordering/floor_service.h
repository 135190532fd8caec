#pragma once

// What the floor plan needs besides the session: the shop's areas and tables (the shared lists
// read when the screen starts, and the server's tables and statuses), the orders a table holds
// on the server and on this device, the id of a new local order, the move of the session's
// current order to another table, and the clock of the staleness rule. The application builds
// one over libposclient; tests use their own. The failures it throws are backend.h's
// (ServerUnreachableError) and pos::Error.

#include <cstdint>
#include <optional>
#include <vector>

#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>
#include <QObject>
#include <QString>

#include "app/common/singletons.h"
#include "core/catalog.h"
#include "core/order.h"

namespace pos {

class FloorService : public QObject, public SingleInstance<FloorService> {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual std::vector<Area> areas() const = 0;
    // The tables stored for an area; nullopt when the shared map holds nothing at all.
    virtual std::optional<std::vector<ShopTable>> tablesOf(std::int64_t areaId) const = 0;
    virtual void setTables(std::int64_t areaId, std::vector<ShopTable> tables) = 0;
    virtual QCoro::Task<std::vector<ShopTable>> fetchTables(std::int64_t areaId) = 0;
    // The shown tables with the server's status and comment applied; throws
    // ServerUnreachableError when the server did not answer (the tiles then stay as they are).
    virtual QCoro::Task<std::vector<ShopTable>> fetchTableStatus(std::vector<ShopTable> tables,
                                                                 std::int64_t areaId) = 0;

    // Active orders of a table as the server answers them; throws ServerUnreachableError when
    // the server did not answer (storedTableOrders then holds what this device knows) and
    // pos::Error when it refused.
    virtual QCoro::Task<std::vector<Order>> fetchTableOrders(std::int64_t tableId) = 0;
    // The copies of a table's server orders this device kept from its last answer.
    virtual std::vector<Order> storedTableOrders(std::int64_t tableId) const = 0;
    virtual QCoro::Task<Order> fetchOrder(std::int64_t orderId) = 0;
    // Orders kept on this device for a table and not saved yet.
    virtual std::vector<Order> unsavedOrders(std::int64_t tableId) const = 0;
    virtual bool hasUnsavedOrder(std::int64_t tableId) const = 0;
    virtual void deleteUnsavedOrder(std::int64_t tableId, std::int64_t orderId) = 0;
    // The id for a new local order: one below the smallest stored local id, so -1, -2, ...
    virtual std::int64_t nextLocalOrderId() const = 0;

    // Moves the session's current order (the one Backend::currentOrder reads) to the table, in
    // place, and tells the session it changed; true when the server took it (an order the
    // server has not seen yet moves on this device alone). False without a current order.
    virtual QCoro::Task<bool> selectTable(ShopTable table, QString areaName) = 0;

    // The device clock (the staleness rule of the status poll).
    virtual std::int64_t nowMs() const = 0;

    // Whether the server pushes its changes just now (client/event_stream.h): the status poll
    // then reads the server only as a safety net, and at once when it is told of a change.
    virtual bool pushLive() const { return false; }

    // set() and instance() (SingleInstance): the instance QML reaches as the singleton "FloorServices"; built
    // in main() (or a test's main) before the engine loads.

signals:
    // The server told that the tables of area `areaId` changed; 0: anything may have.
    void tablesChanged(qint64 areaId);
};

struct FloorServiceForeign : QmlSingleton<FloorService> {
    Q_GADGET
    QML_FOREIGN(pos::FloorService)
    QML_NAMED_ELEMENT(FloorServices)
    QML_SINGLETON
};

}  // namespace pos
