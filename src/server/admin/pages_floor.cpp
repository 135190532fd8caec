// Areas and their tables: add, rename, order, move a table to another area, retire.

#include <algorithm>
#include <cmath>

#include "server/admin/audit.h"
#include "server/admin/pages.h"

namespace pos::server::admin {

namespace {

struct AreaRow {
    std::int64_t id;
    std::string name;
};
struct TableRow {
    std::int64_t id, areaId;
    std::string name;
    // True while an order with status 0 names this table; the page then offers no Retire button.
    bool open;
    double x, y, w, h;  // where the table stands on the area's plan, and its size
};

// The plan's bounds: a position beyond them is a typing slip, not a room.
constexpr double kPlanSide = 5000, kMinTable = 20, kMaxTable = 1000;

// The area's tables drawn where they stand, so a position typed in the list can be checked by eye.
std::string planOf(const std::vector<TableRow>& tables, std::int64_t areaId, const Req& r) {
    // The drawing starts at 0, 0 and reaches the farthest right and bottom edges plus a margin of
    // 10. Tables 140 wide at x 0 and x 200 give right = 340 and a view 350 wide.
    double right = 0, bottom = 0;
    std::string rects;
    for (const auto& t : tables) {
        if (t.areaId != areaId) continue;
        right = std::max(right, t.x + t.w);
        bottom = std::max(bottom, t.y + t.h);
        // The name is placed at the middle of the rectangle: x 200 and width 140 put it at 270.
        rects += "<g><rect x=\"" + number(t.x) + "\" y=\"" + number(t.y) + "\" width=\"" + number(t.w) +
                 "\" height=\"" + number(t.h) + "\" rx=\"8\"/><text x=\"" + number(t.x + t.w / 2) + "\" y=\"" +
                 number(t.y + t.h / 2) + "\">" + esc(t.name) + "</text></g>";
    }
    // An area without tables gets no drawing at all, rather than an empty frame.
    if (rects.empty()) return {};
    return "<svg class=\"plan\" role=\"img\" aria-label=\"" + esc(r.t("Plan of the area")) + "\" viewBox=\"0 0 " +
           number(right + 10) + " " + number(bottom + 10) + "\">" + rects + "</svg>";
}

// The id settles equal positions, so the order is the same on each read. The page and the up and
// down actions both rely on it.
std::vector<AreaRow> areasOf(Connection& c, std::int64_t shop) {
    std::vector<AreaRow> out;
    auto s = c.prepare("SELECT id, name FROM areas WHERE shop_id = ? ORDER BY position, id");
    s.args(shop);
    while (s.step()) out.push_back({s.i64(0), s.text(1)});
    return out;
}

// Positions count within an area, so rows of different areas come interleaved here; callers pick
// out one area by areaId and keep the order.
std::vector<TableRow> tablesOf(Connection& c, std::int64_t shop) {
    std::vector<TableRow> out;
    // The columns are read by number below, so their order here must match the fields of TableRow.
    // The EXISTS turns into the open flag.
    auto s = c.prepare(
        "SELECT t.id, t.area_id, t.name, CASE WHEN EXISTS(SELECT 1 FROM orders o WHERE o.shop_id = t.shop_id AND o.table_id = t.id "
        "AND o.status = 0) THEN 1 ELSE 0 END, t.x, t.y, t.w, t.h FROM shop_tables t WHERE t.shop_id = ? "
        "ORDER BY t.position, t.id");
    s.args(shop);
    while (s.step())
        out.push_back({s.i64(0), s.i64(1), s.text(2), s.i64(3) != 0, s.real(4), s.real(5), s.real(6), s.real(7)});
    return out;
}

}  // namespace

// Reads areas and tables once, then draws a card per area with its table rows and plan. The submit
// names and field names used here are what floorPost looks for, so the two must change together.
std::string floorPage(AdminSite& site, Req& r) {
    auto c = site.db.read();
    const auto areas = areasOf(*c, r.me().shopId);
    const auto tables = tablesOf(*c, r.me().shopId);
    // The id is the value sent back as area_id; the name is only the label.
    Choices areaChoices;
    for (const auto& a : areas) areaChoices.emplace_back(std::to_string(a.id), a.name);

    std::string b = heading(r.t("Floor")) + notice(r);
    b += formOpen("/admin/floor", r.csrf, false, "card") + field(r.t("New area"), "name", "", "text", "required") +
         submit(r.t("Add area"), "add_area") + "</form>";
    // A table must belong to an area, so its form appears once there is one to choose.
    if (!areas.empty()) {
        b += formOpen("/admin/floor", r.csrf, false, "card") + choice(r.t("Area"), "area_id", areaChoices, "") +
             field(r.t("New table"), "name", "", "text", "required") + submit(r.t("Add table"), "add_table") + "</form>";
    }
    for (size_t ai = 0; ai < areas.size(); ++ai) {
        const auto& a = areas[ai];
        const std::string aid = std::to_string(a.id);
        // The rename form is closed before the action buttons, which carry the area's id
        // themselves.
        b += "<section class=\"card\"><div class=\"row-form\">" + formOpen("/admin/floor", r.csrf, false, "row-form") +
             hidden("id", aid) + "<input type=\"text\" name=\"name\" aria-label=\"" + esc(r.t("Area name")) +
             "\" value=\"" + esc(a.name) + "\" required>" + submit(r.t("Rename"), "rename_area", "plain") + "</form>";
        b += actionButton("/admin/floor", r.csrf, "↑", "area_up", {{"id", aid}}, "plain");
        b += actionButton("/admin/floor", r.csrf, "↓", "area_down", {{"id", aid}}, "plain");
        b += actionButton("/admin/floor", r.csrf, r.t("Delete area"), "delete_area", {{"id", aid}}, "danger");
        b += "</div><table class=\"list\"><thead><tr><th>" + esc(r.t("Table")) + "</th><th>" + esc(r.t("Order")) +
             "</th><th></th></tr></thead><tbody>";
        int count = 0;
        for (const auto& t : tables) {
            if (t.areaId != a.id) continue;
            ++count;
            const std::string tid = std::to_string(t.id);
            b += "<tr><td>" + formOpen("/admin/floor", r.csrf, false, "row-form") + hidden("id", tid) +
                 "<input type=\"text\" name=\"name\" aria-label=\"" + esc(r.t("Table name")) + "\" value=\"" +
                 esc(t.name) + "\" required><select name=\"area_id\" aria-label=\"" + esc(r.t("Area")) + "\">";
            // The table's own area is preselected, so saving without touching the list keeps it
            // there; choosing another moves it.
            for (const auto& o : areas)
                b += "<option value=\"" + std::to_string(o.id) + "\"" + (o.id == a.id ? " selected" : "") + ">" +
                     esc(o.name) + "</option>";
            b += "</select><span class=\"place\">";
            // The first of each pair is the field name that save_table reads. The labels follow
            // the same order, as both arrays are walked with one index.
            const std::pair<const char*, double> place[] = {{"x", t.x}, {"y", t.y}, {"w", t.w}, {"h", t.h}};
            static const char* const labels[] = {"Left", "Top", "Width", "Height"};
            for (size_t i = 0; i < 4; ++i)
                b += "<label>" + esc(r.t(labels[i])) + "<input type=\"text\" inputmode=\"decimal\" name=\"" +
                     place[i].first + "\" value=\"" + number(place[i].second) + "\" size=\"4\"></label>";
            b += "</span>" + submit(r.t("Save"), "save_table", "plain") + "</form></td><td class=\"actions\">" +
                 actionButton("/admin/floor", r.csrf, "↑", "table_up", {{"id", tid}}, "plain") +
                 actionButton("/admin/floor", r.csrf, "↓", "table_down", {{"id", tid}}, "plain") + "</td><td class=\"actions\">" +
                 (t.open ? "<span class=\"muted\">" + esc(r.t("Open bill")) + "</span>"
                         : actionButton("/admin/floor", r.csrf, r.t("Retire"), "retire_table", {{"id", tid}}, "danger")) +
                 "</td></tr>";
        }
        b += "</tbody></table>" + planOf(tables, a.id, r);
        if (!count) b += "<p class=\"muted\">" + esc(r.t("No tables in this area yet.")) + "</p>";
        b += "</section>";
    }
    return b;
}

// Each branch checks its input, writes, and records an audit entry; the common end touches the
// catalog and commits. A refusal throws FormError before reaching the commit.
void floorPost(AdminSite& site, Req& r) {
    const std::string op = r.in("op");
    const std::int64_t shop = r.me().shopId;
    // Opened before any check, so an ownership or open bill check runs in the same transaction as
    // the write that depends on it.
    WriteTxn t(site.db);
    auto& w = t.conn();
    if (op == "add_area") {
        const std::string name = r.text("name", 100, true);
        std::int64_t pos = 0;
        {
            // One past the highest position: with no areas the -1 gives 0, and positions 0, 1, 4
            // give 5. Gaps left by deleted areas do not matter.
            auto s = w.prepare("SELECT COALESCE(MAX(position), -1) + 1 FROM areas WHERE shop_id = ?");
            s.args(shop);
            if (s.step()) pos = s.i64(0);
        }
        w.prepare("INSERT INTO areas(shop_id, name, position) VALUES(?, ?, ?)").args(shop, name, pos).run();
        // The id is taken while the area is the latest insert: the argument is evaluated before
        // audit runs.
        audit(w, r.me(), "area added", nullptr, Json{{"id", w.lastId()}, {"name", name}});
    } else if (op == "rename_area") {
        const std::int64_t id = ownedId(w, r, "id", "SELECT 1 FROM areas WHERE id = ? AND shop_id = ?");
        const std::string name = r.text("name", 100, true);
        // The old name must be read before the update, for the audit entry.
        std::string old;
        {
            auto s = w.prepare("SELECT name FROM areas WHERE id = ?");
            s.args(id);
            if (s.step()) old = s.text(0);
        }
        w.prepare("UPDATE areas SET name = ? WHERE id = ?").args(name, id).run();
        audit(w, r.me(), "area renamed", Json{{"id", id}, {"name", old}}, Json{{"id", id}, {"name", name}});
    } else if (op == "area_up" || op == "area_down") {
        const std::int64_t id = ownedId(w, r, "id", "SELECT 1 FROM areas WHERE id = ? AND shop_id = ?");
        std::vector<std::int64_t> ids;
        for (const auto& a : areasOf(w, shop)) ids.push_back(a.id);
        // Every area is renumbered from 0, which also removes gaps and ties. For ids 5, 7, 9,
        // moving 7 up gives 7, 5, 9 with positions 0, 1, 2; moving 5 up leaves the order alone.
        reorder(ids, id, op == "area_up", [&](std::int64_t i, std::int64_t p) {
            w.prepare("UPDATE areas SET position = ? WHERE id = ?").args(p, i).run();
        });
        audit(w, r.me(), "area moved", nullptr, Json{{"id", id}, {"direction", op == "area_up" ? "up" : "down"}});
    } else if (op == "delete_area") {
        const std::int64_t id = ownedId(w, r, "id", "SELECT 1 FROM areas WHERE id = ? AND shop_id = ?");
        {
            // Tables are shown only under their area, so deleting an area that still has some
            // would make them vanish from the page.
            auto s = w.prepare("SELECT 1 FROM shop_tables WHERE area_id = ? LIMIT 1");
            s.args(id);
            if (s.step()) throw FormError(r.t("Move or retire the area's tables first."));
        }
        std::string old;
        {
            auto s = w.prepare("SELECT name FROM areas WHERE id = ?");
            s.args(id);
            if (s.step()) old = s.text(0);
        }
        w.prepare("DELETE FROM areas WHERE id = ?").args(id).run();
        audit(w, r.me(), "area deleted", Json{{"id", id}, {"name", old}}, nullptr);
    } else if (op == "add_table") {
        // The area id comes from the form, so it is checked to be the shop's own before a table is
        // put in it.
        const std::int64_t area = ownedId(w, r, "area_id", "SELECT 1 FROM areas WHERE id = ? AND shop_id = ?");
        const std::string name = r.text("name", 100, true);
        // The new table goes last in its area: the maximum is taken per area, not per shop. The
        // insert below starts it at 0, 0 with height 120 and width 140; its column list names h
        // before w.
        std::int64_t pos = 0;
        {
            auto s = w.prepare("SELECT COALESCE(MAX(position), -1) + 1 FROM shop_tables WHERE shop_id = ? AND area_id = ?");
            s.args(shop, area);
            if (s.step()) pos = s.i64(0);
        }
        // Table id 1 is the client's quick bill: a real table with that id would share its orders.
        w.prepare(
             "INSERT INTO shop_tables(id, shop_id, area_id, name, x, y, h, w, position) "
             "VALUES((SELECT MAX(2, IFNULL(MAX(id), 0) + 1) FROM shop_tables), ?, ?, ?, 0, 0, 120, 140, ?)",
             "INSERT INTO shop_tables(id, shop_id, area_id, name, x, y, h, w, position) "
             "VALUES((SELECT GREATEST(2, COALESCE(MAX(id), 0) + 1) FROM shop_tables), ?, ?, ?, 0, 0, 120, 140, ?)")
            .args(shop, area, name, pos)
            .run();
        // The insert takes one more than the highest table id of all shops, so the shop's highest
        // id is now the new row. If 41 was the highest anywhere, this finds 42; in an empty table
        // it finds 2.
        std::int64_t id = 0;
        {
            auto s = w.prepare("SELECT MAX(id) FROM shop_tables WHERE shop_id = ?");
            s.args(shop);
            if (s.step()) id = s.i64(0);
        }
        audit(w, r.me(), "table added", nullptr, Json{{"id", id}, {"areaId", area}, {"name", name}});
    } else if (op == "save_table") {
        const std::int64_t id = ownedId(w, r, "id", "SELECT 1 FROM shop_tables WHERE id = ? AND shop_id = ?");
        // Checked as well as the table, since the form may name a different area from the one the
        // table stands in.
        const std::int64_t area = ownedId(w, r, "area_id", "SELECT 1 FROM areas WHERE id = ? AND shop_id = ?");
        const std::string name = r.text("name", 100, true);
        // Serves three purposes: the values for omitted place fields, the test for a changed area,
        // and the audit entry. It must therefore be read before the update.
        Json before;
        {
            auto s = w.prepare("SELECT area_id, name, x, y, w, h FROM shop_tables WHERE id = ?");
            s.args(id);
            if (s.step())
                before = Json{{"id", id}, {"areaId", s.i64(0)}, {"name", s.text(1)}, {"x", s.real(2)},
                              {"y", s.real(3)},  {"w", s.real(4)},      {"h", s.real(5)}};
        }
        // A form without the place (an older page) keeps it.
        auto place = [&](const char* key, double min, double max) {
            // An empty field returns the stored number as it is, without the range or the rounding
            // that typed values go through.
            if (r.in(key).empty()) return before.value(key, 0.0);
            // Rounds to one decimal: 12.34 becomes 123.4, then 123, then 12.3.
            return std::round(r.decimal(key, min, max) * 10) / 10;
        };
        // Left and top may run from 0 to 5000, width and height from 20 to 1000. The sizes are
        // called tw and th because w is already the connection.
        const double x = place("x", 0, kPlanSide), y = place("y", 0, kPlanSide);
        const double tw = place("w", kMinTable, kMaxTable), th = place("h", kMinTable, kMaxTable);
        // Only a change of area is held back by an open bill; renaming or placing the table within
        // its area goes through.
        if (before["areaId"] != area) {
            // A bill's area is fixed when it opens; moving its table meanwhile would split the floor's view of it.
            auto s = w.prepare("SELECT 1 FROM orders WHERE shop_id = ? AND table_id = ? AND status = 0 LIMIT 1");
            s.args(shop, id);
            if (s.step()) throw FormError(r.t("This table has an open bill; move it once the bill is closed."));
        }
        w.prepare("UPDATE shop_tables SET name = ?, area_id = ?, x = ?, y = ?, w = ?, h = ? WHERE id = ?")
            .args(name, area, x, y, tw, th, id)
            .run();
        // before still holds the old area, so the test works after the update too.
        if (before["areaId"] != area) {
            // Moved: it goes to the end of its new area.
            auto s = w.prepare(
                "SELECT COALESCE(MAX(position), -1) + 1 FROM shop_tables WHERE shop_id = ? AND area_id = ? AND id <> ?");
            // The table is already in its new area with its old position, so it must be left out
            // of the maximum. With 0 and 1 taken there and an old position of 7, it gets 2 and not
            // 8.
            s.args(shop, area, id);
            const std::int64_t pos = s.step() ? s.i64(0) : 0;
            w.prepare("UPDATE shop_tables SET position = ? WHERE id = ?").args(pos, id).run();
        }
        audit(w, r.me(), "table changed", before,
              Json{{"id", id}, {"areaId", area}, {"name", name}, {"x", x}, {"y", y}, {"w", tw}, {"h", th}});
    } else if (op == "table_up" || op == "table_down") {
        const std::int64_t id = ownedId(w, r, "id", "SELECT 1 FROM shop_tables WHERE id = ? AND shop_id = ?");
        std::int64_t area = 0;
        // ownedId has shown that the table is among the shop's, so the loop finds its area.
        for (const auto& tr : tablesOf(w, shop))
            if (tr.id == id) area = tr.areaId;
        // Only tables of the same area are reordered, in the order the page shows them, so one
        // step up passes the neighbour seen above it.
        std::vector<std::int64_t> ids;
        for (const auto& tr : tablesOf(w, shop))
            if (tr.areaId == area) ids.push_back(tr.id);
        reorder(ids, id, op == "table_up", [&](std::int64_t i, std::int64_t p) {
            w.prepare("UPDATE shop_tables SET position = ? WHERE id = ?").args(p, i).run();
        });
        audit(w, r.me(), "table moved", nullptr, Json{{"id", id}, {"direction", op == "table_up" ? "up" : "down"}});
    } else if (op == "retire_table") {
        const std::int64_t id = ownedId(w, r, "id", "SELECT 1 FROM shop_tables WHERE id = ? AND shop_id = ?");
        {
            // An order refers to its table by id, so deleting the row now would leave an open bill
            // pointing at no table.
            auto s = w.prepare("SELECT 1 FROM orders WHERE shop_id = ? AND table_id = ? AND status = 0 LIMIT 1");
            s.args(shop, id);
            if (s.step()) throw FormError(r.t("This table has an open bill; it can be retired once the bill is closed."));
        }
        // Stays null until the row is read, which must happen before the delete.
        Json before;
        {
            auto s = w.prepare("SELECT area_id, name FROM shop_tables WHERE id = ?");
            s.args(id);
            if (s.step()) before = Json{{"id", id}, {"areaId", s.i64(0)}, {"name", s.text(1)}};
        }
        // Retiring deletes the row outright; afterwards the audit entry holds its area and name.
        w.prepare("DELETE FROM shop_tables WHERE id = ?").args(id).run();
        audit(w, r.me(), "table retired", before, nullptr);
    } else {
        // Thrown before the commit, so an unknown op changes nothing on the floor.
        throw FormError(r.t("Unknown action."));
    }
    // Reached by every accepted action, and inside the transaction, so it is committed together
    // with the change.
    touchCatalog(w, shop);
    t.commit();
}

}  // namespace pos::server::admin
