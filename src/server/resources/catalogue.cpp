#include "server/resources/catalogue.h"
#include "server/hot_queries.h"

#include <map>

#include "core/user.h"
#include "server/admin/menu_store.h"
#include "server/limits.h"
#include "server/resources/invoice_numbers.h"
#include "server/resources/sessions.h"

namespace pos::server {

namespace {

// Rows of stored JSON documents joined into one array, without parsing them again.
std::string joinDocs(Stmt& s, int col = 0) {
    std::string out = "[";
    bool first = true;
    while (s.step()) {
        if (!first) out += ',';
        first = false;
        out += s.text(col);
    }
    out += ']';
    return out;
}

}  // namespace

Json shopDoc(Connection& conn, std::int64_t shopId) {
    auto s = conn.prepare("SELECT doc FROM shops WHERE id = ?");
    s.args(shopId);
    if (!s.step()) throw ApiError(404, "no such shop");
    Json doc = jr::parse(s.text(0));
    Json out = Json::object();
    out["id"] = shopId;
    for (auto& [k, v] : doc.items()) out[k] = v;
    return out;
}

void Catalogue::shop(Ctx& c) {
    auto conn = db.read();
    c.json(shopDoc(*conn, c.shopId));
}

void Catalogue::posId(Ctx& c) {
    const std::string& serial = c.seg.at(2);
    if (serial.size() > limits::kMaxSerialBytes) throw ApiError(422, "the serial number is too long");
    // With the last number of the device's series in this mode: a till that numbers its own
    // bills and lost its data (reinstalled, restored) continues after it.
    auto answer = [&](Connection& conn, std::int64_t id, int status) {
        c.json({{"posId", std::to_string(id)},
                {"serial", serial},
                {"lastInvoiceSeq", lastInvoiceSeq(conn, c.shopId, id, opts.training)}},
               status);
    };
    std::int64_t id = 0;
    {
        auto conn = db.read();
        auto s = conn->prepare("SELECT pos_id FROM pos_ids WHERE shop_id = ? AND serial = ?");
        s.args(c.shopId, serial);
        if (s.step()) id = s.i64(0);
        if (id && serial == c.me().serial) return answer(*conn, id, 200);
    }
    // A new POS is a new invoice series: a manager registers it, signed in on the device.
    const bool manager = c.me().level <= kManager;
    if (!id && !manager)
        throw ApiError(404, "this device has no POS id yet; a manager registers it by signing in on it");
    // Nor does a session read another device's POS id as its own.
    if (!manager && !c.me().serial.empty())
        throw ApiError(409, "this session belongs to another device; sign in again on this one");
    WriteTxn t(db);
    // Two first uses at once with two serials: one binds the session, the other is refused.
    if (bindSerial(t.conn(), c, serial, manager) != serial)
        throw ApiError(409, "this session belongs to another device; sign in again on this one");
    const bool created = !id;
    if (created) id = registerPos(t.conn(), c.shopId, serial);
    answer(t.conn(), id, created ? 201 : 200);
    t.commit();
}

void Catalogue::reasons(Ctx& c, const char* kind) {
    auto conn = db.read();
    auto s = conn->prepare("SELECT reason FROM reasons WHERE shop_id = ? AND kind = ? ORDER BY id");
    s.args(c.me().shopId, kind);
    Json list = Json::array();
    while (s.step()) list.push_back({{"reason", s.text(0)}});
    c.json(list);
}

void Catalogue::orderReasons(Ctx& c) {
    reasons(c, "order");
}

void Catalogue::itemReasons(Ctx& c) {
    reasons(c, "item");
}

void Catalogue::areas(Ctx& c) {
    auto conn = db.read();
    auto s = conn->prepare("SELECT id, name FROM areas WHERE shop_id = ? ORDER BY position, id");
    s.args(c.shopId);
    Json list = Json::array();
    while (s.step()) list.push_back({{"id", s.i64(0)}, {"name", s.text(1)}});
    c.json(list);
}

void Catalogue::tables(Ctx& c, bool statusOnly) {
    const std::int64_t area = c.num(statusOnly ? 3 : 2);
    auto conn = db.read();
    // A table is occupied while it has an active order; its comment is that of the newest one.
    std::map<std::int64_t, std::string> occupied;
    {
        auto s = conn->prepare(sql::kOpenOrdersOfArea, sql::kOpenOrdersOfAreaPg);
        s.args(c.shopId, area);
        while (s.step()) occupied[s.i64(0)] = s.text(1);
    }
    auto s = conn->prepare(
        "SELECT id, area_id, name, x, y, h, w FROM shop_tables WHERE shop_id = ? AND area_id = ? "
        "ORDER BY position, id");
    s.args(c.shopId, area);
    Json list = Json::array();
    while (s.step()) {
        Json t = Json::object();
        const std::int64_t id = s.i64(0);
        auto it = occupied.find(id);
        t["id"] = id;
        t["areaId"] = s.i64(1);
        t["name"] = s.text(2);
        t["status"] = it == occupied.end() ? 0 : 1;
        t["comment"] = it == occupied.end() ? "" : it->second;
        if (!statusOnly) {
            t["x"] = s.real(3);
            t["y"] = s.real(4);
            t["h"] = s.real(5);
            t["w"] = s.real(6);
        }
        list.push_back(std::move(t));
    }
    c.json(list);
}

void Catalogue::tables(Ctx& c) {
    tables(c, false);
}

void Catalogue::tableStatus(Ctx& c) {
    tables(c, true);
}

void Catalogue::categories(Ctx& c) {
    auto conn = db.read();
    auto s = conn->prepare(
        "SELECT id, name, type, image_url FROM categories WHERE shop_id = ? ORDER BY position, id");
    s.args(c.shopId);
    Json list = Json::array();
    while (s.step()) {
        // A picture sent through the back office is no address: the tills then ask for
        // "/images/" + id + ".jpg", where it is served.
        const std::string url = s.text(3);
        list.push_back({{"id", s.i64(0)},
                        {"name", s.text(1)},
                        {"type", s.text(2)},
                        {"imageUrl", admin::isStoredPicture(url) ? std::string() : url}});
    }
    c.json(list);
}

void Catalogue::items(Ctx& c) {
    auto conn = db.read();
    auto s =
        conn->prepare("SELECT doc FROM items WHERE shop_id = ? AND category_id = ? ORDER BY position, id");
    s.args(c.shopId, c.num(3));
    c.raw(joinDocs(s));
}

void Catalogue::paymentMethods(Ctx& c) {
    auto conn = db.read();
    auto s = conn->prepare("SELECT doc FROM payment_methods WHERE shop_id = ? ORDER BY id");
    s.args(c.shopId);
    c.raw(joinDocs(s));
}

void Catalogue::coupons(Ctx& c) {
    auto conn = db.read();
    auto s = conn->prepare("SELECT doc FROM coupons WHERE shop_id = ? ORDER BY id");
    s.args(c.shopId);
    c.raw(joinDocs(s));
}

}  // namespace pos::server
