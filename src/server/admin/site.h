#pragma once

// The web back office at /admin/: server-rendered pages over the same database and accounts
// as the point-of-sale interface.
//
// - Sign-in is for owners and managers, with the interface's login limits (LoginGuard). The
//   session is a random token in an HttpOnly, SameSite=Strict cookie; only its digest is stored
//   (in the interface's session table, digested apart from the interface's tokens, so a cookie
//   is no bearer token). Sessions end after kSessionSeconds.
// - Every form carries a CSRF token: a keyed digest of the session, so it cannot be made
//   without the cookie and the server's key. A POST without the right one changes nothing.
// - A server on an empty database (no user at all) serves /admin/setup, guarded by a one-time
//   code printed in the log; the code is gone once the shop and its owner exist.
// - Every change is one write transaction that also records who changed what, before and
//   after (audit.h), and marks the shop's catalogue as changed for the tills.

#include <httplib.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/json_read.h"
#include "server/admin/html.h"
#include "server/db.h"
#include "server/login_guard.h"

namespace pos::server::admin {

inline constexpr int kSessionSeconds = 12 * 3600;

// A refusal of what a form asked for; the page is shown again with the message and nothing changed.
class FormError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Staff {
    std::int64_t id = 0;
    std::int64_t shopId = 0;
    std::string name;
    std::string role;
    int level = 3;
};

// One request to the back office.
struct Req {
    const httplib::Request& http;
    httplib::Response& res;
    Lang lang = Lang::en;
    std::optional<Staff> user;
    std::string csrf;  // the token the session's forms carry
    std::string error;  // shown above a page that refused a form

    const Staff& me() const { return *user; }
    const char* t(const char* en) const { return tr(lang, en); }
    // A form field (URL-encoded or multipart), "" when missing.
    std::string in(const char* name) const;
    bool on(const char* name) const { return !in(name).empty(); }
    // A field that must be a whole number / a decimal number / not empty: FormError otherwise.
    std::int64_t integer(const char* name) const;
    double decimal(const char* name, double min, double max) const;
    std::string text(const char* name, std::size_t maxBytes, bool required = false) const;
};

class AdminSite {
public:
    AdminSite(Database& db, LoginGuard& guard, std::function<void(const std::string&)> log);

    // Answers a request under /admin/ or for an uploaded picture and returns true; false for
    // any other path.
    bool answer(const httplib::Request& req, httplib::Response& res);

    // The first-run code while the database has no user, else "".
    std::string setupCode();
    // Writes the first-run line (address and code) to the log when the database has no user.
    void announce(const std::string& baseUrl);

    Database& db;

private:
    friend struct Pages;
    LoginGuard& guard_;
    std::function<void(const std::string&)> log_;
    std::mutex mutex_;
    std::string setupCode_;
    std::string csrfKey_;

    bool needsSetup();
    // A new back-office session of the user, its cookie set on `res`.
    void startSession(httplib::Response& res, std::int64_t userId);
    std::string csrfFor(const std::string& sessionHash);
    std::optional<Staff> sessionUser(const httplib::Request& req, std::string& sessionHash);
    void route(Req& r);
    // A stored picture as a JPEG answer; false when there is none of that name.
    bool servePicture(Connection& c, const std::string& stem, int maxAge, httplib::Response& res);
};

// A new shop with its owner, in one transaction (first-run page and `qpos-server shop create`).
// Throws FormError when the e-mail is taken or a value is unusable. Returns the shop's id.
struct NewShop {
    std::string name;
    std::string ownerName;
    std::string ownerEmail;
    std::string ownerPassword;
    bool onlyIntoEmpty = false;  // refused once any user exists (the first-run page)
};
std::int64_t createShop(Database& db, const NewShop& shop);

// True when a user has this e-mail in the interface's one form of an e-mail (canonicalEmail).
bool emailTaken(Connection& c, const std::string& email);

// The session digest of a back-office cookie (never the interface's digest of the same text).
std::string cookieDigest(const std::string& token);

}  // namespace pos::server::admin
