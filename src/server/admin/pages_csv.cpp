// The menu in and out as CSV (menu_csv.h).

#include <map>
#include <set>

#include "server/admin/audit.h"
#include "server/admin/menu_csv.h"
#include "server/admin/menu_store.h"
#include "server/admin/pages.h"

namespace pos::server::admin {

// Writes one line per item, grouped by category in the order of categoriesOf. A category without
// items yields no line and so is absent from the file.
std::string menuCsvText(Database& db, std::int64_t shopId) {
    auto c = db.read();
    const auto cats = categoriesOf(*c, shopId);
    const auto items = itemsOf(*c, shopId);
    // The three leading bytes are the UTF-8 byte order mark, by which spreadsheets recognise the
    // encoding of the Thai text.
    std::string out = "\xEF\xBB\xBF" + csvRow(menuCsvColumns());
    for (const auto& cat : cats)
        for (const auto& it : items) {
            if (it.categoryId != cat.id) continue;
            const MenuItemInput in = itemFromDoc(it.doc);
            out += csvRow({cat.name, cat.type, in.name, in.labelname, in.desc, number(in.price), in.station, in.choice,
                           optionsText(in.options, "; "), in.spicy ? "1" : "0", in.coupon ? "1" : "0", in.picture,
                           in.more.empty() ? "" : in.groupName, groupsText(in.more)});
        }
    return out;
}

std::string csvPage(AdminSite&, Req& r) {
    std::string b = heading(r.t("Menu CSV")) + notice(r);
    b += "<div class=\"card\"><p>" + esc(r.t("Download the menu, edit it in a spreadsheet and send it back. Items are matched by category and Thai name: a known item is updated, a new one is added, and items missing from the file stay as they are. A file with any error changes nothing.")) +
         "</p><p><a href=\"/admin/menu.csv\" download>" + esc(r.t("Download menu.csv")) + "</a></p><p class=\"muted\">" +
         esc(r.t("Columns")) + ": ";
    for (const auto& c : menuCsvColumns()) b += esc(c) + " ";
    b += "</p><p class=\"muted\">" + esc(r.t("Options are written \"name = price; name = price\". station: kitchen or bar. choice: single or multiple.")) + "</p></div>";
    b += formOpen("/admin/csv", r.csrf, true, "card") +
         "<label>" + esc(r.t("CSV file")) + "<input type=\"file\" name=\"file\" accept=\".csv,text/csv\" required></label>" +
         submit(r.t("Import"), "import") + "</form>";
    return b;
}

namespace {

// "row 3, column price: ..." in the page's language (the column keeps its name in the file).
std::string rowMessage(const Req& r, std::string e) {
    // The errors are built in English, so only the Thai page needs rewriting.
    if (r.lang != Lang::th) return e;
    auto swap = [&](const std::string& from, const std::string& to) {
        // The search resumes after the inserted text, so a replacement that contained the searched
        // words could not loop forever.
        for (auto at = e.find(from); at != std::string::npos; at = e.find(from, at + to.size())) e.replace(at, from.size(), to);
    };
    // Only a leading "row " is replaced: "row 3, column price: ..." becomes "แถว 3 คอลัมน์ price:
    // ...".
    if (e.rfind("row ", 0) == 0) e.replace(0, 4, "แถว ");
    swap(", column ", " คอลัมน์ ");
    return e;
}

}  // namespace

// Works in two stages: every row is checked first, by readMenuCsv and then against the shop's
// pictures, and only then are categories and items written. Both refusals throw before the first
// write.
void csvPost(AdminSite& site, Req& r) {
    const std::string text = r.in("file");
    if (text.empty()) throw FormError(r.t("Choose a CSV file."));
    std::vector<std::string> errors;
    const auto rows = readMenuCsv(text, errors);
    if (!errors.empty()) {
        std::string msg = r.t("Nothing was changed. Mend these rows and send the file again:");
        // With 51 errors the first 50 are listed and an ellipsis stands for the rest.
        for (size_t i = 0; i < errors.size() && i < 50; ++i) msg += "\n" + rowMessage(r, errors[i]);
        if (errors.size() > 50) msg += "\n…";
        throw FormError(msg);
    }
    const std::int64_t shop = r.me().shopId;
    // Opened before the picture check, so that the check and the writes use the same transaction.
    WriteTxn t(site.db);
    auto& w = t.conn();
    // A picture name is one of the shop's stored pictures, or one its menu shows already.
    std::set<std::string> shown;
    // Items without a picture put "" in the set, which does no harm because rows with an empty
    // picture skip the check.
    for (const auto& it : itemsOf(w, shop)) shown.insert(it.doc.value("imageUrl", ""));
    for (const auto& row : rows)
        if (!row.item.picture.empty() && !shown.count(row.item.picture) && !pictureExists(w, shop, row.item.picture))
            errors.push_back("row " + std::to_string(row.row) + ", column picture: no picture of this menu has this name");
    if (!errors.empty()) {
        std::string msg = r.t("Nothing was changed. Mend these rows and send the file again:");
        for (const auto& e : errors) msg += "\n" + rowMessage(r, e);
        throw FormError(msg);
    }
    std::map<std::string, std::int64_t> catIds;
    // emplace keeps the first id when two categories share a name, so rows go to the one listed
    // first.
    for (const auto& cat : categoriesOf(w, shop)) catIds.emplace(cat.name, cat.id);
    // Carried from row to row, so that option ids continue through the whole import.
    std::int64_t nextOption = nextOptionId(w, shop);
    int added = 0, changed = 0;
    for (const auto& row : rows) {
        auto cat = catIds.find(row.category);
        if (cat == catIds.end()) {
            const std::int64_t id = addCategory(w, shop, row.category, row.categoryKind);
            audit(w, r.me(), "category added (CSV)", nullptr, Json{{"id", id}, {"name", row.category}, {"type", row.categoryKind}});
            // Entered in the map at once, so later rows of the same new category reuse it instead
            // of adding it again.
            cat = catIds.emplace(row.category, id).first;
        } else {
            // The file's type is applied even when the item itself turns out unchanged. If rows of
            // one category disagree, the last one stands.
            w.prepare("UPDATE categories SET type = ? WHERE id = ?").args(row.categoryKind, cat->second).run();
        }
        std::int64_t id = 0;
        Json before = nullptr;
        // Read again for each row, so an item added by an earlier row is found: a second row with
        // the same category and name updates it. The loop runs to the end, so among stored
        // duplicates the last is taken.
        for (const auto& it : itemsOf(w, shop))
            if (it.categoryId == cat->second && it.doc.value("name", "") == row.item.name) {
                id = it.id;
                before = it.doc;
            }
        if (!id) id = addItemRow(w, shop, cat->second);
        const Json doc = itemDoc(row.item, id, cat->second, before, nextOption);
        // The stored document is passed through the same conversion as the row and the two results
        // are compared, so a mere difference of form is no change. The trial uses a copy of the
        // counter, leaving nextOption as it was. An equal row is neither saved, logged nor
        // counted.
        if (!before.is_null()) {
            // Unchanged in what the file can say: left as stored (an old document keeps its form).
            std::int64_t spare = nextOption;
            if (doc == itemDoc(itemFromDoc(before), id, cat->second, before, spare)) continue;
        }
        saveItem(w, id, cat->second, doc);
        audit(w, r.me(), before.is_null() ? "item added (CSV)" : "item changed (CSV)", before, doc);
        ++(before.is_null() ? added : changed);
    }
    touchCatalog(w, shop);
    t.commit();
    // A 303 makes the browser fetch the page with GET, so reloading it does not send the file
    // again; done=1 brings up the notice.
    r.res.status = 303;
    r.res.set_header("Location", "/admin/csv?done=1&added=" + std::to_string(added) + "&changed=" + std::to_string(changed));
}

}  // namespace pos::server::admin
