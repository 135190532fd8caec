#pragma once

// Reads a printed receipt's money lines back from its decoded text, as a customer reads them.

#include <cstdint>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace pos::testing {

// The amount in satang printed at the end of the first line that starts with `label` (a label
// ending in a space takes any word after it, as "Discount 10.00%"), or alone on the line below
// it where a long label took its own line; none when no such line.
inline std::optional<std::int64_t> printedAmount(const std::vector<std::string>& lines,
                                                 const std::string& label) {
    static const std::regex amount(R"((-?)([0-9][0-9,]*)\.([0-9]{2}) ฿$)");
    static const std::regex alone(R"(^ *-?[0-9][0-9,]*\.[0-9]{2} ฿$)");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].rfind(label, 0) != 0) continue;
        std::smatch m;
        std::size_t at = i;
        while (at < lines.size() && at <= i + 2 && !std::regex_search(lines[at], m, amount)) ++at;
        if (at >= lines.size() || at > i + 2 || (at > i && !std::regex_match(lines[at], alone))) continue;
        std::string whole = m[2];
        std::erase(whole, ',');
        const std::int64_t v = std::stoll(whole) * 100 + std::stoll(m[3]);
        return m[1] == "-" ? -v : v;
    }
    return std::nullopt;
}

}  // namespace pos::testing
