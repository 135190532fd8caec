// Mixed order traffic against qpos-server from 64 keep-alive connections, the way a busy
// shop's devices use it: reading orders and table status, saving and creating orders.
// The server runs in this process on 127.0.0.1 with a seeded database in a temporary
// folder and its request log written to a file, as in production.
// Two loads: a steady 2,000 requests per second spread over the connections (latency counted
// from the moment each request was due, so a stalled server cannot hide its queue), and the
// connections sending back to back (the most the server answers).
// Counters: req_per_s, p50_ms, p99_ms, max_ms, errors.

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <thread>

#include "core/json_read.h"
#include "server/server.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using pos::Json;

constexpr int kConnections = 64;
constexpr int kSeconds = 10;
constexpr int kTables = 20;

Json order(int table, int area, int n) {
    Json line = {{"id", 1000 + n},
                 {"categoryId", 1},
                 {"name", "แกงเขียวหวานไก่"},
                 {"labelname", "Green curry"},
                 {"price", 120.0},
                 {"qty", 1 + n % 3},
                 {"chkcoupon", 1},
                 {"options", Json::array()},
                 {"status", "create"},
                 {"kdsFinisted", 0},
                 {"createTS", 1765000000000 + n},
                 {"updateTS", 1765000000000 + n}};
    return {{"areaName", "Indoor"},
            {"table",
             {{"id", table},
              {"areaId", area},
              {"name", "T" + std::to_string(table)},
              {"status", 1},
              {"comment", ""}}},
            {"logs", Json::array()},
            {"items", Json::array({line})},
            {"pricing", {{"subTotal", 120.0}, {"total", 132.0}, {"vat", 8.6}, {"services_charge", 11.2}}},
            {"coupon", {{"name", ""}, {"code", ""}, {"value", 0}, {"distype", 0}}},
            {"payment", Json::array({{{"method", ""}, {"recvAmount", 0}, {"closepay", "normal"}}})},
            {"change", 0},
            {"status", 0},
            {"notebill", "bench"}};
}

void BM_MixedOrderTraffic(benchmark::State& state) {
    std::string pattern = (fs::temp_directory_path() / "qpos-load-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return state.SkipWithError("mkdtemp failed");
    const fs::path dir = pattern;
    FILE* logFile = std::fopen((dir / "requests.log").c_str(), "w");
    std::mutex logMutex;

    pos::server::ServerOptions o;
    o.dbPath = (dir / "pos.db").string();
    o.durable = state.range(0) == 1;
    const double rate = double(state.range(1));  // requests per second in all; 0: back to back
    o.log = [&](const std::string& line) {
        std::lock_guard<std::mutex> g(logMutex);
        std::fputs(line.c_str(), logFile);
        std::fputc('\n', logFile);
    };
    pos::server::PosServer server(o);
    server.seedDemo();
    const int port = server.start("127.0.0.1", 0);

    httplib::Client setup("127.0.0.1", port);
    auto login = setup.Post("/api/v3/user/login",
                            R"({"email":"staff@demo.quorvel.example","password":"staff-demo-54"})",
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
    for (auto _ : state) {
        std::vector<std::vector<double>> latencies(kConnections);
        std::atomic<long> errors{0};
        std::barrier start(kConnections + 1);
        std::atomic<bool> stop{false};
        std::vector<std::thread> threads;
        for (int c = 0; c < kConnections; ++c) {
            threads.emplace_back([&, c] {
                httplib::Client cli("127.0.0.1", port);
                cli.set_keep_alive(true);
                cli.set_read_timeout(10, 0);
                std::mt19937 rng(unsigned(c) * 7919u);
                // Connect before the clock starts (the listen backlog is small).
                std::this_thread::sleep_for(std::chrono::milliseconds(c * 3));
                cli.Get("/api/v3/appInfo");
                start.arrive_and_wait();
                auto& lat = latencies[size_t(c)];
                lat.reserve(8192);
                const auto interval = std::chrono::duration_cast<Clock::duration>(
                    std::chrono::duration<double>(rate > 0 ? kConnections / rate : 0.0));
                auto due = Clock::now() + interval * c / kConnections;
                for (int n = 0; !stop; ++n) {
                    if (rate > 0) {
                        std::this_thread::sleep_until(due);
                        if (stop) break;
                    }
                    const int pick = int(rng() % 100);
                    const std::int64_t id = ids[rng() % ids.size()];
                    const int table = 1 + int(rng() % kTables);
                    const auto t0 = rate > 0 ? due : Clock::now();
                    due += interval;
                    httplib::Result r = [&] {
                        if (pick < 45) return cli.Get("/api/v3/1/order/" + std::to_string(id), auth);
                        if (pick < 65)
                            return cli.Get("/api/v3/1/tables/status/" + std::to_string(1 + table % 3), auth);
                        if (pick < 75)
                            return cli.Get("/api/v3/1/order/status/0/tableId/" + std::to_string(table), auth);
                        if (pick < 84)
                            return cli.Patch("/api/v3/1/order/" + std::to_string(id), auth,
                                             Json{{"notebill", "note " + std::to_string(n)}}.dump(),
                                             "application/json");
                        // Bills close about as fast as new ones open, as in a shop.
                        if (pick < 92)
                            return cli.Patch("/api/v3/1/order/" + std::to_string(id), auth, closing.dump(),
                                             "application/json");
                        return cli.Post("/api/v3/1/order", auth, order(table, 1, n).dump(),
                                        "application/json");
                    }();
                    lat.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                    if (!r || (r->status != 200 && r->status != 201)) errors++;
                }
            });
        }
        start.arrive_and_wait();
        const auto t0 = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(kSeconds));
        stop = true;
        for (auto& t : threads) t.join();
        const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        std::vector<double> all;
        for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
        std::sort(all.begin(), all.end());
        auto pct = [&](double p) {
            return all.empty() ? 0.0 : all[std::min(all.size() - 1, size_t(p * double(all.size())))];
        };
        state.SetIterationTime(seconds);
        state.counters["requests"] = double(all.size());
        state.counters["req_per_s"] = double(all.size()) / seconds;
        state.counters["p50_ms"] = pct(0.50);
        state.counters["p99_ms"] = pct(0.99);
        state.counters["max_ms"] = all.empty() ? 0 : all.back();
        state.counters["errors"] = double(errors);
    }
    server.stop();
    std::fclose(logFile);
    std::error_code ec;
    fs::remove_all(dir, ec);
}

// Arguments: durable commits (1, the server's default; 0 syncs nothing, which a killed process
// cannot lose either, only a power cut), then the rate (0: back to back).
BENCHMARK(BM_MixedOrderTraffic)
    ->ArgNames({"durable", "rate"})
    ->Args({1, 2000})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
