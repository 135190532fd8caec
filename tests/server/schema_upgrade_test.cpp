// A database written by the server before the schema had one text for both engines (the
// fixture holds that schema as its steps ran) opens, keeps its rows, and has the same tables,
// columns, indexes and constraints as a database the server creates today.

#include <sqlite3.h>

#include <fstream>
#include <sstream>

#include "server/db.h"
#include "support/pg_cluster.h"
#include "support/server_fixture.h"

namespace pos::server::test {
namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs of white space as one space, none inside parentheses' edges: the texts of the two
// schemas may be laid out differently.
std::string squeeze(const std::string& sql) {
    std::string out;
    for (char ch : sql) {
        const bool space = ch == ' ' || ch == '\n' || ch == '\t' || ch == '\r';
        if (space) {
            if (!out.empty() && out.back() != ' ' && out.back() != '(') out += ' ';
            continue;
        }
        if ((ch == ')' || ch == ',') && !out.empty() && out.back() == ' ') out.pop_back();
        out += ch;
    }
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// Every table, column, index and constraint of the database, one per line.
std::string describe(Database& db) {
    auto conn = db.read();
    std::string out;
    if (db.dialect() == Dialect::sqlite) {
        auto s = conn->prepare(
            "SELECT type, name, tbl_name, COALESCE(sql, '') FROM sqlite_master ORDER BY type, name");
        while (s.step())
            out += s.text(0) + " " + s.text(1) + " on " + s.text(2) + ": " + squeeze(s.text(3)) + "\n";
        return out;
    }
    auto columns = conn->prepare(
        "SELECT table_name || '.' || column_name || ' ' || data_type || ' null:' || is_nullable || "
        "' default:' || COALESCE(column_default, '') || ' identity:' || is_identity "
        "FROM information_schema.columns WHERE table_schema = 'public' AND table_name <> 'qpos_schema' "
        "ORDER BY table_name, ordinal_position");
    while (columns.step()) out += "column " + columns.text(0) + "\n";
    auto indexes = conn->prepare(
        "SELECT indexname || ': ' || indexdef FROM pg_indexes WHERE schemaname = 'public' ORDER BY "
        "indexname");
    while (indexes.step()) out += "index " + indexes.text(0) + "\n";
    auto constraints = conn->prepare(
        "SELECT conrelid::regclass::text || ' ' || conname || ': ' || pg_get_constraintdef(oid) "
        "FROM pg_constraint WHERE connamespace = 'public'::regnamespace ORDER BY 1");
    while (constraints.step()) out += "constraint " + constraints.text(0) + "\n";
    return out;
}

class SchemaUpgradeTest : public ServerTest {
protected:
    bool seeded() const override { return false; }
    bool inProcessServer() const override { return false; }
};

TEST_F(SchemaUpgradeTest, ADatabaseOfTheOldSchemaOpensKeepsItsRowsAndMatchesANewOne) {
    const bool pg = testingPostgres();
    const std::string oldSchema = readFile(std::string(QPOS_TEST_DATA_DIR) +
                                           (pg ? "/schema_v2.postgresql.sql" : "/schema_v2.sqlite.sql"));
    ASSERT_NE(oldSchema.find("CREATE TABLE tax_invoices"), std::string::npos);
    const std::string rows =
        "INSERT INTO shops(id, doc) VALUES(7, '{\"name\":\"Old shop\"}');"
        "INSERT INTO users(id, shop_id, email, name, role, pass_hash) "
        "VALUES(70, 7, 'Old@Shop.example', 'Old owner', 'owner', 'x');";

    // The database as the old server left it: both steps run, and a shop in it.
    std::string freshTarget;
    if (pg) {
        std::string whyNot;
        PgCluster* cluster = sharedCluster(whyNot);
        ASSERT_TRUE(cluster) << whyNot;
        cluster->exec(pgName_, oldSchema +
                                   "CREATE TABLE qpos_schema(version INTEGER NOT NULL);"
                                   "INSERT INTO qpos_schema(version) VALUES(2);" +
                                   rows);
        cluster->createDatabase(pgName_ + "_fresh");
        freshTarget = cluster->conninfo(pgName_ + "_fresh");
    } else {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(dbPath_.c_str(), &raw), SQLITE_OK);
        char* error = nullptr;
        const std::string script = oldSchema + "PRAGMA user_version = 2;" + rows;
        const int rc = sqlite3_exec(raw, script.c_str(), nullptr, nullptr, &error);
        const std::string message = error ? error : "";
        sqlite3_free(error);
        sqlite3_close(raw);
        ASSERT_EQ(rc, SQLITE_OK) << message;
        freshTarget = (dir_ / "fresh.db").string();
    }

    std::string upgraded, fresh;
    {
        auto db = openDatabase(dbTarget_, false);
        auto conn = db->read();
        // E-mails still compare without case, as log-in asks.
        auto s = conn->prepare("SELECT name FROM users WHERE email = ?",
                               "SELECT name FROM users WHERE lower(email) = lower(?)");
        s.args("old@shop.example");
        ASSERT_TRUE(s.step());
        EXPECT_EQ(s.text(0), "Old owner");
        upgraded = describe(*db);
    }
    {
        auto db = openDatabase(freshTarget, false);
        fresh = describe(*db);
    }
    if (pg) {
        std::string whyNot;
        if (PgCluster* cluster = sharedCluster(whyNot))
            cluster->exec("postgres", "DROP DATABASE IF EXISTS \"" + pgName_ + "_fresh\" WITH (FORCE)");
    }
    EXPECT_NE(fresh.find("tax_invoices_issued"), std::string::npos);
    EXPECT_EQ(upgraded, fresh);
}

}  // namespace
}  // namespace pos::server::test
