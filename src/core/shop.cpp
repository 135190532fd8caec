/*
 * Turns a shop record and its settings block from JSON into structs and back. For both types, the
 * strict read throws on bad input, while the lenient fromJson wraps it and swaps in a placeholder.
 * Shop's read calls the settings' strict read, so an error in the nested block fails the whole
 * shop. The image helpers at the end build picture addresses from stored values and the caller's
 * uploads base.
 */
#include "core/shop.h"

namespace pos {

ShopSetting ShopSetting::read(const Json& j) {
    if (!j.is_object()) throw Error("setting is not an object");
    ShopSetting s;
    // The fallbacks here repeat the member initialisers in the header; change both together, or a
    // missing key and a default-constructed setting will disagree.
    s.can_pickup = jr::integer(j, "can_pickup", 1);
    s.can_deliver = jr::integer(j, "can_deliver", 1);
    s.can_dinein = jr::integer(j, "can_dinein", 1);
    s.vat_exclude = jr::integer(j, "vat_exclude", 0);
    s.vat = jr::parseToReal(j, "vat", 7);
    s.services_charge_enable = jr::integer(j, "services_charge_enable", 0);
    s.services_charge = jr::parseToReal(j, "services_charge", 10);
    s.manager_override = jr::integer(j, "manager_override", 0);
    s.remember_only_username = jr::integer(j, "remember_only_username", 0);
    s.static_qr_data = jr::text(j, "static_qr_data");
    s.report_lv = jr::integer(j, "report_lv", 2);
    s.force_cash_shift = jr::integer(j, "force_cash_shift", 0);
    return s;
}

ShopSetting ShopSetting::placeholder() {
    ShopSetting s;
    s.report_lv = 0;  // the placeholder differs from a missing key here
    return s;
}

// Only pos::Error is caught; other exceptions pass through. `error` is left untouched on success,
// so clear it before the call if its content is to signal failure.
ShopSetting ShopSetting::fromJson(const Json& j, std::string* error) {
    try {
        return read(j);
    } catch (const Error& e) {
        if (error) *error = e.what();
        return placeholder();
    }
}

Json ShopSetting::toJson() const {
    Json j = Json::object();
    j["can_pickup"] = can_pickup;
    j["can_deliver"] = can_deliver;
    j["can_dinein"] = can_dinein;
    j["vat_exclude"] = vat_exclude;
    j["vat"] = vat;
    j["services_charge_enable"] = services_charge_enable;
    j["services_charge"] = services_charge;
    j["manager_override"] = manager_override;
    j["remember_only_username"] = remember_only_username;
    j["static_qr_data"] = static_qr_data;
    j["report_lv"] = report_lv;
    j["force_cash_shift"] = force_cash_shift;
    return j;
}

std::string Shop::symbolFor(const std::string& currency) {
    return currency == "THB" ? "\u0E3F" : "";
}

Shop Shop::read(const Json& j) {
    Shop s;
    s.id = jr::requiredInteger(j, "id");
    s.name = jr::text(j, "name");
    s.description = jr::text(j, "description");
    s.address = jr::text(j, "address");
    s.phone = jr::text(j, "phone");
    // Older writers spelled the key "taxid"; it counts only when "taxId" is absent.
    s.taxId = jr::field(j, "taxId") ? jr::text(j, "taxId") : jr::text(j, "taxid");
    s.currency = jr::text(j, "currency");
    // Derived from the currency code rather than read from the JSON; toJson leaves it out for the
    // same reason.
    s.currencySymbol = symbolFor(s.currency);
    s.logo = jr::text(j, "logo");
    s.urlSocial = jr::text(j, "urlSocial");
    s.dashboard_posqr_code = jr::text(j, "dashboard_posqr_code");
    s.legalName = jr::text(j, "legal_name");
    s.legalAddress = jr::text(j, "legal_address");
    s.branch = jr::text(j, "branch");
    s.receiptHeader = jr::text(j, "receipt_header");
    s.receiptFooter = jr::text(j, "receipt_footer");
    s.catalogStamp = jr::integer(j, "catalogStamp", 0);
    // The block must be present, and the strict read is used on purpose of its result: a bad
    // setting throws here instead of quietly becoming placeholder settings inside a real shop.
    s.setting = ShopSetting::read(jr::required(j, "setting"));
    return s;
}

Shop Shop::placeholder() {
    Shop s;
    // isPlaceholder() tests for this id alone, so the dummy texts below may change but this value
    // may not.
    s.id = -1;
    s.name = "name";
    s.description = "desc";
    s.address = "addr";
    s.phone = "phone";
    s.taxId = "taxid";
    s.currency = "currency";
    s.currencySymbol = "currencySymbol";
    s.logo = "logo";
    s.urlSocial = "urlSocial";
    s.dashboard_posqr_code = "";
    s.setting = ShopSetting::placeholder();
    return s;
}

// All or nothing: one unreadable field discards the fields already read, so callers never see a
// half-filled shop.
Shop Shop::fromJson(const Json& j, std::string* error) {
    try {
        return read(j);
    } catch (const Error& e) {
        if (error) *error = e.what();
        return placeholder();
    }
}

Json Shop::toJson() const {
    Json j = Json::object();
    j["id"] = id;
    j["name"] = name;
    j["description"] = description;
    j["address"] = address;
    j["phone"] = phone;
    // Written under the current key only, so a record read through the older spelling changes over
    // when it is saved.
    j["taxId"] = taxId;
    j["currency"] = currency;
    j["logo"] = logo;
    j["urlSocial"] = urlSocial;
    j["dashboard_posqr_code"] = dashboard_posqr_code;
    // Written only when set, so shops without the fields keep their stored form.
    if (!legalName.empty()) j["legal_name"] = legalName;
    if (!legalAddress.empty()) j["legal_address"] = legalAddress;
    if (!branch.empty()) j["branch"] = branch;
    if (!receiptHeader.empty()) j["receipt_header"] = receiptHeader;
    if (!receiptFooter.empty()) j["receipt_footer"] = receiptFooter;
    // Zero is omitted and comes back as zero through read's fallback.
    if (catalogStamp) j["catalogStamp"] = catalogStamp;
    j["setting"] = setting.toJson();
    return j;
}

std::string expandImageUrl(const Json& value, const std::string& uploadsBase) {
    std::string text = jr::asText(value);
    // Plain "http://" addresses count too, or a shop served over HTTP on its LAN would
    // see its addresses expanded again on every read-back.
    if (text.find("https://") != std::string::npos || text.rfind("http://", 0) == 0) return text;
    // No separator is added, so the base must end with a slash: "soup" becomes the base followed
    // by "soup_large.jpg".
    return uploadsBase + text + "_large.jpg";
}

std::string readImageUrl(const Json& obj, const ReadContext& ctx) {
    auto it = obj.find("imageUrl");
    // A missing value is written as text too ("null"), as earlier clients did.
    return expandImageUrl(it == obj.end() ? Json() : *it, ctx.uploadsBase);
}

}  // namespace pos
