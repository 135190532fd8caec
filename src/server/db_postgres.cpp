// The PostgreSQL engine through libpq, for chains: several qpos-server processes on one
// database (how concurrent writers are kept apart is said in db.h).
//
// Every value travels as a bound parameter of a prepared statement (integers and reals as
// typed text, digests as binary bytea), never inside the SQL text. A commit returns once the
// database has it on its disk (synchronous_commit, unless the server runs without `durable`).

#include <libpq-fe.h>
#include <poll.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "server/db.h"
#include "server/schema.h"

namespace pos::server {

namespace {

constexpr Oid kInt8 = 20;
constexpr Oid kFloat8 = 701;
constexpr Oid kBytea = 17;

// Held while migrating, so servers that start together take turns.
constexpr long long kMigrationLock = 0x71706f73'00000001LL;
// Held by the server of a chain that is gathering the planner's statistics; the others skip.
constexpr long long kStatisticsLock = 0x71706f73'00000002LL;

std::string sqlState(const PGresult* r) {
    const char* s = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    return s ? s : "";
}

// Throws for a failed result: races another transaction may win become RetryTxn.
void check(PGconn* c, PGresult* r, const char* what) {
    const ExecStatusType st = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) return;
    const std::string state = sqlState(r);
    std::string msg = std::string(what) + ": " + (r ? PQresultErrorMessage(r) : PQerrorMessage(c));
    while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
    PQclear(r);
    // unique_violation, serialization_failure, deadlock_detected
    if (state == "23505" || state == "40001" || state == "40P01") throw RetryTxn(msg);
    // A lost connection (the database restarted, failed over, or ended the session): nothing of
    // the transaction was committed, so the request runs again on a new connection. Not when
    // the COMMIT itself went unanswered: it may have been written.
    if (PQstatus(c) == CONNECTION_BAD && std::string_view(what) != "commit") throw RetryTxn(msg);
    throw DbError(msg);
}

// `?` placeholders become `$1`, `$2`, ...; quoted text and names are left alone.
std::string numberPlaceholders(const char* sql, int& count) {
    std::string out;
    count = 0;
    char quote = 0;
    for (const char* p = sql; *p; ++p) {
        const char ch = *p;
        if (quote) {
            if (ch == quote) quote = 0;
            out += ch;
        } else if (ch == '\'' || ch == '"') {
            quote = ch;
            out += ch;
        } else if (ch == '?') {
            out += '$' + std::to_string(++count);
        } else {
            out += ch;
        }
    }
    return out;
}

class PgStmt final : public StmtImpl {
public:
    PgStmt(PGconn* c, bool* pendingBegin, std::string name, const char* sql)
        : c_(c), pendingBegin_(pendingBegin), name_(std::move(name)) {
        text_ = numberPlaceholders(sql, n_);
        values_.resize(size_t(n_));
        isNull_.assign(size_t(n_), true);
        types_.assign(size_t(n_), 0);
        formats_.assign(size_t(n_), 0);
        lengths_.assign(size_t(n_), 0);
    }
    ~PgStmt() override { PQclear(res_); }

    void bind(int i, std::int64_t v) override { set(i, std::to_string(v), kInt8, 0); }
    void bind(int i, double v) override {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.17g", v);
        set(i, buf, kFloat8, 0);
    }
    // Texts go untyped, so the column they meet decides (text, or a number where one is
    // compared).
    void bind(int i, std::string_view v) override {
        // libpq sends texts NUL-terminated: the rest would be lost without a word.
        if (v.find('\0') != v.npos) throw BadValue("a text holds a NUL byte");
        set(i, std::string(v), 0, 0);
    }
    void bindBlob(int i, const void* data, int size) override {
        set(i, std::string(static_cast<const char*>(data), size_t(size)), kBytea, 1);
    }
    void bindNull(int i) override {
        slot(i);
        isNull_[size_t(i - 1)] = true;
    }

    bool step() override {
        if (!res_) execute();
        return ++row_ < PQntuples(res_);
    }
    std::int64_t i64(int col) const override {
        return PQgetisnull(res_, row_, col) ? 0 : std::strtoll(PQgetvalue(res_, row_, col), nullptr, 10);
    }
    double real(int col) const override {
        return PQgetisnull(res_, row_, col) ? 0.0 : std::strtod(PQgetvalue(res_, row_, col), nullptr);
    }
    std::string text(int col) const override {
        return std::string(PQgetvalue(res_, row_, col), size_t(PQgetlength(res_, row_, col)));
    }
    bool isNull(int col) const override { return PQgetisnull(res_, row_, col) != 0; }
    void reset() override {
        PQclear(res_);
        res_ = nullptr;
        row_ = -1;
        isNull_.assign(size_t(n_), true);
    }

private:
    void slot(int i) const {
        if (i < 1 || i > n_) throw DbError("bind: no parameter " + std::to_string(i) + " in " + text_);
    }
    void set(int i, std::string v, Oid type, int format) {
        slot(i);
        const auto k = size_t(i - 1);
        values_[k] = std::move(v);
        isNull_[k] = false;
        if (!prepared_) types_[k] = type;
        formats_[k] = format;
        lengths_[k] = int(values_[k].size());
    }
    void execute() {
        if (!prepared_) {
            check(c_, PQprepare(c_, name_.c_str(), text_.c_str(), n_, types_.data()), "prepare");
            prepared_ = true;
        }
        std::vector<const char*> ptrs(static_cast<size_t>(n_));
        for (size_t k = 0; k < size_t(n_); ++k) ptrs[k] = isNull_[k] ? nullptr : values_[k].data();
        PGresult* r = nullptr;
        if (*pendingBegin_) {
            *pendingBegin_ = false;
            r = beginAndExecute(ptrs);
        } else {
            r = PQexecPrepared(c_, name_.c_str(), n_, ptrs.data(), lengths_.data(), formats_.data(), 0);
        }
        check(c_, r, "query");
        res_ = r;
        row_ = -1;
    }
    // The transaction's BEGIN and its first statement in one round trip (libpq's pipeline).
    PGresult* beginAndExecute(const std::vector<const char*>& ptrs) {
        if (PQenterPipelineMode(c_) != 1) {
            PGresult* b = PQexec(c_, "BEGIN");
            check(c_, b, "begin");
            PQclear(b);
            return PQexecPrepared(c_, name_.c_str(), n_, ptrs.data(), lengths_.data(), formats_.data(), 0);
        }
        const bool sent = PQsendQueryParams(c_, "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0) == 1 &&
                          PQsendQueryPrepared(c_, name_.c_str(), n_, ptrs.data(), lengths_.data(),
                                              formats_.data(), 0) == 1 &&
                          PQpipelineSync(c_) == 1;
        std::vector<PGresult*> got;
        if (sent) {
            // BEGIN's result, NULL, the statement's result(s), NULL, then the sync.
            for (int nulls = 0; nulls < 2 && PQstatus(c_) == CONNECTION_OK;) {
                PGresult* r = PQgetResult(c_);
                if (!r) {
                    ++nulls;
                    continue;
                }
                nulls = 0;
                if (PQresultStatus(r) == PGRES_PIPELINE_SYNC) {
                    PQclear(r);
                    break;
                }
                got.push_back(r);
            }
        }
        PQexitPipelineMode(c_);
        PGresult* begin = got.empty() ? nullptr : got.front();
        PGresult* result = got.size() == 2 ? got.back() : nullptr;
        for (size_t i = 2; i < got.size(); ++i) PQclear(got[i]);
        if (got.size() != 2) {
            if (got.size() > 1) PQclear(got[1]);
            check(c_, begin, "begin");  // throws for a failed BEGIN or a lost connection
            PQclear(begin);
            throw DbError("begin: the database answered out of order");
        }
        try {
            check(c_, begin, "begin");
        } catch (...) {
            PQclear(result);
            throw;
        }
        PQclear(begin);
        return result;
    }

    PGconn* c_;
    bool* pendingBegin_;  // the connection's: a BEGIN waits to go with this statement
    std::string name_;
    std::string text_;
    int n_ = 0;
    bool prepared_ = false;
    std::vector<std::string> values_;
    std::vector<bool> isNull_;
    std::vector<Oid> types_;
    std::vector<int> formats_, lengths_;
    PGresult* res_ = nullptr;
    int row_ = -1;
};

void quiet(void*, const char*) {}

class PgConnection final : public Connection {
public:
    PgConnection(const std::string& conninfo, bool durable) {
        const char* keys[] = {"dbname", "fallback_application_name", nullptr};
        const char* values[] = {conninfo.c_str(), "qpos-server", nullptr};
        c_ = PQconnectdbParams(keys, values, 1);
        if (!c_ || PQstatus(c_) != CONNECTION_OK) {
            std::string msg = c_ ? PQerrorMessage(c_) : "out of memory";
            while (!msg.empty() && msg.back() == '\n') msg.pop_back();
            PQfinish(c_);
            c_ = nullptr;
            throw DbError("cannot connect to PostgreSQL: " + msg);
        }
        PQsetNoticeProcessor(c_, quiet, nullptr);
        // A row lock held by a stuck writer fails this request after a while instead of
        // holding a request thread for good.
        exec("SET lock_timeout = '15s'");
        if (!durable) exec("SET synchronous_commit = off");
    }
    ~PgConnection() override {
        cache_.clear();
        PQfinish(c_);
    }

    Stmt prepare(const char* sql) override {
        auto it = cache_.find(sql);
        if (it != cache_.end()) return Stmt(it->second.get());
        auto& slot = cache_[sql];
        slot = std::make_unique<PgStmt>(c_, &pendingBegin_, "q" + std::to_string(cache_.size()), sql);
        return Stmt(slot.get());
    }
    using Connection::prepare;

    void exec(const char* sql) override {
        const std::string_view text = sql;
        if (text == "BEGIN") {
            // Sent with the transaction's first statement, saving a round trip.
            pendingBegin_ = true;
            return;
        }
        if (pendingBegin_) {
            pendingBegin_ = false;
            // A transaction that ran no statement has nothing to end.
            if (text == "COMMIT" || text == "ROLLBACK") return;
            PGresult* b = PQexec(c_, "BEGIN");
            check(c_, b, "begin");
            PQclear(b);
        }
        PGresult* r = PQexec(c_, sql);
        check(c_, r, std::string_view(sql) == "COMMIT" ? "commit" : "exec");
        // A COMMIT of a transaction that failed earlier answers ROLLBACK, not an error.
        const bool rolledBack =
            std::string_view(sql) == "COMMIT" && std::string_view(PQcmdStatus(r)) != "COMMIT";
        PQclear(r);
        if (rolledBack) throw DbError("the transaction was rolled back");
    }
    std::int64_t lastId() override {
        auto s = prepare("SELECT lastval()");
        if (!s.step()) throw DbError("no row was inserted");
        return s.i64(0);
    }
    void lockKey(int kind, std::int64_t id) override {
        // Two 32-bit keys: the kind and the id folded to 32 bits (a shared slot only waits).
        prepare("SELECT pg_advisory_xact_lock(CAST(? AS INTEGER), CAST(? AS INTEGER))")
            .args(std::int64_t(kind), std::int64_t(std::int32_t(std::uint32_t(std::uint64_t(id)))))
            .run();
    }
    Dialect dialect() const override { return Dialect::postgresql; }
    bool healthy() const override {
        return PQstatus(c_) == CONNECTION_OK && PQtransactionStatus(c_) == PQTRANS_IDLE;
    }
    bool lost() const { return PQstatus(c_) == CONNECTION_BAD; }
    PGconn* raw() { return c_; }

private:
    PGconn* c_ = nullptr;
    bool pendingBegin_ = false;
    std::map<const char*, std::unique_ptr<PgStmt>> cache_;
};

// After a failure: the transaction is ended, and a connection too broken to say so is
// dropped by the pool anyway.
void rollbackQuietly(PgConnection& c) {
    try {
        c.exec("ROLLBACK");
    } catch (const DbError&) {
    }
}

void migrate(PgConnection& c) {
    c.exec(("SELECT pg_advisory_lock(" + std::to_string(kMigrationLock) + ")").c_str());
    try {
        c.exec("CREATE TABLE IF NOT EXISTS qpos_schema(version INTEGER NOT NULL)");
        const auto& stepTexts = schemaSteps(Dialect::postgresql);
        const int steps = int(stepTexts.size());
        for (;;) {
            c.exec("BEGIN");
            int version = 0;
            {
                auto s = c.prepare("SELECT version FROM qpos_schema");
                if (s.step()) {
                    version = int(s.i64(0));
                } else {
                    c.prepare("INSERT INTO qpos_schema(version) VALUES(0)").run();
                }
            }
            if (version > steps) throw DbError("the database was written by a newer qpos-server");
            if (version == steps) {
                c.exec("COMMIT");
                break;
            }
            c.exec(stepTexts[size_t(version)].c_str());
            c.prepare("UPDATE qpos_schema SET version = ?").args(std::int64_t(version + 1)).run();
            c.exec("COMMIT");
        }
    } catch (...) {
        rollbackQuietly(c);
        throw;
    }
    c.exec(("SELECT pg_advisory_unlock(" + std::to_string(kMigrationLock) + ")").c_str());
}

// The connection string without its password, for messages.
std::string withoutPassword(const std::string& conninfo) {
    PQconninfoOption* opts = PQconninfoParse(conninfo.c_str(), nullptr);
    if (!opts) return "PostgreSQL";
    std::string out;
    for (PQconninfoOption* o = opts; o->keyword; ++o) {
        if (!o->val || std::string_view(o->keyword) == "password") continue;
        const std::string_view k = o->keyword;
        if (k != "host" && k != "hostaddr" && k != "port" && k != "dbname" && k != "user") continue;
        if (!out.empty()) out += ' ';
        out += std::string(k) + "=" + o->val;
    }
    PQconninfoFree(opts);
    return "PostgreSQL " + out;
}

class PgDatabase final : public Database {
public:
    PgDatabase(std::string conninfo, bool durable, int poolSize)
        : conninfo_(std::move(conninfo)), durable_(durable), poolSize_(poolSize < 1 ? 1 : poolSize) {
        auto c = std::make_unique<PgConnection>(conninfo_, durable_);
        migrate(*c);
        // Autovacuum analyses the orders only after a tenth of them changed (a month of a
        // year's bills), and not at all after bills stored in bulk until its next round: the
        // server gathers the statistics at start and every hour as well.
        analyze(*c);
        open_ = 1;
        giveBack(std::move(c));
        maintainer_ = std::thread([this] {
            std::unique_lock<std::mutex> l(maintainMutex_);
            while (!maintainWake_.wait_for(l, std::chrono::hours(1), [this] { return stopping_; })) {
                l.unlock();
                try {
                    refreshStatistics();
                } catch (const DbError&) {
                    // Tried again next hour; the plans meanwhile use the older figures.
                }
                l.lock();
            }
        });
    }
    ~PgDatabase() override {
        {
            std::lock_guard<std::mutex> g(maintainMutex_);
            stopping_ = true;
        }
        maintainWake_.notify_all();
        if (maintainer_.joinable()) maintainer_.join();
        listenStop_ = true;
        if (listener_.joinable()) listener_.join();
    }

    void refreshStatistics() override {
        auto lease = read();
        analyze(static_cast<PgConnection&>(*lease));
    }

    Lease read() override {
        std::unique_lock<std::mutex> l(poolMutex_);
        // A request waits for a connection rather than opening more than the database allows.
        if (!poolFree_.wait_for(l, std::chrono::seconds(10),
                                [&] { return !idle_.empty() || open_ < poolSize_; }))
            throw DbError("no database connection came free");
        if (!idle_.empty()) {
            auto c = std::move(idle_.back());
            idle_.pop_back();
            return Lease(*this, std::move(c));
        }
        ++open_;
        l.unlock();
        try {
            return Lease(*this, std::make_unique<PgConnection>(conninfo_, durable_));
        } catch (...) {
            l.lock();
            --open_;
            poolFree_.notify_one();
            throw;
        }
    }
    Dialect dialect() const override { return Dialect::postgresql; }
    std::string describe() const override { return withoutPassword(conninfo_); }

protected:
    void giveBack(std::unique_ptr<Connection> c) override {
        const bool keep = c->healthy();
        // One lost connection means the database went away for all of them (a restart, a
        // failover): the idle ones go too, so the next request does not find them one by one.
        const bool lost = static_cast<PgConnection&>(*c).lost();
        if (!keep) c.reset();  // a lost connection or an unfinished transaction
        std::vector<std::unique_ptr<Connection>> dropped;
        {
            std::lock_guard<std::mutex> g(poolMutex_);
            if (keep)
                idle_.push_back(std::move(c));
            else
                --open_;
            if (lost) {
                open_ -= int(idle_.size());
                dropped.swap(idle_);
            }
            poolFree_.notify_all();
        }
    }
    void beginWrite(Connection& c, std::unique_lock<std::mutex>&) override { c.exec("BEGIN"); }
    void commitWrite(Connection& c, std::unique_lock<std::mutex>&) override { c.exec("COMMIT"); }

    // Every server of the chain hears the notice once the transaction commits, this one too
    // (its own listener delivers it), so a device hears of a change whichever server took it.
    void announceInTxn(Connection& c, const std::vector<Announcement>& said) override {
        if (!announcer_) return;
        for (const auto& a : said)
            c.prepare("SELECT pg_notify('qpos_push', ?)").args(std::to_string(a.shopId) + " " + a.topic).run();
    }
    void afterCommit(const std::vector<Announcement>&) override {}
    void startListening() override {
        if (listener_.joinable()) return;
        listener_ = std::thread([this] { listen(); });
    }

private:
    // ANALYZE of the whole database, unless another server of the chain is running one just now.
    // The plans prepared before it are made again with the new figures.
    static void analyze(PgConnection& c) {
        c.exec("BEGIN");
        try {
            auto s = c.prepare("SELECT CASE WHEN pg_try_advisory_xact_lock(?) THEN 1 ELSE 0 END");
            s.args(std::int64_t(kStatisticsLock));
            const bool mine = s.step() && s.i64(0) == 1;
            s.run();
            if (mine) c.exec("ANALYZE");
            c.exec("COMMIT");
        } catch (...) {
            rollbackQuietly(c);
            throw;
        }
    }

    // The listening connection's loop: waits for notices (a short wait, so a stopping server
    // is not held), hands each to the announcer, and reconnects after a loss, announcing then
    // that anything may have changed meanwhile.
    void listen() {
        bool everConnected = false;
        while (!listenStop_) {
            std::unique_ptr<PgConnection> c;
            try {
                c = std::make_unique<PgConnection>(conninfo_, durable_);
                c->exec("LISTEN qpos_push");
            } catch (const DbError&) {
                for (int i = 0; i < 10 && !listenStop_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
                continue;
            }
            if (everConnected) announcer_({0, "*"});
            everConnected = true;
            PGconn* pg = c->raw();
            while (!listenStop_) {
                pollfd p{PQsocket(pg), POLLIN, 0};
                const int n = ::poll(&p, 1, 200);
                if (n < 0 && errno != EINTR) break;
                if (n > 0 && !PQconsumeInput(pg)) break;
                while (PGnotify* note = PQnotifies(pg)) {
                    const std::string_view payload = note->extra ? note->extra : "";
                    const auto space = payload.find(' ');
                    std::int64_t shop = 0;
                    if (space != payload.npos &&
                        std::from_chars(payload.data(), payload.data() + space, shop).ec == std::errc())
                        announcer_({shop, std::string(payload.substr(space + 1))});
                    PQfreemem(note);
                }
                if (PQstatus(pg) == CONNECTION_BAD) break;
            }
        }
    }

    std::string conninfo_;
    bool durable_;
    int poolSize_;
    std::atomic<bool> listenStop_{false};
    std::thread listener_;
    std::mutex poolMutex_;
    std::condition_variable poolFree_;
    std::vector<std::unique_ptr<Connection>> idle_;
    int open_ = 0;
    std::mutex maintainMutex_;
    std::condition_variable maintainWake_;
    bool stopping_ = false;
    std::thread maintainer_;
};

}  // namespace

std::unique_ptr<Database> openPostgres(const std::string& conninfo, bool durable, int poolSize) {
    return std::make_unique<PgDatabase>(conninfo, durable, poolSize);
}

}  // namespace pos::server
