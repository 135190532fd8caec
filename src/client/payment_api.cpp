/*
 * Loads the shop's payment methods and coupons and handles payment by QR code. For SCB,
 * createSCBQR obtains its own token and asks the provider for the code, and callBackSCB later asks
 * the point-of-sale server whether the money came. Those two share no state: what links them is a
 * reference text that each builds from the order id and the shop id. The wallet code takes one
 * request and no token. Failures end in a fallback list, an empty result or an exception,
 * depending on the call.
 */
#include "client/payment_api.h"

#include <QDate>
#include <QUrlQuery>

#include "client/client.h"
#include "client/log.h"
#include "client/notification_api.h"

namespace pos {

namespace {
// The result has no leading slash: shop 7 with "/coupons" gives "7/coupons".
QString shopPath(Client& c, const QString& rest) {
    return QString::number(c.session().shopId()) + rest;
}

Headers scbHeaders(const ScbSettings& s) {
    return {{"content-type", "application/json"},
            {"accept-language", "EN"},
            {"resourceOwnerId", QByteArray::fromStdString(s.apiKey)},
            {"requestUId", QByteArray::fromStdString(s.requestUid)}};
}
}  // namespace

QCoro::Task<std::vector<Payment>> fetchPayments(Client& c) {
    Answer a = co_await c.api().fetchApi(shopPath(c, "/paymentMethods"), FetchOptions("payments"));
    if (!a.accepted()) co_return Payment::builtIn();
    try {
        auto list = paymentsFromJson(a.json());
        // Stored only after the body has been parsed, so an unreadable answer does not replace the
        // stored text. An empty list is stored too, although the caller then gets the built-in
        // methods.
        c.prefs().saveToPref("payments", QString::fromUtf8(a.body));
        if (list.empty()) co_return Payment::builtIn();
        co_return list;
    } catch (const std::exception& e) {
        qCInfo(lcApi) << "payment methods not read:" << e.what();
        co_return Payment::builtIn();
    }
}

QCoro::Task<std::vector<Coupon>> fetchCoupons(Client& c, bool forceCache) {
    Answer a = co_await c.api().fetchApi(shopPath(c, "/coupons"),
                                         FetchOptions("coupons").force(forceCache).prefer());
    // There is no built-in list to fall back on here, so a refusal reaches the caller as an
    // exception.
    if (!a.accepted()) throw Error("Failed to load Coupons");
    c.prefs().saveToPref("coupons", QString::fromUtf8(a.body));
    co_return couponsFromJson(a.json());
}

QCoro::Task<std::optional<QString>> getToken(Client& c) {
    const ScbSettings& s = c.config().scb(c.session().appMode());
    Json body = {{"applicationKey", s.apiKey}, {"applicationSecret", s.apiSecret}};
    auto a = co_await c.api().request("POST", QUrl(QString::fromStdString(s.baseUrl) + "oauth/token"),
                                      QByteArray::fromStdString(body.dump()), scbHeaders(s), -1);
    if (!a || a->status != 200) co_return std::nullopt;
    try {
        Json j = a->json();
        const Json& data = jr::required(j, "data");
        // Type and token are joined by one space because createSCBQR uses the text unchanged as
        // its authorization header. Type "Bearer" and token "abc" give "Bearer abc".
        co_return QString::fromStdString(jr::text(data, "tokenType") + " " + jr::text(data, "accessToken"));
    } catch (const Error& e) {
        qCInfo(lcApi) << "SCB token not read:" << e.what();
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<SCBQrPayment>> createSCBQR(Client& c, QString amount, std::int64_t orderId) {
    auto token = co_await getToken(c);
    if (!token) co_return std::nullopt;
    const ScbSettings& s = c.config().scb(c.session().appMode());
    const Shop shop = c.session().currentShop().value_or(Shop::placeholder());
    Json body = Json::object();
    body["qrType"] = "PP";
    body["ppType"] = "BILLERID";
    body["ppId"] = s.billerId;
    body["amount"] = amount.toStdString();
    // Order 42 of shop 7 gives "POS42S7". callBackSCB rebuilds the same text for its query, so the
    // two must change together or a payment will not be found.
    body["ref1"] = "POS" + std::to_string(orderId) + "S" + std::to_string(shop.id);
    // In training mode a fixed marker takes the place of the shop's tax id.
    body["ref2"] = c.session().training() ? std::string("TESTMODE") : shop.taxId;
    body["ref3"] = "SCB";
    Headers h = scbHeaders(s);
    h.insert(h.begin(), {"authorization", token->toUtf8()});
    auto a =
        co_await c.api().request("POST", QUrl(QString::fromStdString(s.baseUrl) + "payment/qrcode/create"),
                                 QByteArray::fromStdString(body.dump()), h, -1);
    // A missing answer gets a status of its own, so it takes the same error path as a refusal,
    // with an empty body in the message.
    const int status = a ? a->status : kNoAnswer;
    if (status != 200)
        throw Error("Cannot CreateQr : " + std::to_string(status) + " : " + (a ? a->text() : std::string()));
    co_return SCBQrPayment::fromJson(a->json());
}

QCoro::Task<bool> callBackSCB(Client& c, const Order& orderIn, std::optional<QString> token) {
    // The coroutine works on its own copy because the caller's order may be gone by the time the
    // request resumes it.
    const Order order = orderIn;
    // The token is only a precondition. Its value is not sent, and the request carries the current
    // user's headers instead.
    if (!token) co_return false;
    const QString shop = QString::number(c.session().shopId());
    const QString id = QString::number(order.id);
    // The day comes from the client's clock in the device's local time zone, at the moment of the
    // check rather than when the code was created.
    const QString today =
        QDateTime::fromMSecsSinceEpoch(c.nowMs()).date().toString(QStringLiteral("yyyy-MM-dd"));
    // For order 42 of shop 7 the path is "7/payment/check/scb/42/", then the day, then "/POS42S7".
    const QString path = shop + "/payment/check/scb/" + id + "/" + today + "/POS" + id + "S" + shop;
    const User u = c.session().currentUser().value_or(User{});
    auto a = co_await c.api().request("GET", c.api().url(path), {}, apiGetHeader(u),
                                      c.session().apiTimeoutSeconds());
    if (!a || a->status != 200) co_return false;
    bool paid = false;
    try {
        paid = jr::boolean(a->json(), "status", false);
    } catch (const Error&) {
        co_return false;
    }
    if (paid) {
        // Both local copies go, the unsaved working one and the one listed for the table, so
        // neither still shows the paid order as open.
        c.docs().deleteDocument(LocalStore::unSaveOrders(order.table.id), order.id);
        c.docs().deleteDocument(LocalStore::tableOrders(order.table.id), order.id);
        startPostNotification(
            c, PosNotification::init("Order #" + std::to_string(order.id) + " has been closed by " +
                                         c.session().userName() + " with SCB Prompt Pay",
                                     "Order Closed !", c.nowMs(), 0));
    }
    co_return paid;
}

QCoro::Task<std::optional<QVLWalletQR>> createQvlWalletQR(Client& c, QString amount, QString currency) {
    const Shop shop = c.session().currentShop().value_or(Shop::placeholder());
    if (shop.dashboard_posqr_code.empty()) {
        qCInfo(lcApi) << "QVL Qr Code is empty";
        co_return std::nullopt;
    }
    const WalletSettings& w = c.config().wallet(c.session().appMode());
    // Trailing slashes are cut so that the join below gives exactly one: a base ending in "v1//"
    // becomes "v1/qr_code".
    QString base = QString::fromStdString(w.baseUrl);
    while (base.endsWith('/')) base.chop(1);
    QUrl url(base + "/qr_code");
    QUrlQuery q;
    q.addQueryItem("code", QString::fromStdString(shop.dashboard_posqr_code));
    q.addQueryItem("amount", amount);
    q.addQueryItem("currency", currency);
    q.addQueryItem("key", QString::fromStdString(w.apiKey));
    url.setQuery(q);
    Headers headers{{"content-type", "application/x-www-form-urlencoded"}};
    // The values travel in the query string, and the body stays empty despite the form content
    // type.
    auto a = co_await c.api().request("POST", url, {}, headers, -1);
    if (!a || (a->status != 200 && a->status != 201)) {
        qCInfo(lcApi) << "Failed to load QVL qr" << (a ? a->body.left(200) : QByteArray());
        co_return std::nullopt;
    }
    co_return QVLWalletQR::fromJson(a->json());
}

}  // namespace pos
