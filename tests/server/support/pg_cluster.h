#pragma once

// A throwaway PostgreSQL cluster for tests and benchmarks: initdb and postgres from the
// machine's PostgreSQL binaries in a temporary folder, serving only on a Unix socket in that
// folder. Under root the cluster runs as an unprivileged system user (initdb refuses root),
// which owns the folder. Stopped and removed when the object goes; the postmaster also stops
// when the process that started it ends.

#include <filesystem>
#include <memory>
#include <string>

namespace pos::server::test {

class PgCluster {
public:
    // `durable` keeps PostgreSQL's fsync on (benchmarks); tests run without it, since they
    // kill qpos-server processes, never the database.
    static std::unique_ptr<PgCluster> start(bool durable, std::string& whyNot);
    ~PgCluster();
    PgCluster(const PgCluster&) = delete;

    // A libpq connection string for database `name`.
    std::string conninfo(const std::string& name) const;
    // Runs SQL against database `name`; throws with PostgreSQL's message on failure.
    void exec(const std::string& name, const std::string& sql) const;
    // The first column of the first row as an integer (-1 when there is none).
    long long queryInt(const std::string& name, const std::string& sql) const;
    // A new empty database, or one copied from `templateName`.
    void createDatabase(const std::string& name, const std::string& templateName = {}) const;

    // The folder of the machine's PostgreSQL programs (initdb, postgres), or "" when there is none.
    static std::string binDir();

private:
    PgCluster() = default;
    std::filesystem::path dir_;
    std::string bin_;
    int uid_ = -1, gid_ = -1;  // the user the cluster runs as, when started by root
    int pid_ = -1;             // the postmaster
};

// One cluster for the whole test program, started on first use; null with `whyNot` when this
// machine has no PostgreSQL.
PgCluster* sharedCluster(std::string& whyNot);

}  // namespace pos::server::test
