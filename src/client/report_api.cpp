/*
 * Loads the sales report and the order history of the session's shop. Each fetch builds a path
 * that starts with the shop id, throws when the answer is not accepted and then reads the body:
 * the report as a whole, the history entry by entry through readPage. Only the report is saved to
 * the preferences here.
 */
#include "client/report_api.h"

#include "client/client.h"
#include "client/log.h"

namespace pos {

namespace {
QString shopPath(Client& c, const QString& rest) {
    return QString::number(c.session().shopId()) + rest;
}

std::vector<Order> readPage(Client& c, const Answer& a) {
    std::vector<Order> out;
    Json j = a.json();
    const Json* data = j.is_object() ? jr::field(j, "data") : nullptr;
    // A body without a "data" array gives an empty list, not an error.
    if (!data || !data->is_array()) return out;
    const ReadContext ctx = c.readContext();
    for (const auto& e : *data) {
        // The try is inside the loop so that an entry failing with Error costs only itself; other
        // exception types still end the read.
        try {
            out.push_back(Order::fromJson(e, ctx));
        } catch (const Error& err) {
            qCInfo(lcApi) << "history entry skipped:" << err.what();
        }
    }
    return out;
}
}  // namespace

QCoro::Task<OrdersReport> fetchOrdersReport(Client& c, QString from, QString to, QString area) {
    Answer a = co_await c.api().fetchApi(shopPath(c, "/area/" + area + "/report/dt/" + from + "/" + to),
                                         FetchOptions("ordersReport"));
    if (!a.accepted()) throw Error("Failed to load orders " + std::to_string(a.status));
    // An answer that came from the store is not written back to it.
    if (a.status != kFromStore) c.prefs().saveToPref("ordersReport", QString::fromUtf8(a.body));
    // Trouble reported for the items sold is only logged, and the rest of the report is still
    // returned.
    std::string itemsError;
    OrdersReport r = OrdersReport::fromJson(a.json(), &itemsError);
    if (!itemsError.empty()) qCInfo(lcApi) << "items sold:" << QString::fromStdString(itemsError);
    co_return r;
}

QCoro::Task<std::vector<Order>> fetchHistoryOrders(Client& c, QString area, QString from, int page,
                                                   QString to) {
    Answer a = co_await c.api().fetchApi(
        shopPath(c, "/order/page/15/" + area + "/dt/" + from + "/" + to + "?page=" + QString::number(page)),
        {});
    if (!a.accepted()) throw Error("Failed to load orders " + std::to_string(a.status));
    co_return readPage(c, a);
}

QCoro::Task<std::vector<Order>> fetchHistoryOrder(Client& c, std::int64_t orderId) {
    Answer a = co_await c.api().fetchApi(shopPath(c, "/order/page/1/orderId/" + QString::number(orderId)),
                                         FetchOptions());
    if (!a.accepted())
        throw Error("Failed to load order " + std::to_string(orderId) + " " + std::to_string(a.status));
    co_return readPage(c, a);
}

}  // namespace pos
