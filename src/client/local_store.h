#pragma once

// The local store of the client: the preference store, the document store under the data
// folder, the kept-key list, the order queue and the ids of orders made on this device. Only
// this class touches either store.
//
// The device's order data is kept like a small database. Every write path keeps these
// invariants:
//
// 1. Durable before acknowledged. A save or bill close is on disk (queue entry written, flushed
//    and renamed into place) before the call that took it returns; so is every step that
//    removes a copy of an order, and it is always the last step.
// 2. One queue entry per order, under the id the order had when it was first queued (a local
//    id stays the key after the server gave the order its own id). Each write of an entry
//    gives it a new version ("queueVersion") above every version on this device.
// 3. An entry leaves the queue only when the server acknowledged that exact version
//    (removeFromQueueIf). A save made while an upload of the same order is under way writes a
//    new version, which stays queued and goes up next.
// 4. At most one upload of an order is under way at a time (beginUpload/endUpload); a save of
//    an order that has an upload under way or an entry waiting is queued behind it.
// 5. Local ids never repeat on a device. The lowest id handed out is kept in its own file
//    ("order_ids.json" in the data folder, outside the documents, so no clearing removes it),
//    and the next id is also below every id found in working copies, table copies, the queue
//    and the refused orders. Those are looked at once per data folder (the first id handed out
//    after an install or upgrade, or after the id file was lost); the file then says so, and
//    every later local id is below the one it keeps.
// 6. Once the server took a local order, the pair (local id, server id) is on disk before any
//    copy of the order is removed: later saves of the local id go up as changes of the server's
//    order, never as a second order. A new order is created with a key that stays the same
//    for every try, so the server recognises a retry whose first try it took.
// 7. Nothing the server refused is dropped: each refused copy is kept under its own document
//    in "orderQueue/refused", whatever its order id.
// 8. A kitchen push owed for a saved order is an entry of "orderQueue/kitchen" until the
//    server took it, and is retried with the queue.
// 9. Live and training keep apart everything of their orders: the documents (working copies,
//    table copies, the queue, the refused orders), the id map and the open cash shift. The
//    live data is where it always was (the data folder's "documents" and "order_ids.json");
//    the training data is the same below "training/". Preferences are the device's and shared,
//    but for the mode keys of PrefStore. So a training order never merges into, or uploads as,
//    a live one of the same table and id. A switch happens with no upload under way: the app
//    refuses it while orders wait.

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include "client/pref_store.h"
#include "core/document_store.h"
#include "core/order.h"

namespace pos {

// One waiting upload: the order as queued, under its queue key, at one version.
struct QueueEntry {
    std::int64_t key = 0;
    std::int64_t version = 0;
    Order order;
    Json doc;  // the stored document, as written
};

// One owed kitchen push of a saved order (server id).
struct KitchenPush {
    std::int64_t orderId = 0;
    std::int64_t version = 0;
    bool isNewOrder = false;
    Order order;
};

class LocalStore : public QObject {
    Q_OBJECT
public:
    LocalStore(const QString& dataDir, SecretBackend secrets, QObject* parent = nullptr);

    PrefStore& prefs() { return prefs_; }
    const PrefStore& prefs() const { return prefs_; }
    // The documents of the mode in use.
    DocumentStore& docs() { return m_->docs; }
    const DocumentStore& docs() const { return m_->docs; }
    const QString& dataDir() const { return dataDir_; }

    // Switches to the local data of the live or the training mode (the training data is opened,
    // or created, at its first use). The queue and refused counts are signalled anew.
    void useMode(bool training);
    bool trainingData() const { return m_ != live_.get(); }

    // Preference keys that survive a shop change, update-data and the all-cache clearing.
    static const QStringList& keptKeys();

    // Reloads collectionKeys from the preferences (appInit does this after login).
    void loadCollectionKeys();
    QStringList collectionKeys() const;

    // ---- Order ids
    // The next id of an order not yet known to the server: -1, -2, ... across all tables,
    // never one handed out before on this device. The id is taken (and kept on disk) at once.
    std::int64_t nextLocalOrderId();
    // The server's id of a local order it took, or the id itself.
    std::int64_t resolveOrderId(std::int64_t id) const;
    // The queue key of an order: the local id it was born with, else its id.
    std::int64_t queueKeyFor(std::int64_t id) const;
    // Records that the server took local order `localId` as `serverId` (on disk on return).
    void recordServerId(std::int64_t localId, std::int64_t serverId);
    // A random value made once per data folder; it keeps creation keys apart from those of an
    // earlier installation whose ids started again at -1.
    QByteArray deviceNonce() const { return m_->nonce; }

    // ---- This till's tax invoice numbers (one series per mode, "invoice_series.json" beside the
    // id file, so no clearing of documents removes it)
    // The last sequence number issued here or told by the server, 0 for none.
    std::int64_t lastInvoiceSeq() const;
    // Keeps `last` when it is above the series' last number (the server's answer at sign-in: a
    // reinstalled or restored till continues after it).
    void raiseInvoiceSeq(std::int64_t last);
    // The next sequence number, on disk before it returns; fails with pos::Error when the disk
    // refuses it (then no number is issued).
    std::int64_t nextInvoiceSeq();

    // ---- Order queue ("orderQueue", one document per order)
    // Writes the order as the new version of its entry (replacing the waiting one) and returns
    // the order's JSON text. The entry is on disk when it returns.
    QString addOrderQueue(const Order& order);
    // The same, returning the entry written.
    QueueEntry enqueue(const Order& order);
    // The same for a caller that holds the order's JSON already: `doc` is order.toJson() with
    // the order's id resolved (resolveOrderId), so the order is not turned into JSON again.
    QueueEntry enqueue(const Order& order, const Json& doc);
    // The first entry in listing order whose order has no upload under way, or none.
    std::optional<QueueEntry> nextQueueEntry() const;
    // The entry of an order (by any of its ids), or none.
    std::optional<QueueEntry> queueEntryOf(std::int64_t orderId) const;
    // Removes the entry when it still holds `version`; false when it holds another (or none).
    bool removeFromQueueIf(std::int64_t key, std::int64_t version);
    // The first queued order in listing order, or none. The order stays queued.
    std::optional<Order> peekOrderQueue() const;
    // The first queued order, removed from the queue.
    std::optional<Order> popOrderQueue();
    // Removes the entry whatever its version (clearing, tests).
    void removeFromQueue(std::int64_t key);
    int queueSize() const;
    // The raw queued document of an order (for the upload's idempotency key); null when none.
    Json queuedDocument(std::int64_t orderId) const;

    // Uploads under way, by queue key (in memory: a restart ends them all).
    bool beginUpload(std::int64_t key);
    void endUpload(std::int64_t key);
    bool uploading(std::int64_t key) const { return m_->uploading.count(key) > 0; }

    // An order the server refused for good leaves the queue, so the orders behind it can go
    // up, and is kept as it was under "orderQueue/refused" (wiped only with the queue).
    void setQueuedOrderAside(std::int64_t orderId);
    // Keeps a refused document under a fresh document id.
    void keepRefused(const Json& doc);
    int refusedCount() const;
    static const char* refusedCollection() { return "orderQueue/refused"; }

    // ---- Owed kitchen pushes ("orderQueue/kitchen", one document per server order id)
    // Writes the push owed for the order and returns it as kitchenPushOf would read it back;
    // `orderDoc`, when given, is order.toJson().
    KitchenPush queueKitchenPush(const Order& order, bool isNewOrder);
    KitchenPush queueKitchenPush(const Order& order, bool isNewOrder, const Json& orderDoc);
    std::optional<KitchenPush> nextKitchenPush() const;
    std::optional<KitchenPush> kitchenPushOf(std::int64_t orderId) const;
    bool removeKitchenPushIf(std::int64_t orderId, std::int64_t version);
    int kitchenPushCount() const;
    bool beginKitchenPush(std::int64_t orderId);
    void endKitchenPush(std::int64_t orderId);
    static const char* kitchenCollection() { return "orderQueue/kitchen"; }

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

signals:
    void queueChanged(int size);
    // An order write could not be kept on this device (`what` says why: a full disk, most
    // likely); the user is to be told. Emitted by the order calls.
    void notWritable(const QString& what);
    void refusedChanged(int count);

private:
    // Everything one mode keeps of its orders.
    struct ModeData {
        explicit ModeData(const QString& folder);
        QString root;  // holds "documents" and the id file
        DocumentStore docs;
        std::int64_t lowestIssued = 0;
        bool storedIdsSeen = false;  // lowestIssued is below every local id in the documents
        std::vector<std::pair<std::int64_t, std::int64_t>> serverIds;  // local id -> server id, oldest first
        QByteArray nonce;
        std::int64_t lastVersion = -1;  // -1: not yet read from the stored entries
        std::set<std::int64_t> uploading;
        std::set<std::int64_t> kitchenPushing;
    };
    void openMode(ModeData& mode, bool training);
    void loadIds();
    void saveIds() const;
    std::int64_t lowestKnownId() const;
    std::int64_t nextVersion();
    std::optional<QueueEntry> readEntry(const std::string& id) const;
    std::optional<KitchenPush> readKitchenPush(const Json& doc) const;

    QString dataDir_;
    PrefStore prefs_;
    std::unique_ptr<ModeData> live_, training_;
    ModeData* m_ = nullptr;  // the mode in use
};

}  // namespace pos
