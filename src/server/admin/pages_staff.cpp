// Staff: add, role, reset password, deactivate, a manager's approval PIN. Nobody acts on a user
// at or above their own level (but themselves), as in the interface.

#include <cctype>

#include "core/user.h"
#include "server/admin/audit.h"
#include "server/admin/pages.h"
#include "server/auth.h"

namespace pos::server::admin {

namespace {

// The order here is the order of the choices rolesFor returns, and so of the role lists on the
// page.
const char* const kRoles[] = {"owner", "manager", "cashier", "staff", "kds"};

// Gives the English label that callers pass through t() for translation. A role that is not known
// falls back to the waiter's label, so the row still shows.
const char* roleLabel(const std::string& role) {
    if (role == "owner") return "Owner";
    if (role == "manager") return "Manager";
    if (role == "cashier") return "Cashier";
    if (role == "staff") return "Waiter";
    if (role == "kds") return "Kitchen display";
    return "Waiter";
}

// Roles `me` may give: below their own level; an owner may make another owner.
Choices rolesFor(const Req& r) {
    Choices out;
    for (const char* role : kRoles) {
        // A smaller number is a higher rank, so "below me" means a greater level. The second test
        // is needed because an owner's own level is equal, not greater; a manager gets no such
        // exception and cannot make another manager.
        const int level = User::levelOf(role);
        if (level > r.me().level || (r.me().level == kOwner && level == kOwner)) out.emplace_back(role, r.t(roleLabel(role)));
    }
    return out;
}

struct UserRow {
    std::int64_t id;
    std::string name, email, role;
    bool active, pin;
};

// Reads a shop's users in id order for both the page and staffPost, so the two agree on who is
// active. The password hash is only looked at here and never leaves in the row. A hash beginning
// with "!" marks a deactivated account: rfind from position 0 finds the mark only at the very
// start.
std::vector<UserRow> usersOf(Connection& c, std::int64_t shop) {
    std::vector<UserRow> out;
    auto s = c.prepare(
        "SELECT u.id, u.name, u.email, u.role, u.pass_hash, CASE WHEN EXISTS(SELECT 1 FROM manager_pins p WHERE p.user_id = u.id) THEN 1 ELSE 0 END "
        "FROM users u WHERE u.shop_id = ? ORDER BY u.id");
    s.args(shop);
    while (s.step())
        out.push_back({s.i64(0), s.text(1), s.text(2), s.text(3), s.text(4).rfind('!', 0) != 0, s.i64(5) != 0});
    return out;
}

// The form a user takes in the audit log, before and after a change. Neither the password hash nor
// the PIN state is in it.
Json userJson(const UserRow& u) {
    return Json{{"id", u.id}, {"name", u.name}, {"email", u.email}, {"role", u.role}, {"active", u.active}};
}

}  // namespace

// Builds the add form and one table row per user. After a failed post the same request is shown
// again with r.error set, so the add form is refilled with what was typed, except the password.
// The op names given to the buttons must match the branches of staffPost.
std::string staffPage(AdminSite& site, Req& r) {
    auto c = site.db.read();
    const Choices roles = rolesFor(r);
    std::string b = heading(r.t("Staff")) + notice(r);
    b += formOpen("/admin/staff", r.csrf, false, "card") +
         field(r.t("Name"), "name", r.error.empty() ? "" : r.in("name"), "text", "required") +
         field(r.t("E-mail (sign-in name)"), "email", r.error.empty() ? "" : r.in("email"), "email", "required") +
         choice(r.t("Role"), "role", roles, r.error.empty() ? "staff" : r.in("role")) +
         field(r.t("Password (at least 8 characters)"), "password", "", "password", "required minlength=\"8\"") +
         submit(r.t("Add staff"), "add") + "</form>";
    b += "<table class=\"list\"><thead><tr><th>" + esc(r.t("Name")) + "</th><th>" + esc(r.t("Role")) + "</th><th>" +
         esc(r.t("New password")) + "</th><th></th></tr></thead><tbody>";
    for (const auto& u : usersOf(*c, r.me().shopId)) {
        const std::string uid = std::to_string(u.id);
        const int level = User::levelOf(u.role);
        // A user on the same level who is not oneself is neither: one owner sees another owner's
        // role as plain text, with no forms beside it.
        const bool self = u.id == r.me().id, below = level > r.me().level;
        b += "<tr><td data-k=\"" + esc(r.t("Name")) + "\">" + esc(u.name) + "<br><span class=\"muted\">" + esc(u.email) +
             "</span>" + (u.active ? "" : " <span class=\"soldout\">" + esc(r.t("Deactivated")) + "</span>") +
             (u.pin ? " <span class=\"muted\">PIN</span>" : "") + "</td><td data-k=\"" + esc(r.t("Role")) + "\">";
        if (below) {
            b += formOpen("/admin/staff", r.csrf, false, "row-form") + hidden("id", uid) + "<select name=\"role\" aria-label=\"" +
                 esc(r.t("Role")) + "\">";
            // The values come from kRoles, so only the translated label is escaped.
            for (const auto& [v, l] : roles)
                b += "<option value=\"" + v + "\"" + (v == u.role ? " selected" : "") + ">" + esc(l) + "</option>";
            b += "</select>" + submit(r.t("Save"), "role", "plain") + "</form>";
        } else {
            b += esc(r.t(roleLabel(u.role)));
        }
        b += "</td><td>";
        if (below || self)
            b += formOpen("/admin/staff", r.csrf, false, "row-form") + hidden("id", uid) +
                 "<input type=\"password\" name=\"password\" minlength=\"8\" aria-label=\"" + esc(r.t("New password")) +
                 "\" placeholder=\"" + esc(r.t("New password")) + "\" autocomplete=\"new-password\">" + submit(r.t("Set password"), "password", "plain") + "</form>";
        // The same rule as the pin branch of staffPost: the signed-in user or someone below, and
        // only where that user is a manager or an owner.
        if ((below || self) && level <= kManager)
            b += formOpen("/admin/staff", r.csrf, false, "row-form") + hidden("id", uid) +
                 "<input type=\"password\" name=\"pin\" inputmode=\"numeric\" maxlength=\"8\" aria-label=\"" +
                 esc(r.t("Approval PIN (4 to 8 digits)")) + "\" placeholder=\"PIN\">" +
                 submit(r.t("Set approval PIN"), "pin", "plain") + "</form>";
        b += "</td><td class=\"actions\">";
        if (below && u.active)
            b += actionButton("/admin/staff", r.csrf, r.t("Deactivate"), "deactivate", {{"id", uid}}, "danger");
        b += "</td></tr>";
    }
    return b + "</tbody></table><p class=\"muted\">" +
           esc(r.t("A deactivated account signs in again once it is given a new password.")) + "</p>";
}

// Runs one action, chosen by "op", in a single write transaction. The checks are repeated here
// because a posted form need not come from the buttons staffPage drew. A FormError leaves before
// commit, and the page is then shown again with its message.
void staffPost(AdminSite& site, Req& r) {
    const std::string op = r.in("op");
    const std::int64_t shop = r.me().shopId;
    // Uses the same list as the page's select, so a role that is not offered is also refused when
    // posted.
    auto allowedRole = [&](const std::string& role) {
        for (const auto& [v, l] : rolesFor(r))
            if (v == role) return;
        throw FormError(r.t("You cannot give this role."));
    };
    // Slow hashes are made before the write begins.
    std::string hash;
    if (op == "add" || op == "password") {
        const std::string pw = r.in("password");
        // The length is counted in bytes, not letters.
        if (pw.size() < 8 || pw.size() > 200) throw FormError(r.t("A password has 8 to 200 characters."));
        hash = hashPassword(pw);
    } else if (op == "pin") {
        const std::string pin = r.in("pin");
        // The PIN stays text and is never turned into a number, so "0042" keeps its zeros and
        // passes, while "42" is too short.
        if (pin.size() < 4 || pin.size() > 8 || pin.find_first_not_of("0123456789") != pin.npos)
            throw FormError(r.t("A PIN has 4 to 8 digits."));
        hash = hashPassword(pin);
    }
    WriteTxn t(site.db);
    auto& w = t.conn();
    if (op == "add") {
        const std::string name = r.text("name", 200, true), role = r.in("role");
        std::string email = r.text("email", 200, true);
        // The cast matters: tolower is undefined for a negative char, which bytes above 127 are
        // where char is signed.
        for (auto& ch : email) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        if (email.find('@') == email.npos || email.find(' ') != email.npos) throw FormError(r.t("Not an e-mail address."));
        allowedRole(role);
        // Asked on the writing connection, so the check and the insert below belong to one
        // transaction.
        if (emailTaken(w, email)) throw FormError(r.t("A user with this e-mail exists already."));
        w.prepare("INSERT INTO users(shop_id, email, name, role, pass_hash) VALUES(?, ?, ?, ?, ?)")
            .args(shop, email, name, role, hash)
            .run();
        // lastId is read before audit writes anything of its own, so it is still the new user's
        // id.
        audit(w, r.me(), "staff added", nullptr, Json{{"id", w.lastId()}, {"name", name}, {"email", email}, {"role", role}});
        t.commit();
        return;
    }
    // The query takes the shop as well as the id, which keeps one shop's manager from naming a
    // user of another shop.
    const std::int64_t id = ownedId(w, r, "id", "SELECT 1 FROM users WHERE id = ? AND shop_id = ?");
    UserRow u{};
    // Goes through usersOf instead of a query of its own, so that "active" is worked out the same
    // way as on the page.
    for (const auto& row : usersOf(w, shop))
        if (row.id == id) u = row;
    const bool self = id == r.me().id, below = User::levelOf(u.role) > r.me().level;
    // On oneself only the password and the PIN may be changed. An owner therefore cannot give up
    // the role or deactivate the own account, and two owners cannot act on each other.
    if (!below && !(self && (op == "password" || op == "pin"))) throw FormError(r.t("This user is not below your level."));
    // Taken before any branch changes u; later it would equal the new state and the audit entry
    // would show no change.
    const Json before = userJson(u);
    if (op == "role") {
        const std::string role = r.in("role");
        allowedRole(role);
        w.prepare("UPDATE users SET role = ? WHERE id = ?").args(role, id).run();
        u.role = role;
        // Signed-in devices keep the level they signed in with: they sign in again.
        w.prepare("DELETE FROM sessions WHERE user_id = ?").args(id).run();
        w.prepare("DELETE FROM login_codes WHERE user_id = ?").args(id).run();
        audit(w, r.me(), "staff role", before, userJson(u));
    } else if (op == "password") {
        // The new hash replaces the old one whole, with any "!" before it, and this is what makes
        // a deactivated account usable again.
        w.prepare("UPDATE users SET pass_hash = ? WHERE id = ?").args(hash, id).run();
        // Somebody else's reset signs the user out everywhere; changing one's own password keeps
        // the sessions, the current one among them.
        if (!self) w.prepare("DELETE FROM sessions WHERE user_id = ?").args(id).run();
        u.active = true;
        audit(w, r.me(), "staff password reset", before, userJson(u));
    } else if (op == "pin") {
        // It is the role of the user receiving the PIN that counts here, not the role of the one
        // setting it.
        if (User::levelOf(u.role) > kManager) throw FormError(r.t("Approval PINs are for managers and owners."));
        // One PIN per user: setting it again overwrites the row, which relies on user_id being
        // unique in manager_pins.
        w.prepare("INSERT INTO manager_pins(user_id, pin_hash) VALUES(?, ?) ON CONFLICT(user_id) DO UPDATE SET pin_hash = excluded.pin_hash")
            .args(id, hash)
            .run();
        // Before and after are equal here, as userJson leaves the PIN out. The entry records that
        // a PIN was set and for whom, not what it is.
        audit(w, r.me(), "approval PIN set", before, userJson(u));
    } else if (op == "deactivate") {
        // The hash is kept unusable ("!" before it): no password matches it, and the row stays
        // for the bills and shifts that name the user.
        w.prepare("UPDATE users SET pass_hash = '!' || pass_hash WHERE id = ? AND pass_hash NOT LIKE '!%'").args(id).run();
        // Sessions do not look at the password hash again, so they have to be removed for the
        // account to stop at once.
        w.prepare("DELETE FROM sessions WHERE user_id = ?").args(id).run();
        w.prepare("DELETE FROM login_codes WHERE user_id = ?").args(id).run();
        u.active = false;
        audit(w, r.me(), "staff deactivated", before, userJson(u));
    } else {
        throw FormError(r.t("Unknown action."));
    }
    t.commit();
}

}  // namespace pos::server::admin
