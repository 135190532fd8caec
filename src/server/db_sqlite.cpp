// The SQLite engine: one file, the single shop's default (db.h).
//
// Durability: commits run with synchronous=NORMAL (the WAL is written, not yet synced) and
// the writer then waits until an fsync of the WAL file covers its commit. One fsync serves
// every commit made before it started, so concurrent writers share it (group commit) and no
// write is acknowledged before it is on the disk.

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "server/db.h"
#include "server/limits.h"
#include "server/schema.h"

namespace pos::server {

namespace {

// Must run straight after the failing call, because sqlite3_errmsg describes the connection's
// latest error. As it never returns, step() can end with it and needs no return value.
[[noreturn]] void fail(sqlite3* db, const char* what) {
    throw DbError(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

// The text SQLite runs: the row-lock clause other engines need is implied by the writer lock.
std::string sqliteText(const char* sql) {
    // Cuts the clause just when it is the very end of the text: "... WHERE id = ? FOR UPDATE"
    // loses its last 11 characters. A semicolon or space after it would keep it in, and SQLite
    // would refuse the statement.
    std::string s = sql;
    static const std::string forUpdate = " FOR UPDATE";
    if (s.size() >= forUpdate.size() &&
        s.compare(s.size() - forUpdate.size(), forUpdate.size(), forUpdate) == 0)
        s.resize(s.size() - forUpdate.size());
    return s;
}

// Owns one compiled statement, which lives in its connection's cache. Stmt handles only borrow it
// and reset it when they go. Parameters count from 1, columns from 0.
class SqliteStmt final : public StmtImpl {
public:
    SqliteStmt(sqlite3* db, sqlite3_stmt* s) : db_(db), s_(s) {}
    ~SqliteStmt() override { sqlite3_finalize(s_); }

    void bind(int i, std::int64_t v) override {
        if (sqlite3_bind_int64(s_, i, v) != SQLITE_OK) fail(db_, "bind");
    }
    void bind(int i, double v) override {
        if (sqlite3_bind_double(s_, i, v) != SQLITE_OK) fail(db_, "bind");
    }
    void bind(int i, std::string_view v) override {
        // SQLITE_TRANSIENT makes SQLite take its own copy, so the caller's text may be gone by the
        // time step() runs. The length is passed along, so the view needs no closing zero.
        if (sqlite3_bind_text64(s_, i, v.data(), v.size(), SQLITE_TRANSIENT, SQLITE_UTF8) != SQLITE_OK)
            fail(db_, "bind");
    }
    void bindBlob(int i, const void* data, int size) override {
        if (sqlite3_bind_blob(s_, i, data, size, SQLITE_TRANSIENT) != SQLITE_OK) fail(db_, "bind");
    }
    void bindNull(int i) override {
        if (sqlite3_bind_null(s_, i) != SQLITE_OK) fail(db_, "bind");
    }
    // Anything but a row or the end is thrown as DbError, including a lock that was still busy
    // when the timeout ran out.
    bool step() override {
        int rc = sqlite3_step(s_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        fail(db_, "step");
    }
    std::int64_t i64(int col) const override { return sqlite3_column_int64(s_, col); }
    double real(int col) const override { return sqlite3_column_double(s_, col); }
    std::string text(int col) const override {
        // sqlite3_column_text goes first because it may convert the value, and
        // sqlite3_column_bytes then gives the length of the converted text. Using that length
        // keeps zero bytes inside the value. NULL comes back as an empty string, so callers that
        // must tell the two apart need isNull.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s_, col));
        return p ? std::string(p, size_t(sqlite3_column_bytes(s_, col))) : std::string();
    }
    bool isNull(int col) const override { return sqlite3_column_type(s_, col) == SQLITE_NULL; }
    // The reset ends the statement's read, which would otherwise pin an old snapshot and keep the
    // log from being emptied. Its result is ignored since it only repeats the error step() has
    // already thrown. Clearing the bindings keeps one request's values out of the next use.
    void reset() override {
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
    }

private:
    sqlite3* db_;
    sqlite3_stmt* s_;
};

class SqliteConnection final : public Connection {
public:
    explicit SqliteConnection(const std::string& path);
    ~SqliteConnection() override;

    Stmt prepare(const char* sql) override;
    using Connection::prepare;
    void exec(const char* sql) override;
    std::int64_t lastId() override { return sqlite3_last_insert_rowid(db_); }
    // Nothing to do: write transactions already run one at a time.
    void lockKey(int, std::int64_t) override {}
    Dialect dialect() const override { return Dialect::sqlite; }

    // The statistics a connection plans with are those of when it read the schema; it is
    // replaced when they are refreshed (SqliteDatabase::statistics_).
    std::uint64_t statistics = 0;

private:
    sqlite3* db_ = nullptr;
    std::map<const char*, std::unique_ptr<SqliteStmt>> cache_;  // keyed by the literal's address
};

class SqliteDatabase final : public Database {
public:
    SqliteDatabase(std::string path, bool durable);
    ~SqliteDatabase() override;

    Lease read() override;
    Dialect dialect() const override { return Dialect::sqlite; }
    std::string describe() const override { return path_; }
    void refreshStatistics() override;

protected:
    void giveBack(std::unique_ptr<Connection> c) override;
    void beginWrite(Connection& c, std::unique_lock<std::mutex>& lock) override;
    void commitWrite(Connection& c, std::unique_lock<std::mutex>& lock) override;

private:
    std::unique_ptr<SqliteConnection> open();
    // Returns once every commit made before the call is on the disk.
    void waitDurable();
    // ANALYZE on `c` (the writers wait meanwhile); connections opened before then are replaced.
    void analyze(Connection& c);
    // True when the orders have no statistics yet or have grown by a tenth since the last.
    static bool statisticsStale(Connection& c);

    std::string path_;
    bool durable_;
    std::mutex poolMutex_;
    std::vector<std::unique_ptr<Connection>> idle_;
    std::mutex writeMutex_;
    // Counts the ANALYZE runs; a connection opened before the last one plans with older figures.
    std::atomic<std::uint64_t> statistics_{0};

    // Guards the two counters and syncing_. It is not held during the sync itself, so later
    // commits can still take their tickets.
    std::mutex syncMutex_;
    std::condition_variable syncDone_;
    // Tickets handed out so far; a commit is on the disk once syncCompleted_ has reached its
    // ticket.
    std::uint64_t syncRequested_ = 0;
    std::uint64_t syncCompleted_ = 0;
    // True while one thread syncs for all. That thread alone touches walFd_, which is why the
    // descriptor needs no lock.
    bool syncing_ = false;
    int walFd_ = -1;

    // Checkpoints run on a thread of their own, so no writer waits while the log is copied
    // into the database file.
    void checkpointLoop();
    // Guards stopping_; released while a checkpoint runs.
    std::mutex checkpointMutex_;
    std::condition_variable checkpointWake_;
    bool stopping_ = false;
    std::thread checkpointer_;
};

namespace {
// Before the first connection: SQLite's allocation statistics take one process-wide lock on
// every allocation, which the request threads then queue on.
void configureSqlite() {
    // sqlite3_config is accepted only before the library is initialised, and opening a connection
    // initialises it. The flag makes the first constructor do this and the others wait for it.
    static std::once_flag once;
    std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}
}  // namespace

SqliteConnection::SqliteConnection(const std::string& path) {
    configureSqlite();
    // SQLITE_OPEN_NOMUTEX drops SQLite's own lock per connection, which is sound as long as no two
    // threads share one.
    int rc = sqlite3_open_v2(path.c_str(), &db_,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // The text belongs to the handle, so it is copied before the close. The handle must be
        // closed here even after a failed open, because the destructor does not run when a
        // constructor throws.
        std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw DbError("cannot open database " + path + ": " + msg);
    }
    // Milliseconds: a statement waits up to ten seconds for a lock held by another connection or
    // process before it fails.
    sqlite3_busy_timeout(db_, 10000);
}

SqliteConnection::~SqliteConnection() {
    // The statements go first: sqlite3_close refuses to close a handle that still has unfinalized
    // statements, and members would be destroyed only after this body.
    cache_.clear();
    sqlite3_close(db_);
}

// Compiles a text at its first use on this connection and hands out the cached statement
// afterwards. Two live Stmt objects for the same literal would share one cursor and its bindings,
// so the first must be gone before the literal is prepared again.
Stmt SqliteConnection::prepare(const char* sql) {
    auto it = cache_.find(sql);
    if (it != cache_.end()) return Stmt(it->second.get());
    sqlite3_stmt* s = nullptr;
    // The changed text may be a temporary, as SQLite keeps its own copy. The cache entry is made
    // after this succeeds, so a failed compile leaves none behind.
    if (sqlite3_prepare_v3(db_, sqliteText(sql).c_str(), -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) !=
        SQLITE_OK)
        fail(db_, "prepare");
    auto& slot = cache_[sql];
    slot = std::make_unique<SqliteStmt>(db_, s);
    return Stmt(slot.get());
}

// Runs all statements in the text in order and stops at the first error, which lets a whole schema
// step go through one call. Result rows are dropped.
void SqliteConnection::exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "unknown error";
        sqlite3_free(err);
        throw DbError(msg);
    }
}

void SqliteDatabase::beginWrite(Connection& c, std::unique_lock<std::mutex>& lock) {
    // Taken before BEGIN, so writers of this process queue on the mutex instead of polling
    // SQLite's file lock. The caller owns the lock object, so it is released even if BEGIN throws.
    lock = std::unique_lock<std::mutex>(writeMutex_);
    // IMMEDIATE takes the write lock at the start. A plain BEGIN would take it at the first
    // change, which fails if another process has written since the transaction's first read.
    c.exec("BEGIN IMMEDIATE");
}

void SqliteDatabase::commitWrite(Connection& c, std::unique_lock<std::mutex>& lock) {
    c.exec("COMMIT");
    // Released after COMMIT but before the wait, so the next writer can commit meanwhile and share
    // a sync. If COMMIT throws, the lock stays held while WriteTxn rolls back.
    lock.unlock();
    waitDurable();
}

// The schema steps, applied in order; PRAGMA user_version records how many ran. The version
// is read inside the step's transaction, so a second server starting on the same file at the
// same moment waits and then finds the step done.
void migrate(Connection& c) {
    const auto& stepTexts = schemaSteps(Dialect::sqlite);
    const int steps = int(stepTexts.size());
    for (;;) {
        c.exec("BEGIN IMMEDIATE");
        try {
            int version = 0;
            {
                auto s = c.prepare("PRAGMA user_version");
                if (s.step()) version = int(s.i64(0));
            }
            if (version > steps) throw DbError("the database was written by a newer qpos-server");
            if (version == steps) {
                c.exec("COMMIT");
                return;
            }
            c.exec(stepTexts[size_t(version)].c_str());
            c.exec(("PRAGMA user_version = " + std::to_string(version + 1)).c_str());
            c.exec("COMMIT");
        } catch (...) {
            c.exec("ROLLBACK");
            throw;
        }
    }
}

SqliteDatabase::SqliteDatabase(std::string path, bool durable) : path_(std::move(path)), durable_(durable) {
    // The file holds the password hashes and every order: the server's user only. SQLite gives
    // its log and shared-memory files the database file's mode.
    if (!path_.empty() && path_.front() != ':') {
        const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0) ::close(fd);
    }
    auto c = open();
    // Two servers opening a new file at once: the switch to WAL needs the file alone, and SQLite
    // answers "locked" at once instead of waiting, so it is tried again for a while.
    for (int attempt = 1;; ++attempt) {
        try {
            c->exec("PRAGMA journal_mode = WAL");
            break;
        } catch (const DbError&) {
            if (attempt >= 100) throw;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    migrate(*c);
    // Without statistics the planner guessed the status poll's index wrong and walked every
    // order of the shop (39 ms a poll at 100,000 bills); SQLite never gathers them by itself.
    if (statisticsStale(*c)) analyze(*c);
    giveBack(std::move(c));
    checkpointer_ = std::thread([this] { checkpointLoop(); });
}

// The orders' highest id when the statistics were last gathered, in the meta table. Ids are
// never reused, so the highest is how many orders were ever written.
bool SqliteDatabase::statisticsStale(Connection& c) {
    std::int64_t analysed = -1, now = 0;
    {
        auto s = c.prepare("SELECT CAST(value AS INTEGER) FROM meta WHERE key = 'orders_analysed'");
        if (s.step()) analysed = s.i64(0);
    }
    {
        auto s = c.prepare("SELECT COALESCE(MAX(id), 0) FROM orders");
        if (s.step()) now = s.i64(0);
    }
    return analysed < 0 ? now > 0 : now > analysed + analysed / 10 + 100;
}

void SqliteDatabase::analyze(Connection& c) {
    {
        std::lock_guard<std::mutex> w(writeMutex_);
        // Sampled: a million bills take a fraction of a second, not several.
        c.exec("PRAGMA analysis_limit = 1000");
        c.exec("BEGIN IMMEDIATE");
        try {
            c.exec("ANALYZE");
            c.exec(
                "INSERT INTO meta(key, value) SELECT 'orders_analysed', CAST(COALESCE(MAX(id), 0) AS TEXT) "
                "FROM orders WHERE true ON CONFLICT(key) DO UPDATE SET value = excluded.value");
            c.exec("COMMIT");
        } catch (...) {
            c.exec("ROLLBACK");
            throw;
        }
    }
    // Other connections keep the statistics they read with the schema until they are reopened.
    static_cast<SqliteConnection&>(c).statistics = ++statistics_;
    std::vector<std::unique_ptr<Connection>> old;
    std::lock_guard<std::mutex> g(poolMutex_);
    old.swap(idle_);
}

void SqliteDatabase::refreshStatistics() {
    auto c = open();
    analyze(*c);
    giveBack(std::move(c));
}

void SqliteDatabase::checkpointLoop() {
    std::unique_ptr<Connection> c;
    const std::string wal = path_ + "-wal";
    // The statistics are looked at every ten minutes (a cheap check) and refreshed when stale.
    constexpr int kRoundsPerStatisticsCheck = 4 * 60 * 10;
    int rounds = 0;
    std::unique_lock<std::mutex> l(checkpointMutex_);
    while (!checkpointWake_.wait_for(l, std::chrono::milliseconds(250), [this] { return stopping_; })) {
        l.unlock();
        try {
            if (!c) c = open();
            if (++rounds % kRoundsPerStatisticsCheck == 0 && statisticsStale(*c)) analyze(*c);
            c->exec("PRAGMA wal_checkpoint(PASSIVE)");
            struct stat st {};
            if (::stat(wal.c_str(), &st) == 0 && st.st_size > limits::kWalTruncateBytes) {
                // Writers wait while the log is copied and emptied; readers finish first.
                std::lock_guard<std::mutex> w(writeMutex_);
                c->exec("PRAGMA wal_checkpoint(TRUNCATE)");
            }
        } catch (const DbError&) {
            // Tried again at the next round; the log only grows meanwhile.
        }
        l.lock();
    }
}

// Called after COMMIT, so a ticket stands for a commit already in the log. One thread syncs for
// all tickets handed out so far and the others wait. Say ticket 5 is syncing when 6 and 7 arrive:
// both wait, 6 then syncs up to 7, and 7 returns without a sync of its own.
void SqliteDatabase::waitDurable() {
    if (!durable_) return;
    std::unique_lock<std::mutex> l(syncMutex_);
    const std::uint64_t ticket = ++syncRequested_;
    while (syncCompleted_ < ticket) {
        if (syncing_) {
            syncDone_.wait(l);
            continue;
        }
        syncing_ = true;
        // Read before the lock is dropped: a commit that takes its ticket during the sync may not
        // be covered by it and has to wait for the next one.
        const std::uint64_t upTo = syncRequested_;
        l.unlock();
        int rc = 0;
        // Opened at the first sync and kept, so the directory is synced just that once.
        if (walFd_ < 0) {
            walFd_ = ::open((path_ + "-wal").c_str(), O_RDONLY | O_CLOEXEC);
            // The WAL's directory entry must last too.
            const auto slash = path_.rfind('/');
            const std::string dir = slash == std::string::npos ? "." : path_.substr(0, slash + 1);
            const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (dfd >= 0) {
                ::fsync(dfd);
                ::close(dfd);
            }
        }
        rc = walFd_ >= 0 ? ::fdatasync(walFd_) : -1;
        l.lock();
        // The flag is cleared and the waiters are woken before the throw, or they would sleep on
        // after a failed sync. The lock is still held, so they see syncCompleted_ only after it
        // has been updated.
        syncing_ = false;
        syncDone_.notify_all();
        if (rc != 0) throw DbError("cannot sync the database's write-ahead log");
        syncCompleted_ = upTo;
    }
}

SqliteDatabase::~SqliteDatabase() {
    {
        // Setting the flag under the mutex keeps the wake-up from falling between the thread's
        // check and its wait.
        std::lock_guard<std::mutex> g(checkpointMutex_);
        stopping_ = true;
    }
    checkpointWake_.notify_all();
    // The thread uses the write lock and its own connection, so it must end before anything below
    // is taken down. Every Lease must be gone too, since it points back to this object.
    if (checkpointer_.joinable()) checkpointer_.join();
    if (walFd_ >= 0) ::close(walFd_);
    std::lock_guard<std::mutex> g(poolMutex_);
    if (!idle_.empty()) {
        try {
            // Copies the rest of the log into the database file and empties it, so a normal stop
            // leaves no log to replay.
            idle_.front()->exec("PRAGMA wal_checkpoint(TRUNCATE)");
        } catch (const DbError&) {
            // A busy checkpoint is retried at the next start.
        }
    }
    idle_.clear();
}

std::unique_ptr<SqliteConnection> SqliteDatabase::open() {
    const std::uint64_t statistics = statistics_;
    auto c = std::make_unique<SqliteConnection>(path_);
    c->statistics = statistics;
    c->exec("PRAGMA foreign_keys = ON");
    c->exec("PRAGMA synchronous = NORMAL");
    c->exec("PRAGMA wal_autocheckpoint = 0");
    // A log emptied by a checkpoint is cut back to this size when it restarts.
    c->exec("PRAGMA journal_size_limit = 16777216");
    return c;
}

Lease SqliteDatabase::read() {
    {
        std::lock_guard<std::mutex> g(poolMutex_);
        if (!idle_.empty()) {
            // Takes the connection returned last. The statements it has already compiled come with
            // it.
            auto c = std::move(idle_.back());
            idle_.pop_back();
            return Lease(*this, std::move(c));
        }
    }
    // Opened outside poolMutex_, so a slow open does not hold up other requests. There is no upper
    // limit: the pool grows to the largest number of connections in use at once.
    return Lease(*this, open());
}

void SqliteDatabase::giveBack(std::unique_ptr<Connection> c) {
    if (static_cast<SqliteConnection&>(*c).statistics < statistics_) return;  // closed: older figures
    std::lock_guard<std::mutex> g(poolMutex_);
    idle_.push_back(std::move(c));
}

}  // namespace

// Returns with the schema up to date, or throws DbError if the file cannot be opened or migrated.
std::unique_ptr<Database> openSqlite(const std::string& path, bool durable) {
    return std::make_unique<SqliteDatabase>(path, durable);
}

}  // namespace pos::server
