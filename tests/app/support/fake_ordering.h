#pragma once

// Scripted ordering services: the order lives in memory (every edit counts as one working-copy
// write), answers are plain members, and every call is recorded.

#include <functional>
#include <map>

#include <QStringList>

#include "app/ordering/cart_service.h"
#include "app/ordering/catalog_service.h"
#include "app/ordering/order_sender.h"
#include "app/ordering/printer_service.h"

namespace pos::test {

class FakeCart : public CartService {
    Q_OBJECT
public:
    std::optional<Order> order;
    // The working copy as last written, and how many writes there were.
    std::optional<Order> stored;
    int writes = 0;
    // What mergeFromCache hands back instead of the order given (none: unchanged).
    std::function<Order(Order)> merge;
    std::int64_t now = 1'700'000'000'000;
    User staff;
    ShopSetting shop;
    QStringList calls;

    std::optional<Order> currentOrder() const override { return order; }
    void setCurrentOrder(std::optional<Order> o) override {
        order = std::move(o);
        emit currentOrderChanged();
    }
    void edit(const Edit& op) override;
    void saveWorkingCopy() override;
    EditContext editContext() const override;
    QCoro::Task<Order> mergeFromCache(Order o) override;
    void deleteLocalCopies(const Order& o) override;
    void clearImageCache() override { calls << QStringLiteral("clearImageCache"); }
};

class FakeCatalog : public CatalogService {
    Q_OBJECT
public:
    std::vector<Category> categoryList;
    bool categoriesThrow = false;
    std::map<std::int64_t, std::vector<CategoryItem>> items;
    QStringList reasons;
    std::vector<User> userList;
    std::vector<Coupon> couponList;
    bool spicy = false;
    QStringList calls;

    QCoro::Task<std::vector<Category>> categories() override;
    QCoro::Task<std::vector<CategoryItem>> categoryItems(std::int64_t categoryId) override;
    std::vector<CategoryItem> cachedItems() const override;
    QCoro::Task<QStringList> removeReasons() override;
    QCoro::Task<std::vector<User>> users() override;
    QCoro::Task<std::vector<Coupon>> coupons() override;
    bool showSpicy() const override { return spicy; }
};

class FakeSender : public OrderSender {
    Q_OBJECT
public:
    std::map<std::int64_t, Order> server;
    // Saves kept on this device while the server did not answer, by order id.
    std::map<std::int64_t, Order> queued;
    bool uploadThrows = false;
    // No answer from the server: the save is kept on this device (queued), not uploaded.
    bool unreachable = false;
    std::int64_t nextId = 500;
    bool patchResult = true;
    // A save waits on this while set, so a test can tap again during it.
    std::function<bool()> holdUpload;
    std::vector<Order> uploads;
    std::vector<std::vector<std::string>> patches;
    struct Note {
        QString title, message;
        int type;
    };
    std::vector<Note> notes;

    QCoro::Task<Order> fetchOrder(std::int64_t id) override;
    QCoro::Task<Order> sentCopy(std::int64_t id) override;
    QCoro::Task<SavedOrder> upsertOrder(Order order) override;
    QCoro::Task<bool> patchOrderKeys(Order order, std::vector<std::string> keys) override;
    void postNotification(QString title, QString message, int type) override {
        notes.push_back({title, message, type});
    }
};

class FakePrinters : public PrinterService {
    Q_OBJECT
public:
    bool saved = true;
    bool everyLine = true;
    bool prints = true;
    std::vector<std::vector<CartItem>> tickets;
    QStringList ticketTitles;  // one per ticket, "" for a plain one
    int receipts = 0;

    bool hasPrinter() const override { return saved; }
    bool printOrderTicket() const override { return everyLine; }
    QCoro::Task<bool> printTicket(Order order, std::vector<CartItem> lines, QString title = {}) override;
    QCoro::Task<bool> printReceipt(Order order) override;
};

}  // namespace pos::test
