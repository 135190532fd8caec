#include "server/resources/kitchen.h"

#include <algorithm>

#include "core/kitchen.h"
#include "core/order.h"
#include "core/user.h"
#include "server/limits.h"

namespace pos::server {

namespace {

constexpr std::int64_t kDayMs = 24LL * 60 * 60 * 1000;

// The record, locked until the transaction ends: two devices' writes through two servers
// are merged one after the other, the second into what the first wrote. The row is made first
// when missing, so there is a row to lock.
Kitchen loadKitchenForUpdate(Connection& conn, std::int64_t shopId) {
    conn.prepare("INSERT INTO kitchens(shop_id, doc) VALUES(?, ?) ON CONFLICT(shop_id) DO NOTHING")
        .args(shopId, Kitchen{shopId, shopId, {}}.toJson().dump())
        .run();
    auto s = conn.prepare("SELECT doc FROM kitchens WHERE shop_id = ? FOR UPDATE");
    s.args(shopId);
    if (!s.step()) return Kitchen{shopId, shopId, {}};
    Kitchen k = Kitchen::fromJson(jr::parse(s.text(0)));
    k.id = shopId;
    k.shopId = shopId;
    return k;
}

// Finished orders older than a day leave the record, so it stays small.
void prune(Kitchen& k, std::int64_t now) {
    std::erase_if(k.orders,
                  [&](const KitchenOrder& o) { return o.status == 1 && o.updateTS < now - kDayMs; });
}

}  // namespace

std::string saveKitchen(Connection& conn, Kitchen& k, std::int64_t now) {
    prune(k, now);
    auto dump = [&] { return jsonText(k.toJson()); };
    std::string text = dump();
    // Every display downloads the whole record every 3 seconds: past its size, finished
    // orders leave first (oldest first), and what is still to cook must fit.
    while (text.size() > limits::kMaxKitchenBytes) {
        auto oldest = k.orders.end();
        for (auto it = k.orders.begin(); it != k.orders.end(); ++it)
            if (it->status == 1 && (oldest == k.orders.end() || it->updateTS < oldest->updateTS)) oldest = it;
        if (oldest == k.orders.end())
            throw ApiError(422, "orders: the kitchen record would be larger than " +
                                    std::to_string(limits::kMaxKitchenBytes / (1024 * 1024)) + " MiB");
        k.orders.erase(oldest);
        text = dump();
    }
    conn.prepare(
            "INSERT INTO kitchens(shop_id, doc) VALUES(?, ?) ON CONFLICT(shop_id) DO UPDATE SET doc = "
            "excluded.doc")
        .args(k.shopId, text)
        .run();
    return text;
}

namespace {

// A kitchen order from a body: every item must read (the lenient reader would empty the
// list and the kitchen would lose the order's lines).
KitchenOrder readKitchenOrder(const Json& j) {
    if (!j.is_object()) throw ApiError(422, "a kitchen order must be a JSON object");
    const Json* items = jr::field(j, "items");
    if (!items || !items->is_array()) throw ApiError(422, "a kitchen order needs an items list");
    try {
        for (const auto& e : *items) {
            if (!e.is_object()) throw Error("an item is not an object");
            KitchenItem::fromJson(e);
        }
        return KitchenOrder::fromJson(j);
    } catch (const Error& e) {
        throw ApiError(422, std::string("the kitchen order cannot be read: ") + e.what());
    }
}

bool sameLine(const KitchenItem& a, const KitchenItem& b) {
    return a.id == b.id && a.createTS == b.createTS;
}

// The order lines carry the kitchen's mark too ("kdsFinisted"), so a device that opens
// the order sees which lines are done.
void markOrderLines(Connection& conn, std::int64_t shopId, const KitchenOrder& ko) {
    if (ko.id <= 0) return;
    auto s = conn.prepare("SELECT doc FROM orders WHERE id = ? AND shop_id = ? FOR UPDATE");
    s.args(ko.id, shopId);
    if (!s.step()) return;
    Json doc = jr::parse(s.text(0));
    bool changed = false;
    if (Json* items = doc.contains("items") && doc["items"].is_array() ? &doc["items"] : nullptr) {
        for (auto& line : *items) {
            if (!line.is_object()) continue;
            for (const auto& ki : ko.items) {
                if (line.value("id", Json()) != Json(ki.id) ||
                    line.value("createTS", Json()) != Json(ki.createTS))
                    continue;
                const int mark = ki.status == 1 ? 1 : 0;
                if (line.value("kdsFinisted", Json(0)) != Json(mark)) {
                    line["kdsFinisted"] = mark;
                    changed = true;
                }
                break;
            }
        }
    }
    if (changed) conn.prepare("UPDATE orders SET doc = ? WHERE id = ?").args(jsonText(doc), ko.id).run();
}

}  // namespace

void KitchenRecord::getKitchen(Ctx& c) {
    if (c.num(2) != c.shopId) throw ApiError(404, "no such kitchen");
    auto conn = db.read();
    auto s = conn->prepare("SELECT doc FROM kitchens WHERE shop_id = ?");
    s.args(c.shopId);
    if (s.step()) return c.raw(s.text(0));
    c.json(Kitchen{c.shopId, c.shopId, {}}.toJson());
}

// The kitchen display writes the whole record after each change. It is merged by order
// and line, so lines pushed by a waiter since the display's last read are not lost.
void KitchenRecord::putKitchen(Ctx& c) {
    if (c.me().level > kManager && c.me().level != kKds)
        throw ApiError(401, "only the kitchen and managers change the kitchen record");
    Json b = c.object();
    const Json* orders = jr::field(b, "orders");
    if (orders && !orders->is_array()) throw ApiError(422, "orders must be a list");
    std::vector<KitchenOrder> sent;
    if (orders)
        for (const auto& o : *orders) sent.push_back(readKitchenOrder(o));
    const std::int64_t now = nowMs();
    WriteTxn t(db);
    Kitchen k = loadKitchenForUpdate(t.conn(), c.shopId);
    for (const auto& o : sent) {
        // An entry without an order id names nothing on this server (a device's local order).
        if (o.id <= 0) continue;
        auto it = std::find_if(k.orders.begin(), k.orders.end(),
                               [&](const KitchenOrder& e) { return e.id == o.id; });
        if (it == k.orders.end()) {
            k.orders.push_back(o);
            markOrderLines(t.conn(), c.shopId, o);
            continue;
        }
        bool unseenLine = false;
        for (auto& line : it->items) {
            auto si = std::find_if(o.items.begin(), o.items.end(),
                                   [&](const KitchenItem& e) { return sameLine(e, line); });
            if (si == o.items.end()) {
                if (line.status != 1) unseenLine = true;
                continue;
            }
            line.status = si->status;
            line.updateTS = si->updateTS;
        }
        // A line the display has not seen yet keeps the order on the cooking list.
        it->status = (o.status == 1 && unseenLine) ? 0 : o.status;
        it->updateTS = o.updateTS;
        markOrderLines(t.conn(), c.shopId, *it);
    }
    std::string text = saveKitchen(t.conn(), k, now);
    t.commit();
    c.raw(text);
}

// An order pushed by a save replaces its entry; a line that comes back unchanged keeps
// the kitchen's finished mark. The entry is built from the order as stored: the push only
// names the order that was saved, so no device can add lines the order does not have (which
// every display would download every 3 seconds), nor empty or finish an order from here.
void KitchenRecord::putKitchenOrder(Ctx& c) {
    if (c.num(2) != c.shopId) throw ApiError(404, "no such kitchen");
    const KitchenOrder sent = readKitchenOrder(c.object());
    const std::int64_t now = nowMs();
    WriteTxn t(db);
    // The record first, then the order: the order this push reads is at least as new as the
    // record it merges into, and every writer takes the two in the same order.
    Kitchen k = loadKitchenForUpdate(t.conn(), c.shopId);
    KitchenOrder pushed;
    {
        auto s = t->prepare("SELECT doc FROM orders WHERE id = ? AND shop_id = ?");
        s.args(sent.id, c.shopId);
        if (sent.id <= 0 || !s.step()) throw ApiError(422, "id does not name an order of this shop");
        pushed = KitchenOrder::fromOrder(Order::fromJson(jr::parse(s.text(0))), now);
    }
    auto it = std::find_if(k.orders.begin(), k.orders.end(),
                           [&](const KitchenOrder& e) { return e.id == pushed.id; });
    if (it != k.orders.end() && pushed.id > 0) {
        bool allDone = !pushed.items.empty();
        for (auto& line : pushed.items) {
            auto old = std::find_if(it->items.begin(), it->items.end(), [&](const KitchenItem& e) {
                return sameLine(e, line) && e.qty == line.qty && e.note == line.note;
            });
            if (old != it->items.end() && old->status == 1) {
                line.status = 1;
                line.updateTS = old->updateTS;
            } else {
                allDone = false;
            }
        }
        if (allDone) {
            pushed.status = it->status;
            pushed.updateTS = it->updateTS;
        }
        *it = pushed;
    } else {
        k.orders.push_back(pushed);
    }
    std::string text = saveKitchen(t.conn(), k, now);
    t.commit();
    c.raw(text);
}

}  // namespace pos::server
