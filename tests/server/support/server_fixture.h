#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/json_read.h"
#include "server/server.h"

namespace pos::server::test {

struct Answer {
    int status = 0;
    std::string body;
    Json json() const;  // null when the body is not JSON
};

// Demo users as documented in the README.
inline const char* const kOwner = "owner@demo.quorvel.example";
inline const char* const kManager = "manager@demo.quorvel.example";
inline const char* const kCashier = "cashier@demo.quorvel.example";
inline const char* const kStaff = "staff@demo.quorvel.example";
inline const char* const kKitchen = "kitchen@demo.quorvel.example";
std::string demoPassword(const std::string& email);

// The store the server tests run against: SQLite unless QPOS_TEST_STORE is "postgresql"
// (the test list registers the suite once per store).
bool testingPostgres();

// A fresh copy of the seeded demo database per test, served in-process on a free port: a SQLite
// file, or a database of the test program's own PostgreSQL cluster (pg_cluster.h).
class ServerTest : public ::testing::Test {
public:
    // A new active order for table `tableId` of area `areaId` as the client would post it.
    static Json newOrder(std::int64_t tableId, std::int64_t areaId, const std::string& comment = "");

protected:
    void SetUp() override;
    void TearDown() override;
    // Adjusts the server's options before it starts.
    virtual void configure(ServerOptions&) {}
    // False for tests that run qpos-server processes of their own on the test database.
    virtual bool inProcessServer() const { return true; }
    // False to start from an empty database instead of the seeded demo shop.
    virtual bool seeded() const { return true; }

    // Logs in (documented demo password) and returns the session token; with a serial, on that
    // device (the session is bound to it).
    std::string token(const std::string& email, const std::string& serial = {});
    // A manager signed in on the device registers `serial` as a POS of shop 1; its POS id.
    std::string registerDevice(const std::string& serial);

    Answer get(const std::string& path, const std::string& token = {});
    Answer post(const std::string& path, const std::string& body, const std::string& token = {},
                const httplib::Headers& extra = {});
    Answer patch(const std::string& path, const std::string& body, const std::string& token = {});
    Answer send(const std::string& method, const std::string& path, const std::string& body,
                const std::string& token, const httplib::Headers& extra = {});

    // Posts an order and returns the server's answer as JSON (expects 201).
    Json createOrder(const std::string& token, const Json& order);
    // Runs SQL on the test database directly (fixtures that no path creates). The two-text
    // forms give the statement for SQLite and for PostgreSQL.
    void sql(const std::string& statement);
    void sql(const std::string& sqlite, const std::string& postgresql);
    std::int64_t sqlInt(const std::string& query);
    std::int64_t sqlInt(const std::string& sqlite, const std::string& postgresql);
    // What a qpos-server process is given as --db to serve this test's database.
    std::string dbTarget() const { return dbTarget_; }

    std::vector<std::string> logLines();

    std::filesystem::path dir_;
    std::filesystem::path dbPath_;
    std::string dbTarget_;
    std::string pgName_;  // the PostgreSQL database, when testing on PostgreSQL
    std::unique_ptr<PosServer> server_;
    int port_ = 0;
    std::mutex logMutex_;
    std::vector<std::string> log_;
};

// The demo database, seeded once per test program (argon2id makes seeding slow).
const std::filesystem::path& seededTemplate();

// A unique empty folder under the system's temporary folder.
std::filesystem::path tempDir();

}  // namespace pos::server::test
