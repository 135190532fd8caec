// Orders: table orders, one order, creation with an idempotency key, partial updates,
// history pages, the sales report and the PromptPay payment check.

#include <algorithm>
#include <map>

#include "core/order.h"
#include "core/user.h"
#include "server/app.h"
#include "server/limits.h"
#include "server/validate.h"

namespace pos::server {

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

std::string dump(const Json& j) {
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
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

// Writes the document to the row `id`; the closing time is kept from the first close.
void storeOrder(Connection& conn, std::int64_t shopId, std::int64_t id, const Json& doc, const Order& o,
                bool wasClosed) {
    const bool closed = o.status == "close";
    auto s =
        conn.prepare("UPDATE orders SET doc = ?, status = ?, table_id = ?, area_id = " QPOS_AREA_OF
                     ", closed = CASE WHEN ? = 0 THEN NULL WHEN ? = 1 THEN closed ELSE ? END WHERE id = ?");
    s.args(dump(doc), closed ? 1 : 0, o.table.id, o.table.id, shopId, o.table.areaId, closed ? 1 : 0,
           wasClosed ? 1 : 0, nowS(), id);
    s.run();
}

std::string pageJson(const std::string& dataArray, std::int64_t page, std::int64_t perPage,
                     std::int64_t total, std::int64_t count) {
    Json j = Json::object();
    j["current_page"] = page;
    j["data"] = nullptr;
    const std::int64_t first = (page - 1) * perPage + 1;
    j["from"] = count ? Json(first) : Json(nullptr);
    j["last_page"] = std::max<std::int64_t>(1, (total + perPage - 1) / perPage);
    j["per_page"] = perPage;
    j["to"] = count ? Json(first + count - 1) : Json(nullptr);
    j["total"] = total;
    std::string text = dump(j);
    // "data" holds the stored documents as they are.
    const std::string slot = "\"data\":null";
    text.replace(text.find(slot), slot.size(), "\"data\":" + dataArray);
    return text;
}

// The payment that settled the bill: the last one with a method, else the first.
const OrderPayment* settling(const Order& o) {
    for (auto it = o.payment.rbegin(); it != o.payment.rend(); ++it)
        if (!it->method.empty() && it->method != "Empty") return &*it;
    return o.payment.empty() ? nullptr : &o.payment.front();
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

}  // namespace

void App::tableOrders(Ctx& c) {
    const std::int64_t status = c.num(3);
    // Closed bills are history, which is for cashiers and above.
    if (status != 0) requireLevel(c, kCashier);
    auto conn = db.read();
    // Closed orders of a table pile up: only the newest ones are of use to a device.
    auto s = conn->prepare(
        "SELECT doc FROM (SELECT id, doc FROM orders WHERE shop_id = ? AND table_id = ? AND status = ? "
        "ORDER BY id DESC LIMIT 50) AS recent ORDER BY id");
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

void App::getOrder(Ctx& c) {
    auto conn = db.read();
    auto s = conn->prepare("SELECT doc, status FROM orders WHERE id = ? AND shop_id = ?");
    s.args(c.num(2), c.shopId);
    if (!s.step()) throw ApiError(404, "no such order");
    if (s.i64(1) != 0) requireLevel(c, kCashier);
    c.raw(s.text(0));
}

void App::postOrder(Ctx& c) {
    Json sent = c.object();
    checkOrderBody(sent);
    Order o = readOrder(sent);
    const std::string key = c.req.get_header_value("Idempotency-Key");
    if (key.size() > 200) throw ApiError(422, "the Idempotency-Key is longer than 200 characters");
    WriteTxn t(db);
    if (!key.empty()) {
        // A retried upload answers the order the first one created.
        auto s = t->prepare(
            "SELECT o.doc FROM order_keys k JOIN orders o ON o.id = k.order_id WHERE k.shop_id = ? AND k.key "
            "= ?");
        s.args(c.shopId, key);
        if (s.step()) return c.raw(s.text(0), 200);
    }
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
        ins.bind(8, now);
    else
        ins.bindNull(8);
    const std::int64_t id = ins.step() ? ins.i64(0) : t->lastId();
    Json doc = orderDoc(id, sent, o);
    // The device that wrote the bill last: a close the bank's callback makes is numbered in its
    // series.
    const std::int64_t pos = requestPos(t.conn(), c);
    if (pos) doc["pos_id"] = pos;
    numberPaidClose(t.conn(), c.shopId, pos, opts.training, id, doc, o);
    const std::string text = dump(doc);
    t->prepare("UPDATE orders SET doc = ? WHERE id = ?").args(text, id).run();
    if (!key.empty())
        t->prepare("INSERT INTO order_keys(shop_id, key, order_id) VALUES(?, ?, ?)")
            .args(c.shopId, key, id)
            .run();
    t.commit();
    c.raw(text, 201);
}

void App::patchOrder(Ctx& c) {
    Json sent = c.object();
    checkOrderBody(sent);
    const std::int64_t id = c.num(2);
    WriteTxn t(db);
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
    Order o = readOrder(merged);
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
        // changes nothing else (a retried close) is answered as it stands, and a change needs
        // a manager and is written into the log.
        doc["logs"] = stored["logs"].is_array() ? stored["logs"] : Json::array();
        std::string changed;
        for (const char* k : kOrderKeys)
            if (std::string_view(k) != "logs" && doc[k] != stored.value(k, Json()))
                changed += (changed.empty() ? "" : ", ") + std::string(k);
        if (changed.empty()) return c.json(stored);
        if (c.me().level > kManager) throw ApiError(401, "a closed bill changes only at manager level");
        const std::string note =
            o.status == "active" ? "reopened after closing" : "changed after closing: " + changed;
        doc["logs"].push_back(auditEntry(c.me(), note));
    }
    numberPaidClose(t.conn(), c.shopId, pos, opts.training, id, doc, o);
    storeOrder(t.conn(), c.shopId, id, doc, o, wasClosed);
    t.commit();
    c.json(doc);
}

void App::historyPage(Ctx& c) {
    requireLevel(c, kCashier);
    const std::int64_t perPage = c.num(3);
    if (perPage < 1 || perPage > 100) throw ApiError(422, "the page size must be 1 to 100");
    const std::string& areaText = c.seg.at(4);
    std::int64_t area = -1;
    if (areaText != "all" && (!jr::parseInteger(areaText, area) || area < 0))
        throw ApiError(422, "the area must be \"all\" or an area id");
    std::int64_t page = 1;
    if (c.req.has_param("page") &&
        (!jr::parseInteger(c.req.get_param_value("page"), page) || page < 1 || page > limits::kMaxPage))
        throw ApiError(422, "page must be a number from 1 to " + std::to_string(limits::kMaxPage));
    const std::int64_t from = c.num(6), to = c.num(7);
    auto conn = db.read();
    std::int64_t total = 0;
    {
        auto s = conn->prepare(
            "SELECT COUNT(*) FROM orders WHERE shop_id = ? AND created BETWEEN ? AND ? AND (? < 0 OR area_id "
            "= ?)");
        s.args(c.shopId, from, to, area, area);
        if (s.step()) total = s.i64(0);
    }
    auto s = conn->prepare(
        "SELECT doc FROM orders WHERE shop_id = ? AND created BETWEEN ? AND ? AND (? < 0 OR area_id = ?) "
        "ORDER BY id DESC LIMIT ? OFFSET ?");
    s.args(c.shopId, from, to, area, area, perPage, (page - 1) * perPage);
    std::string data = "[";
    std::int64_t count = 0;
    while (s.step()) {
        if (count++) data += ',';
        data += s.text(0);
    }
    c.raw(pageJson(data + "]", page, perPage, total, count));
}

void App::historyOrder(Ctx& c) {
    requireLevel(c, kCashier);
    auto conn = db.read();
    auto s = conn->prepare("SELECT doc FROM orders WHERE id = ? AND shop_id = ?");
    s.args(c.num(5), c.shopId);
    const bool found = s.step();
    c.raw(pageJson(found ? "[" + s.text(0) + "]" : "[]", 1, 1, found ? 1 : 0, found ? 1 : 0));
}

void App::report(Ctx& c) {
    requireLevel(c, kCashier);
    const std::string& areaText = c.seg.at(2);
    std::int64_t area = -1;
    if (areaText != "all" && (!jr::parseInteger(areaText, area) || area < 0))
        throw ApiError(422, "the area must be \"all\" or an area id");
    const std::int64_t from = c.num(5), to = c.num(6);
    auto conn = db.read();
    const ShopSetting setting =
        ShopSetting::fromJson(shopDoc(*conn, c.shopId).value("setting", Json::object()));
    // report_lv is the least privileged level that may see the takings.
    if (c.me().level > setting.report_lv)
        throw ApiError(401, "this shop does not show reports at this level");

    std::map<std::string, std::string> methodNames;
    {
        auto s = conn->prepare("SELECT doc FROM payment_methods WHERE shop_id = ?");
        s.args(c.shopId);
        while (s.step()) {
            Json m = jr::parse(s.text(0));
            methodNames[m.value("method", "")] = m.value("name", "");
        }
    }
    struct CategoryInfo {
        std::string name;
        std::int64_t position;
    };
    std::map<std::int64_t, CategoryInfo> categories;
    {
        auto s = conn->prepare("SELECT id, name, position FROM categories WHERE shop_id = ?");
        s.args(c.shopId);
        while (s.step()) categories[s.i64(0)] = {s.text(1), s.i64(2)};
    }

    struct Sum {
        double price = 0, discount = 0;
        std::int64_t count = 0;
    };
    struct Sold {
        std::int64_t categoryId;
        std::string name;
        std::int64_t qty = 0;
        double price = 0;
        size_t firstSeen;
    };
    std::vector<std::pair<std::string, Sum>> byMethod;                         // in first-seen order
    std::vector<std::pair<std::pair<std::string, std::string>, Sum>> notPaid;  // (closepay, method)
    std::vector<Sold> sold;
    double vat = 0, service = 0, discount = 0, total = 0;
    std::int64_t orders = 0;

    auto s = conn->prepare(
        "SELECT doc FROM orders WHERE shop_id = ? AND status = 1 AND closed BETWEEN ? AND ? "
        "AND (? < 0 OR area_id = ?) ORDER BY id");
    s.args(c.shopId, from, to, area, area);
    while (s.step()) {
        const Order o = Order::fromJson(jr::parse(s.text(0)));
        const OrderPayment* pay = settling(o);
        const std::string method = pay ? pay->method : "";
        // The discount as the till took it off the bill (never above the eligible amount, a
        // percentage within 0-100), not the coupon's face value.
        const double d = o.getDiscountAmount();
        if (pay && !pay->closepay.empty() && pay->closepay != "normal") {
            // Closed without payment: the food's value, without VAT and service charge.
            const double afterDiscount = o.pricing.subTotal - d;
            const double value = OrderPricing::beforeVat(afterDiscount, setting);
            auto key = std::make_pair(pay->closepay, method);
            auto it = std::find_if(notPaid.begin(), notPaid.end(), [&](auto& e) { return e.first == key; });
            if (it == notPaid.end()) it = notPaid.insert(notPaid.end(), {key, {}});
            it->second.price += value;
            it->second.discount += d;
            it->second.count += 1;
            continue;
        }
        auto it = std::find_if(byMethod.begin(), byMethod.end(), [&](auto& e) { return e.first == method; });
        if (it == byMethod.end()) it = byMethod.insert(byMethod.end(), {method, {}});
        it->second.price += o.pricing.total;
        it->second.discount += d;
        it->second.count += 1;
        vat += o.pricing.vat;
        service += o.pricing.services_charge;
        discount += d;
        total += o.pricing.total;
        orders += 1;
        for (const auto& line : o.items) {
            auto si = std::find_if(sold.begin(), sold.end(), [&](const Sold& e) {
                return e.categoryId == line.categoryId && e.name == line.name;
            });
            if (si == sold.end())
                si = sold.insert(sold.end(), {line.categoryId, line.name, 0, 0, sold.size()});
            si->qty += line.qty;
            si->price += line.getTotalPrice();
        }
    }
    auto nameOf = [&](const std::string& method) {
        auto it = methodNames.find(method);
        return it != methodNames.end() && !it->second.empty() ? it->second : method;
    };
    auto catPos = [&](std::int64_t id) {
        auto it = categories.find(id);
        return it == categories.end() ? INT64_MAX : it->second.position;
    };
    std::stable_sort(sold.begin(), sold.end(), [&](const Sold& a, const Sold& b) {
        if (catPos(a.categoryId) != catPos(b.categoryId)) return catPos(a.categoryId) < catPos(b.categoryId);
        if (a.categoryId != b.categoryId) return a.categoryId < b.categoryId;
        return a.firstSeen < b.firstSeen;
    });

    Json j = Json::object();
    j["summary"] = Json::array();
    for (const auto& [method, sum] : byMethod)
        j["summary"].push_back({{"method", method},
                                {"methodName", nameOf(method)},
                                {"price", cents(sum.price)},
                                {"totalItem", sum.count},
                                {"discount", cents(sum.discount)}});
    j["notPaid"] = Json::array();
    for (const auto& [key, sum] : notPaid)
        j["notPaid"].push_back({{"closepay", key.first},
                                {"method", key.second},
                                {"methodName", nameOf(key.second)},
                                {"price", cents(sum.price)},
                                {"totalItem", sum.count},
                                {"discount", cents(sum.discount)}});
    j["itemsSold"] = Json::array();
    for (const auto& e : sold) {
        auto cat = categories.find(e.categoryId);
        j["itemsSold"].push_back({{"name", e.name},
                                  {"qty", e.qty},
                                  {"categoryName", cat == categories.end() ? "" : cat->second.name},
                                  {"price", cents(e.price)}});
    }
    j["totalVat"] = cents(vat);
    j["totalServiceCharge"] = cents(service);
    j["discount"] = cents(discount);
    j["total"] = cents(total);
    j["orderItem"] = orders;
    c.json(j);
}

void App::paymentCheck(Ctx& c) {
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
