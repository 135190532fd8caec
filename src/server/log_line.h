#pragma once

// The server's log takes one line per event, and some of what it writes comes from clients (a
// path, an error's text). A line break there would forge a line of its own and an ESC would
// reach the terminal that shows the log; so every line is written escaped.

#include <string>
#include <string_view>

namespace pos::server {

// `line` with each control byte (a tab aside), and DEL, written as \xNN and a backslash as \\.
std::string logSafe(std::string_view line);

}  // namespace pos::server
