/*
 * Splits the ordering screens' needs into four small adapters, each implementing one interface
 * from the ordering code. They keep no orders or menu data of their own: each holds a reference to
 * a Client, and state such as the current order and cached menu lives behind it. Adapters built on
 * the same client therefore see each other's changes.
 */
#pragma once

// The ordering screens' services over libposclient: the working copy, the menu, sending and
// the saved printers of this device.

#include "app/ordering/cart_service.h"
#include "app/ordering/catalog_service.h"
#include "app/ordering/order_sender.h"
#include "app/ordering/printer_service.h"
#include "client/printing/print_desk.h"

namespace pos {

class Client;
class PictureCache;

class ClientCartService : public CartService {
public:
    // The picture cache is optional. With a null pointer everything else works, and clearing the
    // image cache does nothing.
    ClientCartService(Client& client, PictureCache* pictures = nullptr, QObject* parent = nullptr);

    std::optional<Order> currentOrder() const override;
    void setCurrentOrder(std::optional<Order> order) override;
    void edit(const Edit& op) override;
    void saveWorkingCopy() override;
    EditContext editContext() const override;
    QCoro::Task<Order> mergeFromCache(Order order) override;
    void deleteLocalCopies(const Order& order) override;
    void clearImageCache() override;

private:
    Client& c_;
    // Borrowed, not owned: when it is not null, the cache must outlive this service.
    PictureCache* pictures_;
};

// Returns its lists by value, so a screen may sort or filter what it gets without disturbing the
// session's cached copies.
class ClientCatalogService : public CatalogService {
public:
    explicit ClientCatalogService(Client& client, QObject* parent = nullptr)
        : CatalogService(parent), c_(client) {}

    QCoro::Task<std::vector<Category>> categories() override;
    QCoro::Task<std::vector<CategoryItem>> categoryItems(std::int64_t categoryId) override;
    std::vector<CategoryItem> cachedItems() const override;
    QCoro::Task<QStringList> removeReasons() override;
    QCoro::Task<std::vector<User>> users() override;
    QCoro::Task<std::vector<Coupon>> coupons() override;
    bool showSpicy() const override;

private:
    Client& c_;
};

class ClientOrderSender : public OrderSender {
public:
    explicit ClientOrderSender(Client& client, QObject* parent = nullptr) : OrderSender(parent), c_(client) {}

    QCoro::Task<Order> fetchOrder(std::int64_t id) override;
    QCoro::Task<Order> sentCopy(std::int64_t id) override;
    // The result pairs the saved order with a flag telling whether the server was reached, so a
    // returned order alone does not prove delivery.
    QCoro::Task<SavedOrder> upsertOrder(Order order) override;
    // Reports a failed request as false instead of throwing, unlike the fetches above, which let
    // exceptions through to the awaiting caller.
    QCoro::Task<bool> patchOrderKeys(Order order, std::vector<std::string> keys) override;
    void postNotification(QString title, QString message, int type) override;

private:
    Client& c_;
};

class ClientPrinterService : public PrinterService {
public:
    // Prints through the device's one print desk, which outlives the service.
    ClientPrinterService(Client& client, PrintDesk& desk, QObject* parent = nullptr);

    bool hasPrinter() const override;
    bool printOrderTicket() const override;
    QCoro::Task<bool> printTicket(Order order, std::vector<CartItem> lines, QString title = {}) override;
    QCoro::Task<bool> printReceipt(Order order) override;

private:
    Client& c_;
    PrintDesk& desk_;
};

}  // namespace pos
