#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/json_read.h"

namespace pos {

// Staff levels, from the most to the least privileged.
enum Level : int { kOwner = 0, kManager = 1, kCashier = 2, kStaff = 3, kKds = 4 };

// Role word to level.
const std::map<std::string, int>& userLevel();
// Status to word: 0 "Offline", 1 "Online".
const std::map<int, std::string>& userStatusMap();

struct User {
    std::int64_t id = 0;
    std::int64_t shopId = 0;
    std::string name;
    std::string role;
    int level = kStaff;
    std::int64_t status = 0;
    std::string apiToken;  // never written: a stored user has no token
    // When the one-time login code in apiToken of a staff list stops working (seconds since
    // the epoch); 0 when the answer does not say. Never written.
    std::int64_t apiTokenExpires = 0;

    static User fromJson(const Json& j);
    Json toJson() const;

    // Level for a role word; roles outside userLevel() are staff.
    static int levelOf(const std::string& role);
};

std::vector<User> usersFromJson(const Json& arr);

// Number of users whose status is 1 (online).
int countStatus(const std::vector<User>& users);
// Position in the list (decimal) to name, in list order.
std::vector<std::pair<std::string, std::string>> usersToOptionsMap(const std::vector<User>& users);

}  // namespace pos
