/*
 * Turns a request's path and body into checked values and writes answers as JSON. A body is parsed
 * first, then searched for NULs at any depth, then, through object(), tested for its type. A
 * failure at these steps throws ApiError with the status to answer, so a handler gets only a value
 * that passed.
 */
#include "server/context.h"

#include <chrono>
#include <cmath>

#include "core/error.h"

namespace pos::server {

std::int64_t Ctx::num(size_t i) const {
    std::int64_t v = 0;
    jr::parseInteger(seg.at(i), v);
    return v;
}

namespace {
// A NUL ends a text in PostgreSQL's client library (the stored text was cut short there) and
// in most readers of the log and the receipts; no text a device sends has one.
bool hasNul(const Json& j) {
    if (j.is_string()) return j.get_ref<const std::string&>().find('\0') != std::string::npos;
    if (j.is_object())
        for (const auto& [k, v] : j.items())
            if (k.find('\0') != std::string::npos || hasNul(v)) return true;
    if (j.is_array())
        for (const auto& v : j)
            if (hasNul(v)) return true;
    return false;
}
}  // namespace

Json Ctx::body() const {
    Json j;
    try {
        j = jr::parse(req.body);
    } catch (const Error&) {
        throw ApiError(400, "the body is not readable JSON");
    }
    if (hasNul(j)) throw ApiError(422, "a text of the body holds a NUL character");
    return j;
}

Json Ctx::object() const {
    Json j = body();
    if (!j.is_object()) throw ApiError(422, "the body must be a JSON object");
    return j;
}

void Ctx::json(const Json& value, int status) {
    raw(jsonText(value), status);
}

void Ctx::raw(std::string text, int status) {
    res.status = status;
    res.set_content(std::move(text), "application/json; charset=utf-8");
}

void requireLevel(const Ctx& c, int maxLevel) {
    // Lower numbers rank higher: with maxLevel 1, level 2 is refused. me() dereferences the
    // optional user, so one must be set before this call.
    if (c.me().level > maxLevel) throw ApiError(401, "this action needs a higher user level");
}

std::string jsonText(const Json& value) {
    // The replace handler writes U+FFFD for invalid UTF-8; the default strict one would throw
    // while the answer is being built.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string errorBody(const std::string& message) {
    return jsonText(Json{{"error", message}});
}

std::int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::int64_t nowS() {
    return nowMs() / 1000;
}

double cents(double v) {
    // 0.1 + 0.2, held as 0.30000000000000004, comes back as 0.3; exact halves round away from
    // zero.
    return std::round(v * 100.0) / 100.0;
}

}  // namespace pos::server
