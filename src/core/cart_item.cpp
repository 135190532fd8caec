/*
 * Converts order lines and their options to and from JSON, and works out the unit price that the
 * line total and the written subTotal rest on. CartItem::fromJson reads the options through
 * CartOption::fromJson, and toJson writes them back through cartOptionsToJson. isCache is neither
 * read nor written, so a line read from JSON starts uncached.
 */
#include "core/cart_item.h"

#include <sstream>

namespace pos {

CartOption CartOption::fromJson(const Json& j) {
    CartOption o;
    o.id = jr::integer(j, "id", -1);
    o.name = jr::text(j, "name");
    o.price = jr::realFromNumber(j, "price");
    o.status = jr::boolean(j, "status", false);
    o.group = jr::integer(j, "group", 0);
    return o;
}

Json CartOption::toJson() const {
    Json j = Json::object();
    j["id"] = id;
    j["name"] = name;
    j["price"] = price;
    j["status"] = status;
    // A group of 0 is left out; fromJson falls back to 0, so the option reads back the same.
    if (group) j["group"] = group;
    return j;
}

std::string CartOption::toString() const {
    return std::to_string(id) + " Name:" + name + " Price:" + jr::asText(Json(price)) +
           " Status:" + (status ? "true" : "false");
}

CartItem CartItem::fromJson(const Json& j, const ReadContext& ctx) {
    CartItem c;
    c.id = jr::integer(j, "id", 0);
    c.categoryId = jr::integer(j, "categoryId", 0);
    c.name = jr::text(j, "name");
    c.labelname = jr::text(j, "labelname");
    c.desc = jr::text(j, "desc");
    c.imageUrl = readImageUrl(j, ctx);
    c.price = jr::realFromNumber(j, "price");
    c.qty = jr::integer(j, "qty", 0);
    c.note = jr::text(j, "note");
    c.chkcoupon = jr::integer(j, "chkcoupon", 0);
    c.productType = jr::integer(j, "productType", 0);
    c.options = jr::listStrict<CartOption>(j, "options", CartOption::fromJson);
    c.optionGroups = readOptionGroups(j);
    // A line without a status counts as already saved, not as a pending change.
    c.status = jr::text(j, "status", "update");
    c.kdsFinisted = jr::integer(j, "kdsFinisted", 0);
    c.createTS = jr::integer(j, "createTS", 0);
    c.updateTS = jr::integer(j, "updateTS", 0);
    return c;
}

Json CartItem::toJson() const {
    Json j = Json::object();
    j["id"] = id;
    j["categoryId"] = categoryId;
    j["name"] = name;
    j["labelname"] = labelname;
    j["desc"] = desc;
    j["imageUrl"] = imageUrl;
    j["price"] = price;
    j["qty"] = qty;
    j["chkcoupon"] = chkcoupon;
    // Worked out on every write and not read back by fromJson, so it follows the current price,
    // quantity and options.
    j["subTotal"] = getTotalPrice();
    j["note"] = note;
    j["productType"] = productType;
    j["options"] = cartOptionsToJson(options);
    writeOptionGroups(j, optionGroups);
    j["status"] = status;
    j["kdsFinisted"] = kdsFinisted;
    j["createTS"] = createTS;
    j["updateTS"] = updateTS;
    return j;
}

std::string CartItem::toString() const {
    std::ostringstream s;
    s << "item : " << id << ". name : " << name << " QTY : " << qty << "\n"
      << " Note : " << note << " \n"
      << "IsCache : " << (isCache ? "true" : "false") << "  UpdateTS : " << updateTS << "\n";
    return s.str();
}

// On product types 1 and 2 the line's own price is dropped once it has options: price 50 with a
// chosen option of 60 gives 60, and 0 while none is chosen. On type 3, price 50 with chosen
// options of 10 and 5 gives 65.
double CartItem::getTotalPricePerEach() const {
    double unit = ((productType == 1 || productType == 2) && !options.empty()) ? 0.0 : price;
    for (const auto& o : options)
        if (o.status) unit += o.price;
    return unit;
}

Json cartOptionsToJson(const std::vector<CartOption>& options) {
    Json a = Json::array();
    for (const auto& o : options) a.push_back(o.toJson());
    return a;
}

Json cartItemsToJson(const std::vector<CartItem>& items) {
    Json a = Json::array();
    for (const auto& i : items) a.push_back(i.toJson());
    return a;
}

}  // namespace pos
