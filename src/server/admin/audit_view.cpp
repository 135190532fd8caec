/*
 * Turns the JSON of a record before and after a change into rows of label, old value and new value
 * in the page's language. describeChange starts compare, which visits the keys of both sides,
 * calls itself for nested objects and adds to one shared list, so nested fields end up in the same
 * flat result. For a field that differs, labelOf gives the label and valueText the two texts; a
 * field whose texts are both empty is left out.
 */
#include "server/admin/audit_view.h"

#include <ctime>
#include <string_view>

namespace pos::server::admin {

namespace {

// Field labels by key; a key not listed shows as it is stored.
const char* labelOf(std::string_view key) {
    // Gives three kinds of answer that compare tells apart: a label, an empty label for a key to
    // leave out, and null for a key not listed.
    static const std::pair<std::string_view, const char*> labels[] = {
        {"name", "Name"},
        {"name_en", "Name (English)"},
        {"labelname", "Name (English)"},
        {"legal_name", "Registered name"},
        {"legal_name_en", "Registered name (English)"},
        {"desc", "Description"},
        {"description", "Description"},
        {"address", "Address"},
        {"legal_address", "Registered address"},
        {"phone", "Phone"},
        {"taxId", "Tax id"},
        {"branch", "Branch"},
        {"promptpay_id", "PromptPay id"},
        {"receipt_header", "Receipt header lines"},
        {"receipt_footer", "Receipt footer lines"},
        {"vat_exclude", "Prices exclude VAT"},
        {"vat", "VAT rate (%)"},
        {"services_charge_enable", "Service charge"},
        {"services_charge", "Service charge rate (%)"},
        {"force_cash_shift", "A cash shift must be open to sell"},
        {"report_lv", "Sales report level"},
        {"static_qr_data", "PromptPay QR"},
        {"price", "Price"},
        {"categoryId", "Category"},
        {"areaId", "Area"},
        {"x", "Left"},
        {"y", "Top"},
        {"w", "Width"},
        {"h", "Height"},
        {"imageUrl", "Picture"},
        {"chkcoupon", "Coupons apply"},
        {"productType", "Product type"},
        {"options", "Options"},
        {"optionGroups", "Sets of options"},
        {"station", "Kitchen or bar"},
        {"choice", "Option choice"},
        {"spicy", "Ask for the spicy level"},
        {"soldOutUntil", "Sold out until"},
        {"type", "Kind"},
        {"direction", "Moved"},
        {"code", "Code"},
        {"value", "Value"},
        {"distype", "Percent"},
        {"method", "Method key"},
        {"gateway", "Gateway"},
        {"keypadEnable", "Amount typed on a keypad"},
        {"deliveryMethod", "Order type"},
        {"kind", "Kind"},
        {"reason", "Reason"},
        {"email", "E-mail"},
        {"role", "Role"},
        {"active", "Active"},
        {"serial", "Device serial"},
        {"rd_number", "Revenue Department POS number"},
        {"id", "Number"},
        {"catalogStamp", ""},  // moves on every change; says nothing to a person
    };
    for (const auto& [k, v] : labels)
        if (k == key) return v;
    return nullptr;
}

// Values whose stored word is a word of the page ("up", "kitchen", "multiple").
std::string word(Lang lang, const std::string& s) {
    // Only the words listed here go to tr; other text comes back as it is stored.
    static const char* const words[] = {"up",     "down",  "kitchen", "bar",     "single", "multiple", "Dishes",
                                        "Products", "owner", "manager", "cashier", "staff",  "kds"};
    for (const char* w : words)
        if (s == w) return tr(lang, w);
    return s;
}

std::string moneyText(const Json& v) {
    return v.is_number() ? number(v.get<double>()) : jr::asText(v);
}

// The order of the tests matters: the picture comes before other strings, and `soldOutUntil`
// before the plain numbers, or its time would be shown as a bare count of seconds.
std::string valueText(Lang lang, std::string_view key, const Json& v) {
    if (v.is_null()) return {};
    // A picture's stored name means nothing to a person: that there is one does.
    if (key == "imageUrl" && v.is_string()) return v.get<std::string>().empty() ? std::string() : tr(lang, "(a picture)");
    if (v.is_string()) return word(lang, v.get<std::string>());
    if (v.is_boolean()) return tr(lang, v.get<bool>() ? "yes" : "no");
    if (key == "soldOutUntil" && v.is_number_integer()) {
        const std::int64_t at = v.get<std::int64_t>();
        // Zero is caught before the conversion, which would print it as a date around the start of
        // 1970. Other values are shown in the server's own time zone.
        if (at == 0) return tr(lang, "on sale");
        const std::time_t t = std::time_t(at);
        std::tm tm{};
        localtime_r(&t, &tm);
        char when[32];
        std::strftime(when, sizeof when, "%Y-%m-%d %H:%M", &tm);
        return when;
    }
    if (v.is_number()) {
        // Flags are 0 or 1 in the records; these keys hold nothing else.
        static const std::string_view flags[] = {"chkcoupon", "spicy", "vat_exclude", "services_charge_enable",
                                                 "force_cash_shift", "keypadEnable", "active", "distype"};
        // Only whole numbers are read as flags; a fraction under one of these keys falls through
        // to `number`.
        for (auto f : flags)
            if (f == key && v.is_number_integer()) return tr(lang, v.get<std::int64_t>() ? "yes" : "no");
        return number(v.get<double>());
    }
    if (v.is_array()) {
        // Options and sets of options: "name = price" and "name (multiple)", one after another.
        std::string s;
        // For example, {"name":"Size","multiple":1} and {"name":"Ice","multiple":0} give "Size
        // (multiple); Ice (single)", with the bracketed words translated. An entry without a name
        // is shown as its own text or its JSON.
        for (const auto& e : v) {
            if (!s.empty()) s += "; ";
            if (e.is_object() && e.contains("name")) {
                s += jr::asText(e["name"]);
                if (e.contains("price")) s += " = " + moneyText(e["price"]);
                if (e.contains("multiple")) s += std::string(" (") + tr(lang, e.value("multiple", 0) ? "multiple" : "single") + ")";
            } else {
                s += e.is_string() ? e.get<std::string>() : e.dump();
            }
        }
        return s;
    }
    return v.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void compare(Lang lang, const Json& before, const Json& after, std::vector<FieldChange>& out) {
    auto visit = [&](const std::string& key, const Json& b, const Json& a) {
        const char* label = labelOf(key);
        // An empty label drops the key whatever its values are, at any depth, since nested objects
        // come through here too.
        if (label && !*label) return;
        // Json compares numbers by value, so 1 against 1.0 is no change.
        if (b == a) return;
        // One side has to be an object and the other an object or null, so settings added or
        // removed as a whole are listed field by field. An object against a text or a number is
        // reported as a single change.
        if ((b.is_object() || b.is_null()) && (a.is_object() || a.is_null()) && (b.is_object() || a.is_object())) {
            compare(lang, b, a, out);  // the shop's settings: their own fields, by their own labels
            return;
        }
        // A key without a label is shown under its stored name, untranslated.
        FieldChange f{label ? tr(lang, label) : key, valueText(lang, key, b), valueText(lang, key, a)};
        // An empty field of a record added or removed says nothing.
        if (f.before.empty() && f.after.empty()) return;
        out.push_back(std::move(f));
    };
    // Stands in for the side that lacks a key; being static, it can be passed by reference with no
    // copy made.
    static const Json none;
    // `contains` has to be asked first: the const `[]` of Json must not be used with a key that is
    // absent.
    if (before.is_object())
        for (const auto& [k, v] : before.items()) visit(k, v, after.is_object() && after.contains(k) ? after[k] : none);
    // Keys found in `before` were visited above, so only the new ones are left and none is
    // reported twice. With `before` null and `after` {"name":"Tea"}, this loop alone gives one
    // row, from an empty text to "Tea".
    if (after.is_object())
        for (const auto& [k, v] : after.items())
            if (!before.is_object() || !before.contains(k)) visit(k, none, v);
}

}  // namespace

std::vector<FieldChange> describeChange(Lang lang, const Json& before, const Json& after) {
    std::vector<FieldChange> out;
    compare(lang, before, after, out);
    return out;
}

// The stored text is itself the key that tr looks up.
std::string describeWhat(Lang lang, const std::string& what) {
    return tr(lang, what.c_str());
}

}  // namespace pos::server::admin
