// qpos-server: the point-of-sale server of one shop over one SQLite file, or of a chain's shops
// over one PostgreSQL database that several servers share.

#include <CLI/CLI.hpp>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <thread>

#include "server/server.h"

// Everything that can be refused is settled before the server starts taking requests: options,
// then the address, then the signal mask, then database, seeding and the listening socket. The
// exit code is 2 for an unusable --listen, 1 when start-up or the run fails, and 0 after an
// ordinary stop.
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
    // The macro returns from main itself on --help or a bad option, so the database has not been
    // touched by then.
    CLI11_PARSE(cli, argc, argv);

    // The last colon splits host from port, because an IPv6 host has colons of its own:
    // "[::1]:8080" gives "[::1]" and 8080.
    const auto colon = listen.rfind(':');
    int port = -1;
    // stoi throws on an empty, non-numeric or oversized port; port then keeps its -1 and the range
    // check below answers for all these cases, a missing colon included.
    try {
        port = colon == std::string::npos ? -1 : std::stoi(listen.substr(colon + 1));
    } catch (const std::exception&) {
    }
    if (port < 0 || port > 65535) {
        std::fprintf(stderr, "qpos-server: --listen needs HOST:PORT\n");
        return 2;
    }
    std::string host = listen.substr(0, colon);
    // The brackets belong to the HOST:PORT notation, not to the address, so "[::1]" becomes "::1".
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);

    // Signals are taken by one thread with sigwait, so stopping is an ordinary call.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // Threads inherit this mask, so it must be set before the server or the waiter starts any; a
    // thread with SIGTERM unblocked could take it with the default action and end the process at
    // once.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A write to a connection the other side has closed then fails with an error instead of
    // killing the process.
    std::signal(SIGPIPE, SIG_IGN);

    try {
        pos::server::ServerOptions o;
        o.dbPath = db;
        o.training = mode == "training";
        o.sandbox = sandbox == "on";
        o.threads = threads;
        o.dbConnections = dbConnections;
        pos::server::PosServer server(o);
        // 0 means the option was not given, so the build number is left alone.
        if (build > 0) server.setAppBuild(build);
        if (seed) {
            const std::string created = server.seedDemo(demoPassword, demoShops);
            if (!created.empty())
                std::printf("qpos-server: demo shop created; users (e-mail, password):\n%s", created.c_str());
            else
                std::printf("qpos-server: the database already holds a shop; nothing seeded\n");
            if (demoOrders) std::printf("qpos-server: %d demo orders opened\n", server.seedDemoOrders());
            // Into a pipe or file stdout is buffered in blocks, so the demo users would otherwise
            // stay unseen while the server runs.
            std::fflush(stdout);
        }
        if (server.bind(host, port) < 0) {
            std::fprintf(stderr, "qpos-server: cannot listen on %s\n", listen.c_str());
            return 1;
        }
        std::fprintf(stderr, "qpos-server: %s mode, serving http://%s:%d/api/v3/ from %s\n", mode.c_str(),
                     host.c_str(), server.port(), server.storeName().c_str());
        std::atomic<bool> done{false};
        std::thread waiter([&] {
            // 200 ms in nanoseconds: the longest one wait lasts before the loop looks at done
            // again.
            timespec wait{0, 200 * 1000 * 1000};
            while (!done) {
                // A timeout or interruption returns -1 and just goes round again; a signal returns
                // its positive number.
                if (sigtimedwait(&stopSignals, nullptr, &wait) > 0) {
                    std::fprintf(stderr, "qpos-server: stopping\n");
                    server.stop();
                    return;
                }
            }
        });
        const bool ok = server.run();
        // When run() ends without a signal, this is what lets the waiter leave; the join then
        // takes about 200 ms at most.
        done = true;
        // The waiter uses server, done and stopSignals by reference, so it must end before they go
        // out of scope.
        waiter.join();
        if (!ok) {
            std::fprintf(stderr, "qpos-server: the server stopped with an error\n");
            return 1;
        }
        std::fprintf(stderr, "qpos-server: stopped\n");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qpos-server: %s\n", e.what());
        return 1;
    }
    return 0;
}
