/*
 * Declares three adapters that let the screens work against abstract interfaces while a single
 * Client does the work. Each holds only a reference to that Client and keeps no state of its own,
 * so what one writes to the session can be read through another. Synchronous calls answer from
 * what the client already holds, and the QCoro tasks cover work that may suspend.
 */
#pragma once

// The Backend of the application, the floor plan's and the kitchen display's services: every
// request of a screen goes to libposclient.

#include "app/backend.h"
#include "app/floor_service.h"
#include "app/kitchen_service.h"

namespace pos {

class Client;

// Covers session state, the connection watch, preferences and start-up. Its constructor also
// forwards a chosen set of session signals as sessionChanged.
class ClientBackend : public Backend {
public:
    explicit ClientBackend(Client& client, QObject* parent = nullptr);

    int apiTimeoutSeconds() const override;
    bool tokenRejected() const override;
    std::optional<User> currentUser() const override;
    std::optional<Shop> currentShop() const override;
    bool hasCashShift() const override;
    std::optional<Order> currentOrder() const override;
    // Passing nullopt clears the current order.
    void setCurrentOrder(std::optional<Order> order) override;
    AppMode appMode() const override;
    void setAppMode(AppMode mode) override;
    int queuedOrders() const override;
    int refusedOrders() const override;
    QString registerLink() const override;
    QString passwordResetLink() const override;
    void dropSession() override;

    // Reports a change as news rather than a state: none means there is nothing to announce, not
    // that the connection is down. Use onlineIndicator for the state.
    ConnectionNews applyConnectionWatch() override;
    void offlineAlertClosed() override;
    bool onlineIndicator() const override;
    void setConnectionWasOnline(bool value) override;
    void resetConnectionWatch() override;

    QString preference(const QString& key) const override;
    void setPreference(const QString& key, const QString& value) override;
    void removePreference(const QString& key) override;
    bool preferenceFlag(const QString& key) const override;
    void setPreferenceFlag(const QString& key, bool value) override;

    QCoro::Task<bool> checkNewVersion() override;
    // Throws UserFacingError when the shop change is refused and ServerUnreachableError when the
    // server cannot be reached, so a caller has to handle both besides the returned bool.
    QCoro::Task<bool> appInit(QString apiToken, QString email, QString password) override;

private:
    // Borrowed, not owned: the Client must outlive this object, including tasks still suspended in
    // it.
    Client& c_;
};

// The floor plan's service over libposclient. selectTable moves the session's current order
// in place, the same one ClientBackend reads and writes.
class ClientFloorService : public FloorService {
public:
    explicit ClientFloorService(Client& client, QObject* parent = nullptr);

    std::vector<Area> areas() const override;
    // nullopt means no area has tables loaded yet; an empty vector means this area has none among
    // those loaded.
    std::optional<std::vector<ShopTable>> tablesOf(std::int64_t areaId) const override;
    void setTables(std::int64_t areaId, std::vector<ShopTable> tables) override;
    QCoro::Task<std::vector<ShopTable>> fetchTables(std::int64_t areaId) override;
    QCoro::Task<std::vector<ShopTable>> fetchTableStatus(std::vector<ShopTable> tables,
                                                         std::int64_t areaId) override;
    // Throws ServerUnreachableError instead of returning orders from another source;
    // storedTableOrders reads the local copies.
    QCoro::Task<std::vector<Order>> fetchTableOrders(std::int64_t tableId) override;
    std::vector<Order> storedTableOrders(std::int64_t tableId) const override;
    QCoro::Task<Order> fetchOrder(std::int64_t orderId) override;
    std::vector<Order> unsavedOrders(std::int64_t tableId) const override;
    bool hasUnsavedOrder(std::int64_t tableId) const override;
    void deleteUnsavedOrder(std::int64_t tableId, std::int64_t orderId) override;
    std::int64_t nextLocalOrderId() const override;
    // False when there is no current order to move, as well as when the move itself reports false.
    QCoro::Task<bool> selectTable(ShopTable table, QString areaName) override;
    std::int64_t nowMs() const override;

private:
    Client& c_;
};

// The kitchen display's service over libposclient.
class ClientKitchenService : public KitchenService {
public:
    explicit ClientKitchenService(Client& client, QObject* parent = nullptr);

    std::int64_t nowMs() const override;
    std::optional<User> currentUser() const override;
    std::optional<Shop> currentShop() const override;
    QCoro::Task<Kitchen> fetchKitchen() override;
    QCoro::Task<bool> upsertKitchen(Kitchen kitchen) override;
    // Starts the post and returns; there is no result to wait for or check.
    void postNotification(QString title, QString message) override;

private:
    Client& c_;
};

}  // namespace pos
