// qpos-server: the point-of-sale server of one shop over one SQLite file, or of a chain's shops
// over one PostgreSQL database that several servers share.

#include <CLI/CLI.hpp>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <memory>
#include <thread>

#include "server/admin/site.h"
#include "server/backup.h"
#include "server/db.h"
#include "server/demo/demo.h"
#include "server/health.h"
#include "server/server.h"

namespace {

void logLine(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
}

// The start time is shown in the server's local zone, the same clock that --backup-at is given in.
std::string describeBackup(const pos::server::BackupInfo& b) {
    char when[64];
    std::tm tm{};
    localtime_r(&b.startedAt, &tm);
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M %Z", &tm);
    return b.file.string() + " (" + when + ")";
}

}  // namespace

// The command line picks one of three courses: backup or restore runs and exits at once; shop
// create first takes the SQLite lock and any backup before a migration, then exits; otherwise the
// server is set up and runs until a signal stops it. Past option parsing, 2 is returned for an
// unusable --listen or a missing owner password, and 1 for a failure while working.
int main(int argc, char** argv) {
    CLI::App cli{"qpos-server: the Quorvel point-of-sale server"};
    std::string listen = "127.0.0.1:8080", db, mode = "live", demoPassword, sandbox = "off";
    bool seed = false, demoOrders = false;
    int build = 0, threads = 128;
    cli.add_option("--listen", listen, "HOST:PORT to serve on")->capture_default_str();
    cli.add_option("--db", db,
                   "SQLite database file (created when missing), or a PostgreSQL database as "
                   "postgresql://... or a libpq \"key=value\" connection string")
        ->required();
    int dbConnections = 16;
    cli.add_option("--db-connections", dbConnections, "Most PostgreSQL connections this server opens")
        ->check(CLI::Range(1, 1000))
        ->capture_default_str();
    cli.add_flag("--seed-demo", seed, "Create the demo Thai restaurant when the database has no shop");
    int demoShops = 1;
    cli.add_option("--demo-shops", demoShops,
                   "With --seed-demo: this many demo shops, each with its own users")
        ->check(CLI::Range(1, 1000))
        ->capture_default_str();
    cli.add_flag("--demo-orders", demoOrders,
                 "With --seed-demo: open a few orders on the demo floor and in the kitchen");
    cli.add_option("--mode", mode, "live or training")
        ->check(CLI::IsMember({"live", "training"}))
        ->capture_default_str();
    cli.add_option("--app-build", build, "Store the published client build number answered by appInfo");
    cli.add_option("--demo-password", demoPassword,
                   "One password for every demo user instead of the documented ones");
    cli.add_option("--sandbox", sandbox,
                   "Serve the bank and wallet sandboxes under /sandbox/ (demos and tests only)")
        ->check(CLI::IsMember({"on", "off"}))
        ->capture_default_str();
    cli.add_option("--threads", threads, "Threads that run requests (open connections hold none)")
        ->capture_default_str();
    std::string backupDir, backupAt = "03:00";
    int keepDays = 14;
    cli.add_option("--backup-dir", backupDir,
                   "SQLite: write a checked backup into this folder every night, on SIGUSR1 and before a "
                   "schema migration (without it, backups are off but the one before a migration, which "
                   "goes into \"backups\" beside the database)");
    cli.add_option("--backup-keep-days", keepDays,
                   "Remove backups older than this many days (never the newest)")
        ->check(CLI::Range(1, 3650))
        ->capture_default_str();
    cli.add_option("--backup-at", backupAt, "Local time HH:MM of the nightly backup")
        ->check([](const std::string& v) {
            int h = -1, m = -1;
            char tail = 0;
            // The trailing %c catches leftovers: "03:00" converts two fields and passes, "03:00x"
            // converts three and "3" just one, so both are refused. An empty string tells CLI11
            // that the value is valid.
            return std::sscanf(v.c_str(), "%d:%d%c", &h, &m, &tail) == 2 && h >= 0 && h < 24 && m >= 0 &&
                           m < 60
                       ? std::string()
                       : std::string("HH:MM expected");
        })
        ->capture_default_str();
    // Subcommands inherit this setting when they are added, so it has to come before them. It lets
    // options of the main command, such as --db, also follow the subcommand's name.
    cli.fallthrough();
    auto* backupCmd =
        cli.add_subcommand("backup", "Write and check one backup now (the server may be running)");
    std::string restoreFile;
    auto* restoreCmd = cli.add_subcommand(
        "restore",
        "Put a backup back as the database (refused while a server serves it); the replaced "
        "database is first copied into the backup folder");
    restoreCmd->add_option("FILE", restoreFile, "The backup file")->required()->check(CLI::ExistingFile);
    // `shop create`: a shop and its owner for a scripted install, then exit without serving.
    auto* shopCmd = cli.add_subcommand("shop", "Manage the shops of the database")->require_subcommand(1);
    auto* createCmd = shopCmd->add_subcommand("create", "Create a shop and its owner account, then exit");
    std::string shopName, ownerName, ownerEmail, ownerPassword;
    createCmd->add_option("--name", shopName, "The shop's trade name")->required();
    createCmd->add_option("--owner-name", ownerName, "The owner's name")->required();
    createCmd->add_option("--owner-email", ownerEmail, "The owner's e-mail, used to sign in")->required();
    createCmd->add_option("--owner-password", ownerPassword,
                          "The owner's password (at least 8 characters); read from QPOS_OWNER_PASSWORD or the "
                          "first line of standard input when not given, so it need not show in the process list")
        ->envname("QPOS_OWNER_PASSWORD");
    // On --help or a parse error this macro returns from main with CLI11's own exit code, so the
    // code below sees values that passed their checks.
    CLI11_PARSE(cli, argc, argv);

    // True when the target is a database file. A name starting with ':', such as ":memory:", has
    // no file to lock or back up.
    const bool sqlite = !pos::server::isPostgresTarget(db) && !db.empty() && db.front() != ':';
    // Has a value even without --backup-dir, because the manual backup, restore and the backup
    // before a migration need a folder. Whether nightly backups run is decided by backupDir
    // itself, further down.
    const std::filesystem::path backupFolder =
        backupDir.empty() ? pos::server::defaultBackupDir(db) : std::filesystem::path(backupDir);
    // Handled before --listen is read and without taking a ServeLock here, so a manual backup does
    // not compete with a running server for that lock.
    if (backupCmd->parsed() || restoreCmd->parsed()) {
        try {
            if (backupCmd->parsed()) {
                const auto info = pos::server::writeBackup(db, backupFolder, "manual");
                std::printf("qpos-server: backup %s written and checked: %lld orders\n", info.file.c_str(),
                            static_cast<long long>(info.orders));
                // Pruning comes after the new backup is written and checked: if writeBackup
                // throws, the old backups are left alone.
                pos::server::pruneBackups(backupFolder, keepDays);
            } else {
                pos::server::restoreBackup(restoreFile, db, backupFolder);
                std::printf("qpos-server: %s restored as %s\n", restoreFile.c_str(), db.c_str());
            }
        } catch (const std::exception& e) {
            std::fprintf(stderr, "qpos-server: %s\n", e.what());
            return 1;
        }
        return 0;
    }

    // The last colon splits host from port, so an IPv6 address keeps its own: "[::1]:8080" gives
    // host "[::1]" and port 8080.
    const auto colon = listen.rfind(':');
    int port = -1;
    try {
        // With no colon, or when stoi throws on text or an overflowing number, port stays -1 and
        // the range check below reports it. That check also ensures that colon is a real position
        // when the host is cut out.
        port = colon == std::string::npos ? -1 : std::stoi(listen.substr(colon + 1));
    } catch (const std::exception&) {
    }
    if (port < 0 || port > 65535) {
        std::fprintf(stderr, "qpos-server: --listen needs HOST:PORT\n");
        return 2;
    }
    std::string host = listen.substr(0, colon);
    // Takes the brackets off an IPv6 host, "[::1]" to "::1", for bind; they are put back when the
    // base URL is built.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);

    // Signals are taken by one thread with sigwait, so stopping is an ordinary call.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGUSR1);  // a backup now
    // Must happen before the server or the keeper is created, because new threads inherit this
    // mask. A thread with these signals unblocked could receive one and end the process by the
    // default action. A signal that arrives during start-up stays pending until the waiter thread
    // takes it.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection the client has closed then fails with an error instead of killing
    // the process.
    std::signal(SIGPIPE, SIG_IGN);

    try {
        // Declared before the server and the keeper, so it is destroyed after them and the lock
        // covers their whole life.
        std::unique_ptr<pos::server::ServeLock> serveLock;
        if (sqlite) {
            serveLock = std::make_unique<pos::server::ServeLock>(db, pos::server::ServeLock::Kind::serve);
            // The lock is taken before this test. If the backup throws, the outer catch ends the
            // process before the database is opened for serving, so no migration goes ahead
            // without its copy.
            if (pos::server::migrationPending(db)) {
                // A migration cannot be undone: keep the database as it was first.
                const auto info = pos::server::writeBackup(db, backupFolder, "before-migration");
                logLine("qpos-server: backup before the schema migration: " + info.file.string());
            }
        }
        // Fields not set here keep their defaults from options.h: commits are durable, bills are
        // checked, and the request log goes to standard error.
        pos::server::ServerOptions o;
        o.dbPath = db;
        o.training = mode == "training";
        o.sandbox = sandbox == "on";
        o.threads = threads;
        o.dbConnections = dbConnections;
        if (createCmd->parsed()) {
            // Standard input is read when neither the option nor the environment gave a password.
            // getline fails when there is no input at all; an empty line passes this test and goes
            // on to createShop.
            if (ownerPassword.empty() && !std::getline(std::cin, ownerPassword)) {
                std::fprintf(stderr, "qpos-server: the owner's password is needed (--owner-password, "
                                     "QPOS_OWNER_PASSWORD or standard input)\n");
                return 2;
            }
            auto database = pos::server::openDatabase(db, true, 2);
            try {
                const auto id = pos::server::admin::createShop(*database, {shopName, ownerName, ownerEmail, ownerPassword});
                std::printf("qpos-server: shop %lld created; its owner signs in as %s\n", static_cast<long long>(id),
                            ownerEmail.c_str());
                return 0;
            } catch (const pos::server::admin::FormError& e) {
                std::fprintf(stderr, "qpos-server: %s\n", e.what());
                return 1;
            }
        }
        pos::server::PosServer server(o);
        pos::server::serveDemoPictures(server);
        if (build > 0) server.setAppBuild(build);
        std::string demoOwner;
        if (seed) {
            const std::string created = pos::server::seedDemo(server, demoPassword, demoShops);
            if (!created.empty()) {
                std::printf("qpos-server: demo shop created; users (e-mail, password):\n%s", created.c_str());
                // Keeps the text before the first " (owner)" marker, to name the demo owner in the
                // back office line below. It stays empty when nothing was seeded, and that hint is
                // then left out.
                demoOwner = created.substr(0, created.find(" (owner)"));
            } else {
                std::printf("qpos-server: the database already holds a shop; nothing seeded\n");
            }
            // Runs whenever --seed-demo is given too, even if the shop already existed and no new
            // one was created.
            if (demoOrders)
                std::printf("qpos-server: %d demo orders opened\n", pos::server::seedDemoOrders(server));
            // Standard output is buffered when it goes to a file or pipe; without the flush the
            // demo passwords could stay unseen while the server runs.
            std::fflush(stdout);
        }
        // Binding is separate from run, so a port in use is reported before the keeper and the
        // waiter thread start, and server.port() can be used in the messages below.
        if (server.bind(host, port) < 0) {
            std::fprintf(stderr, "qpos-server: cannot listen on %s\n", listen.c_str());
            return 1;
        }
        std::fprintf(stderr, "qpos-server: %s mode, serving http://%s:%d/api/v3/ from %s\n", mode.c_str(),
                     host.c_str(), server.port(), server.storeName().c_str());
        std::unique_ptr<pos::server::BackupKeeper> keeper;
        // Tests backupDir rather than backupFolder: nightly backups need a folder the operator
        // named, not the default one.
        if (sqlite && !backupDir.empty()) {
            pos::server::BackupKeeper::Options bo;
            bo.dbPath = db;
            bo.dir = backupDir;
            bo.keepDays = keepDays;
            // The option's check has already accepted this text, so both fields are filled.
            std::sscanf(backupAt.c_str(), "%d:%d", &bo.hour, &bo.minute);
            bo.log = logLine;
            keeper = std::make_unique<pos::server::BackupKeeper>(bo);
            const auto st = keeper->status();
            logLine(st.last ? "qpos-server: last good backup: " + describeBackup(*st.last)
                            : "qpos-server: no backup in " + backupDir + " yet");
        } else if (sqlite) {
            logLine("qpos-server: WARNING: nightly backups are off (--backup-dir)");
        } else if (!backupDir.empty()) {
            logLine(
                "qpos-server: --backup-dir is for SQLite; back up PostgreSQL with pg_dump or pg_basebackup");
        }
        pos::server::HealthSource health;
        health.sqlite = sqlite;
        // The lambda holds a plain pointer, not ownership, so the keeper must outlive all
        // requests; it is reset after run has returned. Without a keeper the pointer is null and
        // the answer is nullopt, which sets "no backups configured" apart from a status.
        health.backups = [k = keeper.get()]() -> std::optional<pos::server::BackupStatus> {
            if (!k) return std::nullopt;
            return k->status();
        };
        server.addPaths(pos::server::healthPath(std::move(health)));
        const std::string base = "http://" + (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" +
                                 std::to_string(server.port());
        std::fprintf(stderr, "qpos-server: back office at %s/admin/%s%s\n", base.c_str(),
                     demoOwner.empty() ? "" : " (the demo owner signs in as ", demoOwner.empty() ? "" : (demoOwner + ")").c_str());
        server.backOffice().announce(base);
        // Atomic because the main thread sets it while the waiter thread reads it.
        std::atomic<bool> done{false};
        std::thread waiter([&] {
            // The 200 ms timeout lets the waiter look at done regularly. With an endless wait,
            // join would hang whenever run returned by itself, with no signal to wake the thread.
            timespec wait{0, 200 * 1000 * 1000};
            while (!done) {
                const int sig = sigtimedwait(&stopSignals, nullptr, &wait);
                if (sig == SIGUSR1) {
                    if (keeper)
                        keeper->requestNow();
                    else
                        std::fprintf(stderr, "qpos-server: no backup folder set (--backup-dir)\n");
                } else if (sig > 0) {
                    std::fprintf(stderr, "qpos-server: stopping\n");
                    server.stop();
                    return;
                }
            }
        });
        // Blocks the main thread until the waiter calls stop or the server ends by itself; a false
        // result becomes exit code 1 after the clean-up.
        const bool ok = server.run();
        done = true;
        // The waiter may still call keeper->requestNow or server.stop, so it has to finish before
        // the keeper is reset and the server destroyed.
        waiter.join();
        keeper.reset();
        if (!ok) {
            std::fprintf(stderr, "qpos-server: the server stopped with an error\n");
            return 1;
        }
        std::fprintf(stderr, "qpos-server: stopped\n");
    } catch (const std::exception& e) {
        // Failures thrown by the lock, the backup, opening the database or seeding arrive here and
        // end as one line on standard error.
        std::fprintf(stderr, "qpos-server: %s\n", e.what());
        return 1;
    }
    return 0;
}
