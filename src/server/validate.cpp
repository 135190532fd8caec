/*
 * Holds an order body or a cash shift to the server's kinds and limits, throwing ApiError 422 at
 * the first value that fails. An order is checked as raw JSON: a Fields view reads one object and
 * carries the path that led to it, so an error deep in a nested list still names its place. The
 * check functions pass such views down from the body to a line's options. A cash shift arrives as
 * an already read struct, so only ranges are left to check there.
 */
#include "server/validate.h"

#include <cmath>

#include "core/cash_shift.h"
#include "server/context.h"
#include "server/limits.h"

namespace pos::server {

namespace {

namespace L = limits;

// Prints no decimals or exponent: the limit 1e6 reads 1000000 in a message, where std::to_string
// would give 1000000.000000.
std::string fmt(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", v);
    return buf;
}

// One object's fields, named from the record's root ("items[2].").
class Fields {
public:
    // Keeps a reference to the object, so the JSON must outlive the view; the prefix is its own
    // copy.
    Fields(const Json& obj, std::string prefix) : obj_(obj), prefix_(std::move(prefix)) {}

    // Each check passes a missing or null key: the readers take its default.
    const Json* get(const char* key) const {
        auto it = obj_.find(key);
        return it == obj_.end() || it->is_null() ? nullptr : &*it;
    }
    std::string name(const char* key) const { return prefix_ + key; }
    // Does not return, so a check may use the value right after the line that calls this.
    [[noreturn]] void bad(const char* key, const std::string& what) const {
        throw ApiError(422, name(key) + " " + what);
    }

    void text(const char* key) const {
        const Json* v = get(key);
        if (!v) return;
        if (!v->is_string()) bad(key, "must be a text");
        // Counts UTF-8 bytes, not characters: a Thai letter takes three.
        if (v->get_ref<const std::string&>().size() > L::kMaxTextBytes)
            bad(key, "is longer than " + std::to_string(L::kMaxTextBytes) + " bytes");
    }
    void boolean(const char* key) const {
        if (const Json* v = get(key); v && !v->is_boolean()) bad(key, "must be true or false");
    }
    void integer(const char* key, std::int64_t min = INT64_MIN, std::int64_t max = INT64_MAX) const {
        const Json* v = get(key);
        if (!v) return;
        // A number written 2.0 is a float to the parser and is refused. Unsigned values above
        // INT64_MAX must stop here, because the conversion below would wrap them:
        // 9223372036854775808 would turn negative and pass as an id.
        if (!v->is_number_integer() ||
            (v->is_number_unsigned() && v->get<std::uint64_t>() > std::uint64_t(INT64_MAX)))
            bad(key, "must be a whole number");
        const std::int64_t n = v->get<std::int64_t>();
        if (n < min || n > max)
            bad(key, "must be from " + std::to_string(min) + " to " + std::to_string(max));
    }
    void amount(const char* key, double min = 0, double max = L::kMaxAmount) const {
        const Json* v = get(key);
        if (!v) return;
        if (!v->is_number()) bad(key, "must be a number");
        const double d = v->get<double>();
        // NaN compares false with both bounds, so the range test alone would let it through.
        if (!std::isfinite(d) || d < min || d > max)
            bad(key, "must be a number from " + fmt(min) + " to " + fmt(max));
    }
    // A null result means the key is missing or null, and the caller then skips the nested checks.
    const Json* object(const char* key) const {
        const Json* v = get(key);
        if (v && !v->is_object()) bad(key, "must be an object");
        return v;
    }
    // Calls `each` with the fields of every element, which must be objects.
    template <class F>
    void list(const char* key, F each, std::size_t most = SIZE_MAX) const {
        const Json* v = get(key);
        if (!v) return;
        if (!v->is_array()) bad(key, "must be a list");
        if (v->size() > most) bad(key, "holds more than " + std::to_string(most) + " entries");
        for (size_t i = 0; i < v->size(); ++i) {
            // The third item gives "items[2]"; with a dot added this prefixes the item's own
            // fields, and a list inside repeats the step: "items[2].options[0].price".
            const std::string at = name(key) + "[" + std::to_string(i) + "]";
            if (!(*v)[i].is_object()) throw ApiError(422, at + " must be an object");
            each(Fields((*v)[i], at + "."));
        }
    }

private:
    const Json& obj_;
    std::string prefix_;
};

void checkUser(const Fields& f) {
    f.integer("id");
    f.integer("shopId");
    f.integer("status");
    f.text("name");
    f.text("role");
}

void checkTable(const Fields& f) {
    f.integer("id", 0);
    f.integer("areaId", 0);
    f.integer("status");
    f.text("name");
    f.text("comment");
    for (const char* k : {"x", "y", "h", "w"}) f.amount(k, -1e6, 1e6);
}

void checkLine(const Fields& f) {
    f.integer("id");
    f.integer("categoryId");
    for (const char* k : {"name", "labelname", "desc", "imageUrl", "note", "status"}) f.text(k);
    f.amount("price");
    // Zero is refused, but a missing qty passes like other absent keys.
    f.integer("qty", 1, L::kMaxQty);
    f.integer("chkcoupon");
    // Bounded by the largest price times the largest quantity; it may be negative because option
    // prices can be.
    f.amount("subTotal", -L::kMaxAmount * double(L::kMaxQty), L::kMaxAmount * double(L::kMaxQty));
    f.integer("productType");
    f.integer("kdsFinisted", 0, 1);
    f.integer("createTS", 0);
    f.integer("updateTS", 0);
    f.list("options", [](const Fields& o) {
        o.integer("id");
        o.text("name");
        // An option may take something off the dish ("no rice").
        o.amount("price", -L::kMaxAmount, L::kMaxAmount);
        o.boolean("status");
    });
}

}  // namespace

// Keys not named here are ignored rather than refused.
void checkOrderBody(const Json& body) {
    const Fields f(body, "");
    f.text("areaName");
    f.text("notebill");
    if (const Json* t = f.object("table")) checkTable(Fields(*t, "table."));
    f.list(
        "logs",
        [](const Fields& log) {
            // The one key that must be there: an entry with missing or null staff is refused,
            // though the logs list itself may be absent.
            const Json* staff = log.object("staff");
            if (!staff) log.bad("staff", "is required");
            // The prefix grows with the nesting, so a bad role in the first entry is reported as
            // "logs[0].staff.role".
            checkUser(Fields(*staff, log.name("staff.")));
            log.text("note");
            log.integer("timeStamp", 0);
        },
        L::kMaxOrderLogs);
    f.list("items", checkLine, L::kMaxOrderLines);
    // None of these sums may be negative, unlike a line's subTotal.
    if (const Json* p = f.object("pricing")) {
        const Fields pricing(*p, "pricing.");
        for (const char* k : {"subTotal", "total", "vat", "services_charge"}) pricing.amount(k);
    }
    if (const Json* cp = f.object("coupon")) {
        const Fields coupon(*cp, "coupon.");
        coupon.text("name");
        coupon.text("code");
        coupon.amount("value");
        coupon.integer("distype");
    }
    f.list("payment", [](const Fields& p) {
        for (const char* k : {"method", "closepay", "name", "gateWay"}) p.text(k);
        p.amount("recvAmount");
        p.integer("deliveryMethod", 1, 3);
        p.boolean("keypadEnable");
    });
    // Total minus received: negative when the customer gets change back.
    f.amount("change", -L::kMaxAmount, L::kMaxAmount);
    f.integer("delivery_method", 1, 3);
}

void checkCashShift(const CashShift& s) {
    auto amount = [](const std::string& name, double v) {
        if (!std::isfinite(v) || v < 0 || v > L::kMaxAmount)
            throw ApiError(422, name + " must be a number from 0 to " + fmt(L::kMaxAmount));
    };
    auto flag = [](const std::string& name, std::int64_t v) {
        if (v != 0 && v != 1) throw ApiError(422, name + " must be 0 or 1");
    };
    flag("shiftStatus", s.shiftStatus);
    amount("startAmount", s.startAmount);
    amount("totalAmount", s.totalAmount);
    amount("closeAmount", s.closeAmount);
    for (size_t i = 0; i < s.shiftLogs.size(); ++i) {
        // Builds by hand the kind of path Fields makes, such as "shiftLogs[0].recvAmount", as
        // there is no JSON here.
        const std::string at = "shiftLogs[" + std::to_string(i) + "].";
        flag(at + "status", s.shiftLogs[i].status);
        amount(at + "recvAmount", s.shiftLogs[i].recvAmount);
    }
    for (size_t i = 0; i < s.payLogs.size(); ++i) {
        const std::string at = "payLogs[" + std::to_string(i) + "].";
        flag(at + "type", s.payLogs[i].type);
        amount(at + "amount", s.payLogs[i].amount);
        if (s.payLogs[i].timeStamp < 0) throw ApiError(422, at + "timeStamp must not be negative");
    }
}

}  // namespace pos::server
