/*
 * Copies a SQLite database into dated backup files, checks, lists and prunes them, and puts one
 * back in place of the live database. The file names are the only catalogue: a copy is written
 * under a hidden partial name, checked, synced and then renamed, and scan() reads time, sequence
 * and reason back from the final name. BackupKeeper runs this on its own thread, nightly or on
 * request, and shares its state with callers under one mutex. A restore uses the same copy and
 * check steps while holding ServeLock exclusively, which a server holding the lock in serve mode
 * prevents.
 */
#include "server/backup.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <regex>

#include "server/db.h"

namespace pos::server {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

struct SqliteCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using SqlitePtr = std::unique_ptr<sqlite3, SqliteCloser>;

// Each connection stays on the thread that opened it, because SQLITE_OPEN_NOMUTEX turns off
// SQLite's own locking of the handle.
SqlitePtr openFile(const std::string& path, int flags) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    // Wrapped before the result is checked: SQLite normally returns a handle even when opening
    // fails, and that handle holds the error text and still has to be closed.
    SqlitePtr db(raw);
    if (rc != SQLITE_OK)
        throw BackupError("cannot open " + path + ": " + (raw ? sqlite3_errmsg(raw) : "out of memory"));
    sqlite3_busy_timeout(raw, 10000);
    return db;
}

// The first column of the first row, as text ("" when there is no row).
std::string scalar(sqlite3* db, const char* sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) throw BackupError(sqlite3_errmsg(db));
    std::string out;
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        out = p ? p : "";
    } else if (rc != SQLITE_DONE) {
        // The message is copied before the finalize, as the text belongs to the connection and
        // later calls on it may change it.
        std::string msg = sqlite3_errmsg(db);
        sqlite3_finalize(s);
        throw BackupError(msg);
    }
    sqlite3_finalize(s);
    return out;
}

// Copies the whole of `src` into `dst` in one step: one read transaction on the source, so the
// copy is one consistent moment even while writers go on (WAL).
void copyDatabase(sqlite3* src, sqlite3* dst) {
    // SQLite reports a failure to start the copy on the destination handle, hence dst in the error
    // below.
    sqlite3_backup* b = sqlite3_backup_init(dst, "main", src, "main");
    if (!b) throw BackupError(std::string("cannot start the copy: ") + sqlite3_errmsg(dst));
    int rc;
    for (int tries = 0;; ++tries) {
        // -1 asks for all remaining pages in one call. A busy or locked database is tried again up
        // to 200 times with 50 ms between tries, so about 10 s of sleeping on top of the
        // connections' own busy timeout.
        rc = sqlite3_backup_step(b, -1);
        if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && tries < 200) {
            std::this_thread::sleep_for(50ms);
            continue;
        }
        break;
    }
    // Finishing releases the copy's hold on both databases and must happen on failure too, so the
    // result of the last step is judged only afterwards.
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE) throw BackupError(std::string("the copy failed: ") + sqlite3_errstr(rc));
}

// Syncing a file makes its content durable; syncing its folder makes a rename inside it durable. A
// replacement that must survive a power cut needs both.
void syncPath(const fs::path& p, bool directory) {
    const int fd = ::open(p.c_str(), (directory ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
    if (fd < 0) throw BackupError("cannot open " + p.string() + " to sync it");
    const int rc = ::fsync(fd);
    ::close(fd);
    if (rc != 0) throw BackupError("cannot sync " + p.string());
}

// UTC keeps the stamps in order across daylight saving changes. The format has to match nameRe()
// and the strptime call in parseName(); for example 0 gives 19700101T000000Z.
std::string utcStamp(std::time_t t) {
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

std::string stemOf(const std::string& dbPath) {
    std::string stem = fs::path(dbPath).stem().string();
    return stem.empty() ? "db" : stem;
}

// STEM-YYYYMMDDTHHMMSSZ[-N]-REASON.db; N counts the copies begun within the same second.
const std::regex& nameRe() {
    // "pos-19700101T000000Z-2-before-restore.db" splits into stem pos, the stamp, sequence 2 and
    // reason before-restore. A reason may hold only lower-case words joined by single hyphens; a
    // file written with any other reason would not be listed or pruned. Partial files do not
    // match, since they do not end in .db.
    static const std::regex re(R"(^(.+)-(\d{8}T\d{6}Z)(?:-(\d+))?-([a-z]+(?:-[a-z]+)*)\.db$)");
    return re;
}

// Gives nothing for a name of another form. A name without a number is the first copy of its
// second, so its sequence is 1.
std::optional<BackupInfo> parseName(const fs::path& p, int* seq = nullptr) {
    std::smatch m;
    const std::string name = p.filename().string();
    if (!std::regex_match(name, m, nameRe())) return std::nullopt;
    std::tm tm{};
    if (!strptime(m[2].str().c_str(), "%Y%m%dT%H%M%SZ", &tm)) return std::nullopt;
    BackupInfo info;
    info.file = p;
    info.startedAt = timegm(&tm);
    info.reason = m[4].str();
    if (seq) *seq = m[3].matched ? std::stoi(m[3].str()) : 1;
    std::error_code ec;
    info.bytes = fs::file_size(p, ec);
    return info;
}

// Every final backup of `dir` with its sequence number within its second.
std::vector<std::pair<BackupInfo, int>> scan(const fs::path& dir) {
    std::vector<std::pair<BackupInfo, int>> out;
    std::error_code ec;
    // The error_code overloads do not throw on a missing or unreadable folder, which therefore
    // counts as one without backups.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        int seq = 1;
        if (auto info = parseName(it->path(), &seq)) out.emplace_back(*info, seq);
    }
    // Newest first, and within one second the higher sequence first. pruneBackups() spares the
    // first entry and BackupKeeper takes it as the last good backup, so both depend on this order.
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        return a.first.startedAt != b.first.startedAt ? a.first.startedAt > b.first.startedAt
                                                      : a.second > b.second;
    });
    return out;
}

// The owner of the file or folder at `p`, to give a file written by root (the on-demand backup
// or a restore run with sudo) to the server's user.
void giveToOwnerOf(const fs::path& file, const fs::path& like) {
    if (::geteuid() != 0) return;
    struct stat st {};
    if (::stat(like.c_str(), &st) != 0) return;
    if (::chown(file.c_str(), st.st_uid, st.st_gid) != 0) {
        // Root keeps it; the server then cannot read it, which its log says.
    }
}

// Worked out on the first call and kept for the life of the process.
int latestSchemaVersion() {
    // A throwaway in-memory database migrated by the engine itself, so this never goes out of
    // step with the migrations.
    static const int version = [] {
        auto db = openSqlite(":memory:", false);
        auto c = db->read();
        auto s = c->prepare("PRAGMA user_version");
        return s.step() ? int(s.i64(0)) : 0;
    }();
    return version;
}

}  // namespace

// "/data/pos.db" gives "/data/backups", and a bare "pos.db" gives "./backups".
fs::path defaultBackupDir(const std::string& dbPath) {
    const fs::path parent = fs::path(dbPath).parent_path();
    return (parent.empty() ? fs::path(".") : parent) / "backups";
}

// Returns the number of orders, or throws BackupError. Both a fresh copy and a file about to be
// restored pass through here, so neither gets its final place unchecked.
std::int64_t checkBackup(const fs::path& file) {
    auto db = openFile(file.string(), SQLITE_OPEN_READONLY);
    const std::string integrity = scalar(db.get(), "PRAGMA integrity_check");
    if (integrity != "ok") throw BackupError(file.string() + " is damaged: " + integrity);
    // A SQLite file that nobody migrated has user_version 0, so an empty or unrelated database
    // stops here even though its integrity is fine.
    if (std::stoi(scalar(db.get(), "PRAGMA user_version")) <= 0)
        throw BackupError(file.string() + " holds no qpos-server schema");
    try {
        return std::stoll(scalar(db.get(), "SELECT COUNT(*) FROM orders"));
    } catch (const BackupError& e) {
        throw BackupError(file.string() + ": cannot count its orders: " + e.what());
    }
}

// A file gets its final name only after it has been copied, checked and synced; whatever fails
// before that leaves no name that scan() would accept.
BackupInfo writeBackup(const std::string& dbPath, const fs::path& dir, std::string_view reason,
                       std::time_t now) {
    if (isPostgresTarget(dbPath))
        throw BackupError("a PostgreSQL database is backed up with pg_dump or pg_basebackup");
    std::error_code ec;
    if (!fs::exists(dbPath, ec)) throw BackupError("no database at " + dbPath);
    fs::create_directories(dir, ec);
    if (ec) throw BackupError("cannot create the backup folder " + dir.string() + ": " + ec.message());

    // The first copy of a second carries no number. With that one and a "-2" already present for
    // the same second, this ends at 3 and the new name gets "-3".
    int seq = 1;
    for (const auto& [info, n] : scan(dir))
        if (info.startedAt == now) seq = std::max(seq, n + 1);
    const std::string stamp = utcStamp(now) + (seq > 1 ? "-" + std::to_string(seq) : std::string());
    const fs::path final = dir / (stemOf(dbPath) + "-" + stamp + "-" + std::string(reason) + ".db");
    // In the same folder as the final name, so the rename stays within one file system and happens
    // in one step.
    const fs::path partial = dir / ("." + final.filename().string() + ".partial");

    try {
        {
            // The inner block closes both connections before the copy is checked, synced and
            // renamed.
            auto src = openFile(dbPath, SQLITE_OPEN_READONLY);
            auto dst = openFile(partial.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
            copyDatabase(src.get(), dst.get());
            // A copy stands alone: no log or shared-memory file beside it.
            if (scalar(dst.get(), "PRAGMA journal_mode = DELETE") != "delete")
                throw BackupError("cannot take the copy out of WAL mode");
        }
        BackupInfo info;
        info.orders = checkBackup(partial);
        ::chmod(partial.c_str(), 0600);
        // The content is synced before the rename and the folder after it. Otherwise a power cut
        // could leave the final name on an incomplete file, or lose the name.
        syncPath(partial, false);
        fs::rename(partial, final);
        syncPath(dir, true);
        giveToOwnerOf(final, dir);
        info.file = final;
        info.startedAt = now;
        info.reason = std::string(reason);
        info.bytes = fs::file_size(final, ec);
        return info;
    } catch (const std::exception& e) {
        fs::remove(partial, ec);
        throw BackupError("backup of " + dbPath + " into " + dir.string() + " failed: " + e.what());
    }
}

// The order count is not filled in here, because the file name does not hold it.
std::vector<BackupInfo> listBackups(const fs::path& dir) {
    std::vector<BackupInfo> out;
    for (auto& [info, seq] : scan(dir)) out.push_back(std::move(info));
    return out;
}

// Applies to backups of every reason. With keepDays 7 the limit is 604800 seconds: a copy exactly
// that old stays, and one a second older goes.
int pruneBackups(const fs::path& dir, int keepDays, std::time_t now) {
    int removed = 0;
    std::error_code ec;
    const auto all = listBackups(dir);
    // Starts at 1 so that the newest backup survives however old it is, for instance after weeks
    // of failed runs.
    for (size_t i = 1; i < all.size(); ++i)
        if (now - all[i].startedAt > std::time_t(keepDays) * 24 * 3600 && fs::remove(all[i].file, ec))
            ++removed;
    // A partial file not written to for an hour is taken as left by an interrupted run; a younger
    // one may still be in progress. These removals count in the result as well.
    const auto hourAgo = fs::file_time_type::clock::now() - 1h;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() > 8 && name.front() == '.' && name.ends_with(".partial") &&
            it->last_write_time(ec) < hourAgo && fs::remove(it->path(), ec))
            ++removed;
    }
    return removed;
}

// True only for an existing SQLite file with an older schema. In-memory, PostgreSQL, missing and
// empty targets have nothing to save, and neither has version 0.
bool migrationPending(const std::string& dbPath) {
    if (dbPath.empty() || dbPath.front() == ':' || isPostgresTarget(dbPath)) return false;
    std::error_code ec;
    if (!fs::exists(dbPath, ec) || fs::file_size(dbPath, ec) == 0) return false;
    auto db = openFile(dbPath, SQLITE_OPEN_READONLY);
    const int version = std::stoi(scalar(db.get(), "PRAGMA user_version"));
    return version > 0 && version < latestSchemaVersion();
}

// Serving takes a shared lock and a restore an exclusive one, so servers do not shut each other
// out but a restore and a server do. The lock sits on a separate file because a restore renames a
// new file over the database itself. LOCK_NB makes a conflict fail at once instead of waiting.
ServeLock::ServeLock(const std::string& dbPath, Kind kind) {
    const std::string path = dbPath + ".lock";
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) throw BackupError("cannot open " + path);
    if (::flock(fd_, (kind == Kind::serve ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0) {
        ::close(fd_);
        // The descriptor is closed by hand above, since no destructor runs for an object whose
        // constructor throws.
        fd_ = -1;
        throw BackupError(kind == Kind::serve
                              ? "a restore is replacing " + dbPath + "; start the server when it is done"
                              : "a qpos-server is serving " + dbPath +
                                    "; stop it first (systemctl stop qpos-server)");
    }
}

ServeLock::~ServeLock() {
    // Closing the descriptor releases the lock; the lock file itself stays on disk.
    if (fd_ >= 0) ::close(fd_);
}

void restoreBackup(const fs::path& file, const std::string& dbPath, const fs::path& safetyDir) {
    if (isPostgresTarget(dbPath)) throw BackupError("a PostgreSQL database is restored with pg_restore");
    // The chosen file is checked before the lock is taken and before anything of the current
    // database is touched.
    checkBackup(file);
    ServeLock lock(dbPath, ServeLock::Kind::restore);
    std::error_code ec;
    const fs::path db = dbPath;
    const bool existed = fs::exists(db, ec);
    const std::time_t now = std::time(nullptr);
    const fs::path ownerLike = existed ? db : (db.parent_path().empty() ? fs::path(".") : db.parent_path());

    if (existed) {
        try {
            writeBackup(dbPath, safetyDir, "before-restore", now);
        } catch (const BackupError&) {
            // An unreadable database is kept as it is, beside the restored one.
            const std::string aside = dbPath + ".replaced-" + utcStamp(now);
            // SQLite finds a log by the database's name plus the suffix, so the three files move
            // together under matching names and the set-aside database keeps its log.
            for (const char* suffix : {"", "-wal", "-shm"})
                if (fs::exists(dbPath + suffix, ec)) fs::rename(dbPath + suffix, aside + suffix, ec);
        }
    }

    const fs::path tmp = dbPath + ".restoring";
    // A file left by an interrupted restore would otherwise be opened as the destination of the
    // copy.
    fs::remove(tmp, ec);
    try {
        {
            auto src = openFile(file.string(), SQLITE_OPEN_READONLY);
            auto dst = openFile(tmp.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
            copyDatabase(src.get(), dst.get());
            // The journal mode travels with the copied pages, so a source in WAL mode would leave
            // the new file in WAL mode too.
            if (scalar(dst.get(), "PRAGMA journal_mode = DELETE") != "delete")
                throw BackupError("cannot prepare the restored file");
        }
        ::chmod(tmp.c_str(), 0600);
        syncPath(tmp, false);
        giveToOwnerOf(tmp, ownerLike);
        // The old database's log must go before the new file takes its name: SQLite would
        // replay it into the restored pages. Its content is in the before-restore copy.
        fs::remove(dbPath + "-wal", ec);
        fs::remove(dbPath + "-shm", ec);
        fs::rename(tmp, db);
        syncPath(db.parent_path().empty() ? fs::path(".") : db.parent_path(), true);
    } catch (const std::exception& e) {
        fs::remove(tmp, ec);
        throw BackupError("restore of " + file.string() + " failed: " + e.what());
    }
}

// The latest local hour:minute at or before now. For 03:00, a now of 04:00 gives today's 03:00 and
// a now of 01:00 gives yesterday's.
std::time_t lastSlot(std::time_t now, int hour, int minute) {
    std::tm tm{};
    localtime_r(&now, &tm);
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = 0;
    // -1 lets mktime decide whether daylight saving applies at that time, instead of keeping the
    // flag that belongs to now.
    tm.tm_isdst = -1;
    std::time_t slot = std::mktime(&tm);
    if (slot > now) {
        localtime_r(&now, &tm);
        // Steps back a calendar day rather than 24 hours, which keeps the wall-clock time across a
        // daylight saving change. On the first of a month this gives day 0, which mktime turns
        // into the last day of the month before.
        tm.tm_mday -= 1;
        tm.tm_hour = hour;
        tm.tm_min = minute;
        tm.tm_sec = 0;
        tm.tm_isdst = -1;
        slot = std::mktime(&tm);
    }
    return slot;
}

BackupKeeper::BackupKeeper(Options o) : o_(std::move(o)) {
    if (!o_.log) o_.log = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
    const auto all = listBackups(o_.dir);
    // Taken from the folder, so a restart does not write another backup when the current slot is
    // already covered.
    if (!all.empty()) last_ = all.front();
    // Started last, because loop() uses the options and last_ straight away.
    thread_ = std::thread([this] { loop(); });
}

// A backup under way is finished first: loop() looks at stop_ only while waiting, and the join
// waits for it.
BackupKeeper::~BackupKeeper() {
    {
        std::lock_guard<std::mutex> g(m_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

// Only sets a flag and returns before the backup is made. Requests that arrive before the loop
// picks the flag up become one backup.
void BackupKeeper::requestNow() {
    {
        std::lock_guard<std::mutex> g(m_);
        requested_ = true;
    }
    wake_.notify_all();
}

BackupStatus BackupKeeper::status() const {
    std::lock_guard<std::mutex> g(m_);
    BackupStatus s;
    s.enabled = true;
    s.last = last_;
    s.lastError = lastError_;
    s.lastErrorAt = lastErrorAt_;
    // o_.now() is called with m_ held here, so the clock function must not call back into the
    // keeper.
    s.stale = !last_ || o_.now() - last_->startedAt > kStaleAfter;
    return s;
}

// The caller holds m_. Any backup begun since the last slot covers it, whatever its reason: with a
// slot at 03:00, a manual one at 14:00 leaves nothing due until the next 03:00. A slot missed
// while the server was down is due as soon as it starts.
bool BackupKeeper::due(std::time_t now) const {
    // After a failure the next try waits ten minutes (a missing USB disk is not retried in a loop).
    if (lastErrorAt_ && now - lastErrorAt_ < 600) return false;
    const std::time_t slot = lastSlot(now, o_.hour, o_.minute);
    return !last_ || last_->startedAt < slot;
}

// Called without m_, so status() can answer during a long copy; the lock is taken only to publish
// the result.
void BackupKeeper::runOnce(const std::string& reason) {
    const fs::path dir = o_.dir;
    o_.log("qpos-server: backup: writing a " + reason + " backup of " + o_.dbPath + " into " + dir.string());
    const auto t0 = std::chrono::steady_clock::now();
    try {
        BackupInfo info = writeBackup(o_.dbPath, dir, reason, o_.now());
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0)
                .count();
        // Old files go only after a new backup has been written and checked, so a run of failures
        // does not eat up the older ones.
        const int pruned = pruneBackups(dir, o_.keepDays, o_.now());
        char line[512];
        std::snprintf(line, sizeof line,
                      "qpos-server: backup: %s written and checked (%lld orders, %.1f MB, %lld ms)%s",
                      info.file.string().c_str(), static_cast<long long>(info.orders),
                      double(info.bytes) / 1e6, static_cast<long long>(ms),
                      pruned ? (", " + std::to_string(pruned) + " old files removed").c_str() : "");
        o_.log(line);
        std::lock_guard<std::mutex> g(m_);
        last_ = info;
        lastError_.clear();
        lastErrorAt_ = 0;
    } catch (const std::exception& e) {
        o_.log(std::string("qpos-server: backup: FAILED: ") + e.what());
        std::lock_guard<std::mutex> g(m_);
        // last_ keeps the previous good backup, so staleness is still measured from that one.
        lastError_ = e.what();
        lastErrorAt_ = o_.now();
    }
}

void BackupKeeper::warnIfStale(std::time_t now) {
    std::optional<BackupInfo> last;
    {
        std::lock_guard<std::mutex> g(m_);
        if (now - lastWarning_ < 3600) return;
        if (last_ && now - last_->startedAt <= kStaleAfter) return;
        // Set under the lock before logging, which limits the warning to one an hour. The log call
        // comes after the lock is released and works on a copy of last_.
        lastWarning_ = now;
        last = last_;
    }
    o_.log(last ? "qpos-server: WARNING: the last good backup (" + last->file.string() +
                      ") is more than two days old"
                : "qpos-server: WARNING: there is no good backup in " + o_.dir.string());
}

// m_ is held except around runOnce() and warnIfStale(), which lock it themselves and would
// deadlock otherwise.
void BackupKeeper::loop() {
    std::unique_lock<std::mutex> l(m_);
    for (;;) {
        const std::time_t now = o_.now();
        std::string reason;
        if (requested_)
            reason = "manual";
        else if (due(now))
            reason = "nightly";
        if (!reason.empty()) {
            // Cleared before the backup begins, so a request made while it runs leads to another
            // one afterwards.
            requested_ = false;
            l.unlock();
            runOnce(reason);
            warnIfStale(o_.now());
            l.lock();
            // Looks again at once without waiting. After a failed nightly run this does not spin,
            // because due() then refuses for ten minutes.
            continue;
        }
        l.unlock();
        warnIfStale(now);
        l.lock();
        // Waking at least every 30 seconds is how a new slot gets noticed. The condition is tested
        // before sleeping, so a request or stop set while the lock was released is not missed.
        if (wake_.wait_for(l, 30s, [this] { return stop_ || requested_; }) && stop_) return;
    }
}

}  // namespace pos::server
