// How fast a normal till is served while qpos-server is attacked from many loopback addresses
// (the attacks of tests/server/hostile_test.cpp, through the same harness). A qpos-server
// process on a seeded SQLite file; the till signs in and writes three orders, ten rounds, on a
// kept-alive connection from 127.0.0.50 while the attack runs from 127.1.0.0/16. Counters:
// signin_p50_ms, signin_max_ms, write_p50_ms, write_max_ms, failures (answers other than the
// expected, or none within 30 s), peak_mib (the server's VmHWM), and attack_opened (connections
// the attack opened). The target is the till within 1 s under every attack.

#include <sys/resource.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <thread>

#include "core/json_read.h"
#include "server/demo/demo.h"
#include "server/server.h"
#include "support/attack.h"
#include "support/server_process.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using pos::Json;
using namespace pos::server::test;
using namespace std::chrono_literals;

const char* const kCashier = "cashier@demo.quorvel.example";
const char* const kCashierPassword = "cashier-demo-54";
const char* const kManager = "manager@demo.quorvel.example";

const fs::path& seededDb() {
    static const fs::path db = [] {
        fs::path dir = fs::temp_directory_path() / ("qpos-hostile-bench-" + std::to_string(getpid()));
        fs::create_directories(dir);
        pos::server::ServerOptions o;
        o.dbPath = (dir / "template.db").string();
        o.log = [](const std::string&) {};
        pos::server::PosServer s(o);
        pos::server::seedDemo(s);
        return dir / "template.db";
    }();
    return db;
}

std::string orderBody(const std::string& note = {}) {
    return newOrderJson(2, 1, "", note).dump();
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

// Starts an attack on the server at `port` (the till's token given for those that need one).
using StartAttack = std::function<void(Attacker&, int port, const std::string& token)>;

void tillUnderAttack(benchmark::State& state, StartAttack start) {
    rlimit rl{};
    getrlimit(RLIMIT_NOFILE, &rl);
    rl.rlim_cur = std::min<rlim_t>(rl.rlim_max, 8192);
    setrlimit(RLIMIT_NOFILE, &rl);
    const fs::path dir = seededDb().parent_path() / std::to_string(Clock::now().time_since_epoch().count());
    fs::create_directories(dir);
    fs::copy_file(seededDb(), dir / "pos.db");
    ServerProcess server((dir / "pos.db").string(), dir / "server.log");
    if (!server.ready()) {
        state.SkipWithError("the server did not start");
        return;
    }
    const std::string login = Json{{"email", kCashier}, {"password", kCashierPassword}}.dump();
    const std::string order = orderBody();
    std::vector<double> signIns, writes;
    int failures = 0;
    Attacker attack(server.port());
    {
        RawClient first("127.0.0.60", server.port());
        const RawAnswer a = first.request("POST", "/api/v3/user/login", login);
        const std::string token = a.status == 200 ? Json::parse(a.body).value("apiToken", "") : "";
        if (start) start(attack, server.port(), token);
    }
    std::this_thread::sleep_for(3s);  // the attack in place
    for (auto _ : state) {
        RawClient till("127.0.0.50", server.port());
        for (int round = 0; round < 10; ++round) {
            auto t0 = Clock::now();
            RawAnswer a = till.request("POST", "/api/v3/user/login", login);
            signIns.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            if (a.status != 200) {
                ++failures;
                continue;
            }
            const std::string token = Json::parse(a.body).value("apiToken", "");
            for (int w = 0; w < 3; ++w) {
                t0 = Clock::now();
                a = till.request("POST", "/api/v3/1/order", order, token);
                writes.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                failures += a.status != 201;
            }
        }
    }
    state.counters["signin_p50_ms"] = percentile(signIns, 0.5);
    state.counters["signin_max_ms"] = percentile(signIns, 1.0);
    state.counters["write_p50_ms"] = percentile(writes, 0.5);
    state.counters["write_max_ms"] = percentile(writes, 1.0);
    state.counters["failures"] = failures;
    state.counters["peak_mib"] = double(server.peakMemory() >> 20);
    state.counters["attack_opened"] = attack.counts.opened.load();
    attack.stop();
    std::error_code ec;
    fs::remove_all(dir, ec);
}

void BM_TillAlone(benchmark::State& s) {
    tillUnderAttack(s, nullptr);
}
void BM_TillUnderSlowHeads(benchmark::State& s) {
    tillUnderAttack(s, [](Attacker& a, int, const std::string&) { a.slowHeads(40, 60); });
}
void BM_TillUnderSlowBodies(benchmark::State& s) {
    tillUnderAttack(s, [](Attacker& a, int, const std::string&) { a.slowBodies(40, 60); });
}
void BM_TillUnderSlowReads(benchmark::State& s) {
    // Signed-in readers that never read a large answer: a history page of 100 orders with
    // long notes (about 200 KB), 8 connections from each of 40 addresses.
    tillUnderAttack(s, [](Attacker& a, int port, const std::string& token) {
        RawClient writer("127.0.0.60", port);
        const std::string order = orderBody(std::string(1500, 'n'));
        for (int i = 0; i < 100; ++i) writer.request("POST", "/api/v3/1/order", order, token);
        a.slowReads(40, 8,
                    "GET /api/v3/1/order/page/100/all/dt/0/9999999999999 HTTP/1.1\r\nHost: x\r\n"
                    "Authorization: Bearer " +
                        token + "\r\n\r\n");
    });
}
void BM_TillUnderLoginFlood(benchmark::State& s) {
    const std::string wrong = Json{{"email", kManager}, {"password", "not the password"}}.dump();
    tillUnderAttack(s, [wrong](Attacker& a, int, const std::string&) {
        a.flood(100, 16,
                rawRequest("POST", "/api/v3/user/login", "Content-Type: application/json\r\n", wrong));
    });
}
void BM_TillUnderHiddenGzip(benchmark::State& s) {
    const std::string bomb = gzipBomb();
    tillUnderAttack(s, [bomb](Attacker& a, int, const std::string&) {
        a.flood(16, 4,
                rawRequest("POST", "/api/v3/user/login",
                           "X-A: b\nContent-Encoding: gzip\r\nContent-Type: application/json\r\n", bomb));
    });
}

BENCHMARK(BM_TillAlone)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TillUnderSlowHeads)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TillUnderSlowBodies)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TillUnderSlowReads)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TillUnderLoginFlood)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TillUnderHiddenGzip)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
