/*
 * Builds HTML fragments as plain strings that callers join into a page. Labels and values pass
 * through esc(), while control names, input types, class names and the extra attribute text go in
 * as given and so have to be valid markup already. actionButton is put together from formOpen,
 * hidden and submit, and is the one function here that also closes the form it opens.
 */
#include "server/admin/html.h"

#include <cmath>
#include <cstdio>

namespace pos::server::admin {

// Works in one pass over the input, so the ampersand of an entity it has just written is not
// escaped again. Bytes of multi-byte UTF-8 letters match no case and pass through unchanged.
std::string esc(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (char ch : text) {
        switch (ch) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += ch;
        }
    }
    return out;
}

std::string field(const std::string& label, const std::string& name, const std::string& value,
                  const std::string& type, const std::string& extra) {
    return "<label>" + esc(label) + "<input type=\"" + type + "\" name=\"" + name + "\" value=\"" + esc(value) +
           "\"" + (extra.empty() ? "" : " " + extra) + "></label>";
}

std::string area(const std::string& label, const std::string& name, const std::string& value, int rows) {
    return "<label>" + esc(label) + "<textarea name=\"" + name + "\" rows=\"" + std::to_string(rows) + "\">" +
           esc(value) + "</textarea></label>";
}

std::string choice(const std::string& label, const std::string& name, const Choices& choices,
                   const std::string& selected) {
    std::string s = "<label>" + esc(label) + "<select name=\"" + name + "\">";
    // When no value equals `selected`, no option is marked and the browser shows the first one.
    for (const auto& [v, l] : choices)
        s += "<option value=\"" + esc(v) + "\"" + (v == selected ? " selected" : "") + ">" + esc(l) + "</option>";
    return s + "</select></label>";
}

// A browser sends nothing for an unticked box, so the receiver has to read a missing name as
// "off".
std::string check(const std::string& label, const std::string& name, bool on) {
    return "<label class=\"check\"><input type=\"checkbox\" name=\"" + name + "\" value=\"1\"" +
           (on ? " checked" : "") + "> " + esc(label) + "</label>";
}

std::string hidden(const std::string& name, const std::string& value) {
    return "<input type=\"hidden\" name=\"" + name + "\" value=\"" + esc(value) + "\">";
}

std::string formOpen(const std::string& action, const std::string& csrf, bool multipart, const std::string& cls) {
    return "<form method=\"post\" action=\"" + esc(action) + "\"" +
           (multipart ? " enctype=\"multipart/form-data\"" : "") + (cls.empty() ? "" : " class=\"" + cls + "\"") +
           ">" + hidden("csrf", csrf);
}

// Browsers send only the pressed button's name and value, so several buttons in one form are told
// apart by "op".
std::string submit(const std::string& label, const std::string& op, const std::string& cls) {
    return "<button type=\"submit\" name=\"op\" value=\"" + esc(op) + "\"" +
           (cls.empty() ? "" : " class=\"" + cls + "\"") + ">" + esc(label) + "</button>";
}

std::string actionButton(const std::string& action, const std::string& csrf, const std::string& label,
                         const std::string& op, const std::vector<std::pair<std::string, std::string>>& fields,
                         const std::string& cls) {
    std::string s = formOpen(action, csrf, false, "inline");
    for (const auto& [k, v] : fields) s += hidden(k, v);
    return s + submit(label, op, cls) + "</form>";
}

std::string number(double v) {
    // The tolerance lets a value such as 119.9999999999 print as 120.
    if (std::fabs(v - std::round(v)) < 1e-9) return std::to_string(static_cast<long long>(std::llround(v)));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    // 12.5 is printed as "12.50" and loses one zero; 12.001 is printed as "12.00", loses both
    // zeros and then the point. Stripping stops at the point, so the zeros of 10 or 100 stay.
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

}  // namespace pos::server::admin
