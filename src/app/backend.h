#pragma once

// What the screens need from the client services, as one interface. The application builds
// one implementation over libposclient in main(); view-model tests use their own. Screens
// never talk to the network, the store or the session values any other way.

#include <cstdint>
#include <optional>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>
#include <QObject>
#include <QString>

#include "core/catalog.h"
#include "core/config.h"
#include "core/error.h"
#include "core/kitchen.h"
#include "core/order.h"
#include "core/shop.h"
#include "core/user.h"

namespace pos {

// A failure whose text is written for the user (the other failures show a general message).
class UserFacingError : public Error {
public:
    using Error::Error;
};

// The server did not answer and nothing on this device could stand in for it.
class ServerUnreachableError : public Error {
public:
    using Error::Error;
};

// What a screen timer's connection watch has to announce after applying the rule once.
enum class ConnectionNews { none, cameOnline, wentOffline };

class Backend : public QObject {
    Q_OBJECT
    // Non-zero time-out means online.
    Q_PROPERTY(bool online READ online NOTIFY sessionChanged)
    // The connection dot and every print button follow this.
    Q_PROPERTY(bool onlineIndicator READ onlineIndicator NOTIFY sessionChanged)
    // Orders saved on this device that the server has not accepted yet.
    Q_PROPERTY(int queuedOrders READ queuedOrders NOTIFY sessionChanged)
    // Orders the server refused for good; they stay on this device for a manager to look at.
    Q_PROPERTY(int refusedOrders READ refusedOrders NOTIFY sessionChanged)
    Q_PROPERTY(bool training READ training NOTIFY sessionChanged)

public:
    using QObject::QObject;

    // Session values.
    virtual int apiTimeoutSeconds() const = 0;
    bool online() const { return apiTimeoutSeconds() != 0; }
    virtual bool tokenRejected() const = 0;
    virtual std::optional<User> currentUser() const = 0;
    virtual std::optional<Shop> currentShop() const = 0;
    virtual bool hasCashShift() const = 0;
    virtual std::optional<Order> currentOrder() const = 0;
    virtual void setCurrentOrder(std::optional<Order> order) = 0;
    virtual AppMode appMode() const = 0;
    // Switches the mode and the server base URL together.
    virtual void setAppMode(AppMode mode) = 0;
    bool training() const { return appMode() != AppMode::live; }
    virtual int queuedOrders() const = 0;
    virtual int refusedOrders() const = 0;
    // Links of the last successful update check; empty when it failed.
    virtual QString registerLink() const = 0;
    virtual QString passwordResetLink() const = 0;
    // Ends the session on this device without a server call: the saved token goes, the
    // current user and cash shift are cleared.
    virtual void dropSession() = 0;

    // The connection watch shared by the screen timers: applies the rule to the session flags
    // and says what to announce. Opening the offline alert is the caller's; it reports its
    // closing with offlineAlertClosed().
    virtual ConnectionNews applyConnectionWatch() = 0;
    virtual void offlineAlertClosed() = 0;
    virtual bool onlineIndicator() const = 0;
    virtual void setConnectionWasOnline(bool value) = 0;
    // The floor plan going away: the indicator and the watch start from "online" again.
    virtual void resetConnectionWatch() = 0;

    // Preferences ("" when missing).
    virtual QString preference(const QString& key) const = 0;
    virtual void setPreference(const QString& key, const QString& value) = 0;
    virtual void removePreference(const QString& key) = 0;
    virtual bool preferenceFlag(const QString& key) const = 0;  // false when missing
    virtual void setPreferenceFlag(const QString& key, bool value) = 0;

    // Start-up and login. appInit throws pos::Error when a load it waits for fails, and
    // ServerUnreachableError when the server did not answer a sign-in that the device could
    // not serve offline.
    virtual QCoro::Task<bool> checkNewVersion() = 0;
    virtual QCoro::Task<bool> appInit(QString apiToken, QString email, QString password) = 0;

    // Floor plan. The shared lists are read when a screen starts.
    virtual std::vector<Area> areas() const = 0;
    // The tables stored for an area; nullopt when the shared map holds nothing at all.
    virtual std::optional<std::vector<ShopTable>> tablesOf(std::int64_t areaId) const = 0;
    virtual void setTables(std::int64_t areaId, std::vector<ShopTable> tables) = 0;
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
    // The shown tables with the server's status and comment applied; throws
    // ServerUnreachableError when the server did not answer (the tiles then stay as they are).
    virtual QCoro::Task<std::vector<ShopTable>> fetchTableStatus(std::vector<ShopTable> tables,
                                                                 std::int64_t areaId) = 0;
    virtual QCoro::Task<std::vector<ShopTable>> fetchTables(std::int64_t areaId) = 0;
    // Moves currentOrder to the table; true when the server took it.
    virtual QCoro::Task<bool> selectTable(ShopTable table, QString areaName) = 0;

    // The device clock (the floor plan's staleness rule). The kitchen display has its own
    // service (kitchen_service.h).
    virtual std::int64_t nowMs() const = 0;

signals:
    void sessionChanged();
};

}  // namespace pos
