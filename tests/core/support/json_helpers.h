#pragma once

#include <string>
#include <vector>

#include "core/json_read.h"

namespace pos::test {

// JSON from a literal written in the test.
inline Json J(const std::string& text) {
    return Json::parse(text);
}

// The keys of an object in their written order.
inline std::vector<std::string> keysOf(const Json& j) {
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
    return keys;
}

}  // namespace pos::test
