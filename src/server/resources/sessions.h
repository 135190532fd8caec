#pragma once

// Users and sessions: log-in by password or by a session token / one-time staff code, log-out,
// signing another user out, and the published client build ("appInfo").

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "server/login_guard.h"
#include "server/resources/resource.h"

namespace pos::server {

class Sessions : public Resource {
public:
    using Resource::Resource;

    void appInfo(Ctx& c);
    void login(Ctx& c);
    void tokenLogin(Ctx& c);
    void logout(Ctx& c);
    void kick(Ctx& c);

    // The user of the request's "Authorization: Bearer" session, if it is one.
    std::optional<AuthUser> authenticate(const httplib::Request& req);
    // The log-in limits, shared with the back office's sign-in.
    LoginGuard& loginGuard() { return loginGuard_; }

private:
    // A session of the user, bound to the device `serial` when the sign-in names one.
    std::string newSession(Connection& conn, std::int64_t userId, const std::string& serial = {});
    Json userJson(Connection& conn, std::int64_t userId, const std::string& token);

    // The shop's session period, read again after a minute (a request must not read the shop
    // every time it checks its session).
    std::int64_t periodOf(Connection& conn, std::int64_t shopId);

    LoginGuard loginGuard_;
    struct Period {
        std::int64_t seconds;
        std::chrono::steady_clock::time_point read;
    };
    std::mutex periodsMutex_;
    std::unordered_map<std::int64_t, Period> periods_;
};

// The request's "Device-Serial" header ('' without one); 422 when it is too long.
std::string deviceSerialOf(const Ctx& c);
// A session acts for one device: the first serial it is used with (at its sign-in, its first
// write or its POS id read) binds it for good, so one device's token cannot number bills as
// another POS. Returns the serial the request acts for: the bound one, whatever other serial
// it names (the till keeps selling as itself). `rebind` moves the session to `serial` (a
// manager registering the device under a new serial). Inside a write.
std::string bindSerial(Connection& w, const Ctx& c, const std::string& serial, bool rebind = false);

// True while the user has a session on a till (the "status" of a user entry); a back-office
// sign-in does not count.
bool hasSession(Connection& conn, std::int64_t userId);

}  // namespace pos::server
