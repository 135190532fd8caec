// A backup of a shop's database with 100,000 orders (about a year of a busy shop's bills): the
// consistent copy, its integrity check and count, and the sync. Target: under 10 s.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <random>

#include "server/backup.h"
#include "server/db.h"

namespace {

namespace fs = std::filesystem;

// A migrated database with `orders` closed orders of about 2 KiB each (a bill of a few lines).
fs::path makeShop(const fs::path& dir, int orders) {
    const fs::path db = dir / "pos.db";
    pos::server::openSqlite(db.string(), false).reset();
    sqlite3* h = nullptr;
    sqlite3_open(db.c_str(), &h);
    const std::string fill =
        "INSERT INTO shops(id, doc) VALUES (1, '{}');"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
        std::to_string(orders) +
        ") INSERT INTO orders(shop_id, table_id, area_id, status, created, closed, doc) "
        "SELECT 1, 1 + i % 20, 1 + i % 3, 1, 1700000000000 + i * 60000, 1700000000000 + i * 60000 + 1800000, "
        "'{\"status\":1,\"items\":[' || substr(replace(hex(randomblob(900)), '0', '\",\"'), 1, 1900) || "
        "'\"]}' "
        "FROM n;";
    char* err = nullptr;
    if (sqlite3_exec(h, fill.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "fill: %s\n", err);
        std::abort();
    }
    sqlite3_close(h);
    return db;
}

void BM_Backup100kOrders(benchmark::State& state) {
    const fs::path dir = fs::temp_directory_path() / ("qpos-backup-bench-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path db = makeShop(dir, int(state.range(0)));
    std::int64_t orders = 0;
    for (auto _ : state) {
        const auto info = pos::server::writeBackup(db.string(), dir / "backups", "manual");
        orders = info.orders;
        state.PauseTiming();
        state.counters["MB"] = double(info.bytes) / 1e6;
        fs::remove(info.file);
        state.ResumeTiming();
    }
    if (orders != state.range(0)) state.SkipWithError("the copy lost orders");
    fs::remove_all(dir);
}
BENCHMARK(BM_Backup100kOrders)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
