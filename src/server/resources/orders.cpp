#include "server/resources/orders.h"
#include "server/hot_queries.h"

#include <algorithm>
#include <functional>

#include "core/order.h"
#include "core/sales_summary.h"
#include "core/user.h"
#include "server/bill_check.h"
#include "server/limits.h"
#include "server/resources/catalogue.h"
#include "server/resources/invoice_numbers.h"
#include "server/resources/kitchen.h"
#include "server/validate.h"

namespace pos::server {

// Tells the devices following the area of order `id`'s table that its tables changed.
void announceTables(Connection& conn, std::int64_t shopId, std::int64_t id) {
    auto s = conn.prepare("SELECT area_id FROM orders WHERE id = ?");
    s.args(id);
    if (s.step() && !s.isNull(0)) conn.announce(shopId, "tables:" + std::to_string(s.i64(0)));
}

namespace {

// Keys of an order the client writes, in its order.
const char* const kOrderKeys[] = {"areaName", "table",  "logs",   "items",    "pricing",        "coupon",
                                  "payment",  "change", "status", "notebill", "delivery_method"};

void strictList(const Json& j, const char* key, const std::function<void(const Json&)>& read) {
    const Json* v = jr::field(j, key);
    if (!v) return;
    if (!v->is_array()) throw ApiError(422, std::string(key) + " must be an array");
    for (const auto& e : *v) {
        if (!e.is_object()) throw ApiError(422, std::string("every entry of ") + key + " must be an object");
        try {
            read(e);
        } catch (const Error& err) {
            throw ApiError(422, std::string("an entry of ") + key + " cannot be read: " + err.what());
        }
    }
}

// The order as the client would read it; the lists must read entry by entry, because a
// client reading them would silently drop everything after a bad entry.
Order readOrder(const Json& j) {
    strictList(j, "items", [](const Json& e) { CartItem::fromJson(e); });
    strictList(j, "logs", [](const Json& e) { OrderLog::fromJson(e); });
    strictList(j, "payment", [](const Json& e) { OrderPayment::fromJson(e); });
    try {
        return Order::fromJson(j);
    } catch (const Error& err) {
        throw ApiError(422, std::string("the order cannot be read: ") + err.what());
    }
}

// The stored document: the values as sent (image addresses stay exactly as the client
// wrote them), defaults for the keys not sent, the status as 0 or 1.
Json orderDoc(std::int64_t id, const Json& sent, const Order& read) {
    Json defaults = read.toJson();
    Json doc = Json::object();
    doc["id"] = id;
    for (const char* k : kOrderKeys) {
        const Json* v = jr::field(sent, k);
        doc[k] = (v && std::string_view(k) != "status") ? *v : defaults[k];
    }
    return doc;
}

// Keys whose values the server prices again (bill_check.h).
const char* const kPricedKeys[] = {"items",  "pricing", "coupon",         "payment",
                                   "change", "status",  "delivery_method"};

// The kitchen display reads bills and marks dishes done; it writes no bill.
void requireBillWriter(const Ctx& c) {
    if (c.me().level > kStaff) throw ApiError(401, "the kitchen display does not write bills");
}

// A device sends the log as it knows it: entries it has not seen (another device's) stay, and
// an entry it sends again (a retried write) is kept once.
void mergeLogs(Json& sent, const Json& stored) {
    if (!sent.is_array() || !stored.is_array()) return;
    Json all = stored;
    for (const auto& e : sent)
        if (std::find(all.begin(), all.end(), e) == all.end()) all.push_back(e);
    sent = std::move(all);
}

// The kitchen's finished mark stays on a line that comes back with the same id and time.
void keepKitchenMarks(Json& items, const Json& stored) {
    if (!items.is_array() || !stored.is_array()) return;
    for (auto& line : items) {
        for (const auto& old : stored) {
            if (old.value("id", Json()) == line.value("id", Json()) &&
                old.value("createTS", Json()) == line.value("createTS", Json()) &&
                old.value("kdsFinisted", Json(0)) == Json(1)) {
                line["kdsFinisted"] = 1;
                break;
            }
        }
    }
}

// The area an order counts in is the table's own when the shop has that table, so history and
// reports do not depend on what a device wrote: this expression (table, shop, the device's area)
// is part of the statement that writes the order, which saves a database round trip.
#define QPOS_AREA_OF "COALESCE((SELECT area_id FROM shop_tables WHERE id = ? AND shop_id = ?), ?)"

// When the bill was closed: the till's time in its "closed" log entry, else now (ms).
std::int64_t closingMs(const Order& o) {
    if (!o.logs.empty() && o.logs.back().note == "closed" && o.logs.back().timeStamp > 0)
        return o.logs.back().timeStamp;
    return nowMs();
}

// The number a till that numbers its own bills gave this paid close, "" for none.
std::string tillNumber(const Json& sent, const Order& o) {
    const Json* n = jr::field(sent, "invoice_no");
    if (!n || !n->is_string() || !isPaidClose(o)) return "";
    return n->get<std::string>();
}

// Writes the document to the row `id`; the closing time is kept from the first close.
void storeOrder(Connection& conn, std::int64_t shopId, std::int64_t id, const Json& doc, const Order& o,
                bool wasClosed) {
    const bool closed = o.status == "close";
    // The devices showing the table's area (and the area it leaves) hear of the change.
    announceTables(conn, shopId, id);
    auto s =
        conn.prepare("UPDATE orders SET doc = ?, status = ?, table_id = ?, area_id = " QPOS_AREA_OF
                     ", closed = CASE WHEN ? = 0 THEN NULL WHEN ? = 1 THEN closed ELSE ? END WHERE id = ?");
    s.args(jsonText(doc), closed ? 1 : 0, o.table.id, o.table.id, shopId, o.table.areaId, closed ? 1 : 0,
           wasClosed ? 1 : 0, closingMs(o) / 1000, id);
    s.run();
    announceTables(conn, shopId, id);
}

// The log entry of a change to a closed bill, naming who made it.
Json auditEntry(const AuthUser& me, const std::string& note) {
    User u;
    u.id = me.id;
    u.name = me.name;
    u.role = me.role;
    u.shopId = me.shopId;
    u.status = 1;
    return {{"staff", u.toJson()}, {"note", note}, {"timeStamp", nowMs()}};
}

// What a closed bill may never change, whoever asks: its table, its lines and their money, and
// its payment. Corrections of a sale are documents of their own.
const char* const kSaleKeys[] = {"areaName", "table",  "items",  "pricing",        "coupon",
                                 "payment",  "change", "status", "delivery_method"};

bool isSaleKey(std::string_view k) {
    for (const char* s : kSaleKeys)
        if (k == s) return true;
    return false;
}

// What a creation key is first sent with: the table and the lines (id and creation time), which
// a later try of the same order still carries.
Json originOf(const Order& o) {
    Json lines = Json::array();
    for (const auto& l : o.items) lines.push_back(std::to_string(l.id) + ":" + std::to_string(l.createTS));
    std::sort(lines.begin(), lines.end());
    return {{"table", o.table.id}, {"lines", lines}};
}

// A retry of the order a key created shares a line with it; with no lines on either side it
// is the same table. Two devices' orders never share a line: its creation time is the device's
// own millisecond.
bool sameOrigin(const Json& first, const Json& now) {
    const Json empty = Json::array();
    const Json& a = first.contains("lines") && first["lines"].is_array() ? first["lines"] : empty;
    const Json& b = now["lines"];
    if (a.empty() || b.empty()) return first.value("table", Json()) == now["table"];
    for (const auto& l : a)
        if (std::find(b.begin(), b.end(), l) != b.end()) return true;
    return false;
}

}  // namespace

void Orders::tableOrders(Ctx& c) {
    const std::int64_t status = c.num(3);
    // Closed bills are history, which is for cashiers and above.
    if (status != 0) requireLevel(c, kCashier);
    auto conn = db.read();
    // Closed orders of a table pile up: only the newest ones are of use to a device.
    auto s = conn->prepare(sql::kTableOrders);
    s.args(c.shopId, c.num(5), status);
    std::string out = "[";
    bool first = true;
    while (s.step()) {
        if (!first) out += ',';
        first = false;
        out += s.text(0);
    }
    c.raw(out + "]");
}

void Orders::getOrder(Ctx& c) {
    auto conn = db.read();
    auto s = conn->prepare("SELECT doc, status FROM orders WHERE id = ? AND shop_id = ?");
    s.args(c.num(2), c.shopId);
    if (!s.step()) throw ApiError(404, "no such order");
    if (s.i64(1) != 0) requireLevel(c, kCashier);
    c.raw(s.text(0));
}

ShopSetting Orders::settingsOf(Connection& conn, std::int64_t shopId) {
    const auto now = std::chrono::steady_clock::now();
    {
        std::lock_guard<std::mutex> g(settingsMutex_);
        auto it = settings_.find(shopId);
        if (it != settings_.end() && now - it->second.read < std::chrono::seconds(5))
            return it->second.setting;
    }
    const ShopSetting setting = ShopSetting::fromJson(shopDoc(conn, shopId).value("setting", Json::object()));
    std::lock_guard<std::mutex> g(settingsMutex_);
    settings_[shopId] = Settings{setting, now};
    return setting;
}

// The bill as the server prices it: 422 naming the field where the device's contradicts it.
void Orders::checkPricing(Connection& conn, const Ctx& c, const Order& o, const Json* stored) {
    if (!opts.checkBills) return;
    BillRules r;
    r.shop = settingsOf(conn, c.shopId);
    r.mayLowerPrices = mayLowerPrices(c.me().level, r.shop);
    r.catalogueItem = [&](std::int64_t itemId) -> std::optional<CategoryItem> {
        auto dishOf = [](const std::string& doc) -> std::optional<CategoryItem> {
            try {
                return CategoryItem::fromJson(jr::parse(doc));
            } catch (const std::exception&) {
                return std::nullopt;
            }
        };
        {
            auto s = conn.prepare("SELECT doc FROM items WHERE shop_id = ? AND id = ?");
            s.args(c.shopId, itemId);
            if (s.step()) return dishOf(s.text(0));
        }
        // A dish deleted from the menu: as the back office's log kept it when it went.
        const std::string id = "\"id\":" + std::to_string(itemId);
        auto s = conn.prepare(
            "SELECT before_doc FROM admin_log WHERE shop_id = ? AND what = 'item deleted' "
            "AND (before_doc LIKE ? OR before_doc LIKE ?) ORDER BY id DESC");
        s.args(c.shopId, "%" + id + ",%", "%" + id + "}%");
        while (s.step())
            if (auto dish = dishOf(s.text(0)); dish && dish->id == itemId) return dish;
        return std::nullopt;
    };
    r.shopCoupons = [&] {
        std::vector<Coupon> list;
        auto s = conn.prepare("SELECT doc FROM coupons WHERE shop_id = ?");
        s.args(c.shopId);
        while (s.step()) {
            try {
                list.push_back(Coupon::fromJson(jr::parse(s.text(0))));
            } catch (const std::exception&) {
            }
        }
        return list;
    };
    if (stored) {
        try {
            r.stored = Order::fromJson(*stored);
        } catch (const std::exception&) {
        }
    }
    try {
        checkBill(o, r);
    } catch (const Error& e) {
        throw ApiError(422, e.what());
    }
}

void Orders::postOrder(Ctx& c) {
    requireBillWriter(c);
    Json sent = c.object();
    checkOrderBody(sent);
    Order o = readOrder(sent);
    const std::string key = c.req.get_header_value("Idempotency-Key");
    if (key.size() > 200) throw ApiError(422, "the Idempotency-Key is longer than 200 characters");
    WriteTxn t(db);
    if (!key.empty()) {
        // A retried upload answers the order the first one created.
        auto s = t->prepare(
            "SELECT o.doc, k.origin FROM order_keys k JOIN orders o ON o.id = k.order_id WHERE k.shop_id = ? "
            "AND k.key = ?");
        s.args(c.shopId, key);
        if (s.step()) {
            // A key sent for another order (a device whose data folder was copied) is refused:
            // answering the first order would let the device write its bill over it.
            if (!s.isNull(1) && !sameOrigin(jr::parse(s.text(1)), originOf(o)))
                throw ApiError(409, "the Idempotency-Key belongs to another order");
            return c.raw(s.text(0), 200);
        }
    }
    checkPricing(t.conn(), c, o);
    const bool closed = o.status == "close";
    const std::int64_t now = nowS();
    // PostgreSQL answers the new id with the insert; SQLite has it at hand afterwards.
    auto ins = t->prepare(
        "INSERT INTO orders(shop_id, table_id, area_id, status, created, closed, doc) "
        "VALUES(?, ?, " QPOS_AREA_OF ", ?, ?, ?, '{}')",
        "INSERT INTO orders(shop_id, table_id, area_id, status, created, closed, doc) "
        "VALUES(?, ?, " QPOS_AREA_OF ", ?, ?, ?, '{}') RETURNING id");
    ins.args(c.shopId, o.table.id, o.table.id, c.shopId, o.table.areaId, closed ? 1 : 0, now);
    if (closed)
        ins.bind(8, closingMs(o) / 1000);
    else
        ins.bindNull(8);
    const std::int64_t id = ins.step() ? ins.i64(0) : t->lastId();
    Json doc = orderDoc(id, sent, o);
    // The device that wrote the bill last: a close the bank's callback makes is numbered in its
    // series.
    const std::int64_t pos = requestPos(t.conn(), c);
    if (pos) doc["pos_id"] = pos;
    if (const std::string till = tillNumber(sent, o); !till.empty()) {
        recordTillNumber(t.conn(), c.shopId, pos, opts.training, id, till, closingMs(o));
        doc["invoice_no"] = till;
    }
    numberPaidClose(t.conn(), c.shopId, pos, opts.training, id, doc, o);
    const std::string text = jsonText(doc);
    t->prepare("UPDATE orders SET doc = ? WHERE id = ?").args(text, id).run();
    announceTables(t.conn(), c.shopId, id);
    if (!key.empty())
        t->prepare("INSERT INTO order_keys(shop_id, key, order_id, origin) VALUES(?, ?, ?, ?)")
            .args(c.shopId, key, id, jsonText(originOf(o)))
            .run();
    t.commit();
    c.raw(text, 201);
}

void Orders::patchOrder(Ctx& c) {
    requireBillWriter(c);
    Json sent = c.object();
    checkOrderBody(sent);
    const std::int64_t id = c.num(2);
    WriteTxn t(db);
    lockKitchen(t.conn(), c.shopId);
    Json stored;
    bool wasClosed = false;
    {
        auto s = t->prepare("SELECT doc, status FROM orders WHERE id = ? AND shop_id = ? FOR UPDATE");
        s.args(id, c.shopId);
        // The device holds an order this server no longer has.
        if (!s.step()) throw ApiError(205, "");
        stored = jr::parse(s.text(0));
        wasClosed = s.i64(1) == 1;
    }
    Json merged = stored;
    for (const char* k : kOrderKeys)
        if (const Json* v = jr::field(sent, k)) merged[k] = *v;
    if (jr::field(sent, "items")) keepKitchenMarks(merged["items"], stored["items"]);
    if (jr::field(sent, "logs")) mergeLogs(merged["logs"], stored["logs"]);
    // Each write may add entries; the bill's log as a whole has the same bound as one body's.
    if (merged["logs"].is_array() && merged["logs"].size() > limits::kMaxOrderLogs)
        throw ApiError(422, "logs: the bill's log would hold more than " +
                                std::to_string(limits::kMaxOrderLogs) + " entries");
    Order o = readOrder(merged);
    // A change of the table or the note alone leaves the money as it was stored.
    for (const char* k : kPricedKeys)
        if (jr::field(sent, k)) {
            checkPricing(t.conn(), c, o, &stored);
            break;
        }
    Json doc = orderDoc(id, merged, o);
    // The bill keeps its invoice number for good, whatever changes after.
    if (const Json* n = jr::field(stored, "invoice_no")) doc["invoice_no"] = *n;
    const std::int64_t pos = requestPos(t.conn(), c);
    if (pos)
        doc["pos_id"] = pos;
    else if (const Json* p = jr::field(stored, "pos_id"))
        doc["pos_id"] = *p;
    if (wasClosed) {
        // A closed bill is the shop's record of a sale: its log only grows, a request that
        // changes nothing else (a retried close) is answered as it stands, its sale (table,
        // lines, money, payment, status) never changes, and a note changes at manager level,
        // written into the log.
        doc["logs"] = stored["logs"].is_array() ? stored["logs"] : Json::array();
        std::string changed, sale;
        for (const char* k : kOrderKeys) {
            if (std::string_view(k) == "logs" || doc[k] == stored.value(k, Json())) continue;
            changed += (changed.empty() ? "" : ", ") + std::string(k);
            if (isSaleKey(k)) sale += (sale.empty() ? "" : ", ") + std::string(k);
        }
        if (changed.empty()) return c.json(stored);
        if (!sale.empty())
            throw ApiError(409, "a closed bill does not change (" + sale +
                                    "): cancel it and issue a new one, or issue a credit or debit note");
        if (c.me().level > kManager) throw ApiError(401, "a closed bill changes only at manager level");
        doc["logs"].push_back(auditEntry(c.me(), "changed after closing: " + changed));
    }
    if (const std::string till = tillNumber(sent, o); !till.empty() && !jr::field(doc, "invoice_no")) {
        recordTillNumber(t.conn(), c.shopId, pos, opts.training, id, till, closingMs(o));
        doc["invoice_no"] = till;
    }
    numberPaidClose(t.conn(), c.shopId, pos, opts.training, id, doc, o);
    storeOrder(t.conn(), c.shopId, id, doc, o, wasClosed);
    followOrderInKitchen(t.conn(), c.shopId, o, nowMs());
    t.commit();
    c.json(doc);
}

void Orders::paymentCheck(Ctx& c) {
    const std::int64_t order = c.num(4);
    const std::string& ref = c.seg.at(6);
    if (ref != "POS" + std::to_string(order) + "S" + std::to_string(c.shopId))
        throw ApiError(404, "the reference does not name this order");
    auto conn = db.read();
    auto s = conn->prepare("SELECT paid FROM scb_qr WHERE ref1 = ? AND shop_id = ?");
    s.args(ref, c.shopId);
    const bool paid = s.step() && s.i64(0) == 1;
    c.json({{"status", paid}});
}

}  // namespace pos::server
