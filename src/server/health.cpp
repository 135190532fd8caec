/*
 * Builds the JSON health answer from callbacks that are asked anew on each request, so nothing is
 * cached here. The handler checks path and method, then healthBody turns one status reading into a
 * backup section, and a warning there also sets the overall status.
 */
#include "server/health.h"

#include <httplib.h>

#include <nlohmann/json.hpp>

namespace pos::server {

namespace {

std::string utc(std::time_t t) {
    std::tm tm{};
    // gmtime_r fills the caller's tm, not a shared static one, so concurrent requests cannot mix
    // their times.
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

}  // namespace

std::string healthBody(const HealthSource& source) {
    nlohmann::ordered_json backup;
    std::string warning;
    // An unset callback counts as backups off; calling an empty std::function would throw.
    const auto status = source.backups ? source.backups() : std::nullopt;
    // Tested first, so a PostgreSQL server never gets a backup warning.
    if (!source.sqlite) {
        backup["enabled"] = false;
        backup["note"] = "PostgreSQL: back up with pg_dump or pg_basebackup";
    } else if (!status) {
        backup["enabled"] = false;
        warning = "nightly backups are off (--backup-dir)";
    } else {
        backup["enabled"] = true;
        if (status->last) {
            const auto& l = *status->last;
            // Whole hours, rounded down: 7199 seconds gives 1.
            backup["last"] = {{"file", l.file.filename().string()},
                              {"time", utc(l.startedAt)},
                              {"ageHours", (source.now() - l.startedAt) / 3600},
                              {"reason", l.reason}};
            // A negative count is left out of the answer.
            if (l.orders >= 0) backup["last"]["orders"] = l.orders;
        } else {
            backup["last"] = nullptr;
        }
        if (!status->lastError.empty()) backup["lastFailure"] = utc(status->lastErrorAt);
        // Without staleness, a null last still reports ok.
        if (status->stale)
            warning =
                status->last ? "the last good backup is more than two days old" : "there is no good backup";
    }
    if (!warning.empty()) backup["warning"] = warning;
    nlohmann::ordered_json body = {{"status", warning.empty() ? "ok" : "warning"}, {"backup", backup}};
    return body.dump();
}

PathHandler healthPath(HealthSource source) {
    return [source = std::move(source)](const httplib::Request& req, httplib::Response& res) {
        if (req.path != "/health") return false;
        if (req.method != "GET") {
            res.status = 405;
            res.set_content(R"({"error":"GET only"})", "application/json");
            return true;
        }
        res.status = 200;
        res.set_header("Cache-Control", "no-store");
        res.set_content(healthBody(source), "application/json");
        return true;
    };
}

}  // namespace pos::server
