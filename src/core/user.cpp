/*
 * Reads users from JSON, writes them back and derives small lists and counts from them. Numeric
 * fields are read leniently, and the level is worked out from the role word rather than read. The
 * two word maps are built on first use and shared by later calls.
 */
#include "core/user.h"

namespace pos {

const std::map<std::string, int>& userLevel() {
    static const std::map<std::string, int> m{
        {"owner", kOwner}, {"manager", kManager}, {"cashier", kCashier}, {"staff", kStaff}, {"kds", kKds}};
    return m;
}

const std::map<int, std::string>& userStatusMap() {
    static const std::map<int, std::string> m{{0, "Offline"}, {1, "Online"}};
    return m;
}

// An unknown word such as "chef" gives kStaff, not an error.
int User::levelOf(const std::string& role) {
    auto it = userLevel().find(role);
    return it == userLevel().end() ? kStaff : it->second;
}

namespace {
// Ids come as numbers or numeric texts; anything unreadable is 0.
std::int64_t lenientInt(const Json& j, std::string_view key) {
    const Json* v = jr::field(j, key);
    if (!v) return 0;
    if (v->is_number_integer()) {
        // A value above INT64_MAX would turn negative in the cast, so it counts as unreadable.
        if (v->is_number_unsigned() && v->get<std::uint64_t>() > std::uint64_t(INT64_MAX)) return 0;
        return v->get<std::int64_t>();
    }
    std::int64_t out = 0;
    return jr::parseInteger(jr::asText(*v), out) ? out : 0;
}
}  // namespace

User User::fromJson(const Json& j) {
    User u;
    u.id = lenientInt(j, "id");
    u.shopId = lenientInt(j, "shopId");
    u.name = jr::text(j, "name");
    u.role = jr::text(j, "role");
    // Must come before levelOf, which does not know "manage" and would make this user staff.
    if (u.role == "manage") u.role = "manager";
    u.level = levelOf(u.role);
    u.status = lenientInt(j, "status");
    u.apiToken = jr::text(j, "apiToken");
    u.apiTokenExpires = lenientInt(j, "apiTokenExpires");
    return u;
}

// Level is left out because fromJson derives it again from the role.
Json User::toJson() const {
    Json j = Json::object();
    j["id"] = id;
    j["name"] = name;
    j["status"] = status;
    j["role"] = role;
    j["shopId"] = shopId;
    return j;
}

std::vector<User> usersFromJson(const Json& arr) {
    return jr::arrayStrict<User>(arr, User::fromJson);
}

int countStatus(const std::vector<User>& users) {
    int n = 0;
    for (const auto& u : users) n += u.status == 1 ? 1 : 0;
    return n;
}

// The key is an index, not a user id, so it holds only for this list in this order.
std::vector<std::pair<std::string, std::string>> usersToOptionsMap(const std::vector<User>& users) {
    std::vector<std::pair<std::string, std::string>> out;
    out.reserve(users.size());
    for (std::size_t i = 0; i < users.size(); ++i) out.emplace_back(std::to_string(i), users[i].name);
    return out;
}

}  // namespace pos
