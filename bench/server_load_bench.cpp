// Mixed order traffic against qpos-server from 64 keep-alive connections, the way a busy
// shop's devices use it: reading orders and table status, saving and creating orders.
// Two stores side by side: SQLite, the server in this process on 127.0.0.1 with a seeded
// database in a temporary folder and its request log written to a file, as in production;
// and PostgreSQL, a throwaway cluster (fsync on) with two qpos-server processes on it, the
// connections spread over both as a load balancer would.
// Two loads: a steady 2,000 requests per second spread over the connections (latency counted
// from the moment each request was due, so a stalled server cannot hide its queue), and the
// connections sending back to back (the most the server answers). Each load runs two seconds
// unmeasured first (warm-up), then ten measured.
// The load generator is one epoll thread with plain HTTP/1.1 requests, so it leaves the cores
// to the server. Counters: req_per_s, p50_ms, p99_ms, max_ms, errors, status_p50_ms (the table
// status poll's median), wal_max_mb, the largest the write-ahead log grew while the load ran,
// rss_mb (this process, with the SQLite server in it), fill_s (storing the bulk bills) and, on
// PostgreSQL, settle_s (their vacuum and checkpoint before the servers start).

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <set>
#include <thread>

#include "core/json_read.h"
#include "core/order.h"
#include "server/db.h"
#include "server/demo/demo.h"
#include "server/server.h"
#include "support/bulk_bills.h"
#include "support/pg_cluster.h"
#include "support/server_process.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using pos::Json;

constexpr int kConnections = 64;
constexpr int kSeconds = 10;
// The load runs this long before the measured seconds: a server just started opens its database
// connections and prepares its statements under the first requests (all of PostgreSQL's slow
// answers in a 10-second run fell in its first second), which says nothing of a shop's day.
constexpr int kWarmUpSeconds = 2;
constexpr int kTables = 20;

std::int64_t nowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// This process's resident memory (the in-process SQLite server and the load generator).
double residentMiB() {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    double kib = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmRSS:", 6) == 0) kib = std::atof(line + 6);
    std::fclose(f);
    return kib / 1024.0;
}

Json order(int table, int area, int n) {
    Json line = {{"id", 1000 + n},
                 {"categoryId", 1},
                 {"name", "แกงเขียวหวานไก่"},
                 {"labelname", "Green curry"},
                 {"price", 120.0},
                 {"qty", 1},  // closed as paid 132 (the total of one)
                 {"chkcoupon", 1},
                 {"options", Json::array()},
                 {"status", "create"},
                 {"kdsFinisted", 0},
                 {"createTS", 1765000000000 + n},
                 {"updateTS", 1765000000000 + n}};
    // Priced as the till prices it in the demo shop (VAT 7 % included, 10 % service charge).
    pos::ShopSetting demo;
    demo.vat = 7;
    demo.vat_exclude = 0;
    demo.services_charge = 10;
    demo.services_charge_enable = 1;
    pos::Order priced;
    priced.items = {pos::CartItem::fromJson(line)};
    priced.delivery_method = pos::kDineIn;
    priced.updateTotal(demo);
    return {{"areaName", "Indoor"},
            {"table",
             {{"id", table},
              {"areaId", area},
              {"name", "T" + std::to_string(table)},
              {"status", 1},
              {"comment", ""}}},
            {"logs", Json::array()},
            {"items", Json::array({line})},
            {"pricing", priced.pricing.toJson()},
            {"coupon", {{"name", ""}, {"code", ""}, {"value", 0}, {"distype", 0}}},
            {"payment", Json::array({{{"method", ""}, {"recvAmount", 0}, {"closepay", "normal"}}})},
            {"change", 0},
            {"status", 0},
            {"notebill", "bench"}};
}

// The shop's history before the load starts: `bills` closed bills stored in bulk, then the
// servers started on it (as after a night's restart), so what a server does at start-up counts.
void runTraffic(benchmark::State& state, bool postgres, bool durable, double rate, std::int64_t bills) {
    std::string pattern = (fs::temp_directory_path() / "qpos-load-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return state.SkipWithError("mkdtemp failed");
    const fs::path dir = pattern;
    FILE* logFile = std::fopen((dir / "requests.log").c_str(), "w");
    std::mutex logMutex;

    pos::server::ServerOptions o;
    o.dbPath = (dir / "pos.db").string();
    o.durable = durable;
    o.log = [&](const std::string& line) {
        std::lock_guard<std::mutex> g(logMutex);
        std::fputs(line.c_str(), logFile);
        std::fputc('\n', logFile);
    };
    std::unique_ptr<pos::server::PosServer> server;
    std::unique_ptr<pos::server::test::PgCluster> cluster;
    std::vector<std::unique_ptr<pos::server::test::ServerProcess>> processes;
    std::vector<int> ports;
    if (postgres) {
        std::string whyNot;
        cluster = pos::server::test::PgCluster::start(!std::getenv("QPOS_BENCH_PG_NOSYNC"), whyNot);
        if (!cluster) return state.SkipWithError(whyNot.c_str());
        cluster->createDatabase("pos");
        if (bills > 0) {
            {
                pos::server::test::ServerProcess seeding(cluster->conninfo("pos"), dir / "seeding.log",
                                                         {"--seed-demo"});
                if (!seeding.ready()) return state.SkipWithError("the seeding server did not start");
            }
            const auto t0 = Clock::now();
            pos::server::test::addClosedBills(*pos::server::openDatabase(cluster->conninfo("pos"), true, 1),
                                              1, bills, nowSeconds());
            state.counters["fill_s"] = std::chrono::duration<double>(Clock::now() - t0).count();
            // Settled as a year of bills is by the time it is a year old: vacuumed (autovacuum
            // went over the pages as they filled) and written out by checkpoints. Stored in one
            // go, a million bills leave half a gigabyte of WAL whose checkpoint (12 s, its file
            // flushes up to 3.4 s, the longest 1.2 s) may still run when the measured seconds
            // start, and autovacuum owes the whole table its first pass: commits wait
            // on the disk meanwhile. No shop writes that in a day.
            const auto t1 = Clock::now();
            cluster->exec("pos", "VACUUM (ANALYZE) orders");
            cluster->exec("pos", "CHECKPOINT");
            state.counters["settle_s"] = std::chrono::duration<double>(Clock::now() - t1).count();
        }
        for (int i = 0; i < 2; ++i) {
            // Sized to this 2-core machine, where the servers, PostgreSQL and the load generator
            // share the cores: with 64 threads and 8 connections per server the futex and
            // scheduling traffic capped the pair near 1,550 requests a second; 4 and 2 gave 2,000
            // to 2,450. QPOS_BENCH_THREADS and QPOS_BENCH_PGCONN try others.
            std::vector<std::string> extra = {
                "--threads", std::getenv("QPOS_BENCH_THREADS") ? std::getenv("QPOS_BENCH_THREADS") : "4",
                "--db-connections",
                std::getenv("QPOS_BENCH_PGCONN") ? std::getenv("QPOS_BENCH_PGCONN") : "2"};
            if (i == 0) extra.push_back("--seed-demo");
            processes.push_back(std::make_unique<pos::server::test::ServerProcess>(
                cluster->conninfo("pos"), dir / ("server-" + std::to_string(i) + ".log"), extra));
            if (!processes.back()->ready()) return state.SkipWithError("a server did not start");
            ports.push_back(processes.back()->port());
        }
    } else {
        if (bills > 0) {
            {
                pos::server::PosServer seeding(o);
                pos::server::seedDemo(seeding);
            }
            const auto t0 = Clock::now();
            pos::server::test::addClosedBills(*pos::server::openDatabase(o.dbPath, o.durable), 1, bills,
                                              nowSeconds());
            state.counters["fill_s"] = std::chrono::duration<double>(Clock::now() - t0).count();
        }
        server = std::make_unique<pos::server::PosServer>(o);
        pos::server::seedDemo(*server);
        ports.push_back(server->start("127.0.0.1", 0));
    }
    const int port = ports.front();

    httplib::Client setup("127.0.0.1", port);
    auto login = setup.Post("/api/v3/user/login",
                            R"({"email":"cashier@demo.quorvel.example","password":"cashier-demo-54"})",
                            "application/json");
    if (!login || login->status != 200) return state.SkipWithError("cannot log in");
    const std::string token = pos::jr::parse(login->body)["apiToken"];
    const httplib::Headers auth{{"authorization", "Bearer " + token}};
    std::vector<std::int64_t> ids;
    for (int i = 0; i < 200; ++i) {
        auto r = setup.Post("/api/v3/1/order", auth, order(1 + i % kTables, 1 + (i % kTables) / 8, i).dump(),
                            "application/json");
        if (!r || r->status != 201) return state.SkipWithError("cannot create the starting orders");
        ids.push_back(pos::jr::parse(r->body)["id"].get<std::int64_t>());
    }

    const Json closing = {
        {"status", 1},
        {"change", 0},
        {"payment", Json::array({{{"method", "Cash"}, {"recvAmount", 132}, {"closepay", "normal"}}})}};
    const std::string authLine = "Authorization: Bearer " + token + "\r\n";
    auto request = [&](const char* method, const std::string& path, const std::string& body = {}) {
        std::string r = std::string(method) + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + authLine;
        if (!body.empty())
            r += "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
        return r + "\r\n" + body;
    };
    // The write-ahead log's size, sampled while the load runs.
    std::atomic<bool> sampling{true};
    std::atomic<std::uintmax_t> walMax{0};
    std::thread walSampler([&] {
        const fs::path wal = dir / "pos.db-wal";
        while (sampling) {
            std::error_code ec;
            const auto size = fs::file_size(wal, ec);
            if (!ec && size > walMax) walMax = size;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    for (auto _ : state) {
        // One thread drives every connection through epoll, so the load generator takes as
        // little of the machine as it can: each connection has one request in flight.
        struct Conn {
            int fd = -1;
            std::string out, in;
            size_t sent = 0;
            Clock::time_point due, started;
            bool busy = false;
            bool write = false;
            bool statusPoll = false;
            std::int64_t editing = 0;  // the bill this connection's PATCH changes
            std::mt19937 rng;
        };
        std::vector<Conn> conns(kConnections);
        const int ep = epoll_create1(0);
        const auto interval = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(rate > 0 ? kConnections / rate : 0.0));
        for (int c = 0; c < kConnections; ++c) {
            Conn& k = conns[size_t(c)];
            k.rng.seed(unsigned(c) * 7919u + 1);
            k.fd = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            // Connections alternate between the servers.
            a.sin_port = htons(std::uint16_t(ports[size_t(c) % ports.size()]));
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (connect(k.fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
                return state.SkipWithError("connect");
            int one = 1;
            setsockopt(k.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            fcntl(k.fd, F_SETFL, O_NONBLOCK);
            epoll_event ev{};
            ev.events = EPOLLIN | EPOLLOUT | EPOLLET;
            ev.data.u32 = std::uint32_t(c);
            epoll_ctl(ep, EPOLL_CTL_ADD, k.fd, &ev);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));  // the listen backlog is small
        }
        std::vector<double> lat, readLat, writeLat, statusLat;
        lat.reserve(64 * 1024);
        long errors = 0;
        std::vector<std::string> firstErrors;
        int n = 0;
        // Edits and closes go to open bills (a closed bill changes only at manager level);
        // reads go to any order.
        std::vector<std::int64_t> open = ids;
        // One change of a bill at a time, as one waiter at one table: a note racing the bill's
        // close would be refused (a closed bill changes only at manager level).
        std::set<std::int64_t> editing;
        auto next = [&](Conn& k) {
            int pick = int(k.rng() % 100);
            const std::int64_t id = ids[k.rng() % ids.size()];
            const int table = 1 + int(k.rng() % kTables);
            ++n;
            if (pick >= 75 && pick < 92 && open.empty()) pick = 0;
            if (pick < 45) return request("GET", "/api/v3/1/order/" + std::to_string(id));
            if (pick < 65) return request("GET", "/api/v3/1/tables/status/" + std::to_string(1 + table % 3));
            if (pick < 75) return request("GET", "/api/v3/1/order/status/0/tableId/" + std::to_string(table));
            const size_t at = k.rng() % std::max<size_t>(1, open.size());
            if (pick < 92 && editing.count(open[at]))
                return request("GET", "/api/v3/1/order/" + std::to_string(open[at]));
            if (pick < 92) {
                k.editing = open[at];
                editing.insert(open[at]);
            }
            if (pick < 84)
                return request("PATCH", "/api/v3/1/order/" + std::to_string(open[at]),
                               Json{{"notebill", "note " + std::to_string(n)}}.dump());
            // Bills close about as fast as new ones open, as in a shop.
            if (pick < 92) {
                const std::int64_t closed = open[at];
                open[at] = open.back();
                open.pop_back();
                return request("PATCH", "/api/v3/1/order/" + std::to_string(closed), closing.dump());
            }
            return request("POST", "/api/v3/1/order", order(table, 1, n).dump());
        };
        // A created order joins the open ones (its id leads the answer's body).
        auto created = [&](const std::string& in) {
            const size_t body = in.find("\r\n\r\n{\"id\":");
            if (body == std::string::npos) return;
            const std::int64_t id = std::strtoll(in.c_str() + body + 10, nullptr, 10);
            if (id > 0) {
                open.push_back(id);
                ids.push_back(id);
            }
        };
        auto pump = [&](Conn& k) {
            while (k.sent < k.out.size()) {
                ssize_t w = send(k.fd, k.out.data() + k.sent, k.out.size() - k.sent, MSG_NOSIGNAL);
                if (w <= 0) return;
                k.sent += size_t(w);
            }
        };
        auto begin = [&](Conn& k, Clock::time_point now) {
            k.out = next(k);
            k.write = k.out[0] != 'G';
            k.statusPoll = k.out.find("/tables/status/") != std::string::npos;
            k.sent = 0;
            k.in.clear();
            k.busy = true;
            k.started = rate > 0 ? k.due : now;
            k.due += interval;
            pump(k);
        };
        // A complete answer: its status, or 0 while more bytes are due.
        auto complete = [](const std::string& in) {
            const size_t head = in.find("\r\n\r\n");
            if (head == std::string::npos) return 0;
            size_t len = 0;
            for (const char* key : {"Content-Length: ", "content-length: "}) {
                const size_t p = in.find(key);
                if (p != std::string::npos && p < head)
                    len = std::strtoul(in.c_str() + p + std::strlen(key), nullptr, 10);
            }
            if (in.size() < head + 4 + len) return 0;
            return std::atoi(in.c_str() + 9);
        };
        const auto t0 = Clock::now();
        const auto measured = t0 + std::chrono::seconds(kWarmUpSeconds);
        const auto end = measured + std::chrono::seconds(kSeconds);
        for (int c = 0; c < kConnections; ++c) conns[size_t(c)].due = t0 + interval * c / kConnections;
        epoll_event events[kConnections];
        char buf[65536];
        for (auto now = Clock::now(); now < end; now = Clock::now()) {
            auto wake = end;
            for (auto& k : conns) {
                if (k.busy) continue;
                if (rate <= 0 || k.due <= now)
                    begin(k, now);
                else
                    wake = std::min(wake, k.due);
            }
            // Sleep to the next due request with nanosecond precision: a whole-millisecond
            // wait would spin the last millisecond away on a core the server needs.
            const auto ns = std::clamp<std::int64_t>(
                std::chrono::duration_cast<std::chrono::nanoseconds>(wake - Clock::now()).count(), 0,
                5'000'000);
            const timespec timeout{0, long(ns)};
            const int got = epoll_pwait2(ep, events, kConnections, &timeout, nullptr);
            for (int e = 0; e < got; ++e) {
                Conn& k = conns[events[e].data.u32];
                pump(k);
                for (;;) {
                    ssize_t r = recv(k.fd, buf, sizeof buf, 0);
                    if (r <= 0) break;
                    k.in.append(buf, size_t(r));
                }
                if (!k.busy) continue;
                if (const int status = complete(k.in)) {
                    if (k.started >= measured) {
                        lat.push_back(
                            std::chrono::duration<double, std::milli>(Clock::now() - k.started).count());
                        (k.write ? writeLat : readLat).push_back(lat.back());
                        if (k.statusPoll) statusLat.push_back(lat.back());
                    }
                    if (status != 200 && status != 201) {
                        errors++;
                        if (firstErrors.size() < 5) firstErrors.push_back(k.in.substr(9, 200));
                    }
                    if (status == 201) created(k.in);
                    k.busy = false;
                    if (k.editing) editing.erase(k.editing);
                    k.editing = 0;
                }
            }
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - measured).count();
        for (auto& k : conns) close(k.fd);
        close(ep);
        for (auto* v : {&lat, &readLat, &writeLat, &statusLat}) std::sort(v->begin(), v->end());
        auto pctOf = [](const std::vector<double>& v, double p) {
            return v.empty() ? 0.0 : v[std::min(v.size() - 1, size_t(p * double(v.size())))];
        };
        auto pct = [&](double p) { return pctOf(lat, p); };
        state.counters["p99_read_ms"] = pctOf(readLat, 0.99);
        state.counters["p99_write_ms"] = pctOf(writeLat, 0.99);
        state.counters["status_p50_ms"] = pctOf(statusLat, 0.50);
        state.SetIterationTime(seconds);
        state.counters["requests"] = double(lat.size());
        state.counters["req_per_s"] = double(lat.size()) / seconds;
        state.counters["p50_ms"] = pct(0.50);
        state.counters["p99_ms"] = pct(0.99);
        state.counters["max_ms"] = lat.empty() ? 0 : lat.back();
        state.counters["errors"] = double(errors);
        for (const auto& e : firstErrors) std::fprintf(stderr, "error answer: %s\n", e.c_str());
    }
    sampling = false;
    walSampler.join();
    if (!postgres) {
        state.counters["wal_max_mb"] = double(walMax.load()) / (1024.0 * 1024.0);
        state.counters["rss_mb"] = residentMiB();
    }
    if (server) server->stop();
    processes.clear();
    cluster.reset();
    std::fclose(logFile);
    std::error_code ec;
    fs::remove_all(dir, ec);
}

// QPOS_BENCH_PG_NOSYNC=1 runs the PostgreSQL cluster without fsync (to see the disk's share) and
// QPOS_BENCH_PGCONN=N gives each server N database connections (default 8).
// Arguments: the store (0 SQLite, in this process; 1 PostgreSQL, two server processes), durable
// commits (1, the server's default; 0 syncs nothing, which a killed process cannot lose either,
// only a power cut; PostgreSQL runs durable only), then the rate (0: back to back). SQLite's
// steady rates run both ways, so the share of the disk flushes in the latency tail shows; 500
// a second is far above a very busy restaurant (under 20).
void BM_MixedOrderTraffic(benchmark::State& state) {
    runTraffic(state, state.range(0) == 1, state.range(1) == 1, double(state.range(2)), 0);
}

// A year of bills and more: the same device mix at 2,000 requests a second (durable) with 100,
// 100,000 and 1,000,000 closed bills stored in the one shop. Run the million apart
// (--benchmark_filter=StoredBills/.*/bills:1000000): storing it takes a while.
void BM_StoredBills(benchmark::State& state) {
    runTraffic(state, state.range(0) == 1, true, 2000, state.range(1));
}

BENCHMARK(BM_MixedOrderTraffic)
    ->ArgNames({"pg", "durable", "rate"})
    ->Args({0, 1, 500})
    ->Args({0, 1, 2000})
    ->Args({0, 0, 2000})
    ->Args({0, 1, 0})
    ->Args({0, 0, 0})
    ->Args({1, 1, 500})
    ->Args({1, 1, 2000})
    ->Args({1, 1, 0})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_StoredBills)
    ->ArgNames({"pg", "bills"})
    ->Args({0, 100})
    ->Args({0, 100'000})
    ->Args({0, 1'000'000})
    ->Args({1, 100})
    ->Args({1, 100'000})
    ->Args({1, 1'000'000})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
