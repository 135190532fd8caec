/*
 * Escapes text byte by byte into a single printable line for the log.
 */
#include "server/log_line.h"

#include <cstdio>

namespace pos::server {

std::string logSafe(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    for (const char ch : line) {
        // Read as unsigned, bytes from 0x80 up (UTF-8 text) are not mistaken for control bytes.
        const auto b = static_cast<unsigned char>(ch);
        if (ch == '\\') {
            out += "\\\\";
        } else if ((b < 0x20 && ch != '\t') || b == 0x7f) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\x%02x", b);
            out += esc;
        } else {
            out += ch;
        }
    }
    return out;
}

}  // namespace pos::server
