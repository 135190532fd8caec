/*
 * Turns a login into a session the screens can work with. appInit awaits in sequence what its
 * result and the later steps rest on (sign-in, shop, cash shift, areas with their tables) and
 * starts the coupons, categories, remove-order reasons and POS id as detached tasks, so a failure
 * there is only logged. The results land in the Session, while the preferences remember the last
 * shop, which decides whether local data is kept, wiped or the login refused. Later,
 * reloadCatalogueIfChanged compares the catalogue stamp of that loaded shop with the server's.
 */
#include "client/app_init.h"

#include <QSettings>
#include <QSysInfo>

#include "client/cash_shift_api.h"
#include "client/client.h"
#include "client/log.h"
#include "client/payment_api.h"
#include "client/shop_api.h"
#include "client/user_api.h"
#include "core/app_info.h"

namespace pos {

// The count picks the grammar: 1 gives "1 order of the previous shop is still waiting", 3 gives "3
// orders of the previous shop are still waiting".
ShopChangeRefused::ShopChangeRefused(int waitingOrders)
    : Error(std::to_string(waitingOrders) + (waitingOrders == 1 ? " order" : " orders") +
            " of the previous shop " + (waitingOrders == 1 ? "is" : "are") +
            " still waiting for upload on this device. Sign in as a user of that shop until "
            "the upload has finished before switching shops."),
      waiting_(waitingOrders) {}

// On Windows a missing registry value gives an empty string; appInit then asks again at the next
// login, because it looks the number up while the session holds none.
QString getDeviceSerialNumber() {
#ifdef Q_OS_WIN
    QSettings reg(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\SQMClient"),
                  QSettings::NativeFormat);
    return reg.value(QStringLiteral("MachineId")).toString();
#else
    return QString::fromLatin1(QSysInfo::machineUniqueId());
#endif
}

QCoro::Task<int> getStoreVersion(Client& c) {
    auto a = co_await c.api().request("GET", c.api().url("appInfo"), {}, {}, c.session().apiTimeoutSeconds());
    if (!a) throw Error("appInfo: no answer");
    Json j = a->json();
    if (!j.is_object()) throw Error("appInfo: not an object");
    AppInfo info = AppInfo::fromJson(j);
    c.session().setAppInfo(info);
    co_return static_cast<int>(info.windowAppCurrentVersion);
}

// A failed request counts as build 1 instead of reaching the caller. With a build number of 40, a
// published 41 gives true, while 40 or a failure gives false.
QCoro::Task<bool> checkNewVersion(Client& c) {
    int version = 1;
    try {
        version = co_await getStoreVersion(c);
    } catch (const std::exception& e) {
        qCInfo(lcSession) << "storeVersion: Error" << e.what();
        version = 1;
    }
    qCDebug(lcSession) << "storeVersion:" << version;
    qCDebug(lcSession) << "appCurrentVersion:" << kBuildNumber;
    co_return version > kBuildNumber;
}

namespace {

QCoro::Task<void> loadCoupons(Client& c, bool offline) {
    c.session().setShopCoupons(co_await fetchCoupons(c, offline));
}

QCoro::Task<void> loadItems(Client& c, std::int64_t categoryId, bool offline) {
    auto items = co_await fetchCategoryItems(c, categoryId, offline);
    c.session().setCategoryItems(std::to_string(categoryId), std::move(items));
}

QCoro::Task<void> loadCategories(Client& c, bool offline) {
    auto categories = co_await fetchCategories(c, offline);
    c.session().setShopCategories(categories);
    // One task per category: a load that fails is logged under its own task and leaves the items
    // of the others alone. The id goes in by value, so no task depends on this local list.
    for (const auto& cat : categories) c.startDetached(loadItems(c, cat.id, offline), "category items load");
}

QCoro::Task<void> loadReasons(Client& c, bool offline) {
    auto reasons = co_await fetchRemoveOrderReasons(c, offline);
    for (const auto& r : reasons) c.session().appendRemoveOrderReason(QString::fromStdString(r.reason));
}

QCoro::Task<void> loadPosId(Client& c) {
    co_await fetchPosId(c);
}

// Parsing runs without exceptions: broken text yields a discarded value, which is no array, so the
// list is empty. Entries that are not objects are skipped; [{"a":1}, 5] gives one printer.
std::vector<Json> savedPrinters(Client& c) {
    std::vector<Json> out;
    const QString text = c.prefs().loadText("printer");
    if (text.isEmpty()) return out;
    Json j = Json::parse(text.toStdString(), nullptr, false);
    if (!j.is_array()) return out;
    for (const auto& p : j)
        if (p.is_object()) out.push_back(p);
    return out;
}

// Empty text, unreadable text and a placeholder shop all count as no previous shop, and appInit
// then neither refuses nor wipes.
std::optional<Shop> lastShop(Client& c) {
    const QString text = c.prefs().loadText("lastShop");
    if (text.isEmpty()) return std::nullopt;
    Json j = Json::parse(text.toStdString(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    Shop s = Shop::fromJson(j);
    if (s.isPlaceholder()) return std::nullopt;
    return s;
}

}  // namespace

QCoro::Task<bool> appInit(Client& c, QString apiToken, QString email, QString password) {
    Session& s = c.session();
    // Cleared first, so that the user check after the sign-in can only see a user set by this
    // login.
    s.setCurrentUser(std::nullopt);
    s.setCurrentOrder(std::nullopt);
    // A refused shop change must leave the device as it was, token and remembered login included.
    const PrefStore::Snapshot stored = c.prefs().snapshot();

    if (!apiToken.isEmpty() && s.online()) {
        try {
            co_await userLoginWithToken(c, apiToken);
        } catch (const std::exception& e) {
            qCInfo(lcSession) << "token login failed:" << e.what();
            s.setTokenRejected(true);
        }
    } else {
        // An unreachable server is told apart from a refused login: the first is thrown on to the
        // caller, the second leaves the session without a user and ends in false.
        bool unreachable = false;
        try {
            co_await userLoginWithEmailPass(c, email, password);
        } catch (const ServerUnreachable&) {
            unreachable = true;
        } catch (const std::exception& e) {
            qCInfo(lcSession) << "login failed:" << e.what();
        }
        if (unreachable) throw ServerUnreachable();
    }
    if (!s.currentUser()) co_return false;
    // A copy, since the session's user may change while the loads below are awaited.
    const User user = *s.currentUser();
    // Read once, so every load of this start-up uses the same source even if the connection
    // changes midway.
    const bool offline = !s.online();

    if (s.deviceSerialNumber().isEmpty()) {
        s.setDeviceSerialNumber(getDeviceSerialNumber());
        c.prefs().saveToPref("serialNumber", s.deviceSerialNumber());
    }

    std::optional<Shop> shop = co_await fetchShop(c, user.shopId, offline);
    if (!shop) co_return false;

    // Must be read before the new shop is saved under the same key further down, or a change of
    // shop would go unnoticed.
    const std::optional<Shop> last = lastShop(c);
    c.store().loadCollectionKeys();
    // Last shop 3 and new shop 5: with 2 orders queued the login is refused, with none the old
    // data is wiped. The same shop, or no last shop, skips both.
    if (last && last->id != shop->id) {
        const int waiting = c.store().queueSize();
        if (waiting > 0) {
            // The waiting orders belong to the last shop: keep them and its session data.
            qCWarning(lcSession) << "shop change refused:" << waiting << "orders wait for upload";
            c.prefs().restore(stored);
            s.setCurrentUser(std::nullopt);
            throw ShopChangeRefused(waiting);
        }
        qCInfo(lcSession) << "shop changed: local data of the previous shop is wiped";
        c.store().wipeShopData();
    }
    // Set only after the refusal and the wipe are settled, and before the detached loads, which
    // begin running as soon as they are called.
    s.setCurrentShop(shop);
    c.prefs().saveToPref("lastShop", QString::fromStdString(shop->toJson().dump()));
    s.setDeviceSerialNumber(c.prefs().loadText("serialNumber"));
    // Never chosen on this device: the ticket carries the hot dishes, as a shop without a
    // kitchen display needs.
    s.setPrintOrderTicket(c.prefs().loadText("printOrderTicket") != QLatin1String("false"));
    s.setRevenuePosId(c.prefs().loadText("revenue_pos_id"));

    c.startDetached(loadPosId(c), "POS id load");
    s.setServiceChargeEnabled(shop->setting.services_charge_enable > 0);
    c.notifications().notiInit();

    // Awaited, unlike the coupons and categories: an error here ends appInit and reaches its
    // caller.
    s.setCurrentCashShift(co_await fetchCashShift(c, offline));

    c.startDetached(loadCoupons(c, offline), "coupon load");
    c.startDetached(loadCategories(c, offline), "category load");

    auto areas = co_await fetchAreas(c, offline);
    s.setGlobalAreas(areas);
    for (const auto& area : areas) {
        // An area without tables is recorded too, so the floor plan shows it empty.
        s.setTables(area.id, co_await fetchTables(c, area.id, offline));
    }
    c.startDetached(loadReasons(c, offline), "remove-order reason load");
    s.setGlobalPrinter(savedPrinters(c));

    // The session is asked again because user or shop may have been cleared during the awaits. A
    // shop without areas gives false although its data is loaded.
    co_return s.currentUser().has_value() && s.currentShop().has_value() && !s.globalAreas().empty();
}

QCoro::Task<bool> reloadCatalogueIfChanged(Client& c) {
    Session& s = c.session();
    if (!s.currentShop() || !s.currentUser()) co_return false;
    // Id and stamp are copied before the await, as the session's shop may be replaced while the
    // server is asked.
    const std::int64_t shopId = s.currentShop()->id;
    const std::int64_t seen = s.currentShop()->catalogStamp;
    std::optional<Shop> shop = co_await fetchShop(c, shopId);
    if (!shop || shop->id != shopId || shop->catalogStamp == seen) co_return false;
    qCInfo(lcSession) << "the shop's catalogue changed; loading it again";
    std::vector<Category> categories = co_await fetchCategories(c, false, true);
    // Items are stored before the category list is replaced, so a new category does not appear
    // ahead of its items. A failure midway keeps the old list, though items already read stay.
    for (const auto& cat : categories) {
        std::vector<CategoryItem> items = co_await fetchCategoryItems(c, cat.id, false, true);
        s.setCategoryItems(std::to_string(cat.id), std::move(items));
    }
    s.setShopCategories(categories);
    // Last: a failed load above leaves the old stamp, so the next tick tries again.
    s.setCurrentShop(std::move(shop));
    co_return true;
}

}  // namespace pos
