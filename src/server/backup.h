#pragma once

// Backups of a shop's SQLite database, written by the server itself.
//
// A backup is a consistent copy (SQLite's online backup API, one read transaction, so writers go
// on meanwhile) written as a hidden ".partial" file in the backup folder, checked (opened again,
// PRAGMA integrity_check, the orders counted), synced, and only then renamed to its final name
// "STEM-YYYYMMDDTHHMMSSZ[-N]-REASON.db" (the UTC time its snapshot began; N numbers the copies begun
// within the same second). So:
// - every file with a final name is a complete copy that passed its check: a process killed while
//   writing leaves a ".partial" file, which no listing counts and a later prune removes;
// - the newest final file is the last good backup.
//
// PostgreSQL databases are backed up with PostgreSQL's own tools; nothing here applies to them.

#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace pos::server {

class BackupError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct BackupInfo {
    std::filesystem::path file;
    std::time_t startedAt = 0;  // when the copy's snapshot began (from the name)
    std::string reason;         // "nightly", "manual", "before-migration", "before-restore"
    std::int64_t orders = -1;   // counted by the check; -1 when only listed
    std::uintmax_t bytes = 0;
};

// Writes and checks a backup of the SQLite database `dbPath` into `dir` (created when missing).
// Throws BackupError, leaving no final file, when the copy or its check fails.
BackupInfo writeBackup(const std::string& dbPath, const std::filesystem::path& dir, std::string_view reason,
                       std::time_t now = std::time(nullptr));

// Opens `file` read-only and checks it: integrity_check says "ok", it has a schema, and its
// orders can be counted. Returns the number of orders; throws BackupError saying what is wrong.
std::int64_t checkBackup(const std::filesystem::path& file);

// The good backups of `dir` (final names only), newest first; empty when the folder is missing.
std::vector<BackupInfo> listBackups(const std::filesystem::path& dir);

// Removes backups older than `keepDays` days (never the newest good one) and partial files older
// than an hour (a younger one may be another process's backup in progress). Returns how many.
int pruneBackups(const std::filesystem::path& dir, int keepDays, std::time_t now = std::time(nullptr));

// Puts the backup `file` back as the database `dbPath`. The file is checked first; the database
// being replaced is first copied into `safetyDir` as a "before-restore" backup (or, when it
// cannot be read, kept beside itself as "DB.replaced-TIME"). Refuses (BackupError) while a
// server holds the database's serve lock. The new file gets the old one's owner.
void restoreBackup(const std::filesystem::path& file, const std::string& dbPath,
                   const std::filesystem::path& safetyDir);

// True when `dbPath` is an existing SQLite database whose schema is older than this server's,
// so that opening it will migrate it.
bool migrationPending(const std::string& dbPath);

// Where backups go when the owner named no folder: "backups" beside the database.
std::filesystem::path defaultBackupDir(const std::string& dbPath);

// The lock that says a server is serving a SQLite database: shared by every server on the file,
// exclusive while a restore replaces it. It is a flock on "DB.lock", so it goes with the process
// (a killed server holds nothing).
class ServeLock {
public:
    enum class Kind { serve, restore };
    // Throws BackupError when the lock is held the other way.
    ServeLock(const std::string& dbPath, Kind kind);
    ~ServeLock();
    ServeLock(const ServeLock&) = delete;
    ServeLock& operator=(const ServeLock&) = delete;

private:
    int fd_ = -1;
};

// What the health path and the log say about backups.
struct BackupStatus {
    bool enabled = false;  // a folder is set and the database is a SQLite file
    std::optional<BackupInfo> last;
    std::string lastError;  // of the latest attempt, "" when it succeeded
    std::time_t lastErrorAt = 0;
    // No good backup, or the last one is older than two days.
    bool stale = false;
};

// The server's backup keeper: a thread that writes a backup once a day after the set local time
// (at start too, when the last one is older than the latest such time: a shop's PC is often off
// at night), on request, and then prunes the folder. It logs every backup and, at most once an
// hour, a warning while the status is stale.
class BackupKeeper {
public:
    struct Options {
        std::string dbPath;
        std::filesystem::path dir;
        int keepDays = 14;
        int hour = 3, minute = 0;  // local time
        std::function<void(const std::string&)> log;
        std::function<std::time_t()> now = [] { return std::time(nullptr); };
    };
    explicit BackupKeeper(Options o);
    ~BackupKeeper();
    BackupKeeper(const BackupKeeper&) = delete;

    // A backup as soon as the thread is free (SIGUSR1, the admin path).
    void requestNow();
    BackupStatus status() const;

    static constexpr std::time_t kStaleAfter = 2 * 24 * 3600;

private:
    void loop();
    bool due(std::time_t now) const;
    void runOnce(const std::string& reason);
    void warnIfStale(std::time_t now);

    Options o_;
    mutable std::mutex m_;
    std::condition_variable wake_;
    bool stop_ = false, requested_ = false;
    std::optional<BackupInfo> last_;
    std::string lastError_;
    std::time_t lastErrorAt_ = 0, lastWarning_ = 0;
    std::thread thread_;
};

// The most recent moment at local time hour:minute that is not after `now`.
std::time_t lastSlot(std::time_t now, int hour, int minute);

}  // namespace pos::server
