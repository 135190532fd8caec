// Backups of the SQLite database: the copy and its check, the folder's rules (names, partial
// files, keeping), the nightly keeper, the serve lock, restore, and the binary killed while it
// writes a backup under write load.

#include "server/backup.h"

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "support/server_fixture.h"
#include "support/server_process.h"

namespace pos::server::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Reads one integer through a connection of its own, apart from the code under test. The result
// stays -1 if the file will not open, the query does not compile or there is no row, so a
// comparison with a real count fails instead of passing by accident.
std::int64_t fileInt(const fs::path& db, const std::string& query) {
    sqlite3* h = nullptr;
    // Read-only without the create flag: a missing file stays missing instead of becoming an empty
    // database.
    sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    std::int64_t v = -1;
    if (sqlite3_prepare_v2(h, query.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        v = sqlite3_column_int64(s, 0);
    // Reached on failure too. SQLite can hand back a handle even when the open fails, so it must
    // still be closed, and finalizing a null statement does nothing.
    sqlite3_finalize(s);
    sqlite3_close(h);
    return v;
}

// Runs the qpos-server binary to its end; returns its exit status and output.
std::pair<int, std::string> runServer(const std::vector<std::string>& args, const fs::path& out) {
    // The command goes through the shell, so each argument is put in single quotes to keep spaces
    // intact. An argument must not contain a single quote itself.
    std::string cmd = std::string(QPOS_BINARY_DIR) + "/src/server/qpos-server";
    for (const auto& a : args) cmd += " '" + a + "'";
    cmd += " > '" + out.string() + "' 2>&1";
    const int st = std::system(cmd.c_str());
    std::ifstream in(out);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // -1 means that the shell could not be run or did not exit normally. It cannot be mistaken for
    // an exit status, which is between 0 and 255.
    return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, text};
}

// Polls on the calling thread, so the condition runs many times and must bear repeating. A slow
// condition can carry the wait past the limit, as the clock is read only between calls.
bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 60s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(5ms);
    }
    // One more look after the deadline, for a condition that came true during the last sleep.
    return done();
}

// SQLite only: PostgreSQL is backed up with its own tools.
class BackupTest : public ServerTest {
protected:
    void SetUp() override {
        // The skip returns from here, so neither the base set-up nor the test body runs against
        // PostgreSQL.
        if (testingPostgres()) GTEST_SKIP() << "PostgreSQL keeps its own backup tools";
        ServerTest::SetUp();
    }
    bool inProcessServer() const override { return false; }
    // Some tests start the server without naming a folder and then look here, so this path has to
    // match the server's own default.
    fs::path backups() const { return dir_ / "backups"; }

    // Closed orders straight into the database, about 1 KiB each, so a copy takes a while.
    void addClosedOrders(int n) {
        // The recursive query counts from 1 to n, and hex doubles the 480 random bytes to 960
        // characters, which makes up most of the row. Table ids cycle through 1 to 8: i = 7 gives
        // 8, i = 8 gives 1 again. With n = 0 one row is still inserted, because the first SELECT
        // does not look at the limit.
        sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(n) +
            ") INSERT INTO orders(shop_id, table_id, area_id, status, created, closed, doc) "
            "SELECT 1, 1 + i % 8, 1, 1, 1700000000000 + i, 1700000000000 + i, "
            "'{\"status\":\"closed\",\"notebill\":\"' || hex(randomblob(480)) || '\"}' FROM n");
    }
};

TEST_F(BackupTest, CopyIsCheckedNamedAndListedNewestFirst) {
    addClosedOrders(50);
    const auto orders = sqlInt("SELECT COUNT(*) FROM orders");
    // The start time is passed in, so the file name can be predicted to the second.
    const auto first =
        writeBackup(dbPath_.string(), backups(), "manual", 1767225600);  // 2026-01-01 00:00 UTC
    EXPECT_EQ(first.orders, orders);
    EXPECT_EQ(first.file.filename(), "pos-20260101T000000Z-manual.db");
    EXPECT_EQ(checkBackup(first.file), orders);
    // Standalone: no WAL beside it, readable without the server's files.
    EXPECT_EQ(fileInt(first.file, "SELECT COUNT(*) FROM orders"), orders);
    EXPECT_FALSE(fs::exists(first.file.string() + "-wal"));

    const auto same = writeBackup(dbPath_.string(), backups(), "manual", 1767225600);
    EXPECT_NE(same.file, first.file) << "a second copy in the same second keeps the first";
    // 86,400 seconds after the first two, so exactly one day newer.
    const auto later = writeBackup(dbPath_.string(), backups(), "nightly", 1767312000);
    // The torn file is dated 2027, later than the real backups. If the listing took it in, it
    // would come first and the checks on all[0] would fail.
    std::ofstream(backups() / ".pos-20270101T000000Z-nightly.db.partial") << "torn";
    std::ofstream(backups() / "notes.txt") << "not a backup";

    const auto all = listBackups(backups());
    // Two manual copies and the nightly one; the partial file and the notes are passed over.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].file, later.file);
    EXPECT_EQ(all[0].reason, "nightly");
    EXPECT_EQ(all[0].startedAt, 1767312000);
    EXPECT_TRUE(listBackups(dir_ / "missing").empty());
}

TEST_F(BackupTest, CheckRefusesWhatIsNotAGoodCopy) {
    const auto good = writeBackup(dbPath_.string(), backups(), "manual");
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> spoil;
    };
    const std::vector<Case> cases = {
        {"not a database", [](const fs::path& p) { std::ofstream(p) << "hello"; }},
        {"empty database", [](const fs::path& p) { std::ofstream(p).close(); }},
        {"cut short",
         [&](const fs::path& p) {
             fs::copy_file(good.file, p);
             // Half the file still begins with a proper SQLite header, so looking at the start
             // alone would not catch this.
             fs::resize_file(p, fs::file_size(p) / 2);
         }},
        {"pages overwritten",
         [&](const fs::path& p) {
             fs::copy_file(good.file, p);
             // Opened for reading and writing, because opening for output alone would empty the
             // file first.
             std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
             // Writes 16,384 bytes from offset 12,288. With 4096-byte pages that is pages 4 to 7,
             // so the header page stays intact and the damage lies inside the file.
             f.seekp(4096 * 3);
             const std::string junk(4096 * 4, '\x5a');
             f.write(junk.data(), std::streamsize(junk.size()));
         }},
        {"another program's database",
         [](const fs::path& p) {
             sqlite3* h = nullptr;
             sqlite3_open(p.c_str(), &h);
             // A sound SQLite file with a schema version set, so neither an integrity check nor a
             // non-zero version is enough to accept it.
             sqlite3_exec(h, "CREATE TABLE t(x); PRAGMA user_version = 3;", nullptr, nullptr, nullptr);
             sqlite3_close(h);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's position in the vector numbers the file. Each case needs a new path, as
        // copy_file throws when the target exists.
        const fs::path p = dir_ / (std::string("spoilt-") + std::to_string(&c - cases.data()) + ".db");
        c.spoil(p);
        EXPECT_THROW(checkBackup(p), BackupError);
        // A restore refuses it and leaves the database alone.
        EXPECT_THROW(restoreBackup(p, dbPath_.string(), backups()), BackupError);
        // fileInt gives -1 for a database that is gone or unreadable, so this fails for those as
        // well as for an emptied table.
        EXPECT_GT(fileInt(dbPath_, "SELECT COUNT(*) FROM users"), 0);
    }
}

TEST_F(BackupTest, PruneKeepsRecentDaysTheNewestAndFreshPartials) {
    const auto good = writeBackup(dbPath_.string(), dir_ / "src", "manual");
    const std::time_t day = 24 * 3600, now = 1767225600;
    // Puts a good copy in the folder under a name that claims the start time t. The files are all
    // written during this run, so their age can come only from the name.
    auto place = [&](std::time_t t, const char* reason) {
        const auto name = "pos-" +
                          [&] {
                              char b[32];
                              std::tm tm{};
                              // UTC, to match the Z in the name; local time would shift the ages
                              // by the zone's offset.
                              gmtime_r(&t, &tm);
                              std::strftime(b, sizeof b, "%Y%m%dT%H%M%SZ", &tm);
                              return std::string(b);
                          }() +
                          "-" + reason + ".db";
        fs::create_directories(backups());
        fs::copy_file(good.file, backups() / name);
        return backups() / name;
    };
    const auto fresh = place(now - 1 * day, "nightly");
    // Exactly as old as the limit of 7 days, which still counts as kept.
    const auto edge = place(now - 7 * day, "nightly");
    const auto old = place(now - 8 * day, "nightly");
    // The reason in the name gives no protection: a copy made before a migration ages like the
    // others.
    const auto oldMigration = place(now - 30 * day, "before-migration");
    const auto stalePartial = backups() / ".pos-x.db.partial";
    std::ofstream(stalePartial) << "torn";
    // This name holds no time, so a partial file's age is its last write by the file system's
    // clock, not by the now passed to the prune.
    fs::last_write_time(stalePartial, fs::file_time_type::clock::now() - 2h);
    const auto busyPartial = backups() / ".pos-y.db.partial";
    std::ofstream(busyPartial) << "being written";

    // The two backups past the limit and the stale partial: removed partials count in the result.
    EXPECT_EQ(pruneBackups(backups(), 7, now), 3);
    EXPECT_TRUE(fs::exists(fresh));
    EXPECT_TRUE(fs::exists(edge));
    EXPECT_FALSE(fs::exists(old));
    EXPECT_FALSE(fs::exists(oldMigration));
    EXPECT_FALSE(fs::exists(stalePartial));
    EXPECT_TRUE(fs::exists(busyPartial)) << "may be another process's backup in progress";

    // All too old: the newest stays, so a shop whose backups stopped still has one.
    EXPECT_EQ(pruneBackups(backups(), 1, now + 30 * day), 1);
    // At that time fresh is 31 days old and edge 37. Only edge went, and the busy partial, written
    // moments ago, was neither removed nor counted.
    ASSERT_EQ(listBackups(backups()).size(), 1u);
    EXPECT_EQ(listBackups(backups())[0].file, fresh);
}

TEST(BackupSlot, IsTheLatestSetLocalTimeNotAfterNow) {
    const std::time_t base = 1767225600;
    // The step of 5 h 17 min gives ten moments over two days for each hour, at changing minutes,
    // so they fall on both sides of the half hour.
    for (int hour : {0, 3, 12, 23})
        for (std::time_t step = 0; step < 2 * 24 * 3600; step += 3600 * 5 + 17 * 60) {
            const std::time_t now = base + step;
            SCOPED_TRACE("hour " + std::to_string(hour) + " now " + std::to_string(now));
            // With UTC as local time and now at 05:17 on 1 January, hour 3 gives 03:30 the same
            // day, while hour 12 gives 12:30 on 31 December.
            const std::time_t slot = lastSlot(now, hour, 30);
            std::tm tm{};
            localtime_r(&slot, &tm);
            EXPECT_EQ(tm.tm_hour, hour);
            EXPECT_EQ(tm.tm_min, 30);
            EXPECT_LE(slot, now);
            EXPECT_GT(slot + 25 * 3600,
                      now);  // the next one (a day later, give or take a DST hour) is after now
            // 25 hours on, the next slot has come even if a clock change made the day an hour
            // longer, so the result must have moved forward.
            EXPECT_GT(lastSlot(slot + 24 * 3600 + 3600, hour, 30), slot);
        }
}

TEST_F(BackupTest, KeeperCatchesUpAtStartRunsOnRequestAndReportsStaleness) {
    // Guards log, which the keeper writes to while the test reads it. Both are declared outside
    // the keepers' scopes because the callbacks hold references to them.
    std::mutex m;
    std::vector<std::string> log;
    // Atomic, since the keeper reads the time through o.now and the test later moves it.
    std::atomic<std::time_t> now{std::time(nullptr)};
    BackupKeeper::Options o;
    o.dbPath = dbPath_.string();
    o.dir = backups();
    o.log = [&](const std::string& l) {
        std::lock_guard<std::mutex> g(m);
        log.push_back(l);
    };
    o.now = [&] { return now.load(); };
    {
        BackupKeeper keeper(o);
        // No backup yet: the one missed at the last nightly time is written at once.
        ASSERT_TRUE(waitFor([&] { return keeper.status().last.has_value(); }));
        EXPECT_EQ(keeper.status().last->reason, "nightly");
        EXPECT_FALSE(keeper.status().stale);
        keeper.requestNow();
        ASSERT_TRUE(waitFor([&] { return listBackups(backups()).size() == 2; }));
        // A separate wait: the new file can show in the folder before the status reports it.
        ASSERT_TRUE(waitFor([&] { return keeper.status().last->reason == "manual"; }));
    }
    {
        // Restarted the same day: nothing is due.
        BackupKeeper keeper(o);
        // That nothing happens can only be seen by giving the keeper time to do it.
        std::this_thread::sleep_for(200ms);
        EXPECT_EQ(listBackups(backups()).size(), 2u);
        // This keeper has written nothing itself, so its last backup must come from what is in the
        // folder.
        EXPECT_EQ(keeper.status().last->reason, "manual");
    }
    {
        // Three days on, with the database gone (a dead disk): the backup fails, the status says
        // so, and the log warns that the last good one is too old.
        now = now.load() + 3 * 24 * 3600;
        o.dbPath = (dir_ / "gone.db").string();
        BackupKeeper keeper(o);
        ASSERT_TRUE(waitFor([&] { return !keeper.status().lastError.empty(); }));
        const auto st = keeper.status();
        EXPECT_TRUE(st.stale);
        ASSERT_TRUE(st.last);
        // The failed attempt does not displace the last good backup in the status.
        EXPECT_EQ(st.last->reason, "manual");
        ASSERT_TRUE(waitFor([&] {
            std::lock_guard<std::mutex> g(m);
            return std::any_of(log.begin(), log.end(),
                               [](const std::string& l) { return l.find("WARNING") != std::string::npos; });
        }));
    }
    std::lock_guard<std::mutex> g(m);
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& l) {
        return l.find("backup: FAILED") != std::string::npos;
    }));
}

// The holders here all live in one process, so the lock has to conflict between separate holders
// of the same process. Classic POSIX record locks from fcntl would not.
TEST_F(BackupTest, ServeLockIsSharedByServersAndExclusiveForARestore) {
    {
        ServeLock a(dbPath_.string(), ServeLock::Kind::serve);
        ServeLock b(dbPath_.string(), ServeLock::Kind::serve);
        EXPECT_THROW(ServeLock(dbPath_.string(), ServeLock::Kind::restore), BackupError);
    }
    // Can be taken only because both serve locks were released at the end of the block above.
    ServeLock r(dbPath_.string(), ServeLock::Kind::restore);
    EXPECT_THROW(ServeLock(dbPath_.string(), ServeLock::Kind::serve), BackupError);
}

TEST_F(BackupTest, RestorePutsTheCopyBackAndKeepsTheReplacedDatabase) {
    addClosedOrders(10);
    const auto before = sqlInt("SELECT COUNT(*) FROM orders");
    // Written outside the backups folder, so that whatever appears there later was put there by
    // the restore.
    const auto copy = writeBackup(dbPath_.string(), dir_ / "usb", "manual");
    // Makes the database differ from the copy, so the counts tell which of the two is in place.
    addClosedOrders(5);
    {
        // A server on the file refuses the restore; nothing changes.
        ServeLock serving(dbPath_.string(), ServeLock::Kind::serve);
        EXPECT_THROW(restoreBackup(copy.file, dbPath_.string(), backups()), BackupError);
        EXPECT_EQ(sqlInt("SELECT COUNT(*) FROM orders"), before + 5);
    }
    restoreBackup(copy.file, dbPath_.string(), backups());
    EXPECT_EQ(sqlInt("SELECT COUNT(*) FROM orders"), before);
    const auto kept = listBackups(backups());
    // One file after two attempts: the refused restore left no copy behind.
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].reason, "before-restore");
    // The replaced database is kept as it was at the restore, with the five orders the copy lacks.
    EXPECT_EQ(checkBackup(kept[0].file), before + 5);

    // The restored database serves again.
    ServerProcess server(dbTarget(), dir_ / "log.txt");
    ASSERT_TRUE(server.ready());
    httplib::Client c("127.0.0.1", server.port());
    auto r = c.Post("/api/v3/user/login", Json{{"email", kStaff}, {"password", demoPassword(kStaff)}}.dump(),
                    "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
}

TEST_F(BackupTest, AStartThatMigratesFirstWritesABackup) {
    EXPECT_FALSE(migrationPending(dbPath_.string()));
    // A database that does not exist yet has nothing to migrate, so a first start needs no backup.
    EXPECT_FALSE(migrationPending((dir_ / "new.db").string()));
    const auto version = sqlInt("PRAGMA user_version");
    // Leaves at least 1 after the subtraction, as 0 is what SQLite reports for a file whose
    // version was never set.
    ASSERT_GT(version, 1);
    sql("PRAGMA user_version = " + std::to_string(version - 1));
    ASSERT_TRUE(migrationPending(dbPath_.string()));
    {
        // Whether the last step then applies again on this doctored file does not matter here.
        ServerProcess server(dbTarget(), dir_ / "log.txt");
        // Waits for the backup and not for ready(), because the server may fail on the migration
        // itself.
        ASSERT_TRUE(waitFor([&] { return !listBackups(backups()).empty(); }));
    }
    const auto kept = listBackups(backups());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].reason, "before-migration");
    // The copy still has the lowered version, which shows that it was taken before the migration
    // changed the file.
    EXPECT_EQ(fileInt(kept[0].file, "PRAGMA user_version"), version - 1);
    EXPECT_GT(checkBackup(kept[0].file), -1);
}

TEST_F(BackupTest, RestoreCommandRefusesWhileTheServerRuns) {
    const auto copy = writeBackup(dbPath_.string(), dir_ / "usb", "manual");
    ServerProcess server(dbTarget(), dir_ / "log.txt");
    ASSERT_TRUE(server.ready());
    // Runs as a second process, so the refusal depends on a lock that the running server holds
    // across processes.
    const auto [status, out] =
        runServer({"restore", copy.file.string(), "--db", dbPath_.string()}, dir_ / "r.txt");
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find("stop it first"), std::string::npos) << out;
    // The refused restore wrote no copy of the current database, and the server, started without a
    // backup folder option, wrote no nightly one.
    EXPECT_TRUE(listBackups(backups()).empty());
}

// Twice: under write load the server writes backups on SIGUSR1; the last is killed while the copy
// is written. The newest good backup is restored and holds every order answered before that
// backup was asked for; the torn copy is never taken for a good one.
TEST_F(BackupTest, KilledWhileWritingABackupUnderLoadRestoresTheLastGoodOne) {
    addClosedOrders(30000);  // about 30 MB: the copy and its check take long enough to be caught
    int caughtMidWrite = 0;
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Held by pointer, one server per round. Keeping 30 days stops pruning from removing files
        // while the test counts them.
        auto server = std::make_unique<ServerProcess>(
            dbTarget(), dir_ / ("log-" + std::to_string(round) + ".txt"),
            std::vector<std::string>{"--backup-dir", backups().string(), "--backup-keep-days", "30"});
        ASSERT_TRUE(server->ready());
        // The first start catches up on the missed nightly backup before any load.
        if (round == 1) {
            // Waiting here keeps the nightly file out of the later counts, where it would pass for
            // the backup asked for by signal. In round 2 the folder already holds recent backups.
            ASSERT_TRUE(waitFor([&] { return listBackups(backups()).size() == 1; }));
        }
        const std::string token = [&] {
            httplib::Client c("127.0.0.1", server->port());
            auto r = c.Post("/api/v3/user/login",
                            Json{{"email", kStaff}, {"password", demoPassword(kStaff)}}.dump(),
                            "application/json");
            // A failed login gives an empty token, which the assertion below turns into a test
            // failure.
            return r && r->status == 200 ? jr::parse(r->body).value("apiToken", "") : "";
        }();
        ASSERT_FALSE(token.empty());
        const httplib::Headers auth{{"authorization", "Bearer " + token}};

        std::mutex m;
        // Order ids in the sequence their answers were recorded, so the first n entries are the
        // orders known to be answered when the count was n.
        std::vector<std::int64_t> acked;
        std::atomic<bool> stop{false};
        std::vector<std::thread> writers;
        for (int w = 0; w < 4; ++w)
            writers.emplace_back([&, w] {
                httplib::Client c("127.0.0.1", server->port());
                c.set_keep_alive(true);
                for (int i = 0; !stop; ++i) {
                    auto r = c.Post("/api/v3/1/order", auth,
                                    ServerTest::newOrder(1 + (i % 8), 1, "w" + std::to_string(w)).dump(),
                                    "application/json");
                    // No answer means that the connection failed, as it does after the kill, so
                    // the writer ends even before stop is set.
                    if (!r) break;
                    // Recorded only after the answer arrived. An order saved but not yet answered
                    // is not demanded of the backup.
                    if (r->status == 201) {
                        std::lock_guard<std::mutex> g(m);
                        acked.push_back(jr::parse(r->body)["id"].get<std::int64_t>());
                    }
                }
            });
        auto ackedCount = [&] {
            std::lock_guard<std::mutex> g(m);
            return acked.size();
        };
        // before[k]: orders answered before backup k was asked for.
        std::vector<size_t> before;
        for (int k = 0; k < 3; ++k) {
            const size_t from = ackedCount();
            // At least 30 more orders before each signal, so that every backup is asked for while
            // writes are going on.
            ASSERT_TRUE(waitFor([&] { return ackedCount() >= from + 30; }));
            const size_t good = listBackups(backups()).size();
            // Must be read before the signal. Read afterwards, it could include orders answered
            // once the copy had begun, which the backup need not hold.
            before.push_back(ackedCount());
            ASSERT_EQ(::kill(server->pid(), SIGUSR1), 0);
            if (k < 2) {
                // Waits for the finished file, so that the next signal does not meet a backup
                // still in progress.
                ASSERT_TRUE(waitFor([&] { return listBackups(backups()).size() == good + 1; }));
                continue;
            }
            // The last one: killed as soon as its partial file shows.
            const bool seen = waitFor(
                [&] {
                    // With the error code, a folder that cannot be opened gives an empty loop
                    // instead of an exception.
                    std::error_code ec;
                    for (const auto& e : fs::directory_iterator(backups(), ec))
                        if (e.path().extension() == ".partial") return true;
                    return false;
                },
                30s);
            EXPECT_EQ(server->signalAndWait(SIGKILL), 128 + SIGKILL);
            // The writers are stopped and joined before acked is read further down without the
            // mutex.
            stop = true;
            for (auto& t : writers) t.join();
            const auto all = listBackups(backups());
            // The copy can still finish between the sighting of its partial file and the kill, so
            // the folder decides which case this is.
            const bool finished = all.size() == good + 1;
            if (seen && !finished) ++caughtMidWrite;
            // Whatever the listing returns after the kill has to pass the full check; a torn copy
            // under a final name would fail here.
            for (const auto& b : all) EXPECT_NO_THROW(checkBackup(b.file)) << b.file;
            // If before is {40, 80, 120}, a finished third backup must hold the first 120 recorded
            // orders. If it was torn, the second is the newest and must hold the first 80.
            const size_t mustHold = finished ? before[2] : before[1];

            // Restores the newest listed copy over the files the killed server left. The replaced
            // database goes to another folder, so it does not appear among the backups in the next
            // round.
            const auto [status, out] =
                runServer({"restore", all.front().file.string(), "--db", dbPath_.string(), "--backup-dir",
                           (dir_ / "replaced").string()},
                          dir_ / "restore.txt");
            ASSERT_EQ(status, 0) << out;
            std::vector<std::int64_t> missing;
            for (size_t i = 0; i < mustHold; ++i)
                if (sqlInt("SELECT COUNT(*) FROM orders WHERE id = " + std::to_string(acked[i])) != 1)
                    missing.push_back(acked[i]);
            EXPECT_TRUE(missing.empty()) << missing.size() << " of " << mustHold
                                         << " orders answered before the backup began are not in it";
        }
    }
    // The kill depends on timing, so one catch in two rounds is enough. With none, the torn copy
    // would not have been tested at all.
    EXPECT_GE(caughtMidWrite, 1) << "no round killed the server while a copy was being written";
}

}  // namespace
}  // namespace pos::server::test
