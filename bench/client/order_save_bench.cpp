// Saving an order as the order menu does: an order of 100 lines that the server holds gets one
// new line and is saved whole (upsertOrderDetailed), online, to a scripted server on 127.0.0.1
// that answers at once with what it was sent. The figure is the client's own work on the way:
// the queue copy, the idempotency key, the body, the answer, the kitchen copy and the local
// copies. The time is the CPU time of the client's thread during the save (the scripted server
// runs in a thread of its own, and on a loaded machine its turn would dominate the wall time,
// which the counter wall_ms gives). The kitchen push the save starts runs between the timed
// saves. The data folder is in memory (/dev/shm) where the machine has one.
//
// QPOS_BENCH_SAVES=n makes the benchmark save n times and stop, so a debugger can count what one
// save calls (the difference of two runs with n and n+1).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>

#include <qcoro/qcorotask.h>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include "client/client.h"
#include "client/order_api.h"
#include "support/scripted_server.h"
#include "support/wait.h"

using namespace pos;

namespace {

constexpr std::int64_t kOrderId = 5001;

Order heldOrder() {
    ShopTable table;
    table.id = 7;
    table.areaId = 1;
    table.name = "T7";
    Order o = Order::init(kOrderId, table, "Hall");
    for (int i = 0; i < 100; ++i) {
        CategoryItem item;
        item.id = 100 + i;
        item.categoryId = 1 + i % 8;
        item.name = "ผัดกะเพรา " + std::to_string(i);
        item.price = 50 + i;
        item.options = {ItemOption{1, "ไข่ดาว", 10}, ItemOption{2, "พิเศษ", 15}};
        CartItem line = CartItem::fromCatItem(item, i % 3 ? "" : "ไม่เผ็ด", 1700000000000 + i);
        line.status = kLineUpdate;  // saved before
        o.items.push_back(line);
    }
    o.updateTotal(ShopSetting{});
    return o;
}

// The server stores what it was sent and answers the stored order.
test::Scripted echo(const test::Recorded& r) {
    Json doc = Json::parse(r.body, nullptr, false);
    if (!doc.is_object()) return {422, R"({"message":"not an object"})"};
    doc["id"] = kOrderId;
    return {200, doc.dump()};
}

double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

QCoro::Task<bool> save(Client& c, Order order) {
    try {
        UpsertResult r = co_await upsertOrderDetailed(c, order);
        co_return r.reachedServer;
    } catch (const std::exception&) {
        co_return false;
    }
}

void BM_SaveOrderFromMenu(benchmark::State& state) {
    test::ScriptedServer server;
    server.onDynamic("PATCH", "1/order/" + std::to_string(kOrderId), echo);
    server.on("POST", "1/kitchen/1/order/", {200, "{}"});
    server.on("PATCH", "1/kitchen/1/order/", {200, "{}"});
    server.on("POST", "1/notis/", {200, "{}"});
    // In memory where the machine has it: the disk's flushes would hide the client's own work.
    QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                          ? QStringLiteral("/dev/shm/qpos-bench-XXXXXX")
                          : QDir::tempPath() + QStringLiteral("/qpos-bench-XXXXXX"));
    ClientOptions o;
    o.dataDir = dir.path();
    o.config.liveApiHost = server.apiBase();
    o.secrets = SecretBackend::file;
    Client c(std::move(o));
    User u;
    u.id = 7;
    u.shopId = 1;
    u.name = "Lek";
    u.role = "staff";
    u.level = kStaff;
    u.apiToken = "bench-token";
    c.session().setCurrentUser(u);
    Shop shop = Shop::placeholder();
    shop.id = 1;
    c.session().setCurrentShop(shop);
    c.session().setApiTimeoutSeconds(5);

    const Order held = heldOrder();
    const char* limit = std::getenv("QPOS_BENCH_SAVES");
    const int stopAfter = limit ? std::atoi(limit) : -1;
    int saves = 0;
    double wallMs = 0;
    for (auto _ : state) {
        if (saves == stopAfter) std::exit(0);
        Order order = held;
        CartItem added = order.items.front();
        added.createTS = added.updateTS = 1800000000000 + saves;
        added.status = "new";
        order.items.push_back(added);
        const auto t0 = std::chrono::steady_clock::now();
        const double cpu0 = threadCpuSeconds();
        const bool reached = QCoro::waitFor(save(c, std::move(order)));
        const double cpu1 = threadCpuSeconds();
        const auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(cpu1 - cpu0);
        wallMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
        ++saves;
        if (!reached) {
            state.SkipWithError("the save did not reach the server");
            break;
        }
        // The kitchen push and the notice it started, untimed.
        bench::spinUntil([&] { return server.count("PATCH", "1/kitchen/1/order/") > 0; }, 5000);
        bench::spinUntil([] { return false; }, 5);
        server.clearRequests();
    }
    if (saves) state.counters["wall_ms"] = wallMs / saves;
}
BENCHMARK(BM_SaveOrderFromMenu)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(300);

// One copy of the held order through JSON and back, as the order menu made twice per save
// (before the upload and of the saved answer) before it took plain copies.
void BM_OrderJsonRoundTrip(benchmark::State& state) {
    const Order held = heldOrder();
    for (auto _ : state) benchmark::DoNotOptimize(Order::reNew(held));
}
BENCHMARK(BM_OrderJsonRoundTrip)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
