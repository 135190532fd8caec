/*
 * Reads typed values out of JSON objects and turns every rejected input into Error. The typed
 * readers go through field(), which treats a null value like an absent key, so both give the
 * caller's default. The required readers first insist on presence, then hand over to the matching
 * optional reader for the kind check. Text enters through parse(), which limits nesting before the
 * library sees it.
 */
#include "core/json_read.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace pos::jr {

namespace {

std::string_view trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// Marked noreturn so that a reader such as integer() can end with this call and no return value.
[[noreturn]] void wrongKind(std::string_view key, const char* expected) {
    throw Error("key " + std::string(key) + " is not " + expected);
}

}  // namespace

// The pointer refers into obj, so it is good only while obj lives and is not changed.
const Json* field(const Json& obj, std::string_view key) {
    if (!obj.is_object()) throw Error("expected an object");
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return nullptr;
    return &*it;
}

// Strings come back without quotes, other kinds as compact JSON, so 12 gives "12" and true gives
// "true".
std::string asText(const Json& v) {
    if (v.is_string()) return v.get_ref<const std::string&>();
    // A value built in memory may hold bad UTF-8; its text form must not throw.
    return v.dump(-1, ' ', false, Json::error_handler_t::replace);
}

bool parseDecimal(std::string_view text, double& out) {
    text = trim(text);
    if (text.empty()) return false;
    // from_chars accepts a leading minus but not a plus, so one plus is dropped here. A lone "+"
    // is then caught by the second empty check.
    if (text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    double v = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must be used, so "12abc" fails. from_chars also reads "inf" and "nan", which
    // the finite check turns away. On failure out keeps its old value.
    if (ec != std::errc() || ptr != text.data() + text.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

bool parseInteger(std::string_view text, std::int64_t& out) {
    text = trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    std::int64_t v = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // A value beyond 64 bits sets ec, and "12.0" leaves ptr at the dot; both fail without touching
    // out.
    if (ec != std::errc() || ptr != text.data() + text.size()) return false;
    out = v;
    return true;
}

std::int64_t integer(const Json& obj, std::string_view key, std::int64_t def) {
    const Json* v = field(obj, key);
    if (!v) return def;
    if (v->is_number_integer()) {
        // The library can hold integers as unsigned 64-bit; one above INT64_MAX would turn
        // negative in the conversion below.
        if (v->is_number_unsigned() && v->get<std::uint64_t>() > std::uint64_t(INT64_MAX))
            wrongKind(key, "an integer in range");
        return v->get<std::int64_t>();
    }
    wrongKind(key, "an integer");
}

int int32(const Json& obj, std::string_view key, int def) {
    const std::int64_t v = integer(obj, key, def);
    // Checked while still 64 bits wide, since narrowing first would hide the overflow. The default
    // goes through the same check.
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        wrongKind(key, "an integer in range");
    return int(v);
}

std::string text(const Json& obj, std::string_view key, std::string def) {
    const Json* v = field(obj, key);
    if (!v) return def;
    if (!v->is_string()) wrongKind(key, "a text");
    return v->get<std::string>();
}

bool boolean(const Json& obj, std::string_view key, bool def) {
    const Json* v = field(obj, key);
    if (!v) return def;
    if (!v->is_boolean()) wrongKind(key, "a boolean");
    return v->get<bool>();
}

double realFromNumber(const Json& obj, std::string_view key, double def) {
    const Json* v = field(obj, key);
    if (!v) return def;
    // Integers pass as numbers, but a text such as "12.5" throws; parseToReal is the reader that
    // accepts it.
    if (!v->is_number()) wrongKind(key, "a number");
    return v->get<double>();
}

double parseToReal(const Json& obj, std::string_view key, double def) {
    const Json* v = field(obj, key);
    if (!v) return def;
    if (v->is_number()) return v->get<double>();
    double out = 0;
    // The default serves only an absent or null key. A present value that does not read as a
    // decimal, such as "" or true, gives 0.0 instead.
    return parseDecimal(asText(*v), out) ? out : 0.0;
}

const Json& required(const Json& obj, std::string_view key) {
    const Json* v = field(obj, key);
    if (!v) throw Error("missing " + std::string(key));
    return *v;
}

std::int64_t requiredInteger(const Json& obj, std::string_view key) {
    // Called for its exception alone; after it the default 0 below cannot be reached.
    required(obj, key);
    return integer(obj, key, 0);
}

std::string requiredText(const Json& obj, std::string_view key) {
    required(obj, key);
    return text(obj, key);
}

double requiredNumber(const Json& obj, std::string_view key) {
    required(obj, key);
    return realFromNumber(obj, key);
}

namespace {
// Values are written as text (asText) and copied recursively, so a document nested deeper
// than any record would overflow the stack; no record comes near this depth.
constexpr int kMaxDepth = 256;

// Scans in one loop without recursion, so the check itself cannot exhaust the stack. Mismatched
// brackets are left for the parser to reject.
bool nestedTooDeeply(std::string_view text) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the escaped character, so \" does not end the string and brackets inside texts
            // are not counted.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // 256 open levels pass; the 257th is refused.
            if (++depth > kMaxDepth) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}
}  // namespace

Json parse(std::string_view text) {
    // Has to run before Json::parse, so that a too deep document is never built.
    if (nestedTooDeeply(text))
        throw Error("unreadable JSON: nested deeper than " + std::to_string(kMaxDepth));
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const std::exception& e) {
        throw Error(std::string("unreadable JSON: ") + e.what());
    }
}

}  // namespace pos::jr
