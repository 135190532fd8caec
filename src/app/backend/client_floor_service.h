#pragma once

// The floor plan's service over libposclient.

#include <QPointer>

#include "app/ordering/floor_service.h"
#include "app/ordering/printer_service.h"

namespace pos {

class Client;

// The floor plan's service over libposclient. selectTable moves the session's current order
// in place, the same one ClientSession reads and writes; with printers set, a move of an order
// whose dishes the kitchen has tells the ticket printers ("ย้ายโต๊ะ A3 → G2").
class ClientFloorService : public FloorService {
public:
    explicit ClientFloorService(Client& client, QObject* parent = nullptr);

    std::vector<Area> areas() const override;
    std::optional<std::vector<ShopTable>> tablesOf(std::int64_t areaId) const override;
    void setTables(std::int64_t areaId, std::vector<ShopTable> tables) override;
    QCoro::Task<std::vector<ShopTable>> fetchTables(std::int64_t areaId) override;
    QCoro::Task<std::vector<ShopTable>> fetchTableStatus(std::vector<ShopTable> tables,
                                                         std::int64_t areaId) override;
    QCoro::Task<std::vector<Order>> fetchTableOrders(std::int64_t tableId) override;
    std::vector<Order> storedTableOrders(std::int64_t tableId) const override;
    QCoro::Task<Order> fetchOrder(std::int64_t orderId) override;
    std::vector<Order> unsavedOrders(std::int64_t tableId) const override;
    bool hasUnsavedOrder(std::int64_t tableId) const override;
    void deleteUnsavedOrder(std::int64_t tableId, std::int64_t orderId) override;
    std::int64_t nextLocalOrderId() const override;
    QCoro::Task<bool> selectTable(ShopTable table, QString areaName) override;
    std::int64_t nowMs() const override;
    bool pushLive() const override;

    void setPrinters(PrinterService* printers) { printers_ = printers; }

private:
    Client& c_;
    QPointer<PrinterService> printers_;
};

}  // namespace pos
