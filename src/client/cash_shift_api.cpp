/*
 * Loads the signed-in user's cash shift, opens or closes one on the server, and keeps the
 * session's current shift in step with cash movements. addTransaction and creditCashSale change
 * the shift in the session first, announce it, and then send the whole shift through
 * updateCashShift. The first waits for the server's answer, the second leaves the update running
 * detached. upsertCashShift instead works on a shift given by the caller and returns the server's
 * version without placing it in the session.
 */
#include "client/cash_shift_api.h"

#include "client/client.h"
#include "client/log.h"

namespace pos {

namespace {
// For a user of shop 12, "/cashShift" becomes "12/cashShift"; without a user the shop id is 0.
QString userShopPath(Client& c, const QString& rest) {
    const auto& u = c.session().currentUser();
    return QString::number(u ? u->shopId : 0) + rest;
}
}  // namespace

QCoro::Task<std::optional<CashShift>> fetchCashShift(Client& c, bool forceCache) {
    const auto& u = c.session().currentUser();
    const QString path =
        QString::number(c.session().shopId()) + "/cashShift/" + QString::number(u ? u->id : 0) + "/0";
    Answer a = co_await c.api().fetchApi(path, FetchOptions("cashShift").force(forceCache));
    // With forceCache and nothing stored the status is 408, so this throws instead of reporting
    // that there is no shift.
    if (!a.accepted()) throw Error("Failed to load cashShift " + std::to_string(a.status));
    // An empty "[]" from the server is saved too, so a shift stored earlier does not come back on
    // a later offline start.
    if (a.status != kFromStore) c.prefs().saveToPref("cashShift", QString::fromUtf8(a.body));
    if (a.body == "[]") co_return std::nullopt;
    try {
        co_return CashShift::fromJson(a.json());
    } catch (const Error& e) {
        qCInfo(lcApi) << "cash shift not read:" << e.what();
        co_return std::nullopt;
    }
}

QCoro::Task<CashShift> upsertCashShift(Client& c, CashShift& shift) {
    // Every argument of the co_await call is named first: GCC 12 frees temporaries in a
    // co_await call's arguments twice.
    const User u = c.session().currentUser().value_or(User{});
    // The log entry goes into the caller's own shift before the request and stays there if the
    // request fails.
    shift.addShiftLog(u.id);
    // An id below 1 means the server has not numbered the shift yet: it is created with POST.
    // Otherwise, for example with id 31, it is closed with PATCH on "/cashShift/31".
    const bool opening = shift.id < 1;
    const QString path =
        opening ? userShopPath(c, "/cashShift") : userShopPath(c, "/cashShift/" + QString::number(shift.id));
    const Json body = opening ? shift.toOpeningJson() : shift.toClosingJson();
    const QByteArray verb = opening ? QByteArrayLiteral("POST") : QByteArrayLiteral("PATCH");
    const QUrl url = c.api().url(path);
    const QByteArray data = QByteArray::fromStdString(body.dump());
    const auto headers = apiPostHeader(u);
    // A time-out of -1 sets no deadline, so a slow write is not cut off by this client.
    auto a = co_await c.api().request(verb, url, data, headers, -1);
    const int status = a ? a->status : kNoAnswer;
    if (status != 200 && status != 201) throw Error("Failed to load cashShift " + std::to_string(status));
    co_return CashShift::fromJson(a->json());
}

QCoro::Task<int> updateCashShift(Client& c, std::int64_t id, Json body) {
    const User u = c.session().currentUser().value_or(User{});
    auto a =
        co_await c.api().request("PATCH", c.api().url(userShopPath(c, "/cashShift/" + QString::number(id))),
                                 QByteArray::fromStdString(body.dump()), apiPostHeader(u), -1);
    const int status = a ? a->status : kNoAnswer;
    // Unlike the upsert, only 200 counts as success here; 201 throws.
    if (status != 200) throw Error("Failed to update cashShift " + std::to_string(status));
    co_return 200;
}

QCoro::Task<int> addTransaction(Client& c, bool paidIn, double amount, QString note) {
    auto& shift = c.session().currentCashShiftRef();
    if (!shift) throw Error("Failed to update cashShift: no open shift");
    PayLog log;
    log.type = paidIn ? 1 : 0;
    log.amount = amount;
    log.staff = c.session().currentUser().value_or(User{});
    log.note = note.toStdString();
    log.timeStamp = c.nowSeconds();
    shift->addPayLog(log);
    // Id and body are taken before the signal and the wait, because the shift is a reference into
    // the session and may change during either. If the update fails, the entry stays in the
    // session and the error goes to the caller.
    const std::int64_t id = shift->id;
    const Json body = shift->toJson();
    emit c.session().currentCashShiftChanged();
    const int status = co_await updateCashShift(c, id, body);
    qCDebug(lcApi) << status << ":";
    co_return status;
}

// A sale of 250 adds 250 to the total and appends a log entry of 250 under the shift's cashier,
// who need not be the current user. Without an open shift nothing happens.
void creditCashSale(Client& c, double total) {
    auto& shift = c.session().currentCashShiftRef();
    if (!shift) return;
    shift->totalAmount += total;
    ShiftLog log;
    log.status = 0;
    log.byStaffId = shift->cashierId;
    log.recvAmount = total;
    shift->shiftLogs.push_back(log);
    emit c.session().currentCashShiftChanged();
    // The lambda captures nothing and takes its data as parameters, which are copied into the
    // coroutine's frame. Captures would be lost with the temporary lambda while the update is
    // still running.
    c.startDetached(
        [](Client& cl, std::int64_t id, Json body) -> QCoro::Task<void> {
            co_await updateCashShift(cl, id, body);
        }(c, shift->id, shift->toJson()),
        "cash sale update");
}

}  // namespace pos
