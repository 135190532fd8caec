/*
 * Builds the HTML frame around each back office page and the small pieces the pages share.
 * pageDefs is the single table of paths, titles and handlers; layout walks it to draw the
 * navigation, so a page added there gets its entry too. Pages build their bodies with heading and
 * notice, and layout inserts a body as it stands, so text in it must be escaped beforehand.
 * ownedId is the check that post handlers run on a row id before touching the row, and it refuses
 * by throwing FormError.
 */
#include "server/admin/audit.h"
#include "server/admin/pages.h"

namespace pos::server::admin {

const std::vector<PageDef>& pageDefs() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. The log entry has a null post, which a caller must test for before calling it.
    static const std::vector<PageDef> defs = {
        {"shop", "Shop", shopPage, shopPost},
        {"floor", "Floor", floorPage, floorPost},
        {"menu", "Menu", menuPage, menuPost},
        {"item", "Item", itemPage, itemPost},
        {"csv", "Menu CSV", csvPage, csvPost},
        {"coupons", "Coupons", couponsPage, couponsPost},
        {"payments", "Payment methods", paymentsPage, paymentsPost},
        {"reasons", "Remove reasons", reasonsPage, reasonsPost},
        {"staff", "Staff", staffPage, staffPost},
        {"devices", "Devices", devicesPage, devicesPost},
        {"log", "Change log", logPage, nullptr},
    };
    return defs;
}

std::string layout(const Req& r, const std::string& title, const std::string& body, const std::string& current) {
    const bool th = r.lang == Lang::th;
    std::string here = r.http.path;
    // The language link returns to this path. The switch itself falls back to /admin/, or
    // following the link would lead back to another switch.
    if (here.rfind("/admin/", 0) != 0 || here == "/admin/lang") here = "/admin/";
    // Going through a number keeps other query text out of the link: "12abc" becomes 12 and "abc"
    // becomes 0.
    if (r.http.has_param("id") && here == "/admin/item") here += "?id=" + std::to_string(std::atoll(r.http.get_param_value("id").c_str()));
    std::string s = "<!doctype html><html lang=\"";
    s += th ? "th" : "en";
    s += "\"><head><meta charset=\"utf-8\"><meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
         "<title>" + esc(title) + " · " + esc(r.t("Back office")) + "</title>"
         "<link rel=\"stylesheet\" href=\"/admin/static/admin.css\"><script src=\"/admin/static/admin.js\" defer></script>"
         "</head><body><header class=\"top\"><span class=\"brand\">" + esc(r.t("Quorvel back office")) + "</span>";
    s += "<span class=\"lang\">";
    s += th ? "<a href=\"/admin/lang?to=en&amp;back=" + esc(here) + "\" lang=\"en\">English</a>"
            : "<a href=\"/admin/lang?to=th&amp;back=" + esc(here) + "\" lang=\"th\">ภาษาไทย</a>";
    s += "</span>";
    if (r.user) {
        s += "<span>" + esc(r.me().name) + "</span>";
        s += formOpen("/admin/logout", r.csrf, false, "inline") + "<button type=\"submit\">" + esc(r.t("Sign out")) +
             "</button></form>";
    }
    s += "</header>";
    if (r.user) {
        s += "<nav class=\"pages\">";
        for (const auto& p : pageDefs()) {
            // The item page gets no entry of its own; Menu is highlighted while it is shown.
            if (std::string(p.path) == "item") continue;
            const bool on = current == p.path || (current == "item" && std::string(p.path) == "menu");
            s += std::string("<a href=\"/admin/") + p.path + "\"" + (on ? " class=\"on\"" : "") + ">" +
                 esc(r.t(p.titleEn)) + "</a>";
        }
        s += "</nav>";
    }
    s += "<main>" + body + "</main></body></html>";
    return s;
}

std::string heading(const std::string& text) {
    return "<h1>" + esc(text) + "</h1>";
}

std::string notice(const Req& r) {
    // An error wins over "done", so a form refused at an address still ending in ?done=1 does not
    // claim to be saved.
    if (!r.error.empty()) return "<p class=\"error\" role=\"alert\">" + esc(r.error) + "</p>";
    if (r.http.has_param("done")) return "<p class=\"done\">" + esc(r.t("Saved.")) + "</p>";
    return {};
}

std::int64_t ownedId(Connection& c, const Req& r, const char* fieldName, const char* existsSql) {
    const std::int64_t id = r.integer(fieldName);
    // The SQL must take the row id first and the shop id second, and return a row only when both
    // match.
    auto s = c.prepare(existsSql);
    s.args(id, r.me().shopId);
    // Another shop's rows are answered as missing, as the interface answers another shop's paths.
    if (!s.step()) throw FormError(r.t("No such entry in this shop."));
    return id;
}

}  // namespace pos::server::admin
