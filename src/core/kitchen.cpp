/*
 * Keeps the orders a kitchen works on and moves them to and from JSON. An Order becomes a
 * KitchenOrder with one KitchenItem per cart line, and Kitchen::putOrder files it under its id.
 * Writing nests kitchen, orders and items; reading goes the same way down, and an order or item
 * that cannot be read empties its list instead of failing the record that holds it. Times come
 * from the caller; nothing here reads a clock.
 */
#include "core/kitchen.h"

#include <algorithm>

#include "core/order.h"

namespace pos {

KitchenItem KitchenItem::fromJson(const Json& j) {
    KitchenItem k;
    k.id = jr::integer(j, "id", 0);
    k.status = jr::integer(j, "status", -1);
    k.name = jr::text(j, "name");
    k.qty = jr::integer(j, "qty", 0);
    k.productType = jr::integer(j, "productType", 0);
    k.note = jr::text(j, "note");
    k.createTS = jr::integer(j, "createTS", 0);
    k.updateTS = jr::integer(j, "updateTS", 0);
    // Missing or null options leave the list empty, but a wrong kind fails the item, and
    // KitchenOrder::fromJson then drops all items of that order.
    if (const Json* options = jr::field(j, "options")) {
        if (!options->is_array()) throw Error("key options is not a list");
        for (const auto& o : *options) {
            if (!o.is_string()) throw Error("an option is not a text");
            k.options.push_back(o.get<std::string>());
        }
    }
    return k;
}

Json KitchenItem::toJson() const {
    Json j = Json::object();
    j["id"] = id;
    j["status"] = status;
    j["name"] = name;
    j["qty"] = qty;
    j["productType"] = productType;
    j["note"] = note;
    j["createTS"] = createTS;
    j["updateTS"] = updateTS;
    if (!options.empty()) j["options"] = options;
    return j;
}

void KitchenItem::setStatus(std::int64_t value, std::int64_t nowMs) {
    status = value;
    updateTS = nowMs;
}

std::vector<KitchenItem> KitchenItem::fromCartItem(const std::vector<CartItem>& lines) {
    std::vector<KitchenItem> out;
    out.reserve(lines.size());
    // Values go in by position, so they must follow the field order of KitchenItem.
    for (const auto& l : lines)
        out.push_back(KitchenItem{l.id, 0, l.name, l.qty, l.productType, l.note, l.createTS, l.updateTS,
                                  l.optionNames()});
    return out;
}

std::vector<std::size_t> getKitchenItemsIndexByType(const std::vector<KitchenItem>& items,
                                                    const std::vector<std::int64_t>& types) {
    // Positions come out ascending and hold only while the list is not reordered or shortened:
    // product types 1, 2, 1 searched for 1 give 0 and 2.
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (std::find(types.begin(), types.end(), items[i].productType) != types.end()) out.push_back(i);
    return out;
}

namespace {

// Every element must read, or the whole list is dropped.
template <class T>
std::vector<T> allOrNothing(const Json& arr, T (*read)(const Json&)) {
    try {
        return jr::arrayStrict<T>(arr, read);
    } catch (const Error&) {
        return {};
    }
}
}  // namespace

KitchenOrder KitchenOrder::fromJson(const Json& j) {
    KitchenOrder k;
    k.id = jr::integer(j, "id", 0);
    k.status = jr::integer(j, "status", -1);
    k.areaName = jr::text(j, "areaName");
    // An order without a table or items fails here, and when read through Kitchen::fromJson that
    // empties the kitchen's whole order list.
    const Json& table = jr::required(j, "table");
    if (!table.is_object()) throw Error("table is not an object");
    k.table = ShopTable::fromJson(table);
    const Json& items = jr::required(j, "items");
    if (!items.is_array()) throw Error("items is not a list");
    k.items = allOrNothing<KitchenItem>(items, KitchenItem::fromJson);
    k.createTS = jr::integer(j, "createTS", 0);
    k.updateTS = jr::integer(j, "updateTS", 0);
    return k;
}

Json KitchenOrder::toJson() const {
    Json j = Json::object();
    if (id >= 0) j["id"] = id;
    j["status"] = status;
    j["areaName"] = areaName;
    j["table"] = table.toJson();
    j["items"] = listToJson(items);
    j["createTS"] = createTS;
    j["updateTS"] = updateTS;
    return j;
}

void KitchenOrder::setStatus(std::int64_t value, std::int64_t nowMs) {
    status = value;
    updateTS = nowMs;
}

KitchenOrder KitchenOrder::fromOrder(const Order& order, std::int64_t nowMs) {
    // The order's two times are both nowMs, while its items keep the times of their cart lines.
    return KitchenOrder{order.id, 0,    order.areaName, order.table, KitchenItem::fromCartItem(order.items),
                        nowMs,    nowMs};
}

Kitchen Kitchen::fromJson(const Json& j) {
    Kitchen k;
    k.id = jr::integer(j, "id", 0);
    k.shopId = jr::integer(j, "shopId", 0);
    if (const Json* orders = jr::field(j, "orders")) {
        if (!orders->is_array()) throw Error("key orders is not a list");
        k.orders = allOrNothing<KitchenOrder>(*orders, KitchenOrder::fromJson);
    }
    return k;
}

Json Kitchen::toJson() const {
    Json j = Json::object();
    if (id >= 0) j["id"] = id;
    j["shopId"] = shopId;
    j["orders"] = listToJson(orders);
    return j;
}

Kitchen Kitchen::init(std::optional<std::int64_t> currentShopId) {
    // One value serves as kitchen id and shop id; -1 stands for no shop, and toJson then leaves
    // out id but still writes shopId.
    const std::int64_t id = currentShopId.value_or(-1);
    return Kitchen{id, id, {}};
}

void Kitchen::putOrder(const KitchenOrder& entry) {
    auto it =
        std::find_if(orders.begin(), orders.end(), [&](const KitchenOrder& o) { return o.id == entry.id; });
    // The whole entry is replaced in its old place, so putting a fresh KitchenOrder::fromOrder
    // result also sets the order and its items back to status 0.
    if (it != orders.end())
        *it = entry;
    else
        orders.push_back(entry);
}

}  // namespace pos
