#pragma once

// The local store of the client: the preference store, the document store under the data
// folder, the kept-key list and the order queue. Only this class touches either store.

#include <cstdint>
#include <optional>

#include <QObject>
#include <QString>
#include <QStringList>

#include "client/pref_store.h"
#include "core/document_store.h"
#include "core/order.h"

namespace pos {

class LocalStore : public QObject {
    Q_OBJECT
public:
    LocalStore(const QString& dataDir, SecretBackend secrets, QObject* parent = nullptr);

    PrefStore& prefs() { return prefs_; }
    const PrefStore& prefs() const { return prefs_; }
    DocumentStore& docs() { return docs_; }
    const DocumentStore& docs() const { return docs_; }
    const QString& dataDir() const { return dataDir_; }

    // Preference keys that survive a shop change, update-data and the all-cache clearing.
    static const QStringList& keptKeys();

    // Reloads collectionKeys from the preferences (appInit does this after login).
    void loadCollectionKeys();
    QStringList collectionKeys() const;

    // Order queue ("orderQueue", one document per order id). The queue is at-least-once: an
    // order is removed only by removeFromQueue, after the server accepted it.
    // Writes the order (replacing a queued copy of the same id) and returns its JSON text.
    QString addOrderQueue(const Order& order);
    // The first queued order in listing order, or none. The order stays queued.
    std::optional<Order> peekOrderQueue() const;
    // The first queued order, removed from the queue.
    std::optional<Order> popOrderQueue();
    void removeFromQueue(std::int64_t orderId);
    int queueSize() const;
    // The raw queued document of an order (for the upload's idempotency key); null when none.
    Json queuedDocument(std::int64_t orderId) const;
    // An order the server refused for good leaves the queue, so the orders behind it can go
    // up, and is kept as it was under "orderQueue/refused" (wiped only with the queue).
    void setQueuedOrderAside(std::int64_t orderId);
    int refusedCount() const;
    static const char* refusedCollection() { return "orderQueue/refused"; }

    // Wipes of the shop change, update-data and all-cache clearing: every collection except
    // the order queue, and every preference outside the kept-key list. Orders waiting for
    // upload are sales: only an explicit clearing of the queue removes them.
    void wipeShopData();
    void deleteCollection(const QString& name);

    // Table collections of the order documents.
    static std::string unSaveOrders(std::int64_t tableId) {
        return "unSaveOrders/" + std::to_string(tableId);
    }
    static std::string tableOrders(std::int64_t tableId) { return "tableOrders/" + std::to_string(tableId); }
    // The next id of an order not yet known to the server: -1, -2, ... across all tables.
    std::int64_t nextLocalOrderId() const;

signals:
    void queueChanged(int size);
    void refusedChanged(int count);

private:
    QString dataDir_;
    PrefStore prefs_;
    DocumentStore docs_;
};

}  // namespace pos
