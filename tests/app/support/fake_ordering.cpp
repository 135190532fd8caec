/*
 * Plays the cart, catalogue, order sender and printers in memory. A cart edit goes from the order
 * to its working copy and then out as a signal. An upload ends in either the server map or the
 * queued map, and sentCopy() reads both back. Catalogue and printer calls replay the answers a
 * test has set.
 */
#include "support/fake_ordering.h"

#include <qcoro/qcorotimer.h>
#include <QTimer>

#include "core/error.h"

namespace pos::test {

// The operation works on a copy, so if it throws, the order, the working copy and the write count
// stay as they were. The signal comes last, so listeners find the new order already stored.
// Without an order nothing is written or emitted.
void FakeCart::edit(const Edit& op) {
    if (!order) return;
    Order edited = *order;
    op(edited, editContext());
    order = std::move(edited);
    saveWorkingCopy();
    emit currentOrderChanged();
}

// With no current order this clears the working copy and still counts as a write.
void FakeCart::saveWorkingCopy() {
    stored = order;
    ++writes;
}

EditContext FakeCart::editContext() const {
    EditContext ctx;
    ctx.now = now;
    ctx.staff = staff;
    ctx.shop = shop;
    return ctx;
}

QCoro::Task<Order> FakeCart::mergeFromCache(Order o) {
    calls << QStringLiteral("mergeFromCache");
    if (merge) {
        Order merged = merge(std::move(o));
        co_return merged;
    }
    co_return o;
}

void FakeCart::deleteLocalCopies(const Order& o) {
    calls << QStringLiteral("deleteLocalCopies %1").arg(o.id);
    // The working copy goes whatever id was given; the current order stays.
    stored.reset();
}

QCoro::Task<std::vector<Category>> FakeCatalog::categories() {
    calls << QStringLiteral("categories");
    if (categoriesThrow) throw Error("Failed to load categories");
    std::vector<Category> copy = categoryList;  // QCoro moves what co_return names
    co_return copy;
}

QCoro::Task<std::vector<CategoryItem>> FakeCatalog::categoryItems(std::int64_t categoryId) {
    calls << QStringLiteral("categoryItems %1").arg(categoryId);
    auto it = items.find(categoryId);
    if (it == items.end()) throw Error("Failed to load items");
    std::vector<CategoryItem> copy = it->second;
    co_return copy;
}

std::vector<CategoryItem> FakeCatalog::cachedItems() const {
    std::vector<CategoryItem> all;
    // Lists are joined in ascending category id, and an item listed under two categories appears
    // twice.
    for (const auto& [id, list] : items) all.insert(all.end(), list.begin(), list.end());
    return all;
}

QCoro::Task<QStringList> FakeCatalog::removeReasons() {
    calls << QStringLiteral("removeReasons");
    QStringList copy = reasons;
    co_return copy;
}

QCoro::Task<std::vector<User>> FakeCatalog::users() {
    calls << QStringLiteral("users");
    std::vector<User> copy = userList;
    co_return copy;
}

QCoro::Task<std::vector<Coupon>> FakeCatalog::coupons() {
    calls << QStringLiteral("coupons");
    std::vector<Coupon> copy = couponList;
    co_return copy;
}

QCoro::Task<Order> FakeSender::fetchOrder(std::int64_t id) {
    auto it = server.find(id);
    if (it == server.end()) throw Error("Failed to load order");
    Order copy = it->second;
    co_return copy;
}

// A queued save wins over the server's copy, so changes not yet uploaded are seen. A negative id
// that is not queued gives a blank order with just that id, even while unreachable; other ids need
// the server.
QCoro::Task<Order> FakeSender::sentCopy(std::int64_t id) {
    if (auto it = queued.find(id); it != queued.end()) {
        Order copy = it->second;
        co_return copy;
    }
    if (id < 0) {
        Order none;
        none.id = id;
        co_return none;
    }
    if (unreachable) throw Error("Failed to load orders: time-out");
    co_return co_await fetchOrder(id);
}

QCoro::Task<SavedOrder> FakeSender::upsertOrder(Order order) {
    // Polls every 5 ms; awaiting the timer hands control back to the event loop, so the test can
    // act meanwhile. The save finishes only once holdUpload returns false.
    while (holdUpload && holdUpload()) {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(5);
        co_await timer;
    }
    // Recorded before the lines are grouped, so uploads holds the order as the caller passed it,
    // including for a save that then throws.
    uploads.push_back(order);
    if (uploadThrows) throw Error("Failed to load orders 500");
    order.items = CartItemToJson::groupCartItems(order.items);
    order.setOrderItemsUpdate(1'700'000'000'000);
    // Without an answer the order stays as this device keeps it: queued, its id unchanged.
    if (unreachable) {
        queued[order.id] = order;
        co_return SavedOrder{order, false};
    }
    // Erased under the old id, before a new one is given. Order -3 with nextId 500 leaves
    // queued[-3], becomes server[500], and the next new order gets 501.
    queued.erase(order.id);
    if (order.id < 0) order.id = nextId++;
    server[order.id] = order;
    co_return SavedOrder{order, true};
}

QCoro::Task<bool> FakeSender::patchOrderKeys(Order order, std::vector<std::string> keys) {
    patches.push_back(keys);
    if (patchResult) {
        // Only the named keys are taken from the order given. An id the server map lacks starts
        // from a default Order.
        auto& kept = server[order.id];
        kept.updateByKeys(keys, order.toJson());
    }
    co_return patchResult;
}

QCoro::Task<bool> FakePrinters::printTicket(Order, std::vector<CartItem> lines, QString title) {
    // Recorded even when prints is false, so a failed print still shows what was asked for.
    tickets.push_back(std::move(lines));
    ticketTitles << title;
    co_return prints;
}

QCoro::Task<bool> FakePrinters::printReceipt(Order) {
    ++receipts;
    co_return prints;
}

}  // namespace pos::test
