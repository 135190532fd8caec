// The server's change notices against polling, with qpos-server processes (SQLite; and two
// servers on one PostgreSQL database):
// - BM_PushedSave: a save on one device reaches another device's floor plan: from the save sent
//   (to the other server, on PostgreSQL) until that device has the notice and has read the
//   area's table status, as its floor plan does; median and worst of 50 saves (target < 1 s).
// - BM_IdleDevices: 50 signed-in devices on the floor plan for a minute, following the notices
//   (push:1) or polling as without them (push:0: the connectivity probe, the table status and
//   the notifications every 3 s, the shop every 15 s); the server's CPU share of one core
//   (cpu_pct, target < 1 %) and requests per device per minute (target < 1).

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include <unistd.h>

#include "core/json_read.h"
#include "server/demo/demo.h"
#include "server/server.h"
#include "support/attack.h"
#include "support/event_reader.h"
#include "support/pg_cluster.h"
#include "support/server_process.h"

namespace fs = std::filesystem;
using namespace pos;
using namespace pos::server;
using namespace pos::server::test;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* kStaff = "staff@demo.quorvel.example";

std::string login(int port) {
    httplib::Client c("127.0.0.1", port);
    auto r = c.Post("/api/v3/user/login", Json{{"email", kStaff}, {"password", "staff-demo-54"}}.dump(),
                    "application/json");
    return r && r->status == 200 ? Json::parse(r->body).value("apiToken", "") : std::string();
}

// CPU seconds the process has used (user + system).
double cpuSeconds(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream rest(text.substr(close + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stoll(field);
        if (i == 15) stime = std::stoll(field);
    }
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// One shop's servers: one on SQLite, or two on one PostgreSQL database.
struct Shop {
    fs::path dir;
    std::unique_ptr<PgCluster> cluster;
    std::vector<std::unique_ptr<ServerProcess>> servers;
    std::string whyNot;

    explicit Shop(bool postgres) {
        dir = fs::temp_directory_path() / ("qpos-push-bench-" + std::to_string(getpid()));
        fs::create_directories(dir);
        std::string target;
        if (postgres) {
            cluster = PgCluster::start(true, whyNot);
            if (!cluster) return;
            cluster->createDatabase("push");
            target = cluster->conninfo("push");
        } else {
            target = (dir / "pos.db").string();
        }
        {
            ServerOptions o;
            o.dbPath = target;
            o.log = [](const std::string&) {};
            PosServer seeder(o);
            seedDemo(seeder);
        }
        for (int i = 0; i < (postgres ? 2 : 1); ++i) {
            servers.push_back(std::make_unique<ServerProcess>(target, dir / ("s" + std::to_string(i) + ".log")));
            if (!servers.back()->ready()) whyNot = "a server did not start";
        }
    }
    ~Shop() {
        servers.clear();
        cluster.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    ServerProcess& reader() { return *servers.front(); }
    ServerProcess& writer() { return *servers.back(); }
};

void BM_PushedSave(benchmark::State& state) {
    Shop shop(state.range(0) == 1);
    if (!shop.whyNot.empty()) {
        state.SkipWithError(shop.whyNot.c_str());
        return;
    }
    const std::string onReader = login(shop.reader().port()), onWriter = login(shop.writer().port());
    httplib::Client writer("127.0.0.1", shop.writer().port()), reader("127.0.0.1", shop.reader().port());
    const httplib::Headers wAuth{{"Authorization", "Bearer " + onWriter}};
    const httplib::Headers rAuth{{"Authorization", "Bearer " + onReader}};
    auto made = writer.Post("/api/v3/1/order", wAuth, newOrderJson(3, 1, "", "").dump(), "application/json");
    if (!made || made->status != 201) {
        state.SkipWithError("the order was not created");
        return;
    }
    const std::string id = std::to_string(Json::parse(made->body)["id"].get<std::int64_t>());
    EventReader stream(shop.reader().port(), "/api/v3/1/events?topics=tables:1,kitchen,notis:0", onReader);
    if (!stream.next()) {
        state.SkipWithError("no event stream");
        return;
    }
    std::vector<double> ms;
    for (auto _ : state) {
        for (int i = 0; i < 50; ++i) {
            const auto t0 = Clock::now();
            Json change = {{"notebill", "save " + std::to_string(i)}};
            auto saved = writer.Patch(("/api/v3/1/order/" + id).c_str(), wAuth, change.dump(), "application/json");
            if (!saved || saved->status != 200) {
                state.SkipWithError("a save failed");
                return;
            }
            std::optional<PushEvent> e;
            do e = stream.next();
            while (e && e->topic != "tables:1");
            auto status = reader.Get("/api/v3/1/tables/status/1", rAuth);
            if (!e || !status || status->status != 200) {
                state.SkipWithError("the notice or the status read did not come");
                return;
            }
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        }
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["max_ms"] = ms.back();
}

void BM_IdleDevices(benchmark::State& state) {
    const bool push = state.range(0) == 1;
    const int devices = 50;
    const auto minute = std::chrono::seconds(60);
    Shop shop(false);
    if (!shop.whyNot.empty()) {
        state.SkipWithError(shop.whyNot.c_str());
        return;
    }
    const int port = shop.reader().port();
    const std::string token = login(port);
    std::vector<std::unique_ptr<EventReader>> streams;
    std::atomic<long> requests{0};
    for (auto _ : state) {
        if (push)
            for (int d = 0; d < devices; ++d) {
                // Each device from an address of its own, as on a shop's network.
                streams.push_back(std::make_unique<EventReader>(
                    port, "/api/v3/1/events?topics=tables:1,tables:2,tables:3,kitchen,notis:0,catalog", token, "",
                    "127.0.3." + std::to_string(d + 1)));
                streams.back()->next();
            }
        const double cpu0 = cpuSeconds(shop.reader().pid());
        const auto t0 = Clock::now();
        std::vector<std::thread> pollers;
        std::atomic<bool> done{false};
        if (!push)
            for (int d = 0; d < devices; ++d)
                pollers.emplace_back([&, d] {
                    httplib::Client c("127.0.0.1", port);
                    c.set_keep_alive(true);
                    const httplib::Headers auth{{"Authorization", "Bearer " + token}};
                    // Spread over the period, as devices are.
                    std::this_thread::sleep_for(std::chrono::milliseconds(d * 3000 / devices));
                    for (int tick = 0; !done; ++tick) {
                        c.Get("/api/v3/", auth);
                        c.Get("/api/v3/1/tables/status/1", auth);
                        c.Get("/api/v3/1/notis/type/0/ts/0", auth);
                        requests += 3;
                        if (tick % 5 == 4) {
                            c.Get("/api/v3/1/shop", auth);
                            ++requests;
                        }
                        for (int i = 0; i < 30 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    }
                });
        // Pushed devices send nothing in the minute: their safety reads come every five minutes,
        // and the stream's keep-alive tells their connectivity tick the server is there.
        std::this_thread::sleep_for(minute);
        done = true;
        for (auto& t : pollers) t.join();
        const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        const double cpu = cpuSeconds(shop.reader().pid()) - cpu0;
        state.SetIterationTime(seconds);
        state.counters["cpu_pct"] = 100.0 * cpu / seconds;
        state.counters["requests_per_device_min"] = double(requests) / devices / (seconds / 60.0);
        int alive = 0;
        for (auto& s : streams) alive += s->status() == 200 ? 1 : 0;
        state.counters["streams_alive"] = alive;
    }
}

BENCHMARK(BM_PushedSave)->ArgNames({"pg"})->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleDevices)->ArgNames({"push"})->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
