#pragma once

// A small layer over SQLite: prepared statements with bound parameters only, a pool of
// connections (WAL lets readers run beside the one writer), and write transactions that
// take a process-wide lock so our own writers never wait in SQLite's busy loop.
//
// Durability: commits run with synchronous=NORMAL (the WAL is written, not yet synced) and
// the writer then waits until an fsync of the WAL file covers its commit. One fsync serves
// every commit made before it started, so concurrent writers share it (group commit) and no
// write is acknowledged before it is on the disk.

#include <sqlite3.h>

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace pos::server {

class DbError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Binary data to bind as a BLOB (token digests).
struct Blob {
    std::string_view data;
};

class Stmt {
public:
    Stmt(sqlite3* db, sqlite3_stmt* s) : db_(db), s_(s) {}
    Stmt(const Stmt&) = delete;
    Stmt(Stmt&& o) noexcept : db_(o.db_), s_(o.s_) { o.s_ = nullptr; }
    ~Stmt();

    Stmt& bind(int i, std::int64_t v);
    Stmt& bind(int i, int v) { return bind(i, std::int64_t(v)); }
    Stmt& bind(int i, double v);
    Stmt& bind(int i, std::string_view v);
    Stmt& bind(int i, const char* v) { return bind(i, std::string_view(v)); }
    Stmt& bind(int i, const std::string& v) { return bind(i, std::string_view(v)); }
    Stmt& bind(int i, Blob b) { return bindBlob(i, b.data.data(), int(b.data.size())); }
    Stmt& bindBlob(int i, const void* data, int size);
    Stmt& bindNull(int i);

    // Binds every argument in order, starting at 1.
    template <class... A>
    Stmt& args(const A&... a) {
        int i = 0;
        (bind(++i, a), ...);
        return *this;
    }

    // True while a row is available.
    bool step();
    // Runs a statement that returns no rows.
    void run();

    std::int64_t i64(int col) const { return sqlite3_column_int64(s_, col); }
    double real(int col) const { return sqlite3_column_double(s_, col); }
    std::string text(int col) const;
    bool isNull(int col) const { return sqlite3_column_type(s_, col) == SQLITE_NULL; }

private:
    sqlite3* db_;
    sqlite3_stmt* s_;
};

class Connection {
public:
    explicit Connection(const std::string& path);
    ~Connection();
    Connection(const Connection&) = delete;

    // A prepared statement, reset and cleared; statements are cached per connection.
    Stmt prepare(const char* sql);
    void exec(const char* sql);
    std::int64_t lastId() const { return sqlite3_last_insert_rowid(db_); }
    int changes() const { return sqlite3_changes(db_); }
    sqlite3* handle() { return db_; }

private:
    sqlite3* db_ = nullptr;
    std::map<const char*, sqlite3_stmt*> cache_;  // keyed by the literal's address
};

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

// One write transaction: holds the writer lock from BEGIN IMMEDIATE to COMMIT; rolls
// back unless commit() ran.
class WriteTxn {
public:
    explicit WriteTxn(Database& db);
    ~WriteTxn();
    Connection* operator->() { return &*lease_; }
    Connection& conn() { return *lease_; }
    // Commits, lets the next writer in, and returns once the commit is durable.
    void commit();

private:
    Database& db_;
    std::unique_lock<std::mutex> lock_;
    Lease lease_;
    bool done_ = false;
};

class Database {
public:
    // Opens (creating when missing) and migrates the schema. With `durable`, a commit
    // returns only once it is on the disk.
    explicit Database(std::string path, bool durable = true);
    ~Database();

    Lease read();
    const std::string& path() const { return path_; }

private:
    friend class Lease;
    friend class WriteTxn;
    std::unique_ptr<Connection> open();
    void giveBack(std::unique_ptr<Connection> c);
    // Returns once every commit made before the call is on the disk.
    void waitDurable();

    std::string path_;
    bool durable_;
    std::mutex poolMutex_;
    std::vector<std::unique_ptr<Connection>> idle_;
    std::mutex writeMutex_;

    std::mutex syncMutex_;
    std::condition_variable syncDone_;
    std::uint64_t syncRequested_ = 0;
    std::uint64_t syncCompleted_ = 0;
    bool syncing_ = false;
    int walFd_ = -1;

    // Checkpoints run on a thread of their own, so no writer waits while the log is copied
    // into the database file.
    void checkpointLoop();
    std::mutex checkpointMutex_;
    std::condition_variable checkpointWake_;
    bool stopping_ = false;
    std::thread checkpointer_;
};

// The schema steps, applied in order; PRAGMA user_version records how many ran.
void migrate(Connection& c);

}  // namespace pos::server
