#pragma once

// Reading rules shared by every record:
//  - a missing key or a null value takes the field's default;
//  - a present value of the wrong JSON kind fails the record's read with pos::Error;
//  - "parse to real" writes the value as text and reads a decimal number from it (0 when that fails);
//  - "real from number" requires a JSON number and widens it;
//  - integers require a JSON integer.
// Nothing here throws anything but pos::Error, whatever the JSON.

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/error.h"

namespace pos {

using Json = nlohmann::ordered_json;

namespace jr {

// The value at `key`, or nullptr when the key is missing or the value is null.
// Fails when `obj` is not an object.
const Json* field(const Json& obj, std::string_view key);

// The value written as text, as a dynamically typed language prints it: strings as they
// are, integers in decimal, reals with at least one decimal ("12.0"), true/false, "null".
std::string asText(const Json& v);

// Decimal number read from a whole text (surrounding blanks allowed); nullopt-like false on failure.
bool parseDecimal(std::string_view text, double& out);

// Integer read from a whole decimal text; false on failure or overflow.
bool parseInteger(std::string_view text, std::int64_t& out);

std::int64_t integer(const Json& obj, std::string_view key, std::int64_t def);
int int32(const Json& obj, std::string_view key, int def);
std::string text(const Json& obj, std::string_view key, std::string def = {});
bool boolean(const Json& obj, std::string_view key, bool def);
double realFromNumber(const Json& obj, std::string_view key, double def = 0);
double parseToReal(const Json& obj, std::string_view key, double def = 0);

// A required key: fails with "missing KEY" when missing or null.
const Json& required(const Json& obj, std::string_view key);
std::int64_t requiredInteger(const Json& obj, std::string_view key);
std::string requiredText(const Json& obj, std::string_view key);
double requiredNumber(const Json& obj, std::string_view key);

// A list read element by element that ends at the first element that is not an object or
// cannot be read; the elements before it are kept. A value that is not an array gives an
// empty list.
template <class T>
std::vector<T> listUntilBad(const Json& obj, std::string_view key,
                            const std::function<T(const Json&)>& read) {
    std::vector<T> out;
    const Json* v = field(obj, key);
    if (!v || !v->is_array()) return out;
    out.reserve(v->size());
    for (const auto& e : *v) {
        if (!e.is_object()) break;
        try {
            out.push_back(read(e));
        } catch (const Error&) {
            break;
        }
    }
    return out;
}

// A list where every element must read; a missing key gives an empty list unless required.
template <class T>
std::vector<T> listStrict(const Json& obj, std::string_view key, const std::function<T(const Json&)>& read,
                          bool isRequired = false) {
    std::vector<T> out;
    const Json* v = isRequired ? &required(obj, key) : field(obj, key);
    if (!v) return out;
    if (!v->is_array()) throw Error("key " + std::string(key) + " is not an array");
    out.reserve(v->size());
    for (const auto& e : *v) out.push_back(read(e));
    return out;
}

// Reads a JSON array as a whole list: every element must read.
template <class T>
std::vector<T> arrayStrict(const Json& arr, const std::function<T(const Json&)>& read) {
    if (!arr.is_array()) throw Error("expected an array");
    std::vector<T> out;
    out.reserve(arr.size());
    for (const auto& e : arr) out.push_back(read(e));
    return out;
}

// Parses a text as JSON, failing with pos::Error instead of the library's exception.
Json parse(std::string_view text);

}  // namespace jr

// Writes a list of records element by element, in list order.
template <class T>
Json listToJson(const std::vector<T>& v) {
    Json a = Json::array();
    for (const auto& e : v) a.push_back(e.toJson());
    return a;
}

// Writes a real the way the server and earlier clients wrote it: always a JSON real.
inline Json real(double v) {
    return Json(v);
}

}  // namespace pos
