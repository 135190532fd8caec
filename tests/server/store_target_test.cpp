// Which store --db names: a PostgreSQL address or libpq connection string, else a SQLite file.

#include <gtest/gtest.h>

#include "server/db.h"

namespace pos::server::test {
namespace {

TEST(StoreTarget, PostgresAddressesAndConnectionStringsElseAFile) {
    struct Case {
        const char* target;
        bool postgres;
    };
    const Case cases[] = {
        {"postgresql://qpos@db1.example/qpos?sslmode=verify-full", true},
        {"postgres://localhost/qpos", true},
        {"host=/tmp/pg user=qpos dbname=qpos", true},
        {"dbname=qpos", true},
        {"service=chain", true},
        {"pos.db", false},
        {"/var/lib/qpos-server/pos.db", false},
        {"./data/pos=1.db", false},  // an '=' in a file name
        {"Shop Data=2.db", false},
        {"=pos.db", false},
        {":memory:", false},
        {"postgresql.db", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(isPostgresTarget(c.target), c.postgres);
    }
}

}  // namespace
}  // namespace pos::server::test
