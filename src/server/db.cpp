#include "server/db.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <mutex>

#include "server/limits.h"

namespace pos::server {

namespace {

[[noreturn]] void fail(sqlite3* db, const char* what) {
    throw DbError(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

// Each step is applied once, in its own transaction. Never edit a step that has shipped:
// add a new one.
const char* const kSteps[] = {
    R"SQL(
CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE shops(id INTEGER PRIMARY KEY, doc TEXT NOT NULL);
CREATE TABLE users(
  id INTEGER PRIMARY KEY,
  shop_id INTEGER NOT NULL REFERENCES shops(id),
  email TEXT NOT NULL UNIQUE COLLATE NOCASE,
  name TEXT NOT NULL,
  role TEXT NOT NULL,
  pass_hash TEXT NOT NULL);
CREATE TABLE sessions(
  token_hash BLOB PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  created INTEGER NOT NULL);
CREATE INDEX sessions_user ON sessions(user_id);
CREATE TABLE login_codes(
  code_hash BLOB PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  expires INTEGER NOT NULL);
CREATE TABLE areas(
  id INTEGER PRIMARY KEY,
  shop_id INTEGER NOT NULL REFERENCES shops(id),
  name TEXT NOT NULL,
  position INTEGER NOT NULL DEFAULT 0);
CREATE TABLE shop_tables(
  id INTEGER PRIMARY KEY,
  shop_id INTEGER NOT NULL REFERENCES shops(id),
  area_id INTEGER NOT NULL REFERENCES areas(id),
  name TEXT NOT NULL,
  x REAL NOT NULL DEFAULT 0, y REAL NOT NULL DEFAULT 0, h REAL NOT NULL DEFAULT 0, w REAL NOT NULL DEFAULT 0,
  position INTEGER NOT NULL DEFAULT 0);
CREATE INDEX shop_tables_area ON shop_tables(shop_id, area_id);
CREATE TABLE categories(
  id INTEGER PRIMARY KEY,
  shop_id INTEGER NOT NULL REFERENCES shops(id),
  name TEXT NOT NULL,
  type TEXT NOT NULL,
  image_url TEXT NOT NULL DEFAULT '',
  position INTEGER NOT NULL DEFAULT 0);
CREATE TABLE items(
  id INTEGER PRIMARY KEY,
  shop_id INTEGER NOT NULL REFERENCES shops(id),
  category_id INTEGER NOT NULL REFERENCES categories(id),
  position INTEGER NOT NULL DEFAULT 0,
  doc TEXT NOT NULL);
CREATE INDEX items_category ON items(shop_id, category_id);
CREATE TABLE coupons(id INTEGER PRIMARY KEY, shop_id INTEGER NOT NULL REFERENCES shops(id), doc TEXT NOT NULL);
CREATE TABLE payment_methods(
  id INTEGER PRIMARY KEY, shop_id INTEGER NOT NULL REFERENCES shops(id), doc TEXT NOT NULL);
CREATE TABLE reasons(
  id INTEGER PRIMARY KEY,
  shop_id INTEGER NOT NULL REFERENCES shops(id),
  kind TEXT NOT NULL CHECK (kind IN ('order', 'item')),
  reason TEXT NOT NULL);
CREATE TABLE orders(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  shop_id INTEGER NOT NULL REFERENCES shops(id),
  table_id INTEGER NOT NULL,
  area_id INTEGER NOT NULL,
  status INTEGER NOT NULL,
  created INTEGER NOT NULL,
  closed INTEGER,
  doc TEXT NOT NULL);
CREATE INDEX orders_table ON orders(shop_id, table_id, status);
CREATE INDEX orders_active ON orders(shop_id, table_id) WHERE status = 0;
CREATE INDEX orders_created ON orders(shop_id, created);
CREATE INDEX orders_closed ON orders(shop_id, closed) WHERE status = 1;
CREATE TABLE order_keys(
  shop_id INTEGER NOT NULL,
  key TEXT NOT NULL,
  order_id INTEGER NOT NULL REFERENCES orders(id),
  PRIMARY KEY (shop_id, key));
CREATE TABLE kitchens(shop_id INTEGER PRIMARY KEY REFERENCES shops(id), doc TEXT NOT NULL);
CREATE TABLE notifications(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  shop_id INTEGER NOT NULL REFERENCES shops(id),
  type INTEGER NOT NULL,
  reciver_id INTEGER NOT NULL,
  message TEXT NOT NULL,
  title TEXT NOT NULL,
  status INTEGER NOT NULL,
  ts INTEGER NOT NULL);
CREATE INDEX notifications_type ON notifications(shop_id, type, ts);
CREATE TABLE cash_shifts(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  shop_id INTEGER NOT NULL REFERENCES shops(id),
  cashier_id INTEGER NOT NULL REFERENCES users(id),
  status INTEGER NOT NULL,
  open_time INTEGER NOT NULL,
  doc TEXT NOT NULL);
CREATE UNIQUE INDEX cash_shifts_one_open ON cash_shifts(shop_id, cashier_id) WHERE status = 0;
CREATE TABLE pos_ids(
  shop_id INTEGER NOT NULL REFERENCES shops(id),
  serial TEXT NOT NULL,
  pos_id INTEGER NOT NULL,
  PRIMARY KEY (shop_id, serial));
CREATE TABLE scb_tokens(token_hash BLOB PRIMARY KEY, expires INTEGER NOT NULL);
CREATE TABLE scb_qr(
  ref1 TEXT PRIMARY KEY,
  shop_id INTEGER NOT NULL,
  order_id INTEGER NOT NULL,
  amount TEXT NOT NULL,
  payload TEXT NOT NULL,
  created INTEGER NOT NULL,
  paid INTEGER NOT NULL DEFAULT 0,
  paid_at INTEGER);
)SQL",
};

}  // namespace

Stmt::~Stmt() {
    if (s_) {
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
    }
}

Stmt& Stmt::bind(int i, std::int64_t v) {
    if (sqlite3_bind_int64(s_, i, v) != SQLITE_OK) fail(db_, "bind");
    return *this;
}

Stmt& Stmt::bind(int i, double v) {
    if (sqlite3_bind_double(s_, i, v) != SQLITE_OK) fail(db_, "bind");
    return *this;
}

Stmt& Stmt::bind(int i, std::string_view v) {
    if (sqlite3_bind_text64(s_, i, v.data(), v.size(), SQLITE_TRANSIENT, SQLITE_UTF8) != SQLITE_OK)
        fail(db_, "bind");
    return *this;
}

Stmt& Stmt::bindBlob(int i, const void* data, int size) {
    if (sqlite3_bind_blob(s_, i, data, size, SQLITE_TRANSIENT) != SQLITE_OK) fail(db_, "bind");
    return *this;
}

Stmt& Stmt::bindNull(int i) {
    if (sqlite3_bind_null(s_, i) != SQLITE_OK) fail(db_, "bind");
    return *this;
}

bool Stmt::step() {
    int rc = sqlite3_step(s_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    fail(db_, "step");
}

void Stmt::run() {
    while (step()) {
    }
}

std::string Stmt::text(int col) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s_, col));
    return p ? std::string(p, size_t(sqlite3_column_bytes(s_, col))) : std::string();
}

namespace {
// Before the first connection: SQLite's allocation statistics take one process-wide lock on
// every allocation, which the request threads then queue on.
void configureSqlite() {
    static std::once_flag once;
    std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}
}  // namespace

Connection::Connection(const std::string& path) {
    configureSqlite();
    int rc = sqlite3_open_v2(path.c_str(), &db_,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw DbError("cannot open database " + path + ": " + msg);
    }
    sqlite3_busy_timeout(db_, 10000);
}

Connection::~Connection() {
    for (auto& [k, s] : cache_) sqlite3_finalize(s);
    sqlite3_close(db_);
}

Stmt Connection::prepare(const char* sql) {
    auto it = cache_.find(sql);
    if (it != cache_.end()) return Stmt(db_, it->second);
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK)
        fail(db_, "prepare");
    cache_.emplace(sql, s);
    return Stmt(db_, s);
}

void Connection::exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "unknown error";
        sqlite3_free(err);
        throw DbError(msg);
    }
}

Lease::~Lease() {
    if (c_) db_->giveBack(std::move(c_));
}

WriteTxn::WriteTxn(Database& db) : db_(db), lock_(db.writeMutex_), lease_(db.read()) {
    lease_->exec("BEGIN IMMEDIATE");
}

WriteTxn::~WriteTxn() {
    if (!done_) {
        try {
            lease_->exec("ROLLBACK");
        } catch (const DbError&) {
            // The transaction was already gone (SQLite rolls back on some errors itself).
        }
    }
}

void WriteTxn::commit() {
    lease_->exec("COMMIT");
    done_ = true;
    lock_.unlock();
    db_.waitDurable();
}

void migrate(Connection& c) {
    int version = 0;
    {
        auto s = c.prepare("PRAGMA user_version");
        if (s.step()) version = int(s.i64(0));
    }
    const int steps = int(sizeof(kSteps) / sizeof(kSteps[0]));
    if (version > steps) throw DbError("the database was written by a newer qpos-server");
    for (int v = version; v < steps; ++v) {
        c.exec("BEGIN IMMEDIATE");
        try {
            c.exec(kSteps[v]);
            c.exec(("PRAGMA user_version = " + std::to_string(v + 1)).c_str());
            c.exec("COMMIT");
        } catch (...) {
            c.exec("ROLLBACK");
            throw;
        }
    }
}

Database::Database(std::string path, bool durable) : path_(std::move(path)), durable_(durable) {
    // The file holds the password hashes and every order: the server's user only. SQLite gives
    // its log and shared-memory files the database file's mode.
    if (!path_.empty() && path_.front() != ':') {
        const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0) ::close(fd);
    }
    auto c = open();
    c->exec("PRAGMA journal_mode = WAL");
    migrate(*c);
    giveBack(std::move(c));
    checkpointer_ = std::thread([this] { checkpointLoop(); });
}

void Database::checkpointLoop() {
    std::unique_ptr<Connection> c;
    const std::string wal = path_ + "-wal";
    std::unique_lock<std::mutex> l(checkpointMutex_);
    while (!checkpointWake_.wait_for(l, std::chrono::milliseconds(250), [this] { return stopping_; })) {
        l.unlock();
        try {
            if (!c) c = open();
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

void Database::waitDurable() {
    if (!durable_) return;
    std::unique_lock<std::mutex> l(syncMutex_);
    const std::uint64_t ticket = ++syncRequested_;
    while (syncCompleted_ < ticket) {
        if (syncing_) {
            syncDone_.wait(l);
            continue;
        }
        syncing_ = true;
        const std::uint64_t upTo = syncRequested_;
        l.unlock();
        int rc = 0;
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
        syncing_ = false;
        syncDone_.notify_all();
        if (rc != 0) throw DbError("cannot sync the database's write-ahead log");
        syncCompleted_ = upTo;
    }
}

Database::~Database() {
    {
        std::lock_guard<std::mutex> g(checkpointMutex_);
        stopping_ = true;
    }
    checkpointWake_.notify_all();
    if (checkpointer_.joinable()) checkpointer_.join();
    if (walFd_ >= 0) ::close(walFd_);
    std::lock_guard<std::mutex> g(poolMutex_);
    if (!idle_.empty()) {
        try {
            idle_.front()->exec("PRAGMA wal_checkpoint(TRUNCATE)");
        } catch (const DbError&) {
            // A busy checkpoint is retried at the next start.
        }
    }
    idle_.clear();
}

std::unique_ptr<Connection> Database::open() {
    auto c = std::make_unique<Connection>(path_);
    c->exec("PRAGMA foreign_keys = ON");
    c->exec("PRAGMA synchronous = NORMAL");
    c->exec("PRAGMA wal_autocheckpoint = 0");
    // A log emptied by a checkpoint is cut back to this size when it restarts.
    c->exec("PRAGMA journal_size_limit = 16777216");
    return c;
}

Lease Database::read() {
    {
        std::lock_guard<std::mutex> g(poolMutex_);
        if (!idle_.empty()) {
            auto c = std::move(idle_.back());
            idle_.pop_back();
            return Lease(*this, std::move(c));
        }
    }
    return Lease(*this, open());
}

void Database::giveBack(std::unique_ptr<Connection> c) {
    std::lock_guard<std::mutex> g(poolMutex_);
    idle_.push_back(std::move(c));
}

}  // namespace pos::server
