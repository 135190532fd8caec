#pragma once

// What a handler sees of one request: the request context (path segments, the signed-in user,
// the shop of the path, the body), the error that becomes a JSON answer, and the level check.
// Handlers live in resources/, one class per resource, and reach the database and the options
// through their own constructor (resources/resource.h), never through this context.

#include <httplib.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/json_read.h"

namespace pos::server {

// Becomes the answer `status` with {"error": message}.
class ApiError : public std::runtime_error {
public:
    ApiError(int status, const std::string& message) : std::runtime_error(message), status(status) {}
    int status;
};

struct AuthUser {
    std::int64_t id = 0;
    std::int64_t shopId = 0;
    std::string name;
    std::string role;
    int level = 3;
    std::string tokenHash;  // the session's key, binary
    std::string serial;     // the device serial the session is bound to ('' not yet)
};

struct Ctx {
    const httplib::Request& req;
    httplib::Response& res;
    std::vector<std::string> seg;  // path segments after the prefix
    std::optional<AuthUser> user;
    std::int64_t shopId = 0;  // the shop of a path that starts with one

    // Segment i read as an integer (the router has checked it is one).
    std::int64_t num(size_t i) const;
    const AuthUser& me() const { return *user; }
    // The body as JSON: 400 when it does not parse.
    Json body() const;
    // The body as a JSON object: 400 unreadable, 422 when it is not an object.
    Json object() const;
    // Answers with a JSON value or with JSON text already written.
    void json(const Json& value, int status = 200);
    void raw(std::string text, int status = 200);
};

// Level checks: a user above `maxLevel` (less privileged) gets 401.
void requireLevel(const Ctx& c, int maxLevel);

// JSON as the server writes it: compact, invalid UTF-8 replaced rather than refused.
std::string jsonText(const Json& value);
// The body of a failure: {"error": message}.
std::string errorBody(const std::string& message);

std::int64_t nowMs();
std::int64_t nowS();
// Money rounded to cents, so sums do not show binary noise.
double cents(double v);

}  // namespace pos::server
