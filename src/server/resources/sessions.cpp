/*
 * Signs users in and out and tells the server who sent a request. login takes an e-mail and
 * password, tokenLogin a live session token or a one-time staff code; a new session is stored
 * under the hash of its token, and the token itself goes only to the client. authenticate turns
 * that token back into a user on later requests, while logout and kick end sessions by deleting
 * their rows. Session length comes from the shop's settings through periodOf, whose cache is
 * shared between threads under a mutex. loginGuard_ is asked before a password is checked and told
 * the result afterwards.
 */
#include "server/resources/sessions.h"

#include <algorithm>
#include <cctype>

#include "core/user.h"
#include "server/auth.h"
#include "server/http_front.h"
#include "server/limits.h"

namespace pos::server {

namespace {

// Compared against when the e-mail is unknown, so both failures take the same time.
const std::string& dummyHash() {
    // Hashed once, on first use, and kept: hashing on each call would add its own time to the
    // unknown-address case and undo the even timing.
    static const std::string h = hashPassword("not a password of anybody");
    return h;
}

}  // namespace

// Seconds a session of the shop lasts unused.
static std::int64_t sessionSeconds(Connection& conn, std::int64_t shopId) {
    auto s = conn.prepare("SELECT doc FROM shops WHERE id = ?");
    s.args(shopId);
    // The default holds when the shop is missing, its doc does not parse, or session_days is
    // absent or not a whole number, so a bad setting does not stop anyone signing in.
    std::int64_t days = limits::kSessionDays;
    if (s.step()) {
        try {
            const Json setting = jr::parse(s.text(0)).value("setting", Json::object());
            const Json* d = jr::field(setting, "session_days");
            if (d && d->is_number_integer()) days = d->get<std::int64_t>();
        } catch (const std::exception&) {
        }
    }
    // Clamped before it is turned into seconds: a setting of 0 or less counts as 1 day, which is
    // 86400 seconds.
    return std::clamp<std::int64_t>(days, 1, limits::kMaxSessionDays) * 24 * 3600;
}

// Gives 0 for an unknown user; sessionSeconds then finds no shop and uses the default length.
static std::int64_t shopOfUser(Connection& conn, std::int64_t userId) {
    auto s = conn.prepare("SELECT shop_id FROM users WHERE id = ?");
    s.args(userId);
    return s.step() ? s.i64(0) : 0;
}

bool hasSession(Connection& conn, std::int64_t userId) {
    auto s = conn.prepare("SELECT 1 FROM sessions WHERE user_id = ? AND back_office = 0 LIMIT 1");
    s.args(userId);
    return s.step();
}

void Sessions::appInfo(Ctx& c) {
    // std::stoi throws on text that does not start with a number, so app_build must hold one. The
    // same build is reported for all four platforms.
    const int build = std::stoi(setting("app_build", "54"));
    Json j = Json::object();
    j["windowAppCurrentVersion"] = build;
    j["androidAppCurrentVersion"] = build;
    j["IOSAppCurrentVersion"] = build;
    j["macosAppCurrentVersion"] = build;
    j["androidPackageName"] = setting("android_package", "com.quorvel.pos");
    j["IOSAppId"] = setting("ios_app_id", "0");
    j["passwordResetLink"] = setting("password_reset_link", "");
    j["registerLink"] = setting("register_link", "");
    j["appEmail"] = setting("app_email", "");
    j["privacyPolicyUrl"] = setting("privacy_policy_url", "");
    j["termsOfServiceUrl"] = setting("terms_of_service_url", "");
    c.json(j);
}

// Gives nullopt for a missing, malformed, unknown or ended token, and leaves the answer to the
// caller. The role is read from the users row each time, so a changed role counts from the next
// request.
std::optional<AuthUser> Sessions::authenticate(const httplib::Request& req) {
    const std::string header = req.get_header_value("Authorization");
    static const std::string bearer = "Bearer ";
    if (header.size() <= bearer.size() || header.compare(0, bearer.size(), bearer) != 0) return std::nullopt;
    const std::string hash = tokenHash(header.substr(bearer.size()));
    auto conn = db.read();
    auto s = conn->prepare(
        "SELECT u.id, u.shop_id, u.name, u.role, s.expires, s.serial FROM sessions s JOIN users u ON u.id = "
        "s.user_id "
        "WHERE s.token_hash = ?");
    s.args(Blob{hash});
    if (!s.step()) return std::nullopt;
    const std::int64_t expires = s.i64(4), now = nowS();
    // An end of 0 means no end date, here and in tokenLogin.
    if (expires != 0 && expires <= now) return std::nullopt;
    AuthUser u;
    u.id = s.i64(0);
    u.shopId = s.i64(1);
    u.name = s.text(2);
    u.role = s.text(3);
    u.level = User::levelOf(u.role);
    u.tokenHash = hash;
    u.serial = s.text(5);
    // In use: renewed, silently, once half of its period has passed.
    const std::int64_t period = periodOf(*conn, u.shopId);
    // Waiting for the half spares a write on most requests. With a period of 86400 seconds, a
    // session with 43200 left is untouched; with 43199 left it gets the full 86400 again. If the
    // row was deleted in the meantime, the UPDATE matches nothing and does not bring it back.
    if (expires - now < period / 2) {
        WriteTxn t(db);
        t->prepare("UPDATE sessions SET expires = ? WHERE token_hash = ?")
            .args(now + period, Blob{hash})
            .run();
        t.commit();
    }
    return u;
}

// Runs inside the caller's write transaction, so the session exists only once the caller commits.
// The returned token cannot be read from the database later, since the row holds only its hash.
std::string Sessions::newSession(Connection& conn, std::int64_t userId, const std::string& serial) {
    std::string token = newToken();
    conn.prepare("INSERT INTO sessions(token_hash, user_id, created, expires, serial) VALUES(?, ?, ?, ?, ?)")
        .args(Blob{tokenHash(token)}, userId, nowS(), nowS() + periodOf(conn, shopOfUser(conn, userId)),
              serial)
        .run();
    return token;
}

std::string deviceSerialOf(const Ctx& c) {
    std::string serial = c.req.get_header_value("Device-Serial");
    if (serial.size() > limits::kMaxSerialBytes) throw ApiError(422, "the Device-Serial header is too long");
    return serial;
}

// Returns the serial the session ends up with, which need not be the one sent. An empty serial
// changes nothing, and a session bound to another serial moves only with rebind.
std::string bindSerial(Connection& w, const Ctx& c, const std::string& serial, bool rebind) {
    const std::string& bound = c.me().serial;
    if (serial.empty() || serial == bound) return bound;
    if (!bound.empty() && !rebind) return bound;
    // Only an unbound session is bound here, so that of two first uses at once one wins.
    w.prepare(rebind ? "UPDATE sessions SET serial = ? WHERE token_hash = ?"
                     : "UPDATE sessions SET serial = ? WHERE token_hash = ? AND serial = ''")
        .args(serial, Blob{c.me().tokenHash})
        .run();
    // Read back because c.me() holds the serial from the start of the request: another request may
    // have bound the session since, and then its serial is the answer.
    auto s = w.prepare("SELECT serial FROM sessions WHERE token_hash = ?");
    s.args(Blob{c.me().tokenHash});
    return s.step() ? s.text(0) : serial;
}

// The length is cached per shop for one minute because authenticate asks on each request with a
// live token. A changed session_days can therefore take up to a minute to show.
std::int64_t Sessions::periodOf(Connection& conn, std::int64_t shopId) {
    const auto now = std::chrono::steady_clock::now();
    {
        std::lock_guard<std::mutex> g(periodsMutex_);
        auto it = periods_.find(shopId);
        if (it != periods_.end() && now - it->second.read < std::chrono::minutes(1))
            return it->second.seconds;
    }
    // Read with the mutex released, so a slow query does not hold up requests of other shops. Two
    // threads may both read here; the later one simply overwrites the entry.
    const std::int64_t seconds = sessionSeconds(conn, shopId);
    std::lock_guard<std::mutex> g(periodsMutex_);
    periods_[shopId] = Period{seconds, now};
    return seconds;
}

// Takes the caller's connection so that, after newSession in the same transaction, it can see rows
// that are not committed yet. The token is passed in because it cannot be had from the database.
Json Sessions::userJson(Connection& conn, std::int64_t userId, const std::string& token) {
    auto s = conn.prepare("SELECT id, name, role, shop_id, email FROM users WHERE id = ?");
    s.args(userId);
    if (!s.step()) throw ApiError(404, "no such user");
    Json j = Json::object();
    j["id"] = s.i64(0);
    j["name"] = s.text(1);
    const std::int64_t shopId = s.i64(3);
    const std::string role = s.text(2), email = s.text(4);
    j["status"] = hasSession(conn, userId) ? 1 : 0;
    j["role"] = role;
    j["shopId"] = shopId;
    j["email"] = email;
    j["apiToken"] = token;
    return j;
}

void Sessions::login(Ctx& c) {
    Json b = c.object();
    const Json* email = jr::field(b, "email");
    const Json* password = jr::field(b, "password");
    if (!email || !password || !email->is_string() || !password->is_string())
        throw ApiError(422, "email and password must be texts");
    // One form of the address for the limits and for the look-up, on both engines (SQLite
    // folded ASCII case only, PostgreSQL its own lower(), and the limits a third way).
    const std::string account = canonicalEmail(email->get<std::string>());
    const std::string& address = c.req.remote_addr;
    const bool known = loginGuard_.known(address, account, c.req.get_header_value("Device-Key"));
    // The result is the number of seconds to wait, and 0 lets the attempt through. This comes
    // before the database and the costly hash check, so refused attempts cost little.
    if (const int wait = loginGuard_.admit(address, account, known)) {
        c.res.set_header("Retry-After", std::to_string(wait));
        throw ApiError(429, "too many log-in attempts; try again in " + std::to_string(wait) + " s");
    }
    std::int64_t userId = 0;
    std::string hash;
    {
        auto conn = db.read();
        // Compared here, not in SQL, so that both engines compare alike. Two accounts of one
        // form (written before it was the rule) sign in neither.
        auto s = conn->prepare("SELECT id, pass_hash, email FROM users");
        int matches = 0;
        while (s.step()) {
            if (canonicalEmail(s.text(2)) != account) continue;
            ++matches;
            userId = s.i64(0);
            hash = s.text(1);
        }
        if (matches > 1) userId = 0;
    }
    bool ok = false;
    {
        bool addressBusy = false;
        // The slot lives to the end of this block and so covers the password check alone.
        // addressBusy tells the two refusals apart: this address has a check running, or the
        // server as a whole has no room.
        auto slot = loginGuard_.checkSlot(address, known, addressBusy);
        if (!slot && addressBusy) {
            c.res.set_header("Retry-After", "1");
            throw ApiError(429, "a log-in from this address is being checked; try again in 1 s");
        }
        if (!slot) throw ApiError(503, "the server is busy; try again");
        ok = verifyPassword(userId ? hash : dummyHash(), password->get<std::string>());
    }
    // Told of failures too, so it must come before the throw below. Requiring userId as well keeps
    // a match with the dummy hash from counting as a success.
    const std::string deviceKey = loginGuard_.record(address, account, known, ok && userId);
    if (!userId || !ok) throw ApiError(401, "wrong e-mail or password");
    // Sent back on the next sign-ins, it makes this device known from any address.
    c.res.set_header("Device-Key", deviceKey);
    FrontServer::noteSignedIn();
    // Read before the transaction opens, so a header that is too long is refused without a session
    // being made.
    const std::string serial = deviceSerialOf(c);
    WriteTxn t(db);
    std::string token = newSession(t.conn(), userId, serial);
    Json user = userJson(t.conn(), userId, token);
    t.commit();
    c.json(user);
}

void Sessions::tokenLogin(Ctx& c) {
    const std::string hash = tokenHash(c.seg.at(1));
    {
        // A session token: nothing to write.
        auto conn = db.read();
        auto s = conn->prepare(
            "SELECT user_id FROM sessions WHERE token_hash = ? AND (expires = 0 OR expires > ?)");
        s.args(Blob{hash}, nowS());
        if (s.step()) {
            const std::int64_t userId = s.i64(0);
            // The same token goes back to the client; no second session is made.
            return c.json(userJson(*conn, userId, c.seg.at(1)));
        }
    }
    // A staff login code: used once, then it is gone.
    WriteTxn t(db);
    std::int64_t userId = 0;
    {
        // Locked: a code sent to two servers at once signs in once.
        auto s = t->prepare(
            "SELECT c.user_id FROM login_codes c JOIN users u ON u.id = c.user_id "
            "WHERE c.code_hash = ? AND c.expires > ? AND u.pass_hash NOT LIKE '!%' FOR UPDATE");
        s.args(Blob{hash}, nowS());
        if (s.step()) userId = s.i64(0);
    }
    if (!userId) throw ApiError(403, "the token is not valid");
    // Deleting the code and making the session share one transaction, so a code is not spent
    // without a session to show for it.
    t->prepare("DELETE FROM login_codes WHERE code_hash = ?").args(Blob{hash}).run();
    const std::string token = newSession(t.conn(), userId);
    Json user = userJson(t.conn(), userId, token);
    t.commit();
    c.json(user);
}

void Sessions::logout(Ctx& c) {
    std::string other;
    // The body is optional. It may name a second token to end along with the caller's own session.
    if (!c.req.body.empty()) {
        Json b = c.object();
        const Json* tok = jr::field(b, "apiToken");
        if (tok && !tok->is_string()) throw ApiError(422, "apiToken must be a text");
        if (tok) other = tok->get<std::string>();
    }
    WriteTxn t(db);
    t->prepare("DELETE FROM sessions WHERE token_hash = ?").args(Blob{c.me().tokenHash}).run();
    // The user_id condition limits this to the caller's own sessions; a token of somebody else
    // matches no row, and the answer is the same.
    if (!other.empty())
        t->prepare("DELETE FROM sessions WHERE token_hash = ? AND user_id = ?")
            .args(Blob{tokenHash(other)}, c.me().id)
            .run();
    t.commit();
    c.json({{"message", "logged out"}});
}

void Sessions::kick(Ctx& c) {
    const std::int64_t target = c.num(2);
    WriteTxn t(db);
    int targetLevel = kStaff;
    {
        auto s = t->prepare("SELECT shop_id, role FROM users WHERE id = ?");
        s.args(target);
        // A user of another shop gets the same 404 as one who does not exist, so the answer does
        // not reveal ids of other shops.
        if (!s.step() || s.i64(0) != c.me().shopId) throw ApiError(404, "no such user");
        targetLevel = User::levelOf(s.text(1));
    }
    // Signing oneself out everywhere needs no level; signing out others needs at least a cashier.
    if (target != c.me().id) {
        requireLevel(c, kCashier);
        // Nobody signs out a more privileged user.
        if (targetLevel < c.me().level) throw ApiError(401, "this user is above your level");
    }
    t->prepare("DELETE FROM sessions WHERE user_id = ?").args(target).run();
    // Unused login codes go too, or the user could sign straight back in with one.
    t->prepare("DELETE FROM login_codes WHERE user_id = ?").args(target).run();
    t.commit();
    c.json({{"message", "logged out"}});
}

}  // namespace pos::server
