/*
 * Answers the back office's HTTP requests and the pictures stored in the database.
 * AdminSite::answer serves pictures, sets the common headers for /admin and hands over to route,
 * which deals with static files, language, setup and sign-in before it asks for a session. Past
 * that point a request carries its user and a form token tied to the session, and is passed to the
 * matching entry of pageDefs. Handlers report bad input by throwing FormError, which becomes a
 * message on the page. The setup code and the form key are kept in memory under one mutex, while
 * sessions live in the database.
 */
#include "server/admin/site.h"

#include <sodium.h>

#include <algorithm>
#include <cctype>

#include "core/user.h"
#include "server/admin/assets.h"
#include "server/admin/audit.h"
#include "server/admin/menu_store.h"
#include "server/admin/pages.h"
#include "server/auth.h"

namespace pos::server::admin {

namespace {

const char* const kCookie = "qpos_admin";
const char* const kLangCookie = "qpos_lang";

// Walks the "name=value" parts between semicolons and returns the first match, or an empty string.
// The "=" is part of the comparison, so a cookie whose name merely starts with the wanted one is
// not taken for it.
std::string cookie(const httplib::Request& req, const std::string& name) {
    const std::string all = req.get_header_value("Cookie");
    size_t i = 0;
    while (i < all.size()) {
        size_t j = all.find(';', i);
        if (j == all.npos) j = all.size();
        std::string part = all.substr(i, j - i);
        const auto b = part.find_first_not_of(' ');
        part = b == part.npos ? "" : part.substr(b);
        if (part.rfind(name + "=", 0) == 0) return part.substr(name.size() + 1);
        i = j + 1;
    }
    return {};
}

// Text of nothing but blanks becomes empty, which is how Req::text notices a required field filled
// with spaces.
std::string trim(std::string s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == s.npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Valid UTF-8 without control characters but tab and line breaks: what a form may store.
bool cleanText(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F) return false;
            ++i;
            continue;
        }
        // The number of bytes that follow the lead byte, read from its top bits; 0 means it cannot
        // start a character. A Thai letter such as E0 B8 81 gives 0xE0 >> 4 = 14, so two more
        // bytes are expected, each beginning with the bits 10.
        const size_t n = (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 0;
        if (n == 0 || i + n >= s.size()) return false;
        for (size_t k = 1; k <= n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
        i += n + 1;
    }
    return true;
}

// The time taken does not depend on where two strings of equal length first differ. The lengths
// must be compared first, because sodium_memcmp reads the same number of bytes from both.
bool constantEqual(const std::string& a, const std::string& b) {
    return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

// Eight letters and digits that read unambiguously.
std::string newSetupCode() {
    // The alphabet has exactly 32 characters, matching the bound given to randombytes_uniform;
    // change both together. I, O, 0 and 1 are left out. Eight characters make 2^40 possible codes.
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::string code;
    for (int i = 0; i < 8; ++i) code += alphabet[randombytes_uniform(32)];
    return code.substr(0, 4) + "-" + code.substr(4);
}

// Brings a typed code to the form newSetupCode gives: "abcd 2345" becomes "ABCD-2345". Input of
// any other length is returned without the dash and so cannot equal a real code.
std::string normaliseCode(std::string s) {
    std::string out;
    for (char ch : s) {
        if (ch == ' ' || ch == '-') continue;
        out += char(std::toupper(static_cast<unsigned char>(ch)));
    }
    return out.size() == 8 ? out.substr(0, 4) + "-" + out.substr(4) : out;
}

void redirect(httplib::Response& res, const std::string& to) {
    // With 303 the browser follows with a GET, so reloading the next page does not post the form
    // again. route also reads this status to tell that a page handler has already redirected.
    res.status = 303;
    res.set_header("Location", to);
    res.set_content("", "text/plain");
}

void securityHeaders(httplib::Response& res) {
    // Scripts and styles only from our own files: an escaped text that slipped through still
    // could not run.
    res.set_header("Content-Security-Policy",
                   "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' data: blob:; "
                   "form-action 'self'; frame-ancestors 'none'; base-uri 'none'");
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("Referrer-Policy", "same-origin");
    res.set_header("Cache-Control", "no-store");
}

// The cookie set by /admin/lang wins over the browser's own preference. Of Accept-Language only
// the beginning counts: "th-TH,en" gives Thai, "en,th" gives English.
std::string langFrom(const httplib::Request& req) {
    const std::string c = cookie(req, kLangCookie);
    if (c == "th" || c == "en") return c;
    const std::string accept = req.get_header_value("Accept-Language");
    return accept.rfind("th", 0) == 0 ? "th" : "en";
}

// The name a message gives a form field.
const char* fieldTitle(const char* key) {
    static const std::pair<const char*, const char*> titles[] = {
        {"shop_name", "shop name"}, {"owner_name", "owner's name"}, {"owner_email", "owner's e-mail"},
        {"name", "Name"},           {"vat", "VAT rate"},           {"services_charge", "service charge rate"},
        {"value", "value"},         {"id", "entry"},               {"area_id", "Area"},
        {"category_id", "Category"}, {"category", "Category"},     {"reason", "Reason"},
        {"code", "Code"},           {"method", "Method key"},      {"email", "E-mail"},
        {"phone", "Phone"},         {"taxId", "Tax id (13 digits)"}, {"address", "Address"},
        {"serial", "Device serial"}, {"rd_number", "Revenue Department POS number"},
        {"group_name", "Name of the first set"}, {"x", "Left"}, {"y", "Top"}, {"w", "Width"}, {"h", "Height"},
        {"session_days", "Days a device stays signed in unused (1 to 365)"},
    };
    for (const auto& [k, v] : titles)
        if (std::string_view(k) == key) return v;
    return "text";
}

}  // namespace

// Goes through the users of all shops, since sign-in looks an account up by e-mail alone. The
// canonical form is computed in C++, so SQL cannot do the comparison. Call it on the connection
// that will insert, inside the same transaction.
bool emailTaken(Connection& c, const std::string& email) {
    const std::string wanted = canonicalEmail(email);
    auto s = c.prepare("SELECT email FROM users");
    while (s.step())
        if (canonicalEmail(s.text(0)) == wanted) return true;
    return false;
}

// The prefix gives a cookie's token a digest different from tokenHash of the bare token, so a
// sessions row stored for one does not match the other.
std::string cookieDigest(const std::string& token) {
    return tokenHash("back-office session " + token);
}

// Looks in the ordinary parameters first and then in the multipart parts, so handlers read both
// kinds of form alike. A missing field and an empty one both come back as an empty string.
std::string Req::in(const char* name) const {
    if (http.has_param(name)) return http.get_param_value(name);
    if (http.has_file(name)) return http.get_file_value(name).content;
    return {};
}

std::int64_t Req::integer(const char* name) const {
    std::int64_t v = 0;
    const std::string s = trim(in(name));
    if (!jr::parseInteger(s, v)) throw FormError(std::string(t("Not a whole number: ")) + t(fieldTitle(name)));
    return v;
}

double Req::decimal(const char* name, double min, double max) const {
    double v = 0;
    const std::string s = trim(in(name));
    // The range is written as a negated "inside" test so that NaN, for which every comparison is
    // false, is refused too.
    if (!jr::parseDecimal(s, v) || !(v >= min && v <= max))
        throw FormError(std::string(t("Not a number in range: ")) + t(fieldTitle(name)));
    return v;
}

std::string Req::text(const char* name, std::size_t maxBytes, bool required) const {
    std::string s = trim(in(name));
    if (required && s.empty()) throw FormError(std::string(t("Required: ")) + t(fieldTitle(name)));
    // The limit is in bytes after trimming: 200 bytes hold 66 Thai letters of three bytes each.
    if (s.size() > maxBytes) throw FormError(std::string(t("Too long: ")) + t(fieldTitle(name)));
    if (!cleanText(s)) throw FormError(std::string(t("Not readable text: ")) + t(fieldTitle(name)));
    return s;
}

AdminSite::AdminSite(Database& database, LoginGuard& guard, std::function<void(const std::string&)> log)
    : db(database), guard_(guard), log_(std::move(log)) {}

// Creates a back-office session and sets its cookie. The database gets only the digest, while the
// token itself goes to the browser alone, so a row cannot be turned back into a cookie. The user's
// other sessions that have not run out stay valid.
void AdminSite::startSession(httplib::Response& res, std::int64_t userId) {
    const std::string token = newToken();
    WriteTxn t(db);
    // The user's ended sessions go with the new one, so they do not pile up.
    t->prepare("DELETE FROM sessions WHERE user_id = ? AND created < ?")
        .args(userId, nowSeconds() - kSessionSeconds)
        .run();
    t->prepare("INSERT INTO sessions(token_hash, user_id, created, back_office) VALUES(?, ?, ?, 1)")
        .args(Blob{cookieDigest(token)}, userId, nowSeconds())
        .run();
    t.commit();
    // Set only after the commit, so the browser never holds a token without a row. The path keeps
    // the cookie to /admin, and HttpOnly keeps it from scripts.
    res.set_header("Set-Cookie", std::string(kCookie) + "=" + token +
                                     "; Path=/admin; HttpOnly; SameSite=Strict; Max-Age=" +
                                     std::to_string(kSessionSeconds));
}

// Setup is open as long as there is not a single user. Callers may hold mutex_, so this must not
// lock it.
bool AdminSite::needsSetup() {
    auto c = db.read();
    auto s = c->prepare("SELECT 1 FROM users LIMIT 1");
    return !s.step();
}

// Returns the code for the setup page, or an empty string once a user exists. The code is made on
// first need and kept in memory only, so it stays the same across requests but not across a
// restart.
std::string AdminSite::setupCode() {
    std::lock_guard lock(mutex_);
    if (!needsSetup()) {
        setupCode_.clear();
        return {};
    }
    if (setupCode_.empty()) setupCode_ = newSetupCode();
    return setupCode_;
}

void AdminSite::announce(const std::string& baseUrl) {
    const std::string code = setupCode();
    if (code.empty() || !log_) return;
    log_("qpos-server: no shop yet: open " + baseUrl + "/admin/setup and enter the setup code " + code);
}

// Derives the form token from the session's digest and a secret key, so nothing has to be stored
// per form. The same session always gets the same token, and a new sign-in gets another.
std::string AdminSite::csrfFor(const std::string& sessionHash) {
    {
        // Held through the database work, so two requests of this process do not both try to
        // create the key.
        std::lock_guard lock(mutex_);
        if (csrfKey_.empty()) {
            // Shared by every server of a database, so a form from one is accepted by another.
            auto c = db.read();
            auto s = c->prepare("SELECT value FROM meta WHERE key = 'admin_csrf_key'");
            if (s.step()) csrfKey_ = s.text(0);
        }
        // Reached with an empty key only when the database has none yet. Another server may insert
        // one in the meantime: DO NOTHING keeps the first, and reading it back makes both use that
        // one instead of the key just generated.
        if (csrfKey_.empty()) {
            const std::string key = newToken();
            WriteTxn t(db);
            t->prepare("INSERT INTO meta(key, value) VALUES('admin_csrf_key', ?) ON CONFLICT(key) DO NOTHING")
                .args(key)
                .run();
            auto s = t->prepare("SELECT value FROM meta WHERE key = 'admin_csrf_key'");
            if (s.step()) csrfKey_ = s.text(0);
            t.commit();
        }
    }
    unsigned char out[24];
    // A keyed BLAKE2b hash; without the key the token cannot be computed from the digest. The key
    // is cut at 64 bytes, the most the function accepts.
    crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char*>(sessionHash.data()), sessionHash.size(),
                       reinterpret_cast<const unsigned char*>(csrfKey_.data()), std::min<size_t>(csrfKey_.size(), 64));
    // Two hex digits for each of the 24 bytes and one place for the closing zero: 49 characters.
    char hex[sizeof out * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, out, sizeof out);
    return hex;
}

// Finds the signed-in user from the cookie, or nothing. The digest is returned through
// sessionHash, because the form token and the sign-out need it as well.
std::optional<Staff> AdminSite::sessionUser(const httplib::Request& req, std::string& sessionHash) {
    const std::string token = cookie(req, kCookie);
    // A token of another length is turned away before any hashing or query.
    if (token.size() != 64) return std::nullopt;
    sessionHash = cookieDigest(token);
    auto c = db.read();
    auto s = c->prepare(
        "SELECT u.id, u.shop_id, u.name, u.role, s.created FROM sessions s JOIN users u ON u.id = s.user_id "
        "WHERE s.token_hash = ?");
    s.args(Blob{sessionHash});
    if (!s.step()) return std::nullopt;
    // The age counts from the sign-in and is not extended by use.
    if (s.i64(4) + kSessionSeconds < nowSeconds()) return std::nullopt;
    // The 3 only fills the field; the true level is set from the role on the next line.
    Staff u{s.i64(0), s.i64(1), s.text(2), s.text(3), 3};
    u.level = User::levelOf(u.role);
    // A role changed to one below manager since the sign-in ends the back-office session too.
    if (u.level > kManager) return std::nullopt;
    return u;
}

bool AdminSite::servePicture(Connection& c, const std::string& stem, int maxAge, httplib::Response& res) {
    auto s = c.prepare("SELECT data FROM pictures WHERE stem = ?");
    s.args(stem);
    if (!s.step()) return false;
    const std::string b64 = s.text(0);
    // Decoded data is never longer than its base64 text, so a buffer of that length is enough; it
    // is cut to the real length afterwards.
    std::string bin(b64.size(), '\0');
    size_t len = 0;
    // With no end pointer given, libsodium also fails on leftover characters after the data.
    // Damaged data is then answered like a picture that does not exist.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(bin.data()), bin.size(), b64.data(), b64.size(), nullptr,
                          &len, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
        return false;
    bin.resize(len);
    res.status = 200;
    res.set_header("Cache-Control", "public, max-age=" + std::to_string(maxAge));
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_content(std::move(bin), "image/jpeg");
    return true;
}

// Returns true when the request has been answered and false to leave the path to others. Pictures
// come before the /admin test and need no session.
bool AdminSite::answer(const httplib::Request& req, httplib::Response& res) {
    static const std::string uploads = "/uploads/restorants/";
    if (req.path.rfind(uploads, 0) == 0 && req.method == "GET") {
        // An uploaded picture; other names are left to the demo pictures.
        std::string name = req.path.substr(uploads.size());
        static const std::string suffix = "_large.jpg";
        if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            return false;
        name.resize(name.size() - suffix.size());
        if (name.rfind("p", 0) != 0) return false;
        auto c = db.read();
        return servePicture(*c, name, 86400, res);
    }
    static const std::string categoryPictures = "/images/";
    if (req.path.rfind(categoryPictures, 0) == 0 && req.method == "GET") {
        // "/images/12.jpg" is cut to "12" and read as a category id; a name that is not a whole
        // number is left to others.
        std::string name = req.path.substr(categoryPictures.size());
        if (name.size() <= 4 || name.compare(name.size() - 4, 4, ".jpg") != 0) return false;
        name.resize(name.size() - 4);
        std::int64_t id = 0;
        if (!jr::parseInteger(name, id)) return false;
        auto c = db.read();
        const std::string stem = categoryPictureOf(*c, id);
        // Briefly: a category's address stays the same when its picture changes.
        return !stem.empty() && servePicture(*c, stem, 300, res);
    }
    // The slash in the prefix matters: a path such as "/administrator" is not the back office.
    if (req.path != "/admin" && req.path.rfind("/admin/", 0) != 0) return false;

    Req r{req, res};
    r.lang = langFrom(req) == "th" ? Lang::th : Lang::en;
    securityHeaders(res);
    try {
        route(r);
    } catch (const DbError& e) {
        // The database's own message goes to the log only; the browser gets a general sentence.
        if (log_) log_(std::string("back office: ") + e.what());
        res.status = 500;
        res.set_content(layout(r, r.t("Error"), "<p class=\"error\">" + esc(r.t("The change could not be saved.")) + "</p>", ""),
                        "text/html; charset=utf-8");
    }
    return true;
}

// The order of the blocks matters. Static files, language, setup and sign-in must work without a
// session, so they come first; below the session check, r.user and r.csrf are set for whatever
// follows.
void AdminSite::route(Req& r) {
    const auto& req = r.http;
    auto& res = r.res;
    const std::string path = req.path == "/admin" ? "/admin/" : req.path;
    auto html = [&](const std::string& title, const std::string& body, int status = 200) {
        res.status = status;
        res.set_content(layout(r, title, body, ""), "text/html; charset=utf-8");
    };

    if (path.rfind("/admin/static/", 0) == 0) {
        // 14 is the length of "/admin/static/".
        const StaticFile* f = staticFile(path.substr(14));
        if (!f || req.method != "GET") {
            res.status = 404;
            res.set_content("not found", "text/plain");
            return;
        }
        res.set_header("Cache-Control", "public, max-age=3600");
        res.set_content(std::string(f->body), f->type);
        return;
    }
    if (path == "/admin/lang") {
        const std::string to = req.get_param_value("to") == "th" ? "th" : "en";
        std::string back = req.get_param_value("back");
        // Only back into the back office: no open redirect.
        if (back.rfind("/admin/", 0) != 0 || back.find("//") != back.npos || back.find('\\') != back.npos)
            back = "/admin/";
        res.set_header("Set-Cookie", std::string(kLangCookie) + "=" + to + "; Path=/admin; Max-Age=31536000; SameSite=Strict");
        return redirect(res, back);
    }

    if (path == "/admin/setup") {
        // Empty means that a user exists already, so the page closes itself for good after the
        // first shop.
        const std::string code = setupCode();
        if (code.empty()) return redirect(res, "/admin/login");
        std::string fields;
        if (req.method == "POST") {
            try {
                // Guessing the code is bounded like guessing a password.
                if (const int wait = guard_.admit(req.remote_addr, "back-office setup", false))
                    throw FormError(std::string(r.t("Too many attempts; wait seconds: ")) + std::to_string(wait));
                const bool ok = constantEqual(normaliseCode(r.in("code")), code);
                // Recorded before the refusal is thrown, otherwise wrong codes would not count
                // towards the wait.
                guard_.record(req.remote_addr, "back-office setup", false, ok);
                if (!ok) throw FormError(r.t("The setup code is not right. It is in the server's log."));
                NewShop s;
                s.name = r.text("shop_name", 200, true);
                s.ownerName = r.text("owner_name", 200, true);
                s.ownerEmail = r.text("owner_email", 200, true);
                // Read with in() and not text(), so that blanks at either end stay part of the
                // password, as at sign-in.
                s.ownerPassword = r.in("password");
                s.onlyIntoEmpty = true;
                if (s.ownerPassword != r.in("password2")) throw FormError(r.t("The two passwords differ."));
                const std::int64_t shopId = createShop(db, s);
                {
                    std::lock_guard lock(mutex_);
                    setupCode_.clear();
                }
                if (log_) log_("qpos-server: shop " + std::to_string(shopId) + " created by the setup page");
                // createShop returns only the shop's id. Its owner is the first user inserted for
                // that shop, so the lowest id is the right one to sign in.
                std::int64_t userId = 0;
                {
                    auto c = db.read();
                    auto q = c->prepare("SELECT id FROM users WHERE shop_id = ? ORDER BY id LIMIT 1");
                    q.args(shopId);
                    if (q.step()) userId = q.i64(0);
                }
                startSession(res, userId);
                return redirect(res, "/admin/shop?done=1");
            } catch (const FormError& e) {
                r.error = e.what();
            }
        }
        std::string body = heading(r.t("Set up your shop"));
        body += "<p>" + esc(r.t("This server has no shop yet. Enter the setup code from the server's log, your shop's name and the owner's account.")) + "</p>";
        body += notice(r);
        body += "<form method=\"post\" action=\"/admin/setup\" class=\"card\">";
        body += field(r.t("Setup code"), "code", "", "text", "autocomplete=\"off\" required");
        body += field(r.t("Shop name"), "shop_name", r.in("shop_name"), "text", "required");
        body += field(r.t("Owner's name"), "owner_name", r.in("owner_name"), "text", "required");
        body += field(r.t("Owner's e-mail"), "owner_email", r.in("owner_email"), "email", "required");
        body += field(r.t("Password (at least 8 characters)"), "password", "", "password", "required minlength=\"8\"");
        body += field(r.t("Password again"), "password2", "", "password", "required");
        body += "<button type=\"submit\">" + esc(r.t("Create the shop")) + "</button></form>";
        return html(r.t("Set up your shop"), body, r.error.empty() ? 200 : 422);
    }

    if (path == "/admin/login") {
        if (needsSetup()) return redirect(res, "/admin/setup");
        if (req.method == "POST") {
            try {
                const std::string account = canonicalEmail(r.in("email"));
                // Whether this address is already known for the account is asked once and used for
                // the waiting time, the check slot and the record alike.
                const bool known = guard_.known(req.remote_addr, account, {});
                if (const int wait = guard_.admit(req.remote_addr, account, known)) {
                    res.set_header("Retry-After", std::to_string(wait));
                    throw FormError(std::string(r.t("Too many attempts; wait seconds: ")) + std::to_string(wait));
                }
                std::int64_t userId = 0;
                std::string hash, role;
                {
                    auto c = db.read();
                    // Compared in the interface's one form of an e-mail; two accounts of one form sign in neither.
                    auto s = c->prepare("SELECT id, pass_hash, role, email FROM users");
                    int matches = 0;
                    while (s.step()) {
                        if (canonicalEmail(s.text(3)) != account) continue;
                        ++matches;
                        userId = s.i64(0);
                        hash = s.text(1);
                        role = s.text(2);
                    }
                    // hash and role may still hold the last match; userId being 0 is what makes
                    // the sign-in fail.
                    if (matches > 1) userId = 0;
                }
                bool ok = false;
                {
                    bool busy = false;
                    // The slot lives only inside this block, so it is given back as soon as the
                    // password has been checked.
                    auto slot = guard_.checkSlot(req.remote_addr, known, busy);
                    if (!slot) throw FormError(r.t("The server is busy; try again."));
                    ok = verifyPassword(userId ? hash : hashPassword("no such user"), r.in("password"));
                }
                guard_.record(req.remote_addr, account, known, ok && userId);
                if (!ok || !userId) throw FormError(r.t("Wrong e-mail or password."));
                // Comes after the password check, so only someone who knows the password learns
                // that the account exists but has too low a role.
                if (User::levelOf(role) > kManager) throw FormError(r.t("The back office is for owners and managers."));
                startSession(res, userId);
                return redirect(res, "/admin/shop");
            } catch (const FormError& e) {
                r.error = e.what();
            }
        }
        std::string body = heading(r.t("Sign in"));
        body += notice(r);
        body += "<form method=\"post\" action=\"/admin/login\" class=\"card\">";
        body += field(r.t("E-mail"), "email", r.in("email"), "email", "required autocomplete=\"username\"");
        body += field(r.t("Password"), "password", "", "password", "required autocomplete=\"current-password\"");
        body += "<button type=\"submit\">" + esc(r.t("Sign in")) + "</button></form>";
        return html(r.t("Sign in"), body, r.error.empty() ? 200 : 401);
    }

    std::string sessionHash;
    r.user = sessionUser(req, sessionHash);
    if (!r.user) {
        if (needsSetup()) return redirect(res, "/admin/setup");
        // A redirect would silently drop the posted form; this answer tells the person that the
        // session has ended and nothing was done.
        if (req.method == "POST") {
            res.status = 403;
            res.set_content(layout(r, r.t("Sign in"), "<p class=\"error\">" + esc(r.t("Your session has ended. Sign in again.")) + "</p><p><a href=\"/admin/login\">" + esc(r.t("Sign in")) + "</a></p>", ""),
                            "text/html; charset=utf-8");
            return;
        }
        return redirect(res, "/admin/login");
    }
    r.csrf = csrfFor(sessionHash);
    if (req.method == "POST") {
        // The token of this session's forms, whatever page is posted to: another site's page
        // cannot know it.
        if (!constantEqual(r.in("csrf"), r.csrf)) {
            res.status = 403;
            res.set_content(layout(r, r.t("Refused"), "<p class=\"error\">" + esc(r.t("This form is out of date. Open the page again and repeat.")) + "</p>", ""),
                            "text/html; charset=utf-8");
            return;
        }
    }
    // Stands below the token check, so another site cannot sign a user out. The row is deleted as
    // well as the cookie, which makes a copied token useless.
    if (path == "/admin/logout" && req.method == "POST") {
        WriteTxn t(db);
        t->prepare("DELETE FROM sessions WHERE token_hash = ?").args(Blob{sessionHash}).run();
        t.commit();
        res.set_header("Set-Cookie", std::string(kCookie) + "=; Path=/admin; HttpOnly; SameSite=Strict; Max-Age=0");
        return redirect(res, "/admin/login");
    }
    if (path == "/admin/") return redirect(res, "/admin/shop");
    if (path == "/admin/menu.csv" && req.method == "GET") {
        res.set_header("Content-Disposition", "attachment; filename=\"menu.csv\"");
        res.set_content(menuCsvText(db, r.me().shopId), "text/csv; charset=utf-8");
        return;
    }
    for (const PageDef& p : pageDefs()) {
        if (path != std::string("/admin/") + p.path) continue;
        if (req.method == "POST") {
            // A page without a post handler falls through to the "no such page" answer at the end.
            if (!p.post) break;
            try {
                p.post(*this, r);
                if (res.status == 303) return;  // the page chose where to go
                // After a successful post the browser is sent to fetch the page anew, and "done=1"
                // goes with it.
                std::string to = path + "?done=1";
                const std::string back = r.in("back");
                if (back.rfind("/admin/", 0) == 0 && back.find("//") == back.npos) to = back;
                return redirect(res, to);
            } catch (const FormError& e) {
                // There is no return here: control goes on to p.get below, which draws the page
                // again with the message and status 422.
                r.error = e.what();
            } catch (const Error& e) {
                r.error = e.what();
            }
        } else if (req.method != "GET") {
            break;
        }
        try {
            const std::string body = p.get(*this, r);
            res.status = r.error.empty() ? 200 : 422;
            res.set_content(layout(r, r.t(p.titleEn), body, p.path), "text/html; charset=utf-8");
        } catch (const FormError& e) {
            // A FormError from drawing the page, not from a post, is answered as 404.
            html(r.t("Not found"), "<p class=\"error\">" + esc(e.what()) + "</p>", 404);
        }
        return;
    }
    html(r.t("Not found"), "<p class=\"error\">" + esc(r.t("There is no such page.")) + "</p>", 404);
}

// Creates a shop with its owner, a first payment method and an audit entry in one transaction, and
// returns the shop's id. The input is checked here again, because a caller need not have gone
// through Req::text.
std::int64_t createShop(Database& db, const NewShop& s) {
    if (s.name.empty() || s.ownerName.empty()) throw FormError("the shop's and the owner's names are needed");
    std::string email = trim(s.ownerEmail);
    for (auto& ch : email) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    const auto at = email.find('@');
    // Needs something on both sides of the "@": "@shop" fails with at == 0, and "a@" fails with at
    // + 1 equal to the size of 2.
    if (at == 0 || at == email.npos || at + 1 >= email.size() || email.find(' ') != email.npos)
        throw FormError("the owner's e-mail is not an address");
    if (s.ownerPassword.size() < 8) throw FormError("the password needs at least 8 characters");
    if (s.name.size() > 200 || s.ownerName.size() > 200 || email.size() > 200) throw FormError("a value is too long");
    // Hashing is slow on purpose, so it is done before the write transaction opens.
    const std::string hash = hashPassword(s.ownerPassword);
    WriteTxn t(db);
    if (s.onlyIntoEmpty) {
        // Two setup pages posted at once: the second finds the first one's owner.
        auto q = t->prepare("SELECT 1 FROM users LIMIT 1");
        if (q.step()) throw FormError("this server has a shop already");
    }
    if (emailTaken(t.conn(), email)) throw FormError("a user with this e-mail exists already");
    std::int64_t shopId = 1;
    {
        // One more than the highest id, and 1 for an empty table. Reading it inside the
        // transaction keeps it together with the insert that uses it.
        auto q = t->prepare("SELECT COALESCE(MAX(id), 0) + 1 FROM shops");
        if (q.step()) shopId = q.i64(0);
    }
    // These settings are nested in doc below and saved as one JSON text. Changing a default here
    // affects new shops only.
    Json setting = {{"can_pickup", 1},        {"can_deliver", 1},  {"can_dinein", 1},
                    {"vat_exclude", 0},       {"vat", 7},          {"services_charge_enable", 0},
                    {"services_charge", 10},  {"manager_override", 0}, {"remember_only_username", 0},
                    {"static_qr_data", ""},   {"report_lv", 2},    {"force_cash_shift", 0}};
    Json doc = {{"name", s.name},      {"description", ""}, {"address", ""}, {"phone", ""},
                {"taxId", ""},         {"currency", "THB"}, {"logo", ""},    {"urlSocial", ""},
                {"dashboard_posqr_code", ""}, {"branch", "00000"}, {"setting", setting}};
    t->prepare("INSERT INTO shops(id, doc) VALUES(?, ?)").args(shopId, doc.dump()).run();
    t->prepare("INSERT INTO users(shop_id, email, name, role, pass_hash) VALUES(?, ?, ?, 'owner', ?)")
        .args(shopId, email, s.ownerName, hash)
        .run();
    // Read before the payment method is inserted, while the last inserted row is still the owner.
    const std::int64_t ownerId = t->lastId();
    // A till needs a way to take money from the first day.
    const Json cash = {{"method", "Cash"}, {"deliveryMethod", 3}, {"name", "Cash"}, {"gateway", ""}, {"keypadEnable", 1}};
    t->prepare("INSERT INTO payment_methods(shop_id, doc) VALUES(?, ?)").args(shopId, cash.dump()).run();
    // Nobody is signed in yet, so the new owner stands as the one who acted; level 0 goes with the
    // owner role.
    Staff owner{ownerId, shopId, s.ownerName, "owner", 0};
    audit(t.conn(), owner, "shop created", nullptr, doc);
    t.commit();
    return shopId;
}

}  // namespace pos::server::admin
