/*
 * Carries the ordering screens' requests to the session, the local store, the server calls and the
 * print desk. Cart edits go through a WorkingCopy made for each call, with the current order
 * itself kept in the session. Menu data is taken from the session where it is already loaded, and
 * otherwise fetched and kept there. Sending looks at the local queue before the server, so edits
 * not yet delivered win over older server data. Printing hands copies of the order to the desk and
 * reports whether it took them.
 */
#include "app/backend/client_services.h"

#include <QLoggingCategory>

#include "app/backend/picture_cache.h"
#include "client/client.h"
#include "client/notification_api.h"
#include "client/order_api.h"
#include "client/payment_api.h"
#include "client/printing/printer_dispatch.h"
#include "client/shop_api.h"
#include "client/user_api.h"
#include "client/working_copy.h"
#include "core/catalog_ops.h"

Q_LOGGING_CATEGORY(lcServices, "qpos.services")

namespace pos {

// Cart ------------------------------------------------------------------------------------

ClientCartService::ClientCartService(Client& client, PictureCache* pictures, QObject* parent)
    : CartService(parent), c_(client), pictures_(pictures) {
    // The session is the one source of the current order, so a change made elsewhere through the
    // same session also reaches the cart screens.
    connect(&c_.session(), &Session::currentOrderChanged, this, &CartService::currentOrderChanged);
}

std::optional<Order> ClientCartService::currentOrder() const {
    return c_.session().currentOrder();
}
void ClientCartService::setCurrentOrder(std::optional<Order> order) {
    c_.session().setCurrentOrder(std::move(order));
}
void ClientCartService::edit(const Edit& op) {
    // Without a current order there is nothing to edit, and the operation is dropped silently.
    if (!c_.session().currentOrder()) return;
    WorkingCopy(c_).apply(op);
}
void ClientCartService::saveWorkingCopy() {
    if (const auto& order = c_.session().currentOrder()) WorkingCopy(c_).save(*order);
}
EditContext ClientCartService::editContext() const {
    return WorkingCopy(c_).editContext();
}
QCoro::Task<Order> ClientCartService::mergeFromCache(Order order) {
    WorkingCopy copy(c_);
    co_await copy.mergeFromCache(order);
    co_return order;
}
void ClientCartService::deleteLocalCopies(const Order& order) {
    // An order can have a copy in either of two collections, both keyed by its table, so each is
    // cleared. The table id in the order must still be the one the copies were saved under.
    c_.docs().deleteDocument(LocalStore::unSaveOrders(order.table.id), order.id);
    c_.docs().deleteDocument(LocalStore::tableOrders(order.table.id), order.id);
}
void ClientCartService::clearImageCache() {
    if (pictures_) pictures_->clearMemory();
}

// Catalogue -------------------------------------------------------------------------------

QCoro::Task<std::vector<Category>> ClientCatalogService::categories() {
    std::vector<Category> list;
    // An already loaded list skips only the fetch. Sorting and picture addresses below are applied
    // on each call, to a local copy, so a changed saved order takes effect without asking the
    // server again.
    if (const auto& loaded = c_.session().shopCategories()) {
        list = *loaded;
    } else {
        list = co_await fetchCategories(c_);
        c_.session().setShopCategories(list);
    }
    ReorderIndex index =
        ReorderIndex::load("CategoryOrder", c_.prefs().loadText("CategoryOrder").toStdString());
    sortByReorderIndex(index, "category", list);
    // The index is written back after the sort, so anything the sort changed in it is kept for
    // next time.
    c_.prefs().saveToPref(QStringLiteral("CategoryOrder"), QString::fromStdString(index.save()));
    // Each card with its picture's address: a category without one of its own has one where the
    // shop's server keeps category pictures.
    const std::vector<PageCard> cards = ItemsToPageCard::toPageCard(list, c_.config().categoryImageBase);
    // Cards are matched to categories by position: card 0 belongs to list[0]. This relies on
    // toPageCard giving one card per category in the same order, and on the list not being sorted
    // again in between.
    for (std::size_t i = 0; i < list.size(); ++i) list[i].imageUrl = cards[i].imageUrl;
    co_return list;
}

QCoro::Task<std::vector<CategoryItem>> ClientCatalogService::categoryItems(std::int64_t categoryId) {
    // The session's item cache is keyed by the id as text, so category 12 is looked up, and later
    // stored, under "12".
    const std::string key = std::to_string(categoryId);
    const auto& cache = c_.session().globalCategoryItem();
    // Copies: QCoro's co_return moves from what it names, and this is the session's cache.
    if (auto it = cache.find(key); it != cache.end()) {
        std::vector<CategoryItem> kept = it->second;
        co_return kept;
    }
    std::vector<CategoryItem> items = co_await fetchCategoryItems(c_, categoryId);
    // An empty answer is neither sorted nor cached, so the next call asks the server again. The
    // check also protects the front() call below, which needs at least one item.
    if (!items.empty()) {
        ReorderIndex index = ReorderIndex::load("ItemOrder", c_.prefs().loadText("ItemOrder").toStdString());
        // The sort group is the category id carried by the first item, whereas the cache key is
        // the id that was asked for.
        sortByReorderIndex(index, std::to_string(items.front().categoryId), items);
        c_.prefs().saveToPref(QStringLiteral("ItemOrder"), QString::fromStdString(index.save()));
        // Stored after sorting, so a later cache hit returns the items in this order without
        // reading the preferences, unlike the category list.
        c_.session().setCategoryItems(key, items);
    }
    co_return items;
}

std::vector<CategoryItem> ClientCatalogService::cachedItems() const {
    // Gathers just the categories already in the session cache and never fetches, so before any
    // category has been loaded the result is empty.
    std::vector<CategoryItem> all;
    for (const auto& [id, items] : c_.session().globalCategoryItem())
        all.insert(all.end(), items.begin(), items.end());
    return all;
}

QCoro::Task<QStringList> ClientCatalogService::removeReasons() {
    QStringList texts;
    const std::vector<FeedBackReason> reasons = co_await fetchRemoveItemReasons(c_);
    for (const FeedBackReason& r : reasons) texts << QString::fromStdString(r.reason);
    co_return texts;
}

QCoro::Task<std::vector<User>> ClientCatalogService::users() {
    co_return co_await fetchUsers(c_);
}

QCoro::Task<std::vector<Coupon>> ClientCatalogService::coupons() {
    // A kept list counts even when it is empty, so a shop without coupons is not asked about again
    // while the session holds that list.
    if (const auto& kept = c_.session().shopCoupons()) {
        std::vector<Coupon> copy = *kept;
        co_return copy;
    }
    std::vector<Coupon> list = co_await fetchCoupons(c_);
    c_.session().setShopCoupons(list);
    co_return list;
}

bool ClientCatalogService::showSpicy() const {
    return c_.session().showSpicy();
}

// Sending ---------------------------------------------------------------------------------

QCoro::Task<Order> ClientOrderSender::fetchOrder(std::int64_t id) {
    // The qualifier names the free function; the bare name would resolve to this method.
    co_return co_await pos::fetchOrder(c_, id);
}
QCoro::Task<Order> ClientOrderSender::sentCopy(std::int64_t id) {
    // A queued version is newer than anything the server holds of this device's edits.
    if (auto queued = c_.store().queueEntryOf(id)) co_return queued->order;
    // The id may be a local one, so it is translated to the server's before fetching.
    const std::int64_t serverId = c_.store().resolveOrderId(id);
    // A negative result means there is no server copy to fetch. If -5 resolves to -5, the caller
    // gets a blank order whose id is -5, not an error.
    if (serverId < 0) {
        Order none;
        none.id = id;
        co_return none;
    }
    co_return co_await pos::fetchOrder(c_, serverId);
}
QCoro::Task<SavedOrder> ClientOrderSender::upsertOrder(Order order) {
    // Both the saved order and whether the server was reached are passed on, so the caller can
    // tell a delivered order from one that was not.
    UpsertResult r = co_await upsertOrderDetailed(c_, order);
    co_return SavedOrder{std::move(r.saved), r.reachedServer};
}
QCoro::Task<bool> ClientOrderSender::patchOrderKeys(Order order, std::vector<std::string> keys) {
    // The await has to sit inside the try, since a failed request throws when it is awaited.
    // Standard exceptions become false with a debug log entry; the caller never sees the reason.
    try {
        co_return co_await pos::patchOrderKeys(c_, order, keys);
    } catch (const std::exception& e) {
        qCDebug(lcServices) << e.what();
        co_return false;
    }
}
void ClientOrderSender::postNotification(QString title, QString message, int type) {
    // The message goes before the title here, the reverse of this method's own parameters. Nothing
    // is awaited, so the caller gets no outcome.
    startPostNotification(
        c_, PosNotification::init(message.toStdString(), title.toStdString(), c_.nowMs(), type));
}

// Printers --------------------------------------------------------------------------------

ClientPrinterService::ClientPrinterService(Client& client, PrintDesk& desk, QObject* parent)
    : PrinterService(parent), c_(client), desk_(desk) {}

bool ClientPrinterService::hasPrinter() const {
    return desk_.hasPrinter();
}
bool ClientPrinterService::printOrderTicket() const {
    return c_.session().printOrderTicket();
}

// The order is a by-value copy, so filling in an empty comment changes the printed ticket and not
// the order held by the session. A comment of "Ann" is kept; "" or "  " is replaced by the user's
// name.
QCoro::Task<bool> ClientPrinterService::printTicket(Order order, std::vector<CartItem> lines, QString title) {
    // The ticket's "Waiter" row shows the table's comment, where the staff choice puts the
    // waiter's name. Nobody chosen (or the comment cleared to a space): the signed-in user who
    // sends the order is the waiter, rather than an empty row the kitchen cannot ask about.
    if (order.table.comment.find_first_not_of(" \t\r\n") == std::string::npos)
        order.table.comment = c_.session().userName();
    const bool took = co_await desk_.printTicket(std::move(order), std::move(lines), title.toStdString());
    co_return took;
}

QCoro::Task<bool> ClientPrinterService::printReceipt(Order order) {
    const bool took = co_await desk_.printReceipt(std::move(order), 1);
    co_return took;
}

}  // namespace pos
