#pragma once

// The server's storage: one interface, two engines behind it.
//
// - SQLite (db_sqlite.cpp), one file, the single shop's default. Prepared statements with
//   bound parameters, a pool of connections (WAL lets readers run beside the one writer), and
//   write transactions that take a process-wide lock, so every write transaction runs alone.
// - PostgreSQL through libpq (db_postgres.cpp), for chains: several qpos-server processes on
//   one database. Nothing that matters is kept in a process's memory; every fact lives in the
//   database.
//
// Handlers write one SQL text that both engines understand (`?` placeholders; the PostgreSQL
// side numbers them). Where the dialects differ a statement is given in both forms. The schema
// both engines create and migrate is written once too (schema.h).
//
// Concurrent writers (several processes on PostgreSQL) never lose an update because a write
// transaction locks the rows it reads before changing them: "SELECT ... FOR UPDATE" on the
// order, kitchen, cash shift, login code or QR row, taken before the read, so a second writer
// waits and then reads the first one's result. Counters that come from MAX(...) (notification
// times, POS ids) are taken under a transaction-scoped lock of their own (`lockKey`). Two
// inserts of one unique key (the same "Idempotency-Key" sent to two servers at once) make the
// loser fail with a unique violation; that, a deadlock or a serialization failure is a
// `RetryTxn`, and the request is run again from the start, when it finds the winner's row.
// On SQLite the writer lock already serialises all of it: "FOR UPDATE" is dropped from the
// text and `lockKey` does nothing.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pos::server {

class DbError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A value the database cannot store as given (a text with a NUL, which PostgreSQL would cut
// short). Its text names the fault; the request is refused (422) and nothing is written.
class BadValue : public DbError {
public:
    using DbError::DbError;
};

// A transaction lost a race with another one (unique key taken meanwhile, deadlock,
// serialization failure); nothing of it was written, and running the request again is safe.
class RetryTxn : public DbError {
public:
    using DbError::DbError;
};

enum class Dialect { sqlite, postgresql };

// What a write changed, for the devices that follow it (push.h): a shop and a topic such as
// "tables:3", "kitchen", "notis:0" or "catalog". Shop 0 names every shop.
struct Announcement {
    std::int64_t shopId = 0;
    std::string topic;
};

// Binary data to bind as a BLOB / bytea (token digests).
struct Blob {
    std::string_view data;
};

// One engine's prepared statement; reused per connection.
class StmtImpl {
public:
    virtual ~StmtImpl() = default;
    virtual void bind(int i, std::int64_t v) = 0;
    virtual void bind(int i, double v) = 0;
    virtual void bind(int i, std::string_view v) = 0;
    virtual void bindBlob(int i, const void* data, int size) = 0;
    virtual void bindNull(int i) = 0;
    virtual bool step() = 0;
    virtual std::int64_t i64(int col) const = 0;
    virtual double real(int col) const = 0;
    virtual std::string text(int col) const = 0;
    virtual bool isNull(int col) const = 0;
    // Forgets bindings and results, ready for the next use.
    virtual void reset() = 0;
};

class Stmt {
public:
    explicit Stmt(StmtImpl* s) : s_(s) {}
    Stmt(const Stmt&) = delete;
    Stmt(Stmt&& o) noexcept : s_(o.s_) { o.s_ = nullptr; }
    ~Stmt() {
        if (s_) s_->reset();
    }

    Stmt& bind(int i, std::int64_t v) {
        s_->bind(i, v);
        return *this;
    }
    Stmt& bind(int i, int v) { return bind(i, std::int64_t(v)); }
    Stmt& bind(int i, double v) {
        s_->bind(i, v);
        return *this;
    }
    Stmt& bind(int i, std::string_view v) {
        s_->bind(i, v);
        return *this;
    }
    Stmt& bind(int i, const char* v) { return bind(i, std::string_view(v)); }
    Stmt& bind(int i, const std::string& v) { return bind(i, std::string_view(v)); }
    Stmt& bind(int i, Blob b) { return bindBlob(i, b.data.data(), int(b.data.size())); }
    Stmt& bindBlob(int i, const void* data, int size) {
        s_->bindBlob(i, data, size);
        return *this;
    }
    Stmt& bindNull(int i) {
        s_->bindNull(i);
        return *this;
    }

    // Binds every argument in order, starting at 1.
    template <class... A>
    Stmt& args(const A&... a) {
        int i = 0;
        (bind(++i, a), ...);
        return *this;
    }

    // True while a row is available.
    bool step() { return s_->step(); }
    // Runs a statement that returns no rows.
    void run() {
        while (step()) {
        }
    }

    std::int64_t i64(int col) const { return s_->i64(col); }
    double real(int col) const { return s_->real(col); }
    std::string text(int col) const { return s_->text(col); }
    bool isNull(int col) const { return s_->isNull(col); }

private:
    StmtImpl* s_;
};

class Connection {
public:
    virtual ~Connection() = default;

    // A prepared statement, reset and cleared; statements are cached per connection, keyed
    // by the literal's address (so `sql` must be a string literal).
    virtual Stmt prepare(const char* sql) = 0;
    // The same statement written for each dialect.
    Stmt prepare(const char* sqlite, const char* postgresql) {
        return prepare(dialect() == Dialect::sqlite ? sqlite : postgresql);
    }
    virtual void exec(const char* sql) = 0;
    // The id the last INSERT of this connection gave its row.
    virtual std::int64_t lastId() = 0;
    // Inside a write transaction: waits for and holds a lock named by (kind, id) until the
    // transaction ends, for read-then-insert steps that no row lock covers.
    virtual void lockKey(int kind, std::int64_t id) = 0;
    virtual Dialect dialect() const = 0;
    // False once the connection cannot be used again (lost server).
    virtual bool healthy() const { return true; }

    // Inside a write transaction: what it changed, told once it commits (WriteTxn::announce).
    void announce(std::int64_t shopId, std::string topic);
    std::vector<Announcement> takeAnnounced() { return std::move(said_); }

private:
    std::vector<Announcement> said_;
};

// The lock kinds of `lockKey`.
enum LockKind : int { kLockNotifications = 1, kLockPosIds = 2 };

class Database;

// A connection borrowed from the pool for one request.
class Lease {
public:
    Lease(Database& db, std::unique_ptr<Connection> c) : db_(&db), c_(std::move(c)) {}
    Lease(Lease&& o) noexcept = default;
    ~Lease();
    Connection* operator->() { return c_.get(); }
    Connection& operator*() { return *c_; }

private:
    Database* db_;
    std::unique_ptr<Connection> c_;
};

// One write transaction; rolls back unless commit() ran.
class WriteTxn {
public:
    explicit WriteTxn(Database& db);
    ~WriteTxn();
    Connection* operator->() { return &*lease_; }
    Connection& conn() { return *lease_; }
    // Commits and returns once the commit is durable.
    void commit();
    // Tells the devices following `topic` of the shop that it changed, once this transaction
    // has committed (and never when it rolls back). Steps that get only the connection call
    // Connection::announce, which is the same.
    void announce(std::int64_t shopId, std::string topic) { lease_->announce(shopId, std::move(topic)); }

private:
    Database& db_;
    std::unique_lock<std::mutex> lock_;
    Lease lease_;
    bool done_ = false;
};

class Database {
public:
    virtual ~Database() = default;

    virtual Lease read() = 0;
    virtual Dialect dialect() const = 0;
    // Where the data is, for messages (a PostgreSQL password is not part of it).
    virtual std::string describe() const = 0;
    // Brings the query planner's statistics up to date (ANALYZE) so the hot queries keep their
    // indexes (hot_queries.h) as the history grows. Each engine also does it on its own: at
    // start and then periodically (SQLite when the orders have grown by a tenth since, PostgreSQL
    // hourly, one server of a chain at a time); this call does it now, whatever changed.
    virtual void refreshStatistics() = 0;

    // Receives what committed write transactions announced: on SQLite this process's, on
    // PostgreSQL every server's on the database (LISTEN/NOTIFY), each after its commit, on a
    // thread of the database's. When notices may have been missed (the listening connection
    // was lost) it receives shop 0 with topic "*". Set once, before requests are served.
    void setAnnouncer(std::function<void(const Announcement&)> announcer);

protected:
    // Inside the transaction, just before its commit (PostgreSQL sends its NOTIFY here, which
    // the database delivers only if the commit succeeds).
    virtual void announceInTxn(Connection&, const std::vector<Announcement>&) {}
    // After the commit (SQLite hands the notices to the announcer here).
    virtual void afterCommit(const std::vector<Announcement>& said);
    // The announcer is set: an engine that hears other processes starts listening.
    virtual void startListening() {}
    std::function<void(const Announcement&)> announcer_;

    friend class Lease;
    friend class WriteTxn;
    virtual void giveBack(std::unique_ptr<Connection> c) = 0;
    // Starts a write transaction on `c`; `lock` may be taken and is held until the end.
    virtual void beginWrite(Connection& c, std::unique_lock<std::mutex>& lock) = 0;
    // Commits; returns once the commit is durable.
    virtual void commitWrite(Connection& c, std::unique_lock<std::mutex>& lock) = 0;
};

// True when `target` names a PostgreSQL database (a "postgresql://" or "postgres://" address,
// or a libpq "key=value" connection string) rather than a SQLite file.
bool isPostgresTarget(const std::string& target);

// Opens (creating a SQLite file when missing) and migrates the schema. With `durable`, a commit
// returns only once it is on the disk. `poolSize` caps the PostgreSQL connections of this
// process.
std::unique_ptr<Database> openDatabase(const std::string& target, bool durable = true, int poolSize = 16);

std::unique_ptr<Database> openSqlite(const std::string& path, bool durable);
std::unique_ptr<Database> openPostgres(const std::string& conninfo, bool durable, int poolSize);

}  // namespace pos::server
