#include "server/resources/kitchen.h"

#include <algorithm>

#include "core/kitchen.h"
#include "core/order.h"
#include "core/user.h"
#include "server/limits.h"

namespace pos::server {

namespace {

constexpr std::int64_t kDayMs = 24LL * 60 * 60 * 1000;
// A bill closed at the till: in the record, so a display's older copy cannot bring it back, and
// in neither of the display's views.
constexpr std::int64_t kClosedInKitchen = 2;

bool doneWith(const KitchenOrder& o) {
    return o.status == 1 || o.status == kClosedInKitchen;
}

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
    std::erase_if(k.orders, [&](const KitchenOrder& o) { return doneWith(o) && o.updateTS < now - kDayMs; });
}

}  // namespace

std::string saveKitchen(Connection& conn, Kitchen& k, std::int64_t now) {
    prune(k, now);
    conn.announce(k.shopId, "kitchen");
    auto dump = [&] { return jsonText(k.toJson()); };
    std::string text = dump();
    // Every display downloads the whole record every 3 seconds: past its size, finished
    // orders leave first (oldest first), and what is still to cook must fit.
    while (text.size() > limits::kMaxKitchenBytes) {
        auto oldest = k.orders.end();
        for (auto it = k.orders.begin(); it != k.orders.end(); ++it)
            if (doneWith(*it) && (oldest == k.orders.end() || it->updateTS < oldest->updateTS)) oldest = it;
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
        // A bill closed since the display read the record stays closed.
        if (it->status == kClosedInKitchen) continue;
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
        *it = mergeKitchenEntry(*it, std::move(pushed));
    } else {
        k.orders.push_back(pushed);
    }
    std::string text = saveKitchen(t.conn(), k, now);
    t.commit();
    c.raw(text);
}

namespace {
bool sameCooking(const KitchenItem& a, const KitchenItem& b) {
    return sameLine(a, b) && a.qty == b.qty && a.note == b.note && a.options == b.options;
}

// What the kitchen sees of an entry; the stamps aside.
bool sameEntry(const KitchenOrder& a, const KitchenOrder& b) {
    if (a.status != b.status || a.areaName != b.areaName || !(a.table == b.table) ||
        a.items.size() != b.items.size())
        return false;
    for (std::size_t i = 0; i < a.items.size(); ++i) {
        const KitchenItem &x = a.items[i], &y = b.items[i];
        if (!sameCooking(x, y) || x.status != y.status || x.name != y.name || x.productType != y.productType)
            return false;
    }
    return true;
}
}  // namespace

KitchenOrder mergeKitchenEntry(const KitchenOrder& old, KitchenOrder pushed) {
    bool allDone = !pushed.items.empty();
    for (auto& line : pushed.items) {
        auto was = std::find_if(old.items.begin(), old.items.end(),
                                [&](const KitchenItem& e) { return sameCooking(e, line); });
        if (was != old.items.end() && was->status == 1) {
            line.status = 1;
            line.updateTS = was->updateTS;
        } else {
            allDone = false;
        }
    }
    if (allDone) {
        pushed.status = old.status;
        pushed.updateTS = old.updateTS;
    }
    if (old.createTS > 0) pushed.createTS = old.createTS;
    return pushed;
}

bool followOrder(Kitchen& k, const Order& o, std::int64_t now) {
    if (o.id <= 0) return false;
    auto it =
        std::find_if(k.orders.begin(), k.orders.end(), [&](const KitchenOrder& e) { return e.id == o.id; });
    if (it == k.orders.end()) return false;
    if (o.status == "close") {
        if (it->status == kClosedInKitchen) return false;
        it->setStatus(kClosedInKitchen, now);
        return true;
    }
    KitchenOrder next = mergeKitchenEntry(*it, KitchenOrder::fromOrder(o, now));
    // A reopened bill comes back to the cooking list only with something left to cook.
    if (next.status == kClosedInKitchen) next.status = 1;
    if (sameEntry(*it, next)) return false;
    *it = std::move(next);
    return true;
}

void lockKitchen(Connection& conn, std::int64_t shopId) {
    auto s = conn.prepare("SELECT shop_id FROM kitchens WHERE shop_id = ? FOR UPDATE");
    s.args(shopId);
    s.step();
}

void followOrderInKitchen(Connection& conn, std::int64_t shopId, const Order& o, std::int64_t now) {
    if (o.id <= 0) return;
    auto s = conn.prepare("SELECT doc FROM kitchens WHERE shop_id = ? FOR UPDATE");
    s.args(shopId);
    if (!s.step()) return;
    Kitchen k = Kitchen::fromJson(jr::parse(s.text(0)));
    k.id = shopId;
    k.shopId = shopId;
    if (followOrder(k, o, now)) saveKitchen(conn, k, now);
}

}  // namespace pos::server
