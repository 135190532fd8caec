/*
 * Reads and writes the shop's catalogue records (areas, tables, categories, menu items with their
 * options, feedback reasons) as JSON, and keeps a stored index of display positions. The records
 * are plain conversions, with a nested list for a menu item's options. ReorderIndex is loaded from
 * stored text, filled by updatedata() and queried by position(); its data maps a group to an
 * object of element ids and positions.
 */
#include "core/catalog.h"

namespace pos {

Area Area::fromJson(const Json& j) {
    return Area{jr::integer(j, "id", 0), jr::text(j, "name")};
}

Json Area::toJson() const {
    return Json{{"id", id}, {"name", name}};
}

ShopTable ShopTable::fromJson(const Json& j) {
    ShopTable t;
    t.id = jr::integer(j, "id", 0);
    t.areaId = jr::integer(j, "areaId", 0);
    t.name = jr::text(j, "name");
    t.status = jr::integer(j, "status", 0);
    t.comment = jr::text(j, "comment");
    t.x = jr::parseToReal(j, "x");
    t.y = jr::parseToReal(j, "y");
    t.h = jr::parseToReal(j, "h");
    t.w = jr::parseToReal(j, "w");
    return t;
}

// The position and size read by fromJson (x, y, h, w) are not written, so a table does not survive
// a round trip through this JSON in full.
Json ShopTable::toJson() const {
    Json j = Json::object();
    j["id"] = id;
    j["areaId"] = areaId;
    j["name"] = name;
    j["status"] = status;
    j["comment"] = comment;
    return j;
}

Category Category::fromJson(const Json& j) {
    return Category{jr::integer(j, "id", 0), jr::text(j, "name"), jr::text(j, "type"),
                    jr::text(j, "imageUrl")};
}

Json Category::toJson() const {
    return Json{{"id", id}, {"name", name}, {"type", type}, {"imageUrl", imageUrl}};
}

ItemOption ItemOption::fromJson(const Json& j) {
    // The values are matched to the fields by position, so this order has to follow the
    // declaration of ItemOption.
    return ItemOption{jr::requiredInteger(j, "id"), jr::requiredText(j, "name"),
                      jr::requiredNumber(j, "price"), jr::integer(j, "group", 0)};
}

Json ItemOption::toJson() const {
    Json j{{"id", id}, {"name", name}, {"price", price}};
    // Left out for the first set; fromJson reads a missing group as 0.
    if (group) j["group"] = group;
    return j;
}

CategoryItem CategoryItem::fromJson(const Json& j, const ReadContext& ctx) {
    CategoryItem c;
    c.id = jr::integer(j, "id", 0);
    c.categoryId = jr::integer(j, "categoryId", 0);
    c.name = jr::text(j, "name");
    c.labelname = jr::text(j, "labelname");
    c.desc = jr::text(j, "desc");
    c.imageUrl = readImageUrl(j, ctx);
    c.price = jr::requiredNumber(j, "price");
    c.chkcoupon = jr::integer(j, "chkcoupon", 0);
    c.productType = jr::integer(j, "productType", 0);
    c.options = jr::listStrict<ItemOption>(j, "options", ItemOption::fromJson, true);
    c.optionGroups = readOptionGroups(j);
    c.soldOutUntil = jr::integer(j, "soldOutUntil", 0);
    return c;
}

Json CategoryItem::toJson() const {
    Json j = Json::object();
    j["id"] = id;
    j["categoryId"] = categoryId;
    j["name"] = name;
    j["labelname"] = labelname;
    j["desc"] = desc;
    j["imageUrl"] = imageUrl;
    j["price"] = price;
    j["chkcoupon"] = chkcoupon;
    j["productType"] = productType;
    Json opts = Json::array();
    for (const auto& o : options) opts.push_back(o.toJson());
    j["options"] = std::move(opts);
    writeOptionGroups(j, optionGroups);
    // Written only when set, so items without it keep their stored form.
    if (soldOutUntil) j["soldOutUntil"] = soldOutUntil;
    return j;
}

FeedBackReason FeedBackReason::fromJson(const Json& j) {
    return FeedBackReason{jr::requiredText(j, "reason")};
}

Json FeedBackReason::toJson() const {
    return Json{{"reason", reason}};
}

ReorderIndex ReorderIndex::load(std::string key, const std::optional<std::string>& stored) {
    ReorderIndex r;
    r.key = std::move(key);
    if (stored) {
        // Text that fails to parse, or parses to something other than an object, is ignored and
        // `data` keeps its initial value, so a damaged index does not stop the load.
        try {
            Json j = jr::parse(*stored);
            if (j.is_object()) r.data = std::move(j);
        } catch (const Error&) {
        }
    }
    return r;
}

// Adds positions for new elements and leaves known ones where they are. With 5 stored at position
// 3, the list 7, 5, 9 puts 7 at 0 and 9 at 2, while 5 stays at 3. For an id listed twice, the
// first place counts.
void ReorderIndex::updatedata(const std::string& group, const std::vector<std::int64_t>& elementIds) {
    Json& g = data[group];
    // A group seen for the first time comes out of data[group] as null and has to become an object
    // before ids are looked up in it.
    if (!g.is_object()) g = Json::object();
    for (std::size_t i = 0; i < elementIds.size(); ++i) {
        // JSON object keys are text, so ids are stored in decimal; position() must build its key
        // the same way.
        const std::string id = std::to_string(elementIds[i]);
        if (!g.contains(id)) g[id] = std::int64_t(i);
    }
}

// Looks up with find() so that asking for an unknown group does not create it. An unknown group or
// element, or a stored value that is not an integer, gives no position.
std::optional<std::int64_t> ReorderIndex::position(const std::string& group, std::int64_t elementId) const {
    auto g = data.find(group);
    if (g == data.end() || !g->is_object()) return std::nullopt;
    auto e = g->find(std::to_string(elementId));
    if (e == g->end() || !e->is_number_integer()) return std::nullopt;
    return e->get<std::int64_t>();
}

}  // namespace pos
