/*
 * Edits the open order and mirrors it to the local document store. An edit runs in apply, which
 * replaces the current order, saves it and then notifies. Both save and mergeFromCache pass the
 * order id through resolveOrderId, so they agree on the document.
 */
#include "client/working_copy.h"

#include "client/client.h"
#include "client/log.h"

namespace pos {

EditContext WorkingCopy::editContext() const {
    EditContext ctx;
    ctx.now = client_.nowMs();
    ctx.staff = client_.session().currentUser().value_or(User{});
    ctx.shop = client_.session().shopSetting();
    return ctx;
}

void WorkingCopy::apply(const Operation& op) {
    auto& current = client_.session().currentOrderRef();
    if (!current) throw Error("no order is open");
    // The operation works on a copy, so one that throws halfway leaves the open order untouched.
    Order edited = *current;
    op(edited, editContext());
    *current = std::move(edited);
    save(*current);
    client_.session().notifyCurrentOrderChanged();
}

void WorkingCopy::save(const Order& order) {
    // A local order the server took meanwhile keeps one working copy, under the server's id.
    const std::int64_t id = client_.store().resolveOrderId(order.id);
    Json doc = order.toJson();
    // Only the document gets the resolved id; `order` keeps its own.
    doc["id"] = id;
    // Written on every tap: in place, into the document's journal slots.
    client_.docs().saveDocumentInPlace(LocalStore::unSaveOrders(order.table.id), doc, id);
}

QCoro::Task<int> WorkingCopy::mergeFromCache(Order& order) {
    const std::string collection = LocalStore::unSaveOrders(order.table.id);
    Json stored = client_.docs().loadDocument(collection, client_.store().resolveOrderId(order.id));
    // Finds a copy that was saved under the local id before the server took the order.
    if (stored.empty()) stored = client_.docs().loadDocument(collection, order.id);
    try {
        // The merge runs once, as the loop's range; the body only logs the lines it returns.
        for (const auto& line : order.mergeFromCache(stored, editContext(), client_.readContext()))
            qCDebug(lcStore) << QString::fromStdString(line);
    } catch (const Error& e) {
        qCWarning(lcStore) << "working copy of order" << order.id << "not merged:" << e.what();
    }
    co_return 0;
}

}  // namespace pos
