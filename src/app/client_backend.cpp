/*
 * Answers three sets of screen requests by passing them to one borrowed Client: its session for
 * live state, its preferences and local documents for stored state, and free functions in pos for
 * server work. The three services share that Client, so a change one of them makes to the session
 * is seen by the others. Much of the remaining logic is translation: client enums and exceptions
 * become the app layer's own, and an answer that did not come from the server becomes
 * ServerUnreachableError in the floor service.
 */
#include "app/client_backend.h"

#include <QLoggingCategory>

#include "client/app_init.h"
#include "client/client.h"
#include "client/connectivity.h"
#include "client/kitchen_api.h"
#include "client/notification_api.h"
#include "client/order_api.h"
#include "client/shop_api.h"
#include "client/user_api.h"
#include "core/notification.h"

Q_LOGGING_CATEGORY(lcBackend, "qpos.backend")

namespace pos {

// Joins six session signals into the single sessionChanged, which does not say what changed, so a
// listener has to read again the values it shows. Only the signals listed here are forwarded. The
// braced list works because its entries have one common type; a signal with a different signature
// needs its own connect.
ClientBackend::ClientBackend(Client& client, QObject* parent) : Backend(parent), c_(client) {
    Session& s = c_.session();
    for (auto signal :
         {&Session::apiTimeoutSecondsChanged, &Session::onlineIndicatorChanged, &Session::queuedOrdersChanged,
          &Session::refusedOrdersChanged, &Session::appModeChanged, &Session::currentUserChanged})
        connect(&s, signal, this, &Backend::sessionChanged);
}

int ClientBackend::apiTimeoutSeconds() const {
    return c_.session().apiTimeoutSeconds();
}
bool ClientBackend::tokenRejected() const {
    return c_.session().tokenRejected();
}
std::optional<User> ClientBackend::currentUser() const {
    return c_.session().currentUser();
}
std::optional<Shop> ClientBackend::currentShop() const {
    return c_.session().currentShop();
}
bool ClientBackend::hasCashShift() const {
    return c_.session().hasCashShift();
}
std::optional<Order> ClientBackend::currentOrder() const {
    return c_.session().currentOrder();
}
void ClientBackend::setCurrentOrder(std::optional<Order> order) {
    c_.session().setCurrentOrder(std::move(order));
}
AppMode ClientBackend::appMode() const {
    return c_.session().appMode();
}
void ClientBackend::setAppMode(AppMode mode) {
    c_.session().setAppMode(mode);
}
int ClientBackend::refusedOrders() const {
    return c_.session().refusedOrders();
}
int ClientBackend::queuedOrders() const {
    return c_.session().queuedOrders();
}
QString ClientBackend::registerLink() const {
    return QString::fromStdString(c_.session().appInfo().registerLink);
}
QString ClientBackend::passwordResetLink() const {
    return QString::fromStdString(c_.session().appInfo().passwordResetLink);
}
// Removes the token through removeTokenFromPref, then clears the user and the cash shift. The
// current order, the shop and the app mode are not reset by this body.
void ClientBackend::dropSession() {
    removeTokenFromPref(c_);
    c_.session().setCurrentUser(std::nullopt);
    c_.session().setCurrentCashShift(std::nullopt);
}

// The pos:: prefix is required: inside the class the plain name finds this member, not the free
// function that does the work. Naming each enumerator without a default lets the compiler warn
// when ConnectionChange gains a value; until it is handled, such a value ends up as none.
ConnectionNews ClientBackend::applyConnectionWatch() {
    switch (pos::applyConnectionWatch(c_.session())) {
        case ConnectionChange::cameOnline:
            return ConnectionNews::cameOnline;
        case ConnectionChange::wentOffline:
            return ConnectionNews::wentOffline;
        case ConnectionChange::none:
            break;
    }
    return ConnectionNews::none;
}
void ClientBackend::offlineAlertClosed() {
    pos::offlineAlertClosed(c_.session());
}
bool ClientBackend::onlineIndicator() const {
    return c_.session().onlineIndicator();
}
void ClientBackend::setConnectionWasOnline(bool value) {
    c_.session().setConnectionWasOnline(value);
}
// Sets the indicator and the remembered state together, so that both say online; setting just one
// would leave them contradicting each other.
void ClientBackend::resetConnectionWatch() {
    c_.session().setOnlineIndicator(true);
    c_.session().setConnectionWasOnline(true);
}

QString ClientBackend::preference(const QString& key) const {
    return c_.prefs().loadText(key);
}
void ClientBackend::setPreference(const QString& key, const QString& value) {
    c_.prefs().saveToPref(key, value);
}
void ClientBackend::removePreference(const QString& key) {
    c_.prefs().remove(key);
}
bool ClientBackend::preferenceFlag(const QString& key) const {
    return c_.prefs().loadBool(key);
}
void ClientBackend::setPreferenceFlag(const QString& key, bool value) {
    c_.prefs().saveToPref(key, value);
}

QCoro::Task<bool> ClientBackend::checkNewVersion() {
    co_return co_await pos::checkNewVersion(c_);
}
// Turns the client's two expected failures into the app layer's exceptions with their text kept,
// so callers need not know the client's types. Other exceptions pass through unchanged. The
// co_await has to stay inside the try, since a failure of the awaited task is thrown at that
// point.
QCoro::Task<bool> ClientBackend::appInit(QString apiToken, QString email, QString password) {
    try {
        co_return co_await pos::appInit(c_, apiToken, email, password);
    } catch (const ShopChangeRefused& e) {
        throw UserFacingError(e.what());
    } catch (const ServerUnreachable& e) {
        throw ServerUnreachableError(e.what());
    }
}

ClientFloorService::ClientFloorService(Client& client, QObject* parent) : FloorService(parent), c_(client) {}

std::vector<Area> ClientFloorService::areas() const {
    return c_.session().globalAreas();
}
// Separates "nothing loaded" from "no tables here". With an empty map the answer is nullopt; with
// tables stored for area 1 only, asking for area 2 gives an empty vector.
std::optional<std::vector<ShopTable>> ClientFloorService::tablesOf(std::int64_t areaId) const {
    const auto& all = c_.session().globaltables();
    if (all.empty()) return std::nullopt;
    auto it = all.find(areaId);
    return it == all.end() ? std::vector<ShopTable>{} : it->second;
}
void ClientFloorService::setTables(std::int64_t areaId, std::vector<ShopTable> tables) {
    c_.session().setTables(areaId, std::move(tables));
}
// Returns orders only when the callee reports through fromServer that the server supplied them.
// The flag starts as false, so a return that leaves it untouched also throws, and whatever list
// came back is dropped. Stored orders are available separately from storedTableOrders.
QCoro::Task<std::vector<Order>> ClientFloorService::fetchTableOrders(std::int64_t tableId) {
    bool fromServer = false;
    std::vector<Order> orders =
        co_await pos::fetchTableOrders(c_, tableId, QStringLiteral("active"), &fromServer);
    if (!fromServer) throw ServerUnreachableError("the server cannot be reached");
    co_return orders;
}
std::vector<Order> ClientFloorService::storedTableOrders(std::int64_t tableId) const {
    std::vector<Order> orders;
    for (const auto& [id, doc] : c_.docs().loadAllFromCollection(LocalStore::tableOrders(tableId))) {
        // The try sits inside the loop so that one unreadable document costs only itself: of three
        // stored orders with a bad second one, two are returned and one warning is logged.
        try {
            orders.push_back(Order::fromJson(doc, c_.readContext()));
        } catch (const std::exception& e) {
            qCWarning(lcBackend) << "stored order" << QString::fromStdString(id) << "not read:" << e.what();
        }
    }
    return orders;
}
QCoro::Task<Order> ClientFloorService::fetchOrder(std::int64_t orderId) {
    co_return co_await pos::fetchOrder(c_, orderId);
}
std::vector<Order> ClientFloorService::unsavedOrders(std::int64_t tableId) const {
    std::vector<Order> orders;
    // Parsing is not guarded here as it is in storedTableOrders: a document that cannot be read
    // throws to the caller and no list is returned.
    for (const auto& [id, doc] : c_.docs().loadAllFromCollection(LocalStore::unSaveOrders(tableId)))
        orders.push_back(Order::fromJson(doc, c_.readContext()));
    return orders;
}
// Counts documents without parsing them, so it can be true for an order that unsavedOrders is
// unable to read.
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
    // Same rule as in fetchTableOrders: a table list the server did not supply is replaced by an
    // exception, so a caller never takes it for fresh status.
    if (!fromServer) throw ServerUnreachableError("the server cannot be reached");
    co_return updated;
}
QCoro::Task<std::vector<ShopTable>> ClientFloorService::fetchTables(std::int64_t areaId) {
    co_return co_await pos::fetchTables(c_, areaId, false, true);
}
// Edits the session's order through a reference, which is why the change has to be announced by
// hand afterwards; setCurrentOrder is not involved. The notification goes out whether or not the
// move succeeded, but not when there is no current order or the call throws. The reference stays
// in use while the call is suspended, so the current order must remain set until then.
QCoro::Task<bool> ClientFloorService::selectTable(ShopTable table, QString areaName) {
    auto& order = c_.session().currentOrderRef();
    if (!order) co_return false;
    const bool moved = co_await pos::selectTable(c_, *order, std::move(table), areaName);
    c_.session().notifyCurrentOrderChanged();
    co_return moved;
}

std::int64_t ClientFloorService::nowMs() const {
    return c_.nowMs();
}

ClientKitchenService::ClientKitchenService(Client& client, QObject* parent)
    : KitchenService(parent), c_(client) {}

std::int64_t ClientKitchenService::nowMs() const {
    return c_.nowMs();
}
std::optional<User> ClientKitchenService::currentUser() const {
    return c_.session().currentUser();
}
std::optional<Shop> ClientKitchenService::currentShop() const {
    return c_.session().currentShop();
}
QCoro::Task<Kitchen> ClientKitchenService::fetchKitchen() {
    co_return co_await pos::fetchKitchen(c_);
}
// False covers both an answer that was not accepted and any std::exception on the way; the
// exception's text goes only to the debug log, so the caller cannot tell the cases apart.
QCoro::Task<bool> ClientKitchenService::upsertKitchen(Kitchen kitchen) {
    try {
        const Answer answer = co_await pos::upsertKitchen(c_, std::move(kitchen));
        co_return answer.accepted();
    } catch (const std::exception& e) {
        qCDebug(lcBackend) << e.what();
        co_return false;
    }
}
// init takes the message before the title, the reverse of this method's parameters; as both are
// strings, a swap would compile unnoticed. Nothing is awaited, so the caller learns no outcome.
void ClientKitchenService::postNotification(QString title, QString message) {
    startPostNotification(c_,
                          PosNotification::init(message.toStdString(), title.toStdString(), c_.nowMs(), 0));
}

}  // namespace pos
