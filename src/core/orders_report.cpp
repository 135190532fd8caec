/*
 * Converts a sales report between JSON and its structs and adds up the quantities sold. Reading is
 * strict for payments and amounts, where an Error leaves OrdersReport::fromJson, and lenient for
 * sold items and the order count, which fall back to partial or empty data. Writing builds each
 * object from its fields, with nested lists converted entry by entry.
 */
#include "core/orders_report.h"

namespace pos {

PaymentMethod PaymentMethod::fromJson(const Json& j) {
    PaymentMethod p;
    p.methodName = jr::requiredText(j, "methodName");
    p.price = jr::parseToReal(j, "price");
    p.method = jr::requiredText(j, "method");
    // The result is dropped on purpose: the call is there only so that a totalItem of the wrong
    // kind fails the read.
    jr::integer(j, "totalItem", 0);
    return p;
}

Json PaymentMethod::toJson() const {
    Json j = Json::object();
    j["method"] = method;
    j["methodName"] = methodName;
    j["price"] = price;
    return j;
}

PaymentMethodClosePay PaymentMethodClosePay::fromJson(const Json& j) {
    PaymentMethodClosePay p;
    p.closepay = jr::text(j, "closepay");
    p.methodName = jr::text(j, "methodName");
    p.price = jr::parseToReal(j, "price");
    // Neither value is stored, nor written by toJson; both reads only check the kind.
    jr::text(j, "method");
    jr::integer(j, "totalItem", 0);
    return p;
}

Json PaymentMethodClosePay::toJson() const {
    Json j = Json::object();
    j["closepay"] = closepay;
    j["methodName"] = methodName;
    j["price"] = price;
    return j;
}

// One bad key discards the entire entry: a readable name with an unreadable qty still gives an
// empty name.
ItemsSold ItemsSold::fromJson(const Json& j) {
    try {
        return ItemsSold{jr::text(j, "name"), jr::integer(j, "qty", 0), jr::text(j, "categoryName")};
    } catch (const Error&) {
        return {};
    }
}

Json ItemsSold::toJson() const {
    Json j = Json::object();
    j["name"] = name;
    j["qty"] = qty;
    j["categoryName"] = categoryName;
    return j;
}

OrdersReport OrdersReport::fromJson(const Json& j, std::string* itemsError) {
    OrdersReport r;
    r.summary = jr::listStrict<PaymentMethod>(j, "summary", PaymentMethod::fromJson, true);
    r.notPaid = jr::listStrict<PaymentMethodClosePay>(j, "notPaid", PaymentMethodClosePay::fromJson, true);
    // A null pointer means the key is missing, which is reported differently from a value of
    // another kind.
    const Json* items = jr::field(j, "itemsSold");
    if (!items || !items->is_array()) {
        if (itemsError) *itemsError = items ? "itemsSold is not a list" : "missing itemsSold";
    } else {
        for (const auto& e : *items) {
            if (!e.is_object()) {
                if (itemsError) *itemsError = "an entry of itemsSold is not an object";
                // Entries read so far stay in the report, and the amounts below are still read.
                break;
            }
            r.itemsSold.push_back(ItemsSold::fromJson(e));
        }
    }
    r.totalVat = jr::requiredNumber(j, "totalVat");
    r.totalServiceCharge = jr::requiredNumber(j, "totalServiceCharge");
    r.discount = jr::requiredNumber(j, "discount");
    r.total = jr::requiredNumber(j, "total");
    try {
        r.orderItem = jr::integer(j, "orderItem", 0);
    } catch (const Error&) {
        r.orderItem = 0;  // the count alone never makes a report unreadable
    }
    return r;
}

Json OrdersReport::toJson() const {
    Json j = Json::object();
    j["summary"] = listToJson(summary);
    j["notPaid"] = listToJson(notPaid);
    j["itemsSold"] = listToJson(itemsSold);
    j["totalVat"] = totalVat;
    j["totalServiceCharge"] = totalServiceCharge;
    j["discount"] = discount;
    j["total"] = total;
    j["orderItem"] = orderItem;
    return j;
}

// Stops at the limit instead of overflowing. A sum can only overflow when both operands have the
// same sign, so the sign of the current quantity tells which limit applies: INT64_MAX plus 1 gives
// INT64_MAX. Later entries are then not counted.
std::int64_t OrdersReport::totalItemsSold() const {
    std::int64_t sum = 0;
    for (const auto& i : itemsSold)
        if (__builtin_add_overflow(sum, i.qty, &sum)) return i.qty > 0 ? INT64_MAX : INT64_MIN;
    return sum;
}

}  // namespace pos
