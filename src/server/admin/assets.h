#pragma once

// The back office's style sheet and its one small script, compiled in (nothing is fetched at
// run time, and the pages need no build step).

#include <string_view>

namespace pos::server::admin {

struct StaticFile {
    std::string_view body;
    const char* type;
};

// "admin.css" or "admin.js"; null for any other name.
const StaticFile* staticFile(const std::string& name);

}  // namespace pos::server::admin
