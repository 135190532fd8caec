/*
 * Converts an order and its parts between the typed form and JSON, and picks single keys out of
 * it. Order::fromJson hands each nested object to the reader of its own type and passes the read
 * context to the lines and the pricing. reNew copies by running toJson and fromJson in turn, so a
 * field that toJson leaves out does not survive a copy. The key lists in toJson, toCustomJson,
 * customJsonOf and updateByKeys are separate, so a new field has to be considered in each of them.
 */
#include "core/order.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace pos {

// VAT-inclusive prices are divided back: 107 at 7 percent gives 107 / 107 * 100 = 100.
double OrderPricing::beforeVat(double subTotal, const ShopSetting& s) {
    return s.vat_exclude != 0 ? subTotal : subTotal / (100 + s.vat) * 100;
}

OrderPricing OrderPricing::fromJson(const Json& j, const ReadContext& ctx) {
    OrderPricing p;
    p.subTotal = jr::parseToReal(j, "subTotal");
    p.total = jr::parseToReal(j, "total");
    p.vat = jr::parseToReal(j, "vat");
    p.services_charge = jr::parseToReal(j, "services_charge");
    // Worked out again at each read, so the same JSON gives another value under other shop
    // settings.
    p.subTotalBeforeVat = beforeVat(p.subTotal, ctx.shop ? *ctx.shop : ShopSetting{});
    return p;
}

Json OrderPricing::toJson() const {
    Json j = Json::object();
    j["subTotal"] = subTotal;
    j["total"] = total;
    j["vat"] = vat;
    j["services_charge"] = services_charge;
    return j;
}

OrderPayment OrderPayment::fromJson(const Json& j) {
    OrderPayment p;
    p.method = jr::text(j, "method");
    p.deliveryMethod = jr::integer(j, "deliveryMethod", 3);
    p.name = jr::text(j, "name");
    p.gateWay = jr::text(j, "gateWay");
    p.keypadEnable = jr::boolean(j, "keypadEnable", false);
    p.recvAmount = jr::parseToReal(j, "recvAmount");
    p.closepay = jr::text(j, "closepay");
    return p;
}

// The other four fields are dropped, so after a round trip deliveryMethod is 3 again, keypadEnable
// false, and name and gateWay empty.
Json OrderPayment::toJson() const {
    Json j = Json::object();
    j["method"] = method;
    j["recvAmount"] = recvAmount;
    j["closepay"] = closepay;
    return j;
}

Coupon Coupon::fromJson(const Json& j) {
    Coupon c;
    c.name = jr::text(j, "name");
    c.code = jr::text(j, "code");
    c.value = jr::realFromNumber(j, "value");
    c.distype = jr::integer(j, "distype", 0);
    return c;
}

Json Coupon::toJson() const {
    Json j = Json::object();
    j["name"] = name;
    j["code"] = code;
    j["value"] = value;
    j["distype"] = distype;
    return j;
}

std::vector<Coupon> couponsFromJson(const Json& arr) {
    return jr::arrayStrict<Coupon>(arr, Coupon::fromJson);
}

OrderLog OrderLog::fromJson(const Json& j) {
    OrderLog l;
    const Json& staff = jr::required(j, "staff");
    if (!staff.is_object()) throw Error("staff is not an object");
    l.staff = User::fromJson(staff);
    l.note = jr::text(j, "note");
    auto it = j.find("timeStamp");
    const std::string ts = it == j.end() ? "null" : jr::asText(*it);
    double v = 0;
    // Stays 0 when the text is no number. The bound lies below the int64 limit of about 9.22e18,
    // since converting a larger double is undefined; a NaN fails the comparison too. Fractions are
    // cut off.
    if (ts != "false" && jr::parseDecimal(ts, v) && std::fabs(v) < 9.2e18) l.timeStamp = std::int64_t(v);
    // A device that is not a string is ignored instead of failing the entry.
    if (const Json* d = jr::field(j, "device"); d && d->is_string()) l.device = d->get<std::string>();
    return l;
}

Json OrderLog::toJson() const {
    Json j = Json::object();
    j["staff"] = staff.toJson();
    j["note"] = note;
    j["timeStamp"] = timeStamp;
    if (!device.empty()) j["device"] = device;
    return j;
}

namespace {

// Numbers and texts are both taken, by their text form: 0, "0" and "active" mean active. A missing
// or null status means close; anything else fails the whole order.
std::string readStatus(const Json& j) {
    auto it = j.find("status");
    const std::string s = (it == j.end() || it->is_null()) ? "1" : jr::asText(*it);
    if (s == "0" || s == "active") return "active";
    if (s == "1" || s == "close") return "close";
    throw Error("unknown order status " + s);
}

}  // namespace

Order Order::fromJson(const Json& j, const ReadContext& ctx) {
    Order o;
    o.id = jr::integer(j, "id", -1);
    o.areaName = jr::text(j, "areaName");
    // The table must be there and be an object; pricing and coupon may be absent, but when present
    // they must be objects.
    const Json& table = jr::required(j, "table");
    if (!table.is_object()) throw Error("table is not an object");
    o.table = ShopTable::fromJson(table);
    o.logs = jr::listUntilBad<OrderLog>(j, "logs", OrderLog::fromJson);
    o.items =
        jr::listUntilBad<CartItem>(j, "items", [&](const Json& e) { return CartItem::fromJson(e, ctx); });
    if (const Json* p = jr::field(j, "pricing")) {
        if (!p->is_object()) throw Error("pricing is not an object");
        o.pricing = OrderPricing::fromJson(*p, ctx);
    }
    o.delivery_method = jr::integer(j, "delivery_method", kDineIn);
    if (const Json* c = jr::field(j, "coupon")) {
        if (!c->is_object()) throw Error("coupon is not an object");
        o.coupon = Coupon::fromJson(*c);
    }
    o.payment = jr::listUntilBad<OrderPayment>(j, "payment", OrderPayment::fromJson);
    o.change = jr::parseToReal(j, "change");
    o.notebill = jr::text(j, "notebill");
    o.status = readStatus(j);
    o.invoiceNo = jr::text(j, "invoice_no");
    return o;
}

// A status other than these two is written as null, which readStatus takes for close.
Json Order::statusJson() const {
    if (status == "active") return 0;
    if (status == "close") return 1;
    return nullptr;
}

Json Order::toJson() const {
    Json j = Json::object();
    j["id"] = id;
    j["areaName"] = areaName;
    j["table"] = table.toJson();
    j["logs"] = listToJson(logs);
    j["items"] = cartItemsToJson(items);
    j["pricing"] = pricing.toJson();
    j["coupon"] = coupon.toJson();
    j["payment"] = listToJson(payment);
    j["change"] = change;
    j["status"] = statusJson();
    j["notebill"] = notebill;
    j["delivery_method"] = delivery_method;
    if (!invoiceNo.empty()) j["invoice_no"] = invoiceNo;
    return j;
}

Order Order::init(std::int64_t id, const ShopTable& table, const std::string& areaName) {
    Order o;
    o.id = id;
    o.table = table;
    o.areaName = areaName;
    o.status = "active";
    o.delivery_method = kDineIn;
    // The placeholder carries "normal", which moneyRows reads as a sale, not as a close without
    // payment.
    o.payment.push_back(OrderPayment{.method = "", .recvAmount = 0, .closepay = "normal"});
    return o;
}

// What toJson does not write comes back at its default or is derived again: without a shop in ctx,
// subTotalBeforeVat is worked out with default settings.
Order Order::reNew(const Order& order, const ReadContext& ctx) {
    return fromJson(order.toJson(), ctx);
}

std::vector<Order> Order::reNew(const std::vector<Order>& orders, const ReadContext& ctx) {
    std::vector<Order> out;
    out.reserve(orders.size());
    for (const auto& o : orders) out.push_back(reNew(o, ctx));
    return out;
}

// The names here must match the list in customJsonOf, or the two give different bodies for the
// same request.
Json Order::toCustomJson(const std::vector<std::string>& keys) const {
    Json j = Json::object();
    for (const auto& k : keys) {
        if (k == "id")
            j[k] = id;
        else if (k == "areaName")
            j[k] = areaName;
        else if (k == "table")
            j[k] = table.toJson();
        else if (k == "logs")
            j[k] = listToJson(logs);
        else if (k == "items")
            j[k] = cartItemsToJson(items);
        else if (k == "pricing")
            j[k] = pricing.toJson();
        else if (k == "coupon")
            j[k] = coupon.toJson();
        else if (k == "payment")
            j[k] = listToJson(payment);
        else if (k == "change")
            j[k] = change;
        else if (k == "status")
            j[k] = statusJson();
        else if (k == "notebill")
            j[k] = notebill;
        else if (k == "invoice_no") {
            if (!invoiceNo.empty()) j[k] = invoiceNo;
        } else if (k == "delivery_method")
            j[k] = delivery_method;
    }
    return j;
}

Json Order::customJsonOf(const Json& doc, const std::vector<std::string>& keys) {
    // The keys toCustomJson knows; "invoice_no" only when the bill has one (a till that numbers
    // its own bills sends it with the close).
    static const char* const known[] = {"id",       "areaName",        "table",     "logs",   "items",
                                        "pricing",  "coupon",          "payment",   "change", "status",
                                        "notebill", "delivery_method", "invoice_no"};
    Json j = Json::object();
    for (const auto& k : keys) {
        // The filter keeps the result to keys toCustomJson would write, whatever else doc holds.
        if (std::find(std::begin(known), std::end(known), k) == std::end(known)) continue;
        // A key missing from doc is left out; this is how an empty invoice number stays absent.
        if (auto it = doc.find(k); it != doc.end()) j[k] = *it;
    }
    return j;
}

void Order::updateByKeys(const std::vector<std::string>& keys, const Json& map, const ReadContext& ctx) {
    // The whole map is read before any field changes, so a failed read leaves this order as it
    // was. It also means map needs a readable "table" even when only "status" is asked for.
    const Order o = fromJson(map, ctx);
    // A requested key that map lacks still overwrites, with the reader's default: "status" becomes
    // close and "delivery_method" dine in. "id" and "invoice_no" have no branch and are ignored.
    for (const auto& k : keys) {
        if (k == "areaName")
            areaName = o.areaName;
        else if (k == "table")
            table = o.table;
        else if (k == "logs")
            logs = o.logs;
        else if (k == "items")
            items = o.items;
        else if (k == "pricing")
            pricing = o.pricing;
        else if (k == "coupon")
            coupon = o.coupon;
        else if (k == "payment")
            payment = o.payment;
        else if (k == "change")
            change = o.change;
        else if (k == "status")
            status = o.status;
        else if (k == "notebill")
            notebill = o.notebill;
        else if (k == "delivery_method")
            delivery_method = o.delivery_method;
    }
}

std::string Order::toString() const {
    std::ostringstream s;
    for (const auto& i : items) {
        s << i.name << " (" << jr::asText(Json(i.price)) << ") " << i.qty << "\n";
        s << "C - " << i.createTS << " U - " << i.updateTS << "\n";
        for (const auto& opt : i.options)
            if (opt.status) s << " - " << opt.name << " (" << jr::asText(Json(opt.price)) << ")\n";
    }
    return s.str();
}

std::vector<Order> ordersFromJson(const Json& arr, const ReadContext& ctx) {
    // One order that cannot be read fails the whole list.
    return jr::arrayStrict<Order>(arr, [&](const Json& e) { return Order::fromJson(e, ctx); });
}

}  // namespace pos
