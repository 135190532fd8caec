// The shop's profile and settings, its devices, and the change log.

#include <ctime>
#include <optional>

#include "core/promptpay.h"
#include "server/admin/audit.h"
#include "server/admin/audit_view.h"
#include "server/admin/pages.h"
#include "server/limits.h"

namespace pos::server::admin {

namespace {

// Gives a form field its text from a stored value. A missing key, or a doc that is not an object,
// gives "", so a shop without the setting shows an empty field. Floating-point values go through
// number(), strings come back as they are, and anything else goes through jr::asText.
std::string docText(const Json& doc, const char* key) {
    const Json* v = doc.is_object() ? jr::field(doc, key) : nullptr;
    if (!v) return {};
    if (v->is_number_float()) return number(v->get<double>());
    return v->is_string() ? v->get<std::string>() : jr::asText(*v);
}

// True for an empty string as well, since nothing in it fails the test. The callers therefore
// check the length too.
bool allDigits(const std::string& s) {
    return s.find_first_not_of("0123456789") == s.npos;
}

}  // namespace

// Shows the shop's document as one form, which shopPost reads back. Top-level keys come through v
// and those under "setting" through sv.
std::string shopPage(AdminSite& site, Req& r) {
    Json doc;
    {
        // The block gives the read connection back as soon as the document is copied, before the
        // page is built.
        auto c = site.db.read();
        doc = readShopDoc(*c, r.me().shopId);
    }
    const Json set = doc.value("setting", Json::object());
    // Without an error both helpers read the stored document; after a refused save they return
    // what was posted, so the user's entries stay in the form. This works only while the field
    // name equals the key in the document. Where the two differ, as with "office" and "branch_no",
    // the choice is written out by hand.
    auto v = [&](const char* key) { return r.error.empty() ? docText(doc, key) : r.in(key); };
    auto sv = [&](const char* key) { return r.error.empty() ? docText(set, key) : r.in(key); };
    const std::string branch = docText(doc, "branch");
    // One stored key feeds two fields. A missing branch or "00000" shows as head office with a
    // blank number, while "00003" shows as a branch with that number filled in.
    const bool head = branch.empty() || branch == "00000";

    std::string b = heading(r.t("Shop profile")) + notice(r);
    b += formOpen("/admin/shop", r.csrf, false, "card");
    b += "<h2 class=\"wide\">" + esc(r.t("Names and address")) + "</h2>";
    b += field(r.t("Trade name (Thai)"), "name", v("name"), "text", "required");
    b += field(r.t("Trade name (English)"), "name_en", v("name_en"));
    b += field(r.t("Registered name (Thai)"), "legal_name", v("legal_name"));
    b += field(r.t("Registered name (English)"), "legal_name_en", v("legal_name_en"));
    b += area(r.t("Address"), "address", v("address"), 2);
    b += area(r.t("Registered address"), "legal_address", v("legal_address"), 2);
    b += field(r.t("Phone"), "phone", v("phone"), "text");
    b += field(r.t("Tax id (13 digits)"), "taxId", v("taxId"), "text", "inputmode=\"numeric\" maxlength=\"13\"");
    b += choice(r.t("Head office or branch"), "office",
                {{"head", r.t("Head office")}, {"branch", r.t("Branch")}},
                r.error.empty() ? (head ? "head" : "branch") : r.in("office"));
    b += field(r.t("Branch number (5 digits)"), "branch_no", r.error.empty() ? (head ? "" : branch) : r.in("branch_no"),
               "text", "inputmode=\"numeric\" maxlength=\"5\"");
    b += "<h2 class=\"wide\">" + esc(r.t("Tax and charges")) + "</h2>";
    b += choice(r.t("Prices and VAT"), "vat_exclude",
                {{"0", r.t("Prices include VAT")}, {"1", r.t("VAT is added to prices")}}, sv("vat_exclude"));
    b += field(r.t("VAT rate (%)"), "vat", sv("vat"), "text", "inputmode=\"decimal\"");
    // An unticked box sends nothing, so after an error its state comes from r.on rather than from
    // a posted text. The stored value is the integer 1 or 0, compared here as text.
    b += check(r.t("Service charge"), "services_charge_enable",
               r.error.empty() ? docText(set, "services_charge_enable") == "1" : r.on("services_charge_enable"));
    b += field(r.t("Service charge rate (%)"), "services_charge", sv("services_charge"), "text", "inputmode=\"decimal\"");
    b += check(r.t("A cash shift must be open to sell"), "force_cash_shift",
               r.error.empty() ? docText(set, "force_cash_shift") == "1" : r.on("force_cash_shift"));
    b += choice(r.t("Sales report and cash drawer for"), "report_lv",
                {{"0", r.t("Owners only")}, {"1", r.t("Owners and managers")}, {"2", r.t("Owners, managers and cashiers")}},
                sv("report_lv"));
    b += field(r.t("PromptPay id (phone or tax id)"), "promptpay_id", v("promptpay_id"), "text", "inputmode=\"numeric\"");
    b += "<h2 class=\"wide\">" + esc(r.t("Sign-ins")) + "</h2>";
    const std::string days = docText(set, "session_days");
    // A shop that has not set its own period sees the default from limits, and saving the form
    // then stores that number as the shop's own.
    b += field(r.t("Days a device stays signed in unused (1 to 365)"), "session_days",
               r.error.empty() ? (days.empty() ? std::to_string(limits::kSessionDays) : days) : r.in("session_days"),
               "number", "inputmode=\"numeric\" min=\"1\" max=\"365\"");
    b += "<h2 class=\"wide\">" + esc(r.t("Receipt")) + "</h2>";
    b += area(r.t("Receipt header lines"), "receipt_header", v("receipt_header"), 3);
    b += area(r.t("Receipt footer lines"), "receipt_footer", v("receipt_footer"), 3);
    b += submit(r.t("Save"), "save") + "</form>";
    return b;
}

// Checks the form and merges it into the shop's document. Most checks run before the write
// transaction opens, so a refused form usually holds no write lock. The document is read inside
// the transaction, so the merge starts from the state that the save replaces.
void shopPost(AdminSite& site, Req& r) {
    Json after;
    const std::string name = r.text("name", 200, true), taxId = r.text("taxId", 13);
    // The tax id may be left empty, but if given it must be exactly 13 digits. The 13 passed to
    // r.text concerns only the upper end, so the length is compared here as well.
    if (!taxId.empty() && (taxId.size() != 13 || !allDigits(taxId)))
        throw FormError(r.t("The tax id has 13 digits."));
    // "00000" is the value stored for the head office, and any "office" other than "branch" ends
    // up with it. A branch may not use it, or shopPage would show that branch as the head office.
    // "3" is refused for its length; "00003" passes.
    std::string branch = "00000";
    if (r.in("office") == "branch") {
        branch = r.text("branch_no", 5);
        if (branch.size() != 5 || !allDigits(branch) || branch == "00000")
            throw FormError(r.t("A branch number has 5 digits (00001 and up)."));
    }
    const double vat = r.decimal("vat", 0, 30), service = r.decimal("services_charge", 0, 30);
    // Besides limiting the choice, this check guarantees that std::stoi further down gets a number
    // it can convert.
    const std::string reportLv = r.in("report_lv");
    if (reportLv != "0" && reportLv != "1" && reportLv != "2") throw FormError(r.t("Choose who sees the report."));
    // Sessions unused this long end (a form without the field keeps the shop's period).
    std::optional<std::int64_t> sessionDays;
    if (!r.in("session_days").empty()) {
        sessionDays = r.integer("session_days");
        if (*sessionDays < 1 || *sessionDays > limits::kMaxSessionDays)
            throw FormError(r.t("A device stays signed in 1 to 365 days."));
    }
    const std::string promptPay = r.text("promptpay_id", 20);
    // The QR payload is worked out from the id at each save, and stays empty when there is no id.
    // Clearing the id therefore clears the stored payload too. A failure to build it is how an
    // invalid id is noticed.
    std::string qr;
    if (!promptPay.empty()) {
        try {
            qr = promptPayPayload(promptPay);
        } catch (const Error&) {
            throw FormError(r.t("A PromptPay id is a phone number (10 digits) or a tax id (13 digits)."));
        }
    }
    WriteTxn t(site.db);
    const Json before = readShopDoc(t.conn(), r.me().shopId);
    // Starting from a full copy keeps the keys that this form does not know about. Building a new
    // document from the fields would lose them.
    after = before;
    after["name"] = name;
    for (const char* key : {"name_en", "legal_name", "legal_name_en"}) after[key] = r.text(key, 200);
    for (const char* key : {"address", "legal_address"}) after[key] = r.text(key, 500);
    after["phone"] = r.text("phone", 40);
    after["taxId"] = taxId;
    after["branch"] = branch;
    after["promptpay_id"] = promptPay;
    after["receipt_header"] = r.text("receipt_header", 1000);
    after["receipt_footer"] = r.text("receipt_footer", 1000);
    // value() returns a copy, so changes to it reach the document only through the assignment back
    // to "setting" below. The copy also carries over the settings that have no field here.
    Json set = after.value("setting", Json::object());
    // Switches are stored as the integers 1 and 0, the form in which shopPage compares them.
    // Anything posted other than "1" counts as prices that include VAT.
    set["vat_exclude"] = r.in("vat_exclude") == "1" ? 1 : 0;
    set["vat"] = vat;
    set["services_charge_enable"] = r.on("services_charge_enable") ? 1 : 0;
    set["services_charge"] = service;
    set["force_cash_shift"] = r.on("force_cash_shift") ? 1 : 0;
    set["report_lv"] = std::stoi(reportLv);
    set["static_qr_data"] = qr;
    // With no posted value the key is left untouched, so a shop without its own period stays on
    // the default.
    if (sessionDays) set["session_days"] = *sessionDays;
    after["setting"] = set;
    // The document, the catalog mark and the audit entry share one transaction, so a failure in
    // any of them leaves none of the three committed.
    writeShopDoc(t.conn(), r.me().shopId, after);
    touchCatalog(t.conn(), r.me().shopId);
    audit(t.conn(), r.me(), "shop profile", before, after);
    t.commit();
}

// Lists the tills of the shop, each row with its own small form for the registration number. The
// rows come from pos_ids, so a till cannot be added here, only given a number.
std::string devicesPage(AdminSite& site, Req& r) {
    std::string b = heading(r.t("Devices")) + notice(r);
    b += "<p class=\"muted\">" +
         esc(r.t("A till appears here once a manager has signed in on it. Enter the POS registration number the Revenue Department gave it.")) +
         "</p>";
    auto c = site.db.read();
    // The LEFT JOIN keeps tills that have no number yet, and COALESCE turns their missing number
    // into an empty field. Joining on shop and serial together keeps a number from another shop
    // out of the list.
    auto s = c->prepare(
        "SELECT p.pos_id, p.serial, COALESCE(d.rd_number, '') FROM pos_ids p LEFT JOIN device_numbers d "
        "ON d.shop_id = p.shop_id AND d.serial = p.serial WHERE p.shop_id = ? ORDER BY p.pos_id");
    s.args(r.me().shopId);
    b += "<table class=\"list\"><thead><tr><th>" + esc(r.t("POS")) + "</th><th>" + esc(r.t("Device serial")) + "</th><th>" +
         esc(r.t("Revenue Department POS number")) + "</th></tr></thead><tbody>";
    int n = 0;
    while (s.step()) {
        ++n;
        b += "<tr><td data-k=\"" + esc(r.t("POS")) + "\">" + std::to_string(s.i64(0)) + "</td><td data-k=\"" +
             esc(r.t("Device serial")) + "\">" + esc(s.text(1)) + "</td><td>" +
             formOpen("/admin/devices", r.csrf, false, "row-form") + hidden("serial", s.text(1)) +
             "<input type=\"text\" name=\"rd_number\" aria-label=\"" + esc(r.t("Revenue Department POS number")) +
             "\" value=\"" + esc(s.text(2)) + "\" maxlength=\"20\">" + submit(r.t("Save"), "save", "plain") +
             "</form></td></tr>";
    }
    b += "</tbody></table>";
    // Rows are counted while they are read, because the statement does not tell beforehand whether
    // there are any.
    if (n == 0) b += "<p class=\"muted\">" + esc(r.t("No manager has signed in on a till yet.")) + "</p>";
    return b;
}

// Stores the registration number of one till. The number may be empty, which passes the character
// check and replaces an earlier number with an empty one.
void devicesPost(AdminSite& site, Req& r) {
    const std::string serial = r.text("serial", 128, true), number = r.text("rd_number", 20);
    if (number.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-/") != number.npos)
        throw FormError(r.t("A POS number has letters, digits, - and / only."));
    WriteTxn t(site.db);
    {
        // The serial comes from the form, so it must match a till of this shop before anything is
        // stored. Without this, a number could be saved for a device that devicesPage never lists.
        auto s = t->prepare("SELECT 1 FROM pos_ids WHERE shop_id = ? AND serial = ?");
        s.args(r.me().shopId, serial);
        if (!s.step()) throw FormError(r.t("No such entry in this shop."));
    }
    // Stays null when the till had no number row, so the log can tell a first entry from a change.
    // It has to be read before the upsert overwrites the old number.
    Json before = nullptr;
    {
        auto s = t->prepare("SELECT rd_number FROM device_numbers WHERE shop_id = ? AND serial = ?");
        s.args(r.me().shopId, serial);
        if (s.step()) before = Json{{"serial", serial}, {"rd_number", s.text(0)}};
    }
    // The first save inserts a row and later ones update it, so there is one row for each shop and
    // serial. The conflict clause relies on a unique key over exactly these two columns.
    t->prepare(
         "INSERT INTO device_numbers(shop_id, serial, rd_number) VALUES(?, ?, ?) "
         "ON CONFLICT(shop_id, serial) DO UPDATE SET rd_number = excluded.rd_number")
        .args(r.me().shopId, serial, number)
        .run();
    audit(t.conn(), r.me(), "device", before, Json{{"serial", serial}, {"rd_number", number}});
    t.commit();
}

// Shows the newest 300 entries of the shop, latest first; older ones stay in the table but are not
// shown. Each row's two stored documents go through describeChange, which yields the list of
// changed fields.
std::string logPage(AdminSite& site, Req& r) {
    std::string b = heading(r.t("Change log"));
    auto c = site.db.read();
    auto s = c->prepare(
        "SELECT at, user_name, what, before_doc, after_doc FROM admin_log WHERE shop_id = ? ORDER BY id DESC LIMIT 300");
    s.args(r.me().shopId);
    b += "<table class=\"list\"><thead><tr><th>" + esc(r.t("When")) + "</th><th>" + esc(r.t("Who")) + "</th><th>" +
         esc(r.t("What")) + "</th><th>" + esc(r.t("Changes")) + "</th></tr></thead><tbody>";
    // An empty column becomes null, as for something added or deleted. Text that does not parse is
    // kept as a plain JSON string, so one odd entry does not stop the whole page from showing.
    auto docOf = [](const std::string& text) {
        try {
            return text.empty() ? Json() : jr::parse(text);
        } catch (const Error&) {
            return Json(text);
        }
    };
    while (s.step()) {
        const std::time_t at = std::time_t(s.i64(0));
        std::tm tm{};
        // Gives the time in the time zone of the server process, not that of the browser. The
        // formatted text takes 19 characters for a four-digit year, well within the buffer.
        localtime_r(&at, &tm);
        char when[32];
        std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &tm);
        std::string changes;
        for (const auto& f : describeChange(r.lang, docOf(s.text(3)), docOf(s.text(4)))) {
            changes += "<li><span class=\"field\">" + esc(f.field) + "</span>: ";
            // A field with no earlier value shows only the new one, and a field with no new value
            // shows the old one struck out, followed by "(removed)". When both exist they are
            // joined by an arrow.
            if (!f.before.empty()) changes += "<del>" + esc(f.before) + "</del> \u2192 ";
            changes += f.after.empty() ? esc(r.t("(removed)")) : "<ins>" + esc(f.after) + "</ins>";
            changes += "</li>";
        }
        b += "<tr><td data-k=\"" + esc(r.t("When")) + "\">" + when + "</td><td data-k=\"" + esc(r.t("Who")) + "\">" +
             esc(s.text(1)) + "</td><td data-k=\"" + esc(r.t("What")) + "\">" + esc(describeWhat(r.lang, s.text(2))) +
             "</td><td data-k=\"" + esc(r.t("Changes")) + "\"><ul class=\"changes\">" + changes + "</ul></td></tr>";
    }
    return b + "</tbody></table>";
}

}  // namespace pos::server::admin
