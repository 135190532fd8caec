#include "client/order_api.h"

#include <sodium.h>

#include "client/client.h"
#include "client/kitchen_api.h"
#include "client/log.h"
#include "client/notification_api.h"
#include "client/order_queue.h"

namespace pos {

namespace {

QString orderPath(Client& c, const QString& rest) {
    return QString::number(c.session().shopId()) + rest;
}

// "invoice_no" goes only when the bill has one: the till's own number of a close made offline.
const std::vector<std::string> kNewOrderKeys = {"areaName", "table",    "logs",      "items",
                                                "pricing",  "coupon",   "payment",   "change",
                                                "status",   "notebill", "invoice_no"};
// "logs" too: a remove reason given after the first save is history the server must have.
const std::vector<std::string> kKnownOrderKeys = {"areaName", "table",    "logs",      "items",
                                                  "pricing",  "coupon",   "payment",   "change",
                                                  "status",   "notebill", "invoice_no"};

// An order on its way up, turned into JSON once: every step (the queue copy, the keys, the
// body, the local copies, the kitchen copy) takes what it needs from here.
struct OrderText {
    explicit OrderText(const Order& order) : doc(order.toJson()) {}
    // After the order took the server's id.
    void setId(std::int64_t id) {
        if (doc["id"] == Json(id)) return;
        doc["id"] = id;
        text_.reset();
    }
    // doc.dump(), made when first asked for.
    const std::string& text() const {
        if (!text_) text_ = doc.dump();
        return *text_;
    }
    Json doc;  // order.toJson()

private:
    mutable std::optional<std::string> text_;
};

// The table copy of an order kept on this device; its JSON stands in for the server's answer.
Answer keptAnswer(Client& c, const Order& order, const OrderText& t) {
    c.docs().saveDocument(LocalStore::tableOrders(order.table.id), t.doc, order.id);
    return Answer{kFromStore, QByteArray::fromStdString(t.text()), {}};
}

// Every order write says which device sends it: a paid close takes the next tax invoice number
// of this device's POS.
Headers writeHeaders(Client& c, const QByteArray& idempotencyKey) {
    Headers h = apiPostHeader(c.session().currentUser().value_or(User{}));
    if (!idempotencyKey.isEmpty()) h.emplace_back("Idempotency-Key", idempotencyKey);
    const QString serial = c.session().deviceSerialNumber();
    if (!serial.isEmpty()) h.emplace_back("Device-Serial", serial.toUtf8());
    return h;
}

// The session's time-out as a whole-request deadline; offline (0) no request is attempted.
int writeTimeout(Client& c) {
    return c.session().apiTimeoutSeconds();
}

// A stored copy as compared with what was uploaded: ids and the queue's version aside, keys
// in their order.
bool sameContent(const Json& a, const Json& b) {
    if (!a.is_object() || !b.is_object()) return a == b;
    auto skip = [](const std::string& k) { return k == "id" || k == "queueVersion"; };
    auto i = a.items().begin(), j = b.items().begin();
    const auto iEnd = a.items().end(), jEnd = b.items().end();
    for (;;) {
        while (i != iEnd && skip(i.key())) ++i;
        while (j != jEnd && skip(j.key())) ++j;
        if (i == iEnd || j == jEnd) return i == iEnd && j == jEnd;
        if (i.key() != j.key() || i.value() != j.value()) return false;
        ++i;
        ++j;
    }
}

QCoro::Task<std::optional<Answer>> requestWrite(Client& c, QByteArray method, QString path, Json body,
                                                QByteArray key) {
    auto a = co_await c.api().request(method, c.api().url(path), QByteArray::fromStdString(body.dump()),
                                      writeHeaders(c, key), writeTimeout(c));
    co_return a;
}

// The write of chosen keys of an order in JSON already.
QCoro::Task<std::optional<Answer>> requestOrderWrite(Client& c, QByteArray method, QString path,
                                                     const OrderText& t, const std::vector<std::string>& keys,
                                                     QByteArray key) {
    Json body = Order::customJsonOf(t.doc, keys);
    auto a = co_await requestWrite(c, std::move(method), std::move(path), std::move(body), std::move(key));
    co_return a;
}

// The whole-order request: POST for an order the server does not know yet, else PATCH. A
// creation answered 200 rather than 201 may be the order an earlier try of the same key made,
// as it was then: its id is recorded and the content goes up again as a change. `order` (and
// `t`) take the server's id then.
QCoro::Task<std::optional<Answer>> sendWholeOrder(Client& c, Order& order, OrderText& t) {
    const QString serial = c.session().deviceSerialNumber();
    if (order.id >= 0) {
        const QByteArray key = idempotencyKeyFor(serial, t.text());
        auto a = co_await requestOrderWrite(c, "PATCH", orderPath(c, "/order/" + QString::number(order.id)),
                                            t, kKnownOrderKeys, key);
        co_return a;
    }
    const std::int64_t localId = order.id;
    const QByteArray key = creationKeyFor(serial, c.store().deviceNonce(), localId);
    auto a = co_await requestOrderWrite(c, "POST", orderPath(c, "/order"), t, kNewOrderKeys, key);
    if (!a || a->status != 200) co_return a;
    std::int64_t serverId = 0;
    try {
        serverId = jr::integer(a->json(), "id", 0);
    } catch (const std::exception&) {
        co_return a;
    }
    if (serverId <= 0) co_return a;
    c.store().recordServerId(localId, serverId);
    order.id = serverId;
    t.setId(serverId);
    auto again = co_await requestOrderWrite(c, "PATCH", orderPath(c, "/order/" + QString::number(serverId)),
                                            t, kKnownOrderKeys, idempotencyKeyFor(serial, t.text()));
    co_return again;
}

// What an acknowledged upload leaves behind, in an order that keeps the invariants: the
// server id first, then the owed kitchen push, then the queue entry (only that version),
// then the local copies move to the server's id (a copy changed since is kept as it is).
struct Acknowledged {
    std::int64_t key = 0;      // queue key
    std::int64_t version = 0;  // the version uploaded
    std::int64_t localId = 0;  // the local id the order was born with, 0 for none
    std::int64_t tableId = 0;
    const OrderText* sent = nullptr;  // content uploaded
    // Content as it was stored before the upload: the queue's copy, or made from the order as it
    // was handed in, only when a stored copy has to be told from it.
    const Json* queuedDoc = nullptr;
    const Order* before = nullptr;
    bool fromQueue = false;

    const Json& queued() const {
        if (queuedDoc) return *queuedDoc;
        if (!beforeDoc) beforeDoc = before ? before->toJson() : Json();
        return *beforeDoc;
    }

private:
    mutable std::optional<Json> beforeDoc;
};

// Writes what the upload leaves behind; `push` receives the kitchen push owed, if any, as soon as
// it is written.
void settleAcknowledged(Client& c, const Acknowledged& u, const Order& order, bool isNew, bool toKitchen,
                        std::optional<KitchenPush>& push) {
    LocalStore& st = c.store();
    DocumentStore& d = c.docs();
    if (u.localId < 0) st.recordServerId(u.localId, order.id);
    if (toKitchen) push = st.queueKitchenPush(order, isNew, u.sent->doc);
    st.removeFromQueueIf(u.key, u.version);

    auto unchanged = [&](const Json& doc) {
        return sameContent(doc, u.sent->doc) || sameContent(doc, u.queued());
    };
    const std::string unsaved = LocalStore::unSaveOrders(u.tableId);
    const std::string table = LocalStore::tableOrders(u.tableId);
    const std::int64_t oldId = u.localId < 0 ? u.localId : order.id;
    Json copy = d.loadDocument(unsaved, oldId);
    if (copy.empty() && oldId != order.id) copy = d.loadDocument(unsaved, order.id);
    if (!copy.empty() && !unchanged(copy)) {
        // Changed on this device during the upload: kept, now under the server's id.
        copy["id"] = order.id;
        d.saveDocument(unsaved, copy, order.id);
    } else if (!u.fromQueue || !copy.empty()) {
        d.saveDocument(unsaved, u.sent->doc, order.id);
    }
    if (oldId != order.id) d.deleteDocument(unsaved, oldId);

    Json kept = d.loadDocument(table, oldId);
    if (!kept.empty()) {
        if (u.fromQueue && !unchanged(kept)) {
            kept["id"] = order.id;
            d.saveDocument(table, kept, order.id);
        }
        d.deleteDocument(table, oldId);
    }

    auto& current = c.session().currentOrderRef();
    if (current && u.localId < 0 && current->id == u.localId) {
        current->id = order.id;
        c.session().notifyCurrentOrderChanged();
    }
}

void announceSaved(Client& c, std::int64_t savedId, bool isNew) {
    const std::string verb = isNew ? "created" : "updated";
    startPostNotification(
        c, PosNotification::init(
               "Order #" + std::to_string(savedId) + " has been " + verb + " by " + c.session().userName(),
               isNew ? "New Order Created" : "Order Updated", c.nowMs(), 0));
}

void startKitchenPush(Client& c, const std::optional<KitchenPush>& push) {
    if (!push || push->orderId <= 0) return;
    c.startDetached(
        [](Client& cl, KitchenPush p) -> QCoro::Task<void> { co_await pushOwedKitchen(cl, p); }(c, *push),
        "kitchen push");
}

// Writes the order to the queue before its request goes out. A queue the disk cannot hold
// (full, or failing) does not stop a device that is online: the write goes out without its
// copy on the device, and the user is told (LocalStore::notWritable). Empty when not written.
std::optional<QueueEntry> enqueueBeforeSending(Client& c, const Order& order, const Json& doc,
                                               std::string& whyNot) {
    try {
        return c.store().enqueue(order, doc);
    } catch (const std::exception& e) {
        whyNot = e.what();
        qCWarning(lcQueue) << "order" << order.id << "not kept on this device, sent anyway:" << e.what();
        emit c.store().notWritable(QString::fromStdString(whyNot));
        return std::nullopt;
    }
}

// What the device records after the server took a write. With the disk full it cannot: the
// server has the write, so the sale goes on and the user is told.
template <class F>
void recordTaken(Client& c, F&& record) {
    try {
        record();
    } catch (const std::exception& e) {
        qCWarning(lcQueue) << "a write the server took is not recorded on this device:" << e.what();
        emit c.store().notWritable(QString::fromStdString(e.what()));
    }
}

Error notKeptNorSent(const std::string& whyNot) {
    return Error("The order was not saved: this device cannot keep it (" + whyNot +
                 ") and the server did not answer");
}

// A save or close that waits behind the queue: the queue's pass takes it when it can.
void startQueuePass(Client& c) {
    if (c.session().online() && c.session().currentUser()) c.startDetached(uploadQueue(c), "queue upload");
}

}  // namespace

QByteArray creationKeyFor(const QString& deviceSerial, const QByteArray& deviceNonce, std::int64_t localId) {
    return idempotencyKeyFor(deviceSerial,
                             "new order " + deviceNonce.toStdString() + " " + std::to_string(localId));
}

QByteArray idempotencyKeyFor(const QString& deviceSerial, const std::string& orderJsonText) {
    unsigned char hash[16];
    const QByteArray salt = deviceSerial.toUtf8() + '\n';
    crypto_generichash_state st;
    crypto_generichash_init(&st, nullptr, 0, sizeof hash);
    crypto_generichash_update(&st, reinterpret_cast<const unsigned char*>(salt.constData()),
                              static_cast<unsigned long long>(salt.size()));
    crypto_generichash_update(&st, reinterpret_cast<const unsigned char*>(orderJsonText.data()),
                              orderJsonText.size());
    crypto_generichash_final(&st, hash, sizeof hash);
    return "order-" + QByteArray(reinterpret_cast<const char*>(hash), sizeof hash).toHex();
}

QCoro::Task<std::vector<Order>> fetchTableOrders(Client& c, std::int64_t tableId, QString inStatus,
                                                 bool* fromServer) {
    const QString code = inStatus == QLatin1String("close") ? QStringLiteral("1") : QStringLiteral("0");
    Answer a = co_await c.api().fetchApi(
        orderPath(c, "/order/status/" + code + "/tableId/" + QString::number(tableId)),
        FetchOptions("tableOrders").at(std::to_string(tableId)));
    if (fromServer) *fromServer = a.status != kNoAnswer && a.status != kFromStore;
    if (a.status == kNoAnswer) co_return std::vector<Order>{};
    if (!a.accepted()) throw Error("Failed to load orders " + std::to_string(a.status));
    Json arr = a.json();
    std::vector<Order> orders = ordersFromJson(arr, c.readContext());
    if (a.fromServer()) {
        DocumentStore& d = c.docs();
        const std::string tableCol = LocalStore::tableOrders(tableId);
        const std::string unsavedCol = LocalStore::unSaveOrders(tableId);
        std::vector<std::int64_t> received;
        for (const auto& o : orders) received.push_back(o.id);
        for (const auto& id : d.listIds(tableCol)) {
            std::int64_t v = 0;
            if (jr::parseInteger(id, v) && v > 0) d.deleteDocument(tableCol, v);
        }
        for (const auto& id : d.listIds(unsavedCol)) {
            std::int64_t v = 0;
            if (jr::parseInteger(id, v) && v > 0 &&
                std::find(received.begin(), received.end(), v) == received.end())
                d.deleteDocument(unsavedCol, v);
        }
        c.api().writeBack(a, "tableOrders", std::to_string(tableId));
    }
    co_return orders;
}

QCoro::Task<Order> fetchOrder(Client& c, std::int64_t id) {
    const User u = c.session().currentUser().value_or(User{});
    auto a = co_await c.api().request("GET", c.api().url(orderPath(c, "/order/" + QString::number(id))), {},
                                      apiGetHeader(u), 5);
    if (!a) throw Error("Failed to load orders: time-out");
    if (a->status != 200) throw Error("Failed to load orders " + std::to_string(a->status));
    co_return Order::fromJson(a->json(), c.readContext());
}

bool isDefiniteRefusal(int status) {
    if (status < 400 || status >= 500) return false;
    // Not the order's fault: the sign-in, a time-out or the server's load.
    return status != 401 && status != 403 && status != 408 && status != 425 && status != 429;
}

QCoro::Task<UpsertResult> upsertOrderDetailed(Client& c, Order& order) {
    const ReadContext rctx = c.readContext();
    LocalStore& st = c.store();
    const Order before = order;
    order.items = CartItemToJson::groupCartItems(order.items, rctx);
    order.setOrderItemsUpdate(c.nowMs());

    const std::int64_t oldId = order.id;
    // A local order the queue already brought up is a change of the server's order.
    order.id = st.resolveOrderId(order.id);
    const bool isNew = order.id < 0;
    const std::int64_t tableId = order.table.id;
    const std::int64_t key = st.queueKeyFor(order.id);
    OrderText t(order);

    Answer a;
    bool reached = false;
    std::optional<QueueEntry> entry;
    const bool behind = st.uploading(key) || st.queueEntryOf(order.id).has_value();
    if (!c.session().online() || behind) {
        st.enqueue(order, t.doc);
        a = keptAnswer(c, order, t);
        if (behind) startQueuePass(c);
    } else {
        std::string whyNot;
        entry = enqueueBeforeSending(c, order, t.doc, whyNot);  // on disk before the request goes out
        const std::int64_t uploadKey = entry ? entry->key : key;
        st.beginUpload(uploadKey);
        std::optional<Answer> sent;
        try {
            sent = co_await sendWholeOrder(c, order, t);
        } catch (...) {
            st.endUpload(uploadKey);
            throw;
        }
        st.endUpload(uploadKey);
        if (sent) {
            a = *sent;
            reached = true;
        } else if (!entry) {
            throw notKeptNorSent(whyNot);
        } else {
            a = keptAnswer(c, order, t);  // the entry stays queued
        }
    }

    if (a.accepted()) {
        Order saved = Order::fromJson(a.json(), rctx);
        announceSaved(c, saved.id, isNew);
        bool toKitchen = false;
        for (const auto& line : before.items)
            if (line.productType != 1 && line.status != kLineUpdate) toKitchen = true;
        if (reached) {
            order.id = saved.id;
            t.setId(order.id);
            Acknowledged u;
            u.key = entry ? entry->key : key;
            u.version = entry ? entry->version : -1;  // -1: no entry of this write to remove
            u.localId = u.key < 0 ? u.key : 0;
            u.tableId = tableId;
            u.sent = &t;
            u.before = &before;
            std::optional<KitchenPush> push;
            recordTaken(c, [&] { settleAcknowledged(c, u, order, isNew, toKitchen, push); });
            startKitchenPush(c, push);
        } else {
            c.docs().deleteDocument(LocalStore::unSaveOrders(tableId), oldId);
            c.docs().deleteDocument(LocalStore::tableOrders(tableId), oldId);
            order.id = saved.id;
            t.setId(order.id);
            // The kitchen hears of it when the queue uploads it; until then the local copy.
            if (toKitchen) c.startDetached(keepInLocalKitchen(c, order), "kitchen copy");
            c.docs().saveDocument(LocalStore::unSaveOrders(tableId), t.doc, order.id);
        }
        co_return UpsertResult{saved, reached};
    }
    if (entry) st.removeFromQueueIf(entry->key, entry->version);  // the caller sees the refusal
    if (a.status == 205) {
        c.docs().deleteDocument(LocalStore::unSaveOrders(tableId), oldId);
        c.docs().deleteDocument(LocalStore::tableOrders(tableId), oldId);
        co_return UpsertResult{Order::init(st.nextLocalOrderId(), order.table, order.areaName), true};
    }
    const std::string what = "Failed to load orders " + std::to_string(a.status);
    if (isDefiniteRefusal(a.status)) throw OrderRefused(a.status, what);
    throw Error(what);
}

QCoro::Task<UpsertResult> uploadQueuedOrder(Client& c, QueueEntry entry) {
    const ReadContext rctx = c.readContext();
    LocalStore& st = c.store();
    Order order = entry.order;
    order.items = CartItemToJson::groupCartItems(order.items, rctx);
    order.setOrderItemsUpdate(c.nowMs());
    order.id = st.resolveOrderId(order.id);
    const bool isNew = order.id < 0;
    const std::int64_t tableId = order.table.id;

    if (!st.beginUpload(entry.key)) co_return UpsertResult{order, false};
    OrderText t(order);
    std::optional<Answer> sent;
    try {
        sent = co_await sendWholeOrder(c, order, t);
    } catch (...) {
        st.endUpload(entry.key);
        throw;
    }
    st.endUpload(entry.key);
    if (!sent) co_return UpsertResult{order, false};
    const Answer a = *sent;

    if (a.accepted()) {
        Order saved = Order::fromJson(a.json(), rctx);
        announceSaved(c, saved.id, isNew);
        order.id = saved.id;
        // A queued order was marked saved when it was kept, so the kitchen gets all its dishes
        // (the server keeps the marks of lines the kitchen already finished).
        bool toKitchen = false;
        for (const auto& line : entry.order.items)
            if (line.productType != 1) toKitchen = true;
        t.setId(order.id);
        Acknowledged u;
        u.key = entry.key;
        u.version = entry.version;
        u.localId = entry.key < 0 ? entry.key : 0;
        u.tableId = tableId;
        u.sent = &t;
        u.queuedDoc = &entry.doc;
        u.fromQueue = true;
        std::optional<KitchenPush> push;
        settleAcknowledged(c, u, order, isNew, toKitchen, push);
        startKitchenPush(c, push);
        co_return UpsertResult{saved, true};
    }
    if (a.status == 205) {
        // The server no longer has the order: what the device holds is kept, not dropped.
        qCWarning(lcQueue) << "queued order" << entry.key << "is gone on the server; kept aside";
        st.keepRefused(entry.doc);
        st.removeFromQueueIf(entry.key, entry.version);
        co_return UpsertResult{order, true};
    }
    const std::string what = "Failed to load orders " + std::to_string(a.status);
    if (isDefiniteRefusal(a.status)) throw OrderRefused(a.status, what);
    throw Error(what);
}

QCoro::Task<Order> upsertOrders(Client& c, Order& order) {
    UpsertResult r = co_await upsertOrderDetailed(c, order);
    co_return r.saved;
}

QCoro::Task<bool> patchOrderKeys(Client& c, const Order& orderIn, const std::vector<std::string>& keysIn,
                                 const std::optional<PosNotification>& notiIn) {
    // Copied before the first suspension: the caller's values may be temporaries.
    Order order = orderIn;
    const std::vector<std::string> keys = keysIn;
    const std::optional<PosNotification> inNoti = notiIn;
    LocalStore& st = c.store();
    const std::int64_t shownId = order.id;
    order.id = st.resolveOrderId(order.id);
    const std::int64_t key = st.queueKeyFor(order.id);

    Answer a;
    // An order the server does not have yet, or one waiting in the queue, is changed through
    // the queue: a PATCH of it could only fail or overtake the waiting upload.
    const bool behind = order.id < 0 || st.uploading(key) || st.queueEntryOf(order.id).has_value();
    const OrderText t(order);
    if (!c.session().online() || behind) {
        st.enqueue(order, t.doc);
        a = keptAnswer(c, order, t);
        if (behind) startQueuePass(c);
    } else {
        std::string whyNot;
        const auto entry =
            enqueueBeforeSending(c, order, t.doc, whyNot);  // on disk before the request goes out
        const std::int64_t uploadKey = entry ? entry->key : key;
        const QByteArray idem = idempotencyKeyFor(c.session().deviceSerialNumber(), t.text());
        st.beginUpload(uploadKey);
        std::optional<Answer> sent;
        try {
            sent = co_await requestOrderWrite(c, "PATCH", orderPath(c, "/order/" + QString::number(order.id)),
                                              t, keys, idem);
        } catch (...) {
            st.endUpload(uploadKey);
            throw;
        }
        st.endUpload(uploadKey);
        if (sent) {
            a = *sent;
            if (entry) recordTaken(c, [&] { st.removeFromQueueIf(entry->key, entry->version); });
        } else if (!entry) {
            throw notKeptNorSent(whyNot);
        } else {
            a = keptAnswer(c, order, t);  // the entry stays queued
        }
    }
    if (!a.accepted()) co_return false;
    try {
        Json answer = a.json();
        if (!answer.is_object()) co_return false;
        auto& current = c.session().currentOrderRef();
        if (!current) co_return false;
        current->updateByKeys(keys, answer, c.readContext());
        // The tax invoice number the server gave a paid close, whatever keys were sent.
        if (const Json* n = jr::field(answer, "invoice_no"); n && n->is_string())
            current->invoiceNo = n->get<std::string>();
        c.session().notifyCurrentOrderChanged();
        const Json* payments = jr::field(answer, "payment");
        if (!payments || !payments->is_array() || payments->empty()) co_return false;
        const std::string closepay = jr::text(payments->at(0), "closepay");
        if (!closepay.empty()) {
            const std::int64_t answeredId = jr::integer(answer, "id", order.id);
            recordTaken(c, [&] {
                for (std::int64_t id : {answeredId, shownId, key}) {
                    c.docs().deleteDocument(LocalStore::unSaveOrders(order.table.id), id);
                    c.docs().deleteDocument(LocalStore::tableOrders(order.table.id), id);
                }
            });
            if (inNoti) startPostNotification(c, *inNoti);
        }
    } catch (const std::exception& e) {
        qCInfo(lcApi) << "order answer not applied:" << e.what();
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> selectTable(Client& c, Order& order, ShopTable table, QString areaName) {
    const auto& current = c.session().currentOrder();
    if (!current || current->id < 1) {
        order.table = table;
        co_return true;
    }
    table.status = 1;
    table.comment = order.table.comment;
    Order copy = Order::reNew(*current, c.readContext());
    const std::int64_t fromTable = copy.table.id;
    copy.areaName = areaName.toStdString();
    copy.table = table;
    const std::vector<std::string> keys{"areaName", "table"};
    const bool moved = co_await patchOrderKeys(c, copy, keys);
    if (moved && fromTable != table.id) {
        // The copies this device keeps follow the order: left under the old table, they showed
        // that table as taken and offered the moved bill there again.
        DocumentStore& d = c.docs();
        const Json kept = d.loadDocument(LocalStore::unSaveOrders(fromTable), copy.id);
        recordTaken(c, [&] {
            if (!kept.empty()) {
                Order o = Order::fromJson(kept, c.readContext());
                o.table = copy.table;
                o.areaName = copy.areaName;
                d.saveDocument(LocalStore::unSaveOrders(table.id), o.toJson(), copy.id);
                d.deleteDocument(LocalStore::unSaveOrders(fromTable), copy.id);
            }
            d.deleteDocument(LocalStore::tableOrders(fromTable), copy.id);
        });
    }
    co_return moved;
}

}  // namespace pos
