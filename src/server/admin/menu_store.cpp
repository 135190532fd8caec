/*
 * Reads and writes a shop's categories, items and pictures in the database. An item is created in
 * two steps: addItemRow inserts an empty row to obtain the id, then saveItem writes the document
 * built with that id. Items and categories refer to a picture by its stem, so the reference has to
 * be changed before dropPictureIfUnused can remove the old picture.
 */
#include "server/admin/menu_store.h"

#include <sodium.h>

namespace pos::server::admin {

std::vector<CategoryRow> categoriesOf(Connection& c, std::int64_t shop) {
    std::vector<CategoryRow> out;
    auto s = c.prepare("SELECT id, name, type, image_url FROM categories WHERE shop_id = ? ORDER BY position, id");
    s.args(shop);
    while (s.step()) {
        // Any address that does not have the form of a stored stem is shown as no picture.
        const std::string url = s.text(3);
        out.push_back({s.i64(0), s.text(1), s.text(2), isStoredPicture(url) ? url : std::string()});
    }
    return out;
}

std::vector<ItemRow> itemsOf(Connection& c, std::int64_t shop) {
    std::vector<ItemRow> out;
    auto s = c.prepare("SELECT id, category_id, doc FROM items WHERE shop_id = ? ORDER BY position, id");
    s.args(shop);
    while (s.step()) {
        Json doc;
        // An unreadable document becomes an empty object, so one bad row does not keep the rest of
        // the menu from loading.
        try {
            doc = jr::parse(s.text(2));
        } catch (const Error&) {
            doc = Json::object();
        }
        out.push_back({s.i64(0), s.i64(1), std::move(doc)});
    }
    return out;
}

// Scans all items of the shop, so new ids are unique across its menu: with 4 and 9 in use the
// result is 10, and with none it is 1. Nothing is reserved, so a second call returns the same
// number until a document using it is saved.
std::int64_t nextOptionId(Connection& c, std::int64_t shop) {
    std::int64_t next = 1;
    for (const auto& it : itemsOf(c, shop))
        for (const auto& o : it.doc.value("options", Json::array()))
            if (o.is_object() && o.value("id", Json()).is_number_integer())
                next = std::max(next, o["id"].get<std::int64_t>() + 1);
    return next;
}

std::int64_t addCategory(Connection& w, std::int64_t shop, const std::string& name, const std::string& type) {
    std::int64_t pos = 0;
    {
        // MAX over no rows is NULL, which COALESCE turns into -1, so the first category gets
        // position 0.
        auto s = w.prepare("SELECT COALESCE(MAX(position), -1) + 1 FROM categories WHERE shop_id = ?");
        s.args(shop);
        if (s.step()) pos = s.i64(0);
    }
    w.prepare("INSERT INTO categories(shop_id, name, type, image_url, position) VALUES(?, ?, ?, '', ?)")
        .args(shop, name, type, pos)
        .run();
    return w.lastId();
}

// Positions are counted within the category, so the new item goes to its end. The '{}' holds the
// place until saveItem writes the real document.
std::int64_t addItemRow(Connection& w, std::int64_t shop, std::int64_t categoryId) {
    std::int64_t pos = 0;
    {
        auto s = w.prepare("SELECT COALESCE(MAX(position), -1) + 1 FROM items WHERE shop_id = ? AND category_id = ?");
        s.args(shop, categoryId);
        if (s.step()) pos = s.i64(0);
    }
    w.prepare("INSERT INTO items(shop_id, category_id, position, doc) VALUES(?, ?, ?, '{}')")
        .args(shop, categoryId, pos)
        .run();
    return w.lastId();
}

void saveItem(Connection& w, std::int64_t id, std::int64_t categoryId, const Json& doc) {
    w.prepare("UPDATE items SET doc = ?, category_id = ? WHERE id = ?").args(doc.dump(), categoryId, id).run();
}

// The stem is "p", the shop id, a dash and 16 random hex digits, the form isStoredPicture
// recognizes. The JPEG is stored as base64 text.
std::string storePicture(Connection& w, std::int64_t shop, const std::string& jpeg) {
    unsigned char rnd[8];
    randombytes_buf(rnd, sizeof rnd);
    char hex[sizeof rnd * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, rnd, sizeof rnd);
    const std::string stem = "p" + std::to_string(shop) + "-" + hex;
    // The length includes the terminating zero libsodium writes: three bytes of JPEG need 5 here
    // and keep 4 after the resize.
    std::string b64(sodium_base64_ENCODED_LEN(jpeg.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(b64.data(), b64.size(), reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    b64.resize(b64.size() - 1);  // the terminating zero
    w.prepare("INSERT INTO pictures(stem, shop_id, data) VALUES(?, ?, ?)").args(stem, shop, b64).run();
    return stem;
}

// Has to run after the new document or category is saved; before that, the old reference is still
// found and the picture stays.
void dropPictureIfUnused(Connection& w, std::int64_t shop, const std::string& stem) {
    if (stem.empty()) return;
    for (const auto& it : itemsOf(w, shop))
        if (it.doc.value("imageUrl", "") == stem) return;
    for (const auto& cat : categoriesOf(w, shop))
        if (cat.picture == stem) return;
    w.prepare("DELETE FROM pictures WHERE stem = ? AND shop_id = ?").args(stem, shop).run();
}

// Checks the form only, not that the picture exists. At least one digit has to stand before the
// dash and one lowercase hex digit after it: "p7-0af" passes, "p-0af" does not.
bool isStoredPicture(const std::string& name) {
    const auto dash = name.find('-');
    return name.size() > 3 && name[0] == 'p' && dash != name.npos && dash > 1 &&
           name.find_first_not_of("0123456789", 1) == dash &&
           name.find_first_not_of("0123456789abcdef", dash + 1) == name.npos && dash + 1 < name.size();
}

// An unknown category and one without a stored picture both give "".
std::string categoryPictureOf(Connection& c, std::int64_t categoryId) {
    auto s = c.prepare("SELECT image_url FROM categories WHERE id = ?");
    s.args(categoryId);
    if (!s.step()) return {};
    const std::string url = s.text(0);
    return isStoredPicture(url) ? url : std::string();
}

// The shop is part of the lookup, so another shop's stem counts as missing.
bool pictureExists(Connection& c, std::int64_t shop, const std::string& stem) {
    auto s = c.prepare("SELECT 1 FROM pictures WHERE stem = ? AND shop_id = ?");
    s.args(stem, shop);
    return s.step();
}

}  // namespace pos::server::admin
