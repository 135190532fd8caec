// Short lists of the shop: coupons, payment methods, remove reasons.

#include "server/admin/audit.h"
#include "server/admin/pages.h"

namespace pos::server::admin {

namespace {

// The row id is kept beside the document, because the documents written here do not contain it.
struct DocRow {
    std::int64_t id;
    Json doc;
};

// Ordered by id, so new coupons appear at the end. Used for the list, for the duplicate code check
// and for finding the document to log on delete.
std::vector<DocRow> couponRows(Connection& c, std::int64_t shop) {
    std::vector<DocRow> out;
    auto s = c.prepare("SELECT id, doc FROM coupons WHERE shop_id = ? ORDER BY id");
    s.args(shop);
    while (s.step()) out.push_back({s.i64(0), jr::parse(s.text(1))});
    return out;
}

std::vector<DocRow> methodRows(Connection& c, std::int64_t shop) {
    std::vector<DocRow> out;
    auto s = c.prepare("SELECT id, doc FROM payment_methods WHERE shop_id = ? ORDER BY id");
    s.args(shop);
    while (s.step()) out.push_back({s.i64(0), jr::parse(s.text(1))});
    return out;
}

// Escapes both the text and the column title, so callers pass plain text. The title must be a key
// that r.t can translate, not an already translated word.
std::string cell(const Req& r, const char* key, const std::string& text) {
    return "<td data-k=\"" + esc(r.t(key)) + "\">" + esc(text) + "</td>";
}

// Leaves the table and its body open: the caller adds the rows and then "</tbody></table>".
std::string head(const Req& r, std::initializer_list<const char*> cols) {
    std::string s = "<table class=\"list\"><thead><tr>";
    // An empty title, used above the buttons, is not sent through translation.
    for (const char* c : cols) s += "<th>" + esc(*c ? r.t(c) : "") + "</th>";
    return s + "</tr></thead><tbody>";
}

// Returns null when no row has the id, which the audit entry then shows as nothing before.
Json docOf(const std::vector<DocRow>& rows, std::int64_t id) {
    for (const auto& row : rows)
        if (row.id == id) return row.doc;
    return nullptr;
}

}  // namespace

std::string couponsPage(AdminSite& site, Req& r) {
    auto c = site.db.read();
    std::string b = heading(r.t("Coupons")) + notice(r);
    // After a refusal the typed values are filled in again so the user can mend them; otherwise
    // the fields start empty.
    b += formOpen("/admin/coupons", r.csrf, false, "card") + field(r.t("Name"), "name", r.error.empty() ? "" : r.in("name"), "text", "required") +
         field(r.t("Code"), "code", r.error.empty() ? "" : r.in("code"), "text", "required") +
         field(r.t("Value"), "value", r.error.empty() ? "" : r.in("value"), "text", "inputmode=\"decimal\" required") +
         choice(r.t("Discount"), "distype", {{"0", r.t("Baht off")}, {"1", r.t("Percent off")}}, r.in("distype")) +
         submit(r.t("Add coupon"), "add") + "</form>";
    b += head(r, {"Name", "Code", "Value", "Discount", ""});
    for (const auto& row : couponRows(*c, r.me().shopId)) {
        // Missing keys fall back to "" or 0, so an incomplete document still gets a row. A distype
        // of 0 is shown as baht, anything else as percent.
        const Json& d = row.doc;
        b += "<tr>" + cell(r, "Name", d.value("name", "")) + cell(r, "Code", d.value("code", "")) +
             cell(r, "Value", number(d.value("value", 0.0))) +
             cell(r, "Discount", d.value("distype", 0) == 0 ? r.t("Baht off") : r.t("Percent off")) + "<td class=\"actions\">" +
             actionButton("/admin/coupons", r.csrf, r.t("Delete"), "delete", {{"id", std::to_string(row.id)}}, "danger") +
             "</td></tr>";
    }
    return b + "</tbody></table>";
}

// Adds or deletes one coupon within a single write transaction. Both branches end in touchCatalog
// and the commit; a FormError leaves before either.
void couponsPost(AdminSite& site, Req& r) {
    WriteTxn t(site.db);
    auto& w = t.conn();
    const std::int64_t shop = r.me().shopId;
    if (r.in("op") == "add") {
        const std::string name = r.text("name", 100, true), code = r.text("code", 40, true);
        // Anything but "1" counts as baht off, so a missing choice does too. It has to be known
        // before the value, whose limit depends on it.
        const bool percent = r.in("distype") == "1";
        // The upper limit is 100 for percent and 1,000,000 for baht, so 150 is within range only
        // as an amount in baht.
        const double value = r.decimal("value", 0, percent ? 100 : 1'000'000);
        // Codes are compared exactly within the shop: "SAVE10" and "save10" count as two codes.
        // Checking inside the transaction ties the answer to the insert that follows.
        for (const auto& row : couponRows(w, shop))
            if (row.doc.value("code", "") == code) throw FormError(r.t("A coupon with this code exists already."));
        const Json doc = {{"name", name}, {"code", code}, {"value", value}, {"distype", percent ? 1 : 0}};
        w.prepare("INSERT INTO coupons(shop_id, doc) VALUES(?, ?)").args(shop, doc.dump()).run();
        audit(w, r.me(), "coupon added", nullptr, doc);
    } else if (r.in("op") == "delete") {
        const std::int64_t id = ownedId(w, r, "id", "SELECT 1 FROM coupons WHERE id = ? AND shop_id = ?");
        // Fetched before the delete, because the audit entry needs the whole document.
        const Json before = docOf(couponRows(w, shop), id);
        w.prepare("DELETE FROM coupons WHERE id = ?").args(id).run();
        audit(w, r.me(), "coupon deleted", before, nullptr);
    } else {
        throw FormError(r.t("Unknown action."));
    }
    touchCatalog(w, shop);
    t.commit();
}

std::string paymentsPage(AdminSite& site, Req& r) {
    auto c = site.db.read();
    // The first of each pair is the key stored in the document, the second the text shown.
    // paymentsPost accepts these same keys, so a new gateway must be added in both places.
    const Choices gateways = {{"", r.t("None (counted by hand)")},
                              {"scb_prompt_pay", r.t("PromptPay QR through the bank")},
                              {"qvl_wallet_qr", r.t("Wallet QR")}};
    std::string b = heading(r.t("Payment methods")) + notice(r);
    b += formOpen("/admin/payments", r.csrf, false, "card") + field(r.t("Name shown"), "name", "", "text", "required") +
         field(r.t("Method key"), "method", "", "text", "required") + choice(r.t("Gateway"), "gateway", gateways, "") +
         check(r.t("Amount typed on a keypad"), "keypad", false) + submit(r.t("Add method"), "add") + "</form>";
    b += head(r, {"Name shown", "Method key", "Gateway", "Keypad", ""});
    for (const auto& row : methodRows(*c, r.me().shopId)) {
        const Json& d = row.doc;
        // A known key is replaced by its label; a key not in the list is shown as stored.
        std::string gw = d.value("gateway", "");
        for (const auto& [v, l] : gateways)
            if (v == gw) gw = l;
        b += "<tr>" + cell(r, "Name shown", d.value("name", "")) + cell(r, "Method key", d.value("method", "")) +
             cell(r, "Gateway", gw) + cell(r, "Keypad", d.value("keypadEnable", 0) ? r.t("yes") : r.t("no")) +
             "<td class=\"actions\">" +
             actionButton("/admin/payments", r.csrf, r.t("Delete"), "delete", {{"id", std::to_string(row.id)}}, "danger") +
             "</td></tr>";
    }
    return b + "</tbody></table>";
}

void paymentsPost(AdminSite& site, Req& r) {
    WriteTxn t(site.db);
    auto& w = t.conn();
    const std::int64_t shop = r.me().shopId;
    if (r.in("op") == "add") {
        const std::string name = r.text("name", 100, true), method = r.text("method", 40, true);
        // Read without the required check, because an empty gateway is a valid choice: the method
        // is counted by hand.
        const std::string gateway = r.in("gateway");
        // The list on the page does not bind what is posted, so the key is checked again before it
        // is stored.
        if (gateway != "" && gateway != "scb_prompt_pay" && gateway != "qvl_wallet_qr")
            throw FormError(r.t("Choose a gateway from the list."));
        // The form has no field for deliveryMethod; each method added here gets the same value.
        // The keypad box is stored as 1 or 0, which the page reads back as a number.
        const Json doc = {{"method", method}, {"deliveryMethod", 3}, {"name", name}, {"gateway", gateway},
                          {"keypadEnable", r.on("keypad") ? 1 : 0}};
        w.prepare("INSERT INTO payment_methods(shop_id, doc) VALUES(?, ?)").args(shop, doc.dump()).run();
        audit(w, r.me(), "payment method added", nullptr, doc);
    } else if (r.in("op") == "delete") {
        const std::int64_t id = ownedId(w, r, "id", "SELECT 1 FROM payment_methods WHERE id = ? AND shop_id = ?");
        // Read first, since the document is gone after the delete.
        const Json before = docOf(methodRows(w, shop), id);
        w.prepare("DELETE FROM payment_methods WHERE id = ?").args(id).run();
        audit(w, r.me(), "payment method deleted", before, nullptr);
    } else {
        throw FormError(r.t("Unknown action."));
    }
    touchCatalog(w, shop);
    t.commit();
}

std::string reasonsPage(AdminSite& site, Req& r) {
    auto c = site.db.read();
    std::string b = heading(r.t("Remove reasons")) + notice(r);
    b += formOpen("/admin/reasons", r.csrf, false, "card") +
         choice(r.t("For"), "kind", {{"order", r.t("Removing a whole bill")}, {"item", r.t("Removing an item")}}, "order") +
         field(r.t("Reason"), "reason", "", "text", "required") + submit(r.t("Add reason"), "add") + "</form>";
    b += head(r, {"For", "Reason", ""});
    // Sorting by kind first keeps the two groups together: "item" reasons come before "order"
    // ones, each in the order of their ids.
    auto s = c->prepare("SELECT id, kind, reason FROM reasons WHERE shop_id = ? ORDER BY kind, id");
    s.args(r.me().shopId);
    // Rows are written out as they are read, without a list in between, so the connection must
    // stay open until the loop ends.
    while (s.step())
        b += "<tr>" + cell(r, "For", s.text(1) == "order" ? r.t("Removing a whole bill") : r.t("Removing an item")) +
             cell(r, "Reason", s.text(2)) + "<td class=\"actions\">" +
             actionButton("/admin/reasons", r.csrf, r.t("Delete"), "delete", {{"id", std::to_string(s.i64(0))}}, "danger") +
             "</td></tr>";
    return b + "</tbody></table>";
}

// Works like the coupon and payment handlers, but a reason is kept in plain columns, so there is
// no document to build or parse.
void reasonsPost(AdminSite& site, Req& r) {
    WriteTxn t(site.db);
    auto& w = t.conn();
    const std::int64_t shop = r.me().shopId;
    if (r.in("op") == "add") {
        // Anything but "item" is stored as "order", the choice the form starts with, so only these
        // two kinds are written.
        const std::string kind = r.in("kind") == "item" ? "item" : "order", reason = r.text("reason", 200, true);
        w.prepare("INSERT INTO reasons(shop_id, kind, reason) VALUES(?, ?, ?)").args(shop, kind, reason).run();
        audit(w, r.me(), "remove reason added", nullptr, Json{{"kind", kind}, {"reason", reason}});
    } else if (r.in("op") == "delete") {
        const std::int64_t id = ownedId(w, r, "id", "SELECT 1 FROM reasons WHERE id = ? AND shop_id = ?");
        // Filled before the delete, so the log can still tell which reason was removed.
        Json before;
        {
            auto s = w.prepare("SELECT kind, reason FROM reasons WHERE id = ?");
            s.args(id);
            if (s.step()) before = Json{{"kind", s.text(0)}, {"reason", s.text(1)}};
        }
        w.prepare("DELETE FROM reasons WHERE id = ?").args(id).run();
        audit(w, r.me(), "remove reason deleted", before, nullptr);
    } else {
        // Leaves before touchCatalog and the commit, so an unknown op stores nothing.
        throw FormError(r.t("Unknown action."));
    }
    touchCatalog(w, shop);
    t.commit();
}

}  // namespace pos::server::admin
