/*
 * Holds the scripted connection watch, the two startup calls and the builders for fixture records.
 * The watch compares timeout with the remembered wasOnline and reports only changes, while the
 * startup calls log themselves and then give the answer the test set. The builders fill in fixed
 * values for what a test rarely cares about, and makeKitchenOrder gets its table from makeTable.
 */
#include "support/fake_backend.h"

#include <qcoro/qcorosignal.h>

#include "core/error.h"

namespace pos::test {

// A timeout of 0 means offline, any other value online. Starting online with no alert, timeouts 0,
// 0, 10 give wentOffline, none, cameOnline. If the alert has not been closed by then, a further 0
// gives none, because alertOpen stays set until offlineAlertClosed().
ConnectionNews FakeBackend::applyConnectionWatch() {
    calls << QStringLiteral("watch");
    if (timeout != 0) {
        indicator = true;
        if (!wasOnline) {
            wasOnline = true;
            return ConnectionNews::cameOnline;
        }
        return ConnectionNews::none;
    }
    indicator = false;
    if (wasOnline) {
        // Updated even when an open alert silences the news, so the return of the connection is
        // still reported.
        wasOnline = false;
        if (!alertOpen) {
            alertOpen = true;
            return ConnectionNews::wentOffline;
        }
    }
    return ConnectionNews::none;
}

QCoro::Task<bool> FakeBackend::checkNewVersion() {
    calls << QStringLiteral("checkNewVersion");
    if (versionThrows) throw Error("Failed to load appInfo 500");
    co_return newVersion;
}

QCoro::Task<bool> FakeBackend::appInit(QString apiToken, QString email, QString password) {
    calls << QStringLiteral("appInit %1|%2|%3").arg(apiToken, email, password);
    // An unset onAppInit counts as a refused login; calling an empty std::function would throw
    // instead.
    co_return onAppInit ? onAppInit(apiToken, email, password) : false;
}

KitchenItem makeKitchenItem(std::int64_t id, std::string name, std::int64_t productType, std::int64_t status,
                            std::string note) {
    KitchenItem i;
    i.id = id;
    i.name = std::move(name);
    i.qty = 2;
    i.productType = productType;
    i.status = status;
    i.note = std::move(note);
    return i;
}

KitchenOrder makeKitchenOrder(std::int64_t id, std::int64_t status, std::vector<KitchenItem> items,
                              std::int64_t tableId, std::string comment) {
    KitchenOrder o;
    o.id = id;
    o.status = status;
    o.areaName = "Main hall";
    // The table is named after its id, so the default id 5 gives "T5", and it has status 1.
    o.table = makeTable(tableId, "T" + std::to_string(tableId), 1, std::move(comment));
    o.items = std::move(items);
    o.createTS = 1765800000000;
    return o;
}

// The level is also the index into roles, so it must be 0 to 4; level 2 gives a "cashier".
User makeUser(int level, std::int64_t id) {
    static const char* roles[] = {"owner", "manager", "cashier", "staff", "kds"};
    User u;
    u.id = id;
    u.shopId = 1;
    u.name = "Somchai";
    u.role = roles[level];
    u.level = level;
    u.apiToken = "token";
    return u;
}

Shop makeShop(std::int64_t id) {
    Shop s;
    s.id = id;
    s.name = "Baan Thai";
    return s;
}

ShopTable makeTable(std::int64_t id, std::string name, std::int64_t status, std::string comment) {
    ShopTable t;
    t.id = id;
    t.areaId = 1;
    t.name = std::move(name);
    t.status = status;
    t.comment = std::move(comment);
    return t;
}

Order makeOrder(std::int64_t id, const ShopTable& table, std::string status) {
    Order o = Order::init(id, table, "Main hall");
    // Replaces whatever status Order::init set.
    o.status = std::move(status);
    return o;
}

}  // namespace pos::test
