#pragma once

// GET /health: answers 200 while the server serves, with what a shop's owner or a monitor
// should see about its backups: the last good one (file name, time, age, orders) and a warning
// when there is none or it is more than two days old, or when backups are off. Open without a
// token, so it names no folder and no error text (the log has those).

#include <functional>
#include <optional>
#include <string>

#include "server/backup.h"
#include "server/options.h"

namespace pos::server {

struct HealthSource {
    // The keeper's status, or none when backups are off (no --backup-dir).
    std::function<std::optional<BackupStatus>()> backups;
    bool sqlite = true;  // a PostgreSQL database is backed up with its own tools
    std::function<std::time_t()> now = [] { return std::time(nullptr); };
};

// The answer's body as JSON text.
std::string healthBody(const HealthSource& source);

// The handler for PosServer::addPaths.
PathHandler healthPath(HealthSource source);

}  // namespace pos::server
