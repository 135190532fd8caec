// The menu: categories in order, their items, an item's editor with its picture, sold out today.

#include <algorithm>

#include "server/admin/audit.h"
#include "server/admin/menu_model.h"
#include "server/admin/menu_store.h"
#include "server/admin/pages.h"
#include "server/admin/picture.h"

namespace pos::server::admin {

namespace {

// Each pair is the stored value and its translated label. menuPage builds its selects from these
// pairs, and menuPost accepts the same two values in its own check, so a new kind has to be added
// in both places. The value stays untranslated, which keeps the stored type the same in each
// language.
Choices categoryTypes(const Req& r) {
    return {{"Dishes", r.t("Dishes")}, {"Products", r.t("Products")}};
}

// An empty stem means there is no picture, and gives an empty placeholder even when an address was
// passed. Otherwise the address wins if given, and the stem builds the upload path: "abc" gives
// /uploads/restorants/abc_large.jpg. Items pass only the stem; categories also pass an address
// made from their id.
std::string thumb(const std::string& stem, const std::string& address = {}) {
    if (stem.empty()) return "<span class=\"thumb\"></span>";
    return "<img class=\"thumb\" alt=\"\" src=\"" +
           esc(address.empty() ? "/uploads/restorants/" + stem + "_large.jpg" : address) + "\">";
}

// The sets after the first, one a line under it: "add-ons: egg = 10, rice = 15".
std::string moreSets(const MenuItemInput& in) {
    std::string out;
    // Each set brings its own line break in front, so the result can be appended straight after
    // the first set's options, and an item with no further sets adds nothing to the cell.
    for (const auto& g : in.more) out += "<br><span class=\"muted\">" + esc(g.name + ": " + optionsText(g.options, ", ")) + "</span>";
    return out;
}

// An uploaded picture re-encoded, or "" when none was sent; decoded before any write begins,
// as it is the slow part.
std::string uploadedPicture(Req& r) {
    // A browser sends the picture part with empty content when no file was chosen, so the part
    // being there is not enough. Both cases return "", which the callers read as "keep what is
    // there".
    if (!r.http.has_file("picture") || r.http.get_file_value("picture").content.empty()) return {};
    try {
        return reencodePicture(r.http.get_file_value("picture").content);
    } catch (const Error& e) {
        // The error from the re-encoding becomes a form error with the field's label in front, so
        // the user sees which field was refused. Its text also serves as the translation key.
        throw FormError(std::string(r.t("Picture")) + ": " + r.t(e.what()));
    }
}

// Turns the field name carried by a FieldError into the label shown to the user, for itemPost. The
// labels are translation keys, so the caller still passes them through r.t. A name not listed here
// falls back to "Item", so a new checked field needs a line of its own to be named properly.
const char* fieldLabel(const std::string& f) {
    if (f == "name_th") return "Name (Thai)";
    if (f == "name_en") return "Name (English)";
    if (f == "description") return "Description";
    if (f == "price") return "Price";
    if (f == "station") return "Kitchen or bar";
    if (f == "choice") return "Option choice";
    if (f == "options") return "Options";
    if (f == "group_name") return "Name of the first set";
    if (f == "more_options") return "More sets of options";
    if (f == "picture") return "Picture";
    return "Item";
}

}  // namespace

// Shows one card per category, each with its own edit form, action buttons and item table. The
// forms post back to /admin/menu, where menuPost picks the branch by the "op" value of the button
// pressed.
std::string menuPage(AdminSite& site, Req& r) {
    auto c = site.db.read();
    const auto cats = categoriesOf(*c, r.me().shopId);
    const auto items = itemsOf(*c, r.me().shopId);
    // Taken once, so that the sold out state of each row is judged at the same moment.
    const std::int64_t now = nowSeconds();
    std::string b = heading(r.t("Menu")) + notice(r);
    b += formOpen("/admin/menu", r.csrf, false, "card") + field(r.t("New category"), "name", "", "text", "required") +
         choice(r.t("Kind"), "type", categoryTypes(r), "Dishes") + submit(r.t("Add category"), "add_category") + "</form>";
    for (const auto& cat : cats) {
        const std::string cid = std::to_string(cat.id);
        // The third argument is true for the forms that hold a file input, here and in itemPage,
        // and false for those without one. The hidden id tells menuPost which category the fields
        // belong to.
        b += "<section class=\"card\"><div class=\"row-form\">" + formOpen("/admin/menu", r.csrf, true, "row-form") +
             hidden("id", cid) + thumb(cat.picture, "/images/" + cid + ".jpg") + "<input type=\"text\" name=\"name\" aria-label=\"" + esc(r.t("Category name")) +
             "\" value=\"" + esc(cat.name) + "\" required><select name=\"type\" aria-label=\"" + esc(r.t("Kind")) + "\">";
        for (const auto& [v, l] : categoryTypes(r))
            b += "<option value=\"" + v + "\"" + (v == cat.type ? " selected" : "") + ">" + esc(l) + "</option>";
        b += "</select><label class=\"file\">" + esc(r.t("Picture")) +
             "<input type=\"file\" name=\"picture\" accept=\"image/png,image/jpeg\"></label>";
        // Offered only when there is a picture to remove; menuPost reads a missing box as "not
        // ticked".
        if (!cat.picture.empty()) b += check(r.t("Remove the picture"), "remove_picture", false);
        // The edit form closes before the move and delete buttons, because HTML forms cannot be
        // nested and each of these buttons posts its own "op" and id.
        b += submit(r.t("Save"), "save_category", "plain") + "</form>" +
             actionButton("/admin/menu", r.csrf, "↑", "category_up", {{"id", cid}}, "plain") +
             actionButton("/admin/menu", r.csrf, "↓", "category_down", {{"id", cid}}, "plain") +
             actionButton("/admin/menu", r.csrf, r.t("Delete category"), "delete_category", {{"id", cid}}, "danger") +
             "<a href=\"/admin/item?category=" + cid + "\">" + esc(r.t("+ New item")) + "</a></div>";
        b += "<table class=\"list\"><thead><tr><th></th><th>" + esc(r.t("Item")) + "</th><th>" + esc(r.t("Price")) +
             "</th><th>" + esc(r.t("Options")) + "</th><th></th></tr></thead><tbody>";
        for (const auto& it : items) {
            // The items of the whole shop were read in one go and are filtered again for each
            // category, which keeps their order from itemsOf. An item whose category is not in the
            // list appears in no table.
            if (it.categoryId != cat.id) continue;
            const MenuItemInput in = itemFromDoc(it.doc);
            const std::string iid = std::to_string(it.id);
            const bool out = soldOut(it.doc, now);
            b += "<tr><td>" + thumb(in.picture) + "</td><td data-k=\"" + esc(r.t("Item")) + "\"><a href=\"/admin/item?id=" +
                 iid + "\">" + esc(in.name) + "</a><br><span class=\"muted\">" + esc(in.labelname) + "</span>" +
                 (out ? " <span class=\"soldout\">" + esc(r.t("Sold out today")) + "</span>" : "") + "</td><td data-k=\"" +
                 esc(r.t("Price")) + "\">" + number(in.price) + "</td><td data-k=\"" + esc(r.t("Options")) + "\">" +
                 esc(optionsText(in.options, ", ")) + moreSets(in) + "</td><td class=\"actions\">" +
                 actionButton("/admin/menu", r.csrf, "↑", "item_up", {{"id", iid}}, "plain") +
                 actionButton("/admin/menu", r.csrf, "↓", "item_down", {{"id", iid}}, "plain") +
                 (out ? actionButton("/admin/menu", r.csrf, r.t("Back on sale"), "on_sale", {{"id", iid}}, "plain")
                      : actionButton("/admin/menu", r.csrf, r.t("Sold out today"), "sold_out", {{"id", iid}}, "danger")) +
                 "</td></tr>";
        }
        b += "</tbody></table></section>";
    }
    return b;
}

// Handles the actions of the menu page, one branch per "op". Each branch works inside the same
// write transaction, and a FormError thrown on the way leaves before the commit at the end. An
// unknown "op" is refused in the last branch, so it never reaches touchCatalog.
void menuPost(AdminSite& site, Req& r) {
    const std::string op = r.in("op");
    const std::int64_t shop = r.me().shopId;
    // Only the category's edit form carries a picture, so the other actions skip the decoding.
    const std::string jpeg = op == "save_category" ? uploadedPicture(r) : std::string();
    WriteTxn t(site.db);
    auto& w = t.conn();
    // Called only by the two branches that store a kind. The posted value is checked again because
    // a request need not come from the select on the page.
    auto type = [&] {
        const std::string v = r.in("type");
        if (v != "Dishes" && v != "Products") throw FormError(r.t("Choose the kind."));
        return v;
    };
    if (op == "add_category") {
        const std::string name = r.text("name", 100, true), ty = type();
        const std::int64_t id = addCategory(w, shop, name, ty);
        audit(w, r.me(), "category added", nullptr, Json{{"id", id}, {"name", name}, {"type", ty}});
    } else if (op == "save_category") {
        // The query ties the id to the shop as well as to the row, so an id from another shop does
        // not match. The later UPDATE can then go by id alone. The same check opens each branch
        // that takes an id.
        const std::int64_t id = ownedId(w, r, "id", "SELECT 1 FROM categories WHERE id = ? AND shop_id = ?");
        const std::string name = r.text("name", 100, true), ty = type();
        Json before;
        std::string oldPicture;
        // The old values are read before the UPDATE, since both the audit entry and the picture
        // clean-up need them afterwards.
        for (const auto& cat : categoriesOf(w, shop))
            if (cat.id == id) {
                before = Json{{"id", id}, {"name", cat.name}, {"type", cat.type}, {"imageUrl", cat.picture}};
                oldPicture = cat.picture;
            }
        // Three cases in order: keep the old picture, clear it if the box is ticked, then let a
        // new upload override both. Ticking the box and sending a file therefore ends with the new
        // picture.
        std::string picture = r.on("remove_picture") ? std::string() : oldPicture;
        if (!jpeg.empty()) picture = storePicture(w, shop, jpeg);
        w.prepare("UPDATE categories SET name = ?, type = ?, image_url = ? WHERE id = ?").args(name, ty, picture, id).run();
        // Comes after the UPDATE, so this category no longer refers to the old picture when its
        // use is checked. Unchanged pictures are left alone.
        if (picture != oldPicture) dropPictureIfUnused(w, shop, oldPicture);
        audit(w, r.me(), "category changed", before, Json{{"id", id}, {"name", name}, {"type", ty}, {"imageUrl", picture}});
    } else if (op == "category_up" || op == "category_down") {
        const std::int64_t id = ownedId(w, r, "id", "SELECT 1 FROM categories WHERE id = ? AND shop_id = ?");
        std::vector<std::int64_t> ids;
        for (const auto& cat : categoriesOf(w, shop)) ids.push_back(cat.id);
        // The callback gets the id first and the position second, while the SQL wants the position
        // first, hence the swapped arguments.
        reorder(ids, id, op == "category_up", [&](std::int64_t i, std::int64_t p) {
            w.prepare("UPDATE categories SET position = ? WHERE id = ?").args(p, i).run();
        });
        audit(w, r.me(), "category moved", nullptr, Json{{"id", id}, {"direction", op == "category_up" ? "up" : "down"}});
    } else if (op == "delete_category") {
        const std::int64_t id = ownedId(w, r, "id", "SELECT 1 FROM categories WHERE id = ? AND shop_id = ?");
        // A category that still has items is refused, so no item is left pointing at a deleted
        // category. One such item is enough to stop the action before anything is written.
        for (const auto& it : itemsOf(w, shop))
            if (it.categoryId == id) throw FormError(r.t("Move or delete the category's items first."));
        // Name, type and picture are copied out now because the row is gone by the time they are
        // audited and the picture is dropped.
        Json before;
        std::string picture;
        for (const auto& cat : categoriesOf(w, shop))
            if (cat.id == id) {
                before = Json{{"id", id}, {"name", cat.name}, {"type", cat.type}};
                picture = cat.picture;
            }
        w.prepare("DELETE FROM categories WHERE id = ?").args(id).run();
        dropPictureIfUnused(w, shop, picture);
        audit(w, r.me(), "category deleted", before, nullptr);
    } else if (op == "item_up" || op == "item_down") {
        const std::int64_t id = ownedId(w, r, "id", "SELECT 1 FROM items WHERE id = ? AND shop_id = ?");
        const auto items = itemsOf(w, shop);
        // Positions count within one category, so the item's own category is found first and only
        // its neighbours go into the list given to reorder. Passing all the shop's items would
        // move it past entries from other categories.
        std::int64_t cat = 0;
        for (const auto& it : items)
            if (it.id == id) cat = it.categoryId;
        std::vector<std::int64_t> ids;
        for (const auto& it : items)
            if (it.categoryId == cat) ids.push_back(it.id);
        reorder(ids, id, op == "item_up", [&](std::int64_t i, std::int64_t p) {
            w.prepare("UPDATE items SET position = ? WHERE id = ?").args(p, i).run();
        });
        audit(w, r.me(), "item moved", nullptr, Json{{"id", id}, {"direction", op == "item_up" ? "up" : "down"}});
    } else if (op == "sold_out" || op == "on_sale") {
        const std::int64_t id = ownedId(w, r, "id", "SELECT 1 FROM items WHERE id = ? AND shop_id = ?");
        for (const auto& it : itemsOf(w, shop)) {
            if (it.id != id) continue;
            // A copy is changed and it.doc stays as read, so the audit below can show both states.
            Json doc = it.doc;
            if (op == "sold_out")
                doc["soldOutUntil"] = endOfDay(nowSeconds());
            else
                doc.erase("soldOutUntil");
            saveItem(w, id, it.categoryId, doc);
            // A missing "soldOutUntil" is logged as null. Marking an item for the first time thus
            // records null before and the end of the day after, and "on_sale" records the reverse.
            audit(w, r.me(), op == "sold_out" ? "item sold out today" : "item back on sale",
                  Json{{"id", id}, {"name", it.doc.value("name", "")}, {"soldOutUntil", it.doc.value("soldOutUntil", Json())}},
                  Json{{"id", id}, {"name", it.doc.value("name", "")}, {"soldOutUntil", doc.value("soldOutUntil", Json())}});
        }
    } else {
        throw FormError(r.t("Unknown action."));
    }
    // Reached after each accepted action, and inside the transaction, so the catalog mark and the
    // change are committed together.
    touchCatalog(w, shop);
    t.commit();
}

// Shows the editor for three cases: "id" opens an existing item, "category" starts a new one with
// that category chosen, and neither starts a new one with category id 0. An id of 0 means "new"
// through the whole function. After a refused save it shows the posted values instead of the
// stored ones.
std::string itemPage(AdminSite& site, Req& r) {
    auto c = site.db.read();
    const auto cats = categoriesOf(*c, r.me().shopId);
    // An item must belong to a category, as itemPost demands one, so the form is refused while
    // there is none to choose.
    if (cats.empty()) throw FormError(r.t("Add a category first."));
    Json doc = Json::object();
    std::int64_t id = 0, categoryId = 0;
    if (!r.in("id").empty()) {
        id = ownedId(*c, r, "id", "SELECT 1 FROM items WHERE id = ? AND shop_id = ?");
        for (const auto& it : itemsOf(*c, r.me().shopId))
            if (it.id == id) {
                doc = it.doc;
                categoryId = it.categoryId;
            }
    } else if (!r.in("category").empty()) {
        categoryId = ownedId(*c, r, "category", "SELECT 1 FROM categories WHERE id = ? AND shop_id = ?");
    }
    // For a new item doc is still an empty object, so the fields start from whatever itemFromDoc
    // gives for missing keys.
    MenuItemInput in = itemFromDoc(doc);
    std::string optText = optionsText(in.options, "\n");
    std::string moreText = groupsText(in.more);
    // Left blank for a new item, so the required field has to be filled in and no price is
    // suggested.
    std::string priceText = id ? number(in.price) : "";
    if (!r.error.empty()) {
        // The refused form as it was sent, so nothing typed is lost.
        in.name = r.in("name_th");
        in.labelname = r.in("name_en");
        in.desc = r.in("description");
        in.station = r.in("station");
        in.choice = r.in("choice");
        in.spicy = r.on("spicy");
        in.coupon = r.on("coupon");
        optText = r.in("options");
        in.groupName = r.in("group_name");
        moreText = r.in("more_options");
        priceText = r.in("price");
        // Only chooses the entry to show as selected. Text that is not a number becomes 0, and
        // itemPost checks the ownership of the category when the form is sent again.
        if (!r.in("category_id").empty()) categoryId = std::atoll(r.in("category_id").c_str());
    }
    Choices catChoices;
    for (const auto& cat : cats) catChoices.emplace_back(std::to_string(cat.id), cat.name);

    std::string b = heading(id ? r.t("Edit item") : r.t("New item")) + notice(r);
    b += formOpen("/admin/item", r.csrf, true, "card");
    if (id) b += hidden("id", std::to_string(id));
    b += choice(r.t("Category"), "category_id", catChoices, std::to_string(categoryId));
    b += field(r.t("Name (Thai)"), "name_th", in.name, "text", "required");
    b += field(r.t("Name (English)"), "name_en", in.labelname);
    b += field(r.t("Description"), "description", in.desc);
    b += field(r.t("Price"), "price", priceText, "text", "inputmode=\"decimal\" required");
    b += choice(r.t("Kitchen or bar"), "station", {{"kitchen", r.t("Kitchen")}, {"bar", r.t("Bar")}}, in.station);
    b += choice(r.t("Option choice"), "choice",
                {{"single", r.t("Choose one (its price is the item's price)")}, {"multiple", r.t("Add-ons (each adds its price)")}},
                in.choice);
    b += field(r.t("Name of the first set (when there are more), e.g. protein"), "group_name", in.groupName);
    b += area(r.t("Options, one a line: name = price"), "options", optText, 4);
    b += area(r.t("More sets of options, one a line: name | single or multiple | name = price; name = price"),
              "more_options", moreText, 3);
    b += check(r.t("Ask for the spicy level"), "spicy", in.spicy);
    b += check(r.t("Coupons apply"), "coupon", id ? in.coupon : true);
    b += "<div class=\"wide\"><label>" + esc(r.t("Picture (PNG or JPEG, up to 900 KB)")) +
         "<input type=\"file\" name=\"picture\" accept=\"image/png,image/jpeg\" data-preview=\"preview\"></label>";
    b += in.picture.empty() ? "<img id=\"preview\" class=\"preview\" alt=\"\" hidden>"
                            : "<img id=\"preview\" class=\"preview\" alt=\"\" src=\"/uploads/restorants/" + esc(in.picture) +
                                  "_large.jpg\">";
    if (!in.picture.empty()) b += check(r.t("Remove the picture"), "remove_picture", false);
    b += "</div>" + submit(r.t("Save"), "save");
    // Delete is a second submit button in the same form, sent under the name "op", so all the
    // fields travel with it. itemPost looks for it before it reads them.
    if (id)
        b += "<button type=\"submit\" name=\"op\" value=\"delete\" class=\"danger\" data-confirm=\"" +
             esc(r.t("Delete this item?")) + "\">" + esc(r.t("Delete item")) + "</button>";
    b += "</form><p><a href=\"/admin/menu\">" + esc(r.t("Back to the menu")) + "</a></p>";
    return b;
}

// Adds, changes or deletes one item, then redirects to the menu. All database work is in one
// transaction: the fields are read and checked first, then the picture, the row and the document
// are written, and the audit entry and catalog mark come last.
void itemPost(AdminSite& site, Req& r) {
    const std::int64_t shop = r.me().shopId;
    const std::string jpeg = uploadedPicture(r);
    WriteTxn t(site.db);
    auto& w = t.conn();
    std::int64_t id = 0;
    // Null stands for a new item. The code below uses it to tell "added" from "changed" and to
    // avoid reading keys from a document that does not exist.
    Json before = nullptr;
    std::int64_t oldCategory = 0;
    if (!r.in("id").empty()) {
        id = ownedId(w, r, "id", "SELECT 1 FROM items WHERE id = ? AND shop_id = ?");
        for (const auto& it : itemsOf(w, shop))
            if (it.id == id) {
                before = it.doc;
                oldCategory = it.categoryId;
            }
    }
    // Handled before the category and the fields are checked, so an item can be deleted even if
    // the form holds values that would be refused.
    if (r.in("op") == "delete") {
        if (!id) throw FormError(r.t("No such entry in this shop."));
        w.prepare("DELETE FROM items WHERE id = ?").args(id).run();
        // The document was read before the DELETE and is the only place left that names the
        // picture. Dropping it after the row is gone means this item no longer counts as using it.
        dropPictureIfUnused(w, shop, before.value("imageUrl", ""));
        audit(w, r.me(), "item deleted", before, nullptr);
        touchCatalog(w, shop);
        t.commit();
        // Status 303 makes the browser fetch the menu with GET, so reloading the page does not
        // send the form again.
        r.res.status = 303;
        r.res.set_header("Location", "/admin/menu?done=1");
        return;
    }
    const std::int64_t categoryId = ownedId(w, r, "category_id", "SELECT 1 FROM categories WHERE id = ? AND shop_id = ?");
    MenuItemInput in;
    try {
        in.name = r.text("name_th", 200);
        in.labelname = r.text("name_en", 200);
        in.desc = r.text("description", 500);
        // Thrown as a FieldError so that it takes the same path as the errors from the parsers: a
        // price of "abc" reaches the user as the translated "Price", a colon, and the translated
        // "not a price".
        if (!jr::parseDecimal(r.in("price"), in.price)) throw FieldError("price", "not a price");
        in.station = r.in("station");
        in.choice = r.in("choice");
        in.spicy = r.on("spicy");
        in.coupon = r.on("coupon");
        in.options = parseOptions(r.in("options"), '\n', "options");
        in.groupName = r.text("group_name", 100);
        in.more = parseGroups(r.in("more_options"), "more_options");
        // Starts from the stored picture, since the form sends no stem back. The box clears it
        // here, and an upload replaces it further down, so the upload wins over the box.
        in.picture = before.is_object() ? itemFromDoc(before).picture : "";
        if (r.on("remove_picture")) in.picture.clear();
        checkItem(in);
    } catch (const FieldError& e) {
        throw FormError(std::string(r.t(fieldLabel(e.field))) + ": " + r.t(e.what()));
    }
    const std::string oldPicture = before.is_object() ? before.value("imageUrl", "") : "";
    // Stored only once the fields have passed their checks, so a refused form does not get as far
    // as saving a picture.
    if (!jpeg.empty()) in.picture = storePicture(w, shop, jpeg);
    // A new item gets its row first because itemDoc and saveItem both need the id.
    if (!id) id = addItemRow(w, shop, categoryId);
    // oldCategory is 0 for a new item, so this runs only for an existing item whose category
    // really changed.
    if (oldCategory && oldCategory != categoryId) {
        // Moved to another category: it goes to that category's end.
        auto s = w.prepare("SELECT COALESCE(MAX(position), -1) + 1 FROM items WHERE shop_id = ? AND category_id = ?");
        s.args(shop, categoryId);
        std::int64_t pos = s.step() ? s.i64(0) : 0;
        w.prepare("UPDATE items SET position = ? WHERE id = ?").args(pos, id).run();
    }
    std::int64_t next = nextOptionId(w, shop);
    const Json doc = itemDoc(in, id, categoryId, before, next);
    saveItem(w, id, categoryId, doc);
    // Follows saveItem, so the stored document already names the new picture, or none, when the
    // use of the old one is checked.
    if (oldPicture != in.picture) dropPictureIfUnused(w, shop, oldPicture);
    audit(w, r.me(), before.is_null() ? "item added" : "item changed", before, doc);
    touchCatalog(w, shop);
    t.commit();
    r.res.status = 303;
    r.res.set_header("Location", "/admin/menu?done=1");
}

}  // namespace pos::server::admin
