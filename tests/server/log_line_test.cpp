// What a client sends cannot forge a log line or reach the terminal raw.

#include <gtest/gtest.h>

#include "server/log_line.h"

namespace pos::server::test {
namespace {

TEST(LogLine, ControlBytesAreWrittenEscaped) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"GET /api/v3/appInfo 200 1.2ms", "GET /api/v3/appInfo 200 1.2ms"},
        {"x\n2027-01-01T00:00:00Z GET /forged 200", "x\\x0a2027-01-01T00:00:00Z GET /forged 200"},
        {"a\r\nb", "a\\x0d\\x0ab"},
        {"\x1b[2J", "\\x1b[2J"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"tab\tstays, DEL \x7f goes", "tab\tstays, DEL \\x7f goes"},
        {"a \\x0a is not a line break", "a \\\\x0a is not a line break"},
        {"ผัดไทย", "ผัดไทย"},
    };
    for (const auto& c : cases) EXPECT_EQ(logSafe(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace pos::server::test
