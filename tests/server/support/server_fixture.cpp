/*
 * Gives a server test a store of its own and, unless the test opts out, a PosServer inside the
 * test process, with HTTP and SQL helpers for the two. The demo data is seeded once per program
 * into a template, a SQLite file or a PostgreSQL database, which SetUp copies for tests that want
 * it. Requests go over HTTP to port_, while the SQL helpers open the store directly and bypass the
 * server. A non-empty pgName_ marks a test with a PostgreSQL database, and TearDown stops the
 * server before it removes the store.
 */
#include "server_fixture.h"

#include <sqlite3.h>

#include <atomic>
#include <cstdlib>
#include <map>

#include "attack.h"
#include "pg_cluster.h"
#include "server/demo/demo.h"

namespace pos::server::test {

namespace fs = std::filesystem;

Json Answer::json() const {
    try {
        return jr::parse(body);
    } catch (const Error&) {
        return nullptr;
    }
}

std::string demoPassword(const std::string& email) {
    static const std::map<std::string, std::string> m = {{kOwner, "owner-demo-54"},
                                                         {kManager, "manager-demo-54"},
                                                         {kCashier, "cashier-demo-54"},
                                                         {kStaff, "staff-demo-54"},
                                                         {kKitchen, "kitchen-demo-54"}};
    // Throws std::out_of_range for an email that is not one of the demo users.
    return m.at(email);
}

fs::path tempDir() {
    std::string pattern = (fs::temp_directory_path() / "qpos-server-test-XXXXXX").string();
    // mkdtemp writes the real name over the X's in pattern itself and creates the folder; removing
    // it is left to the caller.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

namespace {
// Removes the template's folder when the test program ends.
struct TemplateFolder {
    fs::path dir = tempDir();
    ~TemplateFolder() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};
}  // namespace

const fs::path& seededTemplate() {
    // Constructed before path, so the folder exists while the seeding runs, and it stays until the
    // program ends. If the seeding throws, path stays uninitialised and the next call tries again.
    static const TemplateFolder folder;
    static const fs::path path = [] {
        const fs::path& d = folder.dir;
        fs::path db = d / "template.db";
        {
            // The inner block destroys the server before the path is handed out, so no test copies
            // a file that the seeding server still has open.
            ServerOptions o;
            o.dbPath = db.string();
            o.log = [](const std::string&) {};
            PosServer s(o);
            if (seedDemo(s).empty()) throw std::runtime_error("the demo seed created nothing");
        }
        return db;
    }();
    return path;
}

bool testingPostgres() {
    const char* store = std::getenv("QPOS_TEST_STORE");
    return store && std::string(store) == "postgresql";
}

namespace {
// The demo database seeded once in the cluster; each test copies it.
const std::string& pgTemplate(PgCluster& cluster) {
    static const std::string name = [&] {
        const std::string n = "qpos_template";
        cluster.createDatabase(n);
        ServerOptions o;
        o.dbPath = cluster.conninfo(n);
        o.log = [](const std::string&) {};
        // A local of the lambda, so it is destroyed before the name is returned: PostgreSQL
        // refuses to copy a database that other sessions are connected to.
        PosServer s(o);
        if (seedDemo(s).empty()) throw std::runtime_error("the demo seed created nothing");
        return n;
    }();
    return name;
}
}  // namespace

void ServerTest::SetUp() {
    dir_ = tempDir();
    dbPath_ = dir_ / "pos.db";
    if (testingPostgres()) {
        std::string whyNot;
        PgCluster* cluster = sharedCluster(whyNot);
        // GTEST_SKIP returns from SetUp and the test body does not run, but TearDown still does;
        // pgName_ is empty at this point, so nothing is dropped.
        if (!cluster) GTEST_SKIP() << whyNot;
        // Shared by all fixture classes, since they share one cluster: the databases are test_1,
        // test_2 and so on.
        static std::atomic<int> counter{0};
        pgName_ = "test_" + std::to_string(++counter);
        cluster->createDatabase(pgName_, seeded() ? pgTemplate(*cluster) : std::string());
        dbTarget_ = cluster->conninfo(pgName_);
    } else {
        if (seeded()) fs::copy_file(seededTemplate(), dbPath_);
        dbTarget_ = dbPath_.string();
    }
    ServerOptions o;
    o.dbPath = dbTarget_;
    o.threads = 16;
    // The fixtures write synthetic bills (totals without lines); the bill checks have their own
    // tests, and the client's, the app's and the hostile suites run with them.
    o.checkBills = false;
    // The lock lets the server log from its own threads while a test reads through logLines. The
    // lambda keeps this, so the server must not outlive the fixture.
    o.log = [this](const std::string& line) {
        std::lock_guard<std::mutex> g(logMutex_);
        log_.push_back(line);
    };
    // Comes after the defaults, so a test class can override them. When inProcessServer is false,
    // server_ stays null and port_ stays 0, so the request helpers have no server to reach.
    configure(o);
    if (!inProcessServer()) return;
    server_ = std::make_unique<PosServer>(o);
    serveDemoPictures(*server_);
    port_ = server_->start("127.0.0.1", 0);
    ASSERT_GT(port_, 0);
}

void ServerTest::TearDown() {
    // Must come first: the store is about to go, and log_ is declared after server_, so the
    // destructor would destroy the log before a server that was still running.
    server_.reset();
    if (!pgName_.empty()) {
        std::string whyNot;
        // The drop runs from the postgres database because a session cannot drop the one it is
        // connected to. FORCE ends sessions still open on it, which would otherwise make the drop
        // fail.
        if (PgCluster* cluster = sharedCluster(whyNot))
            cluster->exec("postgres", "DROP DATABASE IF EXISTS \"" + pgName_ + "\" WITH (FORCE)");
    }
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

std::vector<std::string> ServerTest::logLines() {
    std::lock_guard<std::mutex> g(logMutex_);
    return log_;
}

// Uses a new client per call, so no connection carries over between requests. A method other than
// the four compared below goes out as PUT. Without an HTTP answer the status is 0 and the body
// holds the reason, which shows up when a test prints the body.
Answer ServerTest::send(const std::string& method, const std::string& path, const std::string& body,
                        const std::string& token, const httplib::Headers& extra) {
    httplib::Client cli("127.0.0.1", port_);
    cli.set_read_timeout(30, 0);
    httplib::Headers h = extra;
    if (!token.empty()) h.emplace("authorization", "Bearer " + token);
    const char* type = "application/json; charset=UTF-8";
    httplib::Result r = [&] {
        if (method == "GET") return cli.Get(path, h);
        if (method == "POST") return cli.Post(path, h, body, type);
        if (method == "PATCH") return cli.Patch(path, h, body, type);
        if (method == "DELETE") return cli.Delete(path, h, body, type);
        return cli.Put(path, h, body, type);
    }();
    if (!r) return {0, "no answer: " + httplib::to_string(r.error())};
    return {r->status, r->body};
}

Answer ServerTest::get(const std::string& path, const std::string& token) {
    return send("GET", path, "", token);
}

Answer ServerTest::post(const std::string& path, const std::string& body, const std::string& token,
                        const httplib::Headers& extra) {
    return send("POST", path, body, token, extra);
}

Answer ServerTest::patch(const std::string& path, const std::string& body, const std::string& token) {
    return send("PATCH", path, body, token);
}

std::string ServerTest::token(const std::string& email, const std::string& serial) {
    httplib::Headers device;
    if (!serial.empty()) device.emplace("Device-Serial", serial);
    Answer a = post("/api/v3/user/login", Json{{"email", email}, {"password", demoPassword(email)}}.dump(),
                    "", device);
    // EXPECT, because ASSERT only compiles in a function that returns void.
    EXPECT_EQ(a.status, 200) << a.body;
    return a.json().value("apiToken", "");
}

std::string ServerTest::registerDevice(const std::string& serial) {
    Answer a = get("/api/v3/1/posId/" + serial, token(kManager, serial));
    EXPECT_TRUE(a.status == 200 || a.status == 201) << a.body;
    return a.json().value("posId", "");
}

Json ServerTest::newOrder(std::int64_t tableId, std::int64_t areaId, const std::string& comment) {
    return newOrderJson(tableId, areaId, comment);
}

Json ServerTest::createOrder(const std::string& token, const Json& order) {
    Answer a = post("/api/v3/1/order", order.dump(), token);
    EXPECT_EQ(a.status, 201) << a.body;
    return a.json();
}

void ServerTest::sql(const std::string& sqlite, const std::string& postgresql) {
    sql(testingPostgres() ? postgresql : sqlite);
}

std::int64_t ServerTest::sqlInt(const std::string& sqlite, const std::string& postgresql) {
    return sqlInt(testingPostgres() ? postgresql : sqlite);
}

void ServerTest::sql(const std::string& statement) {
    if (!pgName_.empty()) {
        std::string whyNot;
        try {
            sharedCluster(whyNot)->exec(pgName_, statement);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
        return;
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dbPath_.c_str(), &db), SQLITE_OK);
    // An in-process server may hold a lock on the same file; this waits up to five seconds for it
    // instead of failing at once.
    sqlite3_busy_timeout(db, 5000);
    char* err = nullptr;
    const int rc = sqlite3_exec(db, statement.c_str(), nullptr, nullptr, &err);
    // Does not return on failure, so the error text is still freed and the database closed.
    EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "") << " in " << statement;
    sqlite3_free(err);
    sqlite3_close(db);
}

// Gives -1 when there is no row and, on SQLite, also when the statement cannot be prepared. An SQL
// NULL reads as 0 on SQLite.
std::int64_t ServerTest::sqlInt(const std::string& query) {
    if (!pgName_.empty()) {
        std::string whyNot;
        return sharedCluster(whyNot)->queryInt(pgName_, query);
    }
    sqlite3* db = nullptr;
    sqlite3_open(dbPath_.c_str(), &db);
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* s = nullptr;
    std::int64_t v = -1;
    if (sqlite3_prepare_v2(db, query.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        v = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    sqlite3_close(db);
    return v;
}

}  // namespace pos::server::test
