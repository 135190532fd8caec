/*
 * Reads and writes the kitchen record on the server, with the preference "kitchen" as the copy
 * used when there is no connection. The write calls pass through one send helper, whose empty
 * result leads to storing the whole record locally, while a refusal becomes an exception. Pushing
 * an order first reads the local record, puts the entry into it and then sends only that entry.
 * The status of the returned Answer tells the caller whether the server or the local copy took the
 * write.
 */
#include "client/kitchen_api.h"

#include "client/client.h"
#include "client/log.h"
#include "client/user_api.h"

namespace pos {

namespace {
QString kitchenBase(Client& c) {
    const QString id = QString::number(c.session().shopId());
    return id + "/kitchen";
}

QCoro::Task<std::optional<Answer>> send(Client& c, QByteArray method, QString path, const Json& b) {
    // A coroutine does not copy what its reference parameters point to, so the body is copied
    // before the first suspension. The public write methods below copy their arguments for the
    // same reason.
    const Json body = b;
    // With no user logged in nothing is sent, and the empty result looks like a missing answer, so
    // callers take the offline path.
    if (!c.session().currentUser()) co_return std::nullopt;
    co_return co_await c.api().request(method, c.api().url(path), QByteArray::fromStdString(body.dump()),
                                       apiPostHeader(*c.session().currentUser()),
                                       c.session().apiTimeoutSeconds());
}

std::optional<std::int64_t> currentShopId(Client& c) {
    if (!c.session().currentShop()) return std::nullopt;
    return c.session().currentShop()->id;
}
}  // namespace

QCoro::Task<Kitchen> fetchKitchen(Client& c, bool forceCache) {
    const QString shop = QString::number(c.session().shopId());
    Answer a =
        co_await c.api().fetchApi(shop + "/kitchen/" + shop, FetchOptions("kitchen").force(forceCache));
    if (a.accepted()) {
        // Parsing comes before saving: a body that cannot be read throws here and leaves the
        // earlier local copy untouched.
        Kitchen k = Kitchen::fromJson(a.json());
        c.prefs().saveToPref("kitchen", QString::fromUtf8(a.body));
        co_return k;
    }
    // No answer yields an empty record for the current shop, or one without a shop id when none is
    // selected.
    if (a.status == kNoAnswer) co_return Kitchen::init(currentShopId(c));
    if (a.status == 403) {
        // The re-login runs detached with the saved login, so the caller does not wait for it and
        // gets the local copy below. If either value is missing, no login is tried.
        const QString email = c.prefs().loadText("email");
        const QString pass = c.prefs().loadText("pass");
        if (!email.isEmpty() && !pass.isEmpty())
            c.startDetached(
                [](Client& cl, QString e, QString p) -> QCoro::Task<void> {
                    // The lambda captures nothing and takes its values as parameters, which live
                    // in the coroutine frame; captures would disappear with the lambda object.
                    co_await userLoginWithEmailPass(cl, e, p);
                }(c, email, pass),
                "kitchen re-login");
    }
    co_return co_await fetchKitchen(c, true);
}

Answer offlineUpsertKitchen(Client& c, const Kitchen& kitchen) {
    const std::string text = kitchen.toJson().dump();
    c.prefs().saveToPref("kitchen", QString::fromStdString(text));
    // The special status is how callers recognise a write that stayed on this device.
    return Answer{kFromStore, QByteArray::fromStdString(text), {}};
}

QCoro::Task<Answer> postKitchen(Client& c, const Kitchen& k) {
    const Kitchen kitchen = k;
    auto a = co_await send(c, "POST", kitchenBase(c), kitchen.toJson());
    if (!a) co_return offlineUpsertKitchen(c, kitchen);
    // Only a real refusal throws; a request without an answer was already handled by the offline
    // path above.
    if (!a->accepted()) throw Error("Failed to Post Kitchen " + std::to_string(a->status));
    co_return *a;
}

QCoro::Task<Answer> patchKitchen(Client& c, const Kitchen& k) {
    const Kitchen kitchen = k;
    auto a = co_await send(c, "PATCH", kitchenBase(c), kitchen.toJson());
    if (!a) co_return offlineUpsertKitchen(c, kitchen);
    if (!a->accepted()) throw Error("Failed to patch Kitchen " + std::to_string(a->status));
    co_return *a;
}

QCoro::Task<Answer> upsertKitchen(Client& c, const Kitchen& k) {
    const Kitchen kitchen = k;
    // GCC 12 mishandles co_await inside a conditional expression: plain statements only.
    Answer a;
    // A negative id marks a record made on this device; an id of 0 or above is patched.
    if (kitchen.id < 0)
        a = co_await postKitchen(c, kitchen);
    else
        a = co_await patchKitchen(c, kitchen);
    if (!a.accepted()) throw Error("Failed to upsert Kitchen " + std::to_string(a.status));
    co_return a;
}

QCoro::Task<Answer> postKitchenOrder(Client& c, const Kitchen& k, const KitchenOrder& e) {
    const Kitchen kitchen = k;
    const KitchenOrder entry = e;
    const QString shop = QString::number(c.session().shopId());
    // Only the entry is sent; the whole record is passed in so that the offline path can store it.
    auto a = co_await send(c, "POST", shop + "/kitchen/" + shop + "/order/", entry.toJson());
    if (!a) co_return offlineUpsertKitchen(c, kitchen);
    // The exception type carries the status, so a caller can tell a refusal by the server from
    // other failures.
    if (!a->accepted())
        throw KitchenWriteRefused(a->status, "Failed to Post Kitchen Order " + std::to_string(a->status));
    co_return *a;
}

QCoro::Task<Answer> patchKitchenOrder(Client& c, const Kitchen& k, const KitchenOrder& e) {
    const Kitchen kitchen = k;
    const KitchenOrder entry = e;
    const QString shop = QString::number(c.session().shopId());
    auto a = co_await send(c, "PATCH", shop + "/kitchen/" + shop + "/order/", entry.toJson());
    if (!a) co_return offlineUpsertKitchen(c, kitchen);
    if (!a->accepted())
        throw KitchenWriteRefused(a->status, "Failed to patch Kitchen Order " + std::to_string(a->status));
    co_return *a;
}

QCoro::Task<Answer> upsertKitchenOrder(Client& c, const Kitchen& k, const KitchenOrder& e, bool isNewOrder) {
    const Kitchen kitchen = k;
    const KitchenOrder entry = e;
    Answer a;
    // The flag covers orders that already have a server id but are new to the kitchen: id 57 with
    // isNewOrder set is posted, and without it patched.
    if (entry.id < 0 || isNewOrder)
        a = co_await postKitchenOrder(c, kitchen, entry);
    else
        a = co_await patchKitchenOrder(c, kitchen, entry);
    if (!a.accepted()) throw Error("Failed to upsert Kitchen Order " + std::to_string(a.status));
    co_return a;
}

QCoro::Task<bool> upsertToKitchen(Client& c, const Order& o, bool isNewOrder) {
    const Order order = o;
    // The forced read takes the local record as the base. The entry is put into it before sending
    // because the offline path stores this record as a whole; when the server accepts the entry,
    // the merged record is not written here.
    Kitchen k = co_await fetchKitchen(c, true);
    KitchenOrder entry = KitchenOrder::fromOrder(order, c.nowMs());
    k.putOrder(entry);
    Answer a = co_await upsertKitchenOrder(c, k, entry, isNewOrder);
    qCDebug(lcApi) << "kitchen push of order" << order.id << "answered" << a.status;
    // An offline write does not fail, so the status is the only sign that the server has not seen
    // the entry.
    co_return a.status != kFromStore;
}

QCoro::Task<void> keepInLocalKitchen(Client& c, const Order& o) {
    const Order order = o;
    // The record is stored whole, so it is read first; writing just this order would drop the
    // entries of the others.
    Kitchen k = co_await fetchKitchen(c, true);
    k.putOrder(KitchenOrder::fromOrder(order, c.nowMs()));
    offlineUpsertKitchen(c, k);
}

}  // namespace pos
