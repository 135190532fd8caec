#include "server/resources/cash_shifts.h"

#include "core/cash_shift.h"
#include "core/shop.h"
#include "core/user.h"
#include "server/resources/catalogue.h"
#include "server/validate.h"

namespace pos::server {

namespace {

// A shift from a body: the reader wants the server's id, which a body does not carry.
CashShift readShift(Json body) {
    body["id"] = -1;
    try {
        return CashShift::fromJson(body);
    } catch (const Error& e) {
        throw ApiError(422, std::string("the cash shift cannot be read: ") + e.what());
    }
}

// A stored shift document read back with its row id.
CashShift storedShift(const std::string& doc, std::int64_t id) {
    Json j = jr::parse(doc);
    j["id"] = id;
    return CashShift::fromJson(j);
}

Json shiftJson(std::int64_t id, const CashShift& s) {
    Json j = Json::object();
    j["id"] = id;
    const Json body = s.toJson();
    for (auto& [k, v] : body.items()) j[k] = v;
    return j;
}

// Cashiers and above keep shifts; in a shop that forces a shift at log-in, everybody may
// open their own, or they could never get past the log-in.
void requireShiftAccess(Connection& conn, const Ctx& c, std::int64_t cashierId) {
    if (cashierId != c.me().id) return requireLevel(c, kManager);
    if (c.me().level <= kCashier) return;
    const ShopSetting setting =
        ShopSetting::fromJson(shopDoc(conn, c.shopId).value("setting", Json::object()));
    if (setting.force_cash_shift != 1) throw ApiError(401, "cash shifts are for cashiers and above");
}

}  // namespace

void CashShifts::getCashShift(Ctx& c) {
    const std::int64_t user = c.num(2);
    if (c.num(3) != 0) throw ApiError(404, "only open shifts are looked up");
    // Every user loads their own open shift at log-in; other people's are for managers.
    if (user != c.me().id) requireLevel(c, kManager);
    auto conn = db.read();
    auto s =
        conn->prepare("SELECT id, doc FROM cash_shifts WHERE shop_id = ? AND cashier_id = ? AND status = 0");
    s.args(c.shopId, user);
    if (!s.step()) return c.raw("[]");
    c.json(shiftJson(s.i64(0), storedShift(s.text(1), s.i64(0))));
}

void CashShifts::postCashShift(Ctx& c) {
    CashShift shift = readShift(c.object());
    checkCashShift(shift);
    if (shift.cashierId == 0) shift.cashierId = c.me().id;
    requireShiftAccess(*db.read(), c, shift.cashierId);
    shift.shopId = c.shopId;
    shift.openTime = nowS();
    WriteTxn t(db);
    {
        auto s = t->prepare("SELECT shop_id FROM users WHERE id = ?");
        s.args(shift.cashierId);
        if (!s.step() || s.i64(0) != c.shopId) throw ApiError(422, "the cashier is not a user of this shop");
    }
    if (shift.shiftStatus == 0) {
        auto s = t->prepare("SELECT 1 FROM cash_shifts WHERE shop_id = ? AND cashier_id = ? AND status = 0");
        s.args(c.shopId, shift.cashierId);
        if (s.step()) throw ApiError(409, "this cashier already has an open cash shift");
    }
    t->prepare("INSERT INTO cash_shifts(shop_id, cashier_id, status, open_time, doc) VALUES(?, ?, ?, ?, ?)")
        .args(c.shopId, shift.cashierId, shift.shiftStatus, shift.openTime, shift.toJson().dump())
        .run();
    const std::int64_t id = t->lastId();
    t.commit();
    c.json(shiftJson(id, shift), 201);
}

void CashShifts::patchCashShift(Ctx& c) {
    const std::int64_t id = c.num(2);
    CashShift shift = readShift(c.object());
    checkCashShift(shift);
    WriteTxn t(db);
    CashShift stored;
    {
        auto s = t->prepare("SELECT doc FROM cash_shifts WHERE id = ? AND shop_id = ? FOR UPDATE");
        s.args(id, c.shopId);
        if (!s.step()) throw ApiError(404, "no such cash shift");
        stored = storedShift(s.text(0), id);
    }
    requireShiftAccess(t.conn(), c, stored.cashierId);
    if (stored.shiftStatus != 0) throw ApiError(409, "this cash shift is closed");
    // Who opened it, where and when is the server's record.
    shift.shopId = stored.shopId;
    shift.cashierId = stored.cashierId;
    shift.openTime = stored.openTime;
    t->prepare("UPDATE cash_shifts SET status = ?, doc = ? WHERE id = ?")
        .args(shift.shiftStatus == 0 ? 0 : 1, shift.toJson().dump(), id)
        .run();
    t.commit();
    c.json(shiftJson(id, shift));
}

}  // namespace pos::server
