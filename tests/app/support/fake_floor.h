#pragma once

// A scripted floor service: the areas and tables it holds, the orders the server and this
// device answer for a table, and the calls it was asked.

#include <map>

#include <QStringList>

#include "app/ordering/floor_service.h"

namespace pos::test {

class FakeFloor : public FloorService {
    Q_OBJECT
public:
    std::vector<Area> areaList;
    std::map<std::int64_t, std::vector<ShopTable>> tables;
    std::map<std::int64_t, std::vector<Order>> serverTableOrders;
    bool tableOrdersThrow = false;
    // The server does not answer: table orders and table statuses throw ServerUnreachableError.
    bool unreachable = false;
    std::map<std::int64_t, std::vector<Order>> storedOrders;
    std::map<std::int64_t, Order> serverOrders;
    std::map<std::int64_t, std::vector<Order>> unsaved;
    std::int64_t smallestLocalId = 0;
    std::map<std::int64_t, std::vector<ShopTable>> statusAnswers;
    bool selectTableResult = true;
    std::int64_t clockMs = 1765800000000;
    // The current order selectTable moves (a FakeBackend's order); unset, nothing moves.
    std::optional<Order>* sessionOrder = nullptr;

    // The server pushes its changes (pushLive).
    bool pushing = false;

    QStringList calls;

    std::vector<Area> areas() const override { return areaList; }
    std::optional<std::vector<ShopTable>> tablesOf(std::int64_t areaId) const override;
    void setTables(std::int64_t areaId, std::vector<ShopTable> list) override {
        tables[areaId] = std::move(list);
    }
    QCoro::Task<std::vector<ShopTable>> fetchTables(std::int64_t areaId) override;
    QCoro::Task<std::vector<ShopTable>> fetchTableStatus(std::vector<ShopTable> shown,
                                                         std::int64_t areaId) override;
    QCoro::Task<std::vector<Order>> fetchTableOrders(std::int64_t tableId) override;
    std::vector<Order> storedTableOrders(std::int64_t tableId) const override;
    QCoro::Task<Order> fetchOrder(std::int64_t orderId) override;
    std::vector<Order> unsavedOrders(std::int64_t tableId) const override;
    bool hasUnsavedOrder(std::int64_t tableId) const override;
    void deleteUnsavedOrder(std::int64_t tableId, std::int64_t orderId) override;
    std::int64_t nextLocalOrderId() const override { return smallestLocalId - 1; }
    QCoro::Task<bool> selectTable(ShopTable table, QString areaName) override;
    std::int64_t nowMs() const override { return clockMs; }
    bool pushLive() const override { return pushing; }
};

}  // namespace pos::test
