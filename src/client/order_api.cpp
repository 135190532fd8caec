#include "client/order_api.h"

#include <sodium.h>

#include "client/client.h"
#include "client/kitchen_api.h"
#include "client/log.h"
#include "client/notification_api.h"

namespace pos {

namespace {

QString orderPath(Client& c, const QString& rest) {
    return QString::number(c.session().shopId()) + rest;
}

const std::vector<std::string> kNewOrderKeys = {"areaName", "table",   "logs",   "items",  "pricing",
                                                "coupon",   "payment", "change", "status", "notebill"};
const std::vector<std::string> kKnownOrderKeys = {"areaName", "table",  "items",  "pricing", "coupon",
                                                  "payment",  "change", "status", "notebill"};

// Step 4 of a save: the request got no answer. The order is queued (online or offline) and
// kept as the table's last known copy; the JSON stands in for the server's answer.
Answer keepOnDevice(Client& c, const Order& order) {
    const QString text = c.store().addOrderQueue(order);
    c.docs().saveDocument(LocalStore::tableOrders(order.table.id), order.toJson(), order.id);
    return Answer{kFromStore, text.toUtf8(), {}};
}

Headers writeHeaders(Client& c, const QByteArray& idempotencyKey) {
    Headers h = apiPostHeader(c.session().currentUser().value_or(User{}));
    if (!idempotencyKey.isEmpty()) h.emplace_back("Idempotency-Key", idempotencyKey);
    return h;
}

// Without a connection the request is not attempted: it would only fail.
int writeTimeout(Client& c) {
    return c.session().online() ? -1 : 0;
}

}  // namespace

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

QCoro::Task<std::vector<Order>> fetchTableOrders(Client& c, std::int64_t tableId, QString inStatus) {
    const QString code = inStatus == QLatin1String("close") ? QStringLiteral("1") : QStringLiteral("0");
    Answer a = co_await c.api().fetchApi(
        orderPath(c, "/order/status/" + code + "/tableId/" + QString::number(tableId)),
        FetchOptions("tableOrders").at(std::to_string(tableId)));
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

QCoro::Task<UpsertResult> upsertOrderDetailed(Client& c, Order& order, bool fromQueue, QByteArray key) {
    const ReadContext rctx = c.readContext();
    const Order before = order;
    order.items = CartItemToJson::groupCartItems(order.items, rctx);
    order.setOrderItemsUpdate(c.nowMs());

    const bool isNew = order.id < 0;
    const std::int64_t oldId = order.id;
    const std::int64_t tableId = order.table.id;
    if (key.isEmpty()) key = idempotencyKeyFor(c.session().deviceSerialNumber(), order.toJson().dump());
    const QString path = isNew ? orderPath(c, "/order") : orderPath(c, "/order/" + QString::number(order.id));
    const Json body = order.toCustomJson(isNew ? kNewOrderKeys : kKnownOrderKeys);
    auto sent = co_await c.api().request(isNew ? "POST" : "PATCH", c.api().url(path),
                                         QByteArray::fromStdString(body.dump()), writeHeaders(c, key),
                                         writeTimeout(c));
    bool reached = sent.has_value();
    Answer a;
    if (sent) {
        a = *sent;
    } else if (fromQueue) {
        co_return UpsertResult{order, false};
    } else {
        a = keepOnDevice(c, order);
    }

    if (a.accepted()) {
        Order saved = Order::fromJson(a.json(), rctx);
        const std::string verb = isNew ? "created" : "updated";
        startPostNotification(
            c, PosNotification::init("Order #" + std::to_string(saved.id) + " has been " + verb + " by " +
                                         c.session().userName(),
                                     isNew ? "New Order Created" : "Order Updated", c.nowMs(), 0));
        c.docs().deleteDocument(LocalStore::unSaveOrders(tableId), oldId);
        c.docs().deleteDocument(LocalStore::tableOrders(tableId), oldId);
        order.id = saved.id;
        // New or changed dishes go to the kitchen. An order kept on this device while offline
        // was marked saved then, so on its upload from the queue the kitchen gets all its
        // dishes (the server keeps the marks of lines the kitchen already finished).
        bool toKitchen = false;
        for (const auto& line : before.items)
            if (line.productType != 1 && (fromQueue || line.status != kLineUpdate)) toKitchen = true;
        if (toKitchen) c.startDetached(upsertToKitchen(c, order, isNew), "kitchen push");
        c.docs().saveDocument(LocalStore::unSaveOrders(tableId), order.toJson(), order.id);
        co_return UpsertResult{saved, reached};
    }
    if (a.status == 205) {
        c.docs().deleteDocument(LocalStore::unSaveOrders(tableId), oldId);
        c.docs().deleteDocument(LocalStore::tableOrders(tableId), oldId);
        co_return UpsertResult{Order::init(c.store().nextLocalOrderId(), order.table, order.areaName), true};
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
    const Order order = orderIn;
    const std::vector<std::string> keys = keysIn;
    const std::optional<PosNotification> inNoti = notiIn;
    const std::string text = order.toJson().dump();
    const QByteArray key = idempotencyKeyFor(c.session().deviceSerialNumber(), text);
    auto sent = co_await c.api().request(
        "PATCH", c.api().url(orderPath(c, "/order/" + QString::number(order.id))),
        QByteArray::fromStdString(order.toCustomJson(keys).dump()), writeHeaders(c, key), writeTimeout(c));
    Answer a = sent ? *sent : keepOnDevice(c, order);
    if (!a.accepted()) co_return false;
    try {
        Json answer = a.json();
        if (!answer.is_object()) co_return false;
        auto& current = c.session().currentOrderRef();
        if (!current) co_return false;
        current->updateByKeys(keys, answer, c.readContext());
        c.session().notifyCurrentOrderChanged();
        const Json* payments = jr::field(answer, "payment");
        if (!payments || !payments->is_array() || payments->empty()) co_return false;
        const std::string closepay = jr::text(payments->at(0), "closepay");
        if (!closepay.empty()) {
            const std::int64_t answeredId = jr::integer(answer, "id", order.id);
            c.docs().deleteDocument(LocalStore::unSaveOrders(order.table.id), answeredId);
            c.docs().deleteDocument(LocalStore::tableOrders(order.table.id), answeredId);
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
    copy.areaName = areaName.toStdString();
    copy.table = table;
    const std::vector<std::string> keys{"areaName", "table"};
    co_return co_await patchOrderKeys(c, copy, keys);
}

}  // namespace pos
