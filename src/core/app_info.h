#pragma once

#include <cstdint>
#include <string>

#include "core/json_read.h"

namespace pos {

// The server's "appInfo" answer: the latest published build and the links the login screen
// opens. Only these fields are kept; the other keys of the answer are checked for their kind.
struct AppInfo {
    std::int64_t windowAppCurrentVersion = 1;
    std::string androidPackageName;
    std::string IOSAppId = "0";  // any value, kept as its text
    std::string passwordResetLink;
    std::string registerLink;

    // Fails with pos::Error when any known key holds a value of the wrong kind.
    static AppInfo fromJson(const Json& j);
    // The kept fields, in the order above.
    Json toJson() const;

    bool operator==(const AppInfo&) const = default;
};

}  // namespace pos
