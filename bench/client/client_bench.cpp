// Client service benchmarks:
//  - appInit served from the local store (offline) for a shop of 300 tables and 2,000 items;
//  - one working-copy write (a cart change on currentOrder written to its document), with p99;
//  - draining 500 queued orders into a local qpos-server (skipped when it is not built).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include <qcoro/qcorotask.h>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>

#include "client/app_init.h"
#include "client/client.h"
#include "client/order_queue.h"
#include "client/user_api.h"
#include "client/working_copy.h"
#include "support/stored_shop.h"
#include "support/wait.h"

using namespace pos;

namespace {

// The client keeps its data in dir, so callers declare their temporary folder before the client,
// and it is removed only after the client is gone.
std::unique_ptr<Client> makeClient(const QString& dir, const std::string& apiBase) {
    ClientOptions o;
    o.dataDir = dir;
    o.config.liveApiHost = apiBase;
    o.secrets = SecretBackend::file;
    return std::make_unique<Client>(std::move(o));
}

// Arguments: the menu's items in all (over 40 categories), and whether the store is in the older
// layout (a file per table and item; the first run moves it into one file per list).
void BM_AppInitFromStore(benchmark::State& state) {
    QTemporaryDir dir;
    auto c = makeClient(dir.path(), "http://127.0.0.1:9/api/v3/");
    bench::fillStore(*c, {.tablesPerArea = std::vector<int>(10, 30),
                          .itemsPerCategory = int(state.range(0)) / 40,
                          .olderLayout = state.range(1) == 1});
    c->session().setApiTimeoutSeconds(0);  // offline: everything from the store
    // The menu is read on workers while the floor plan comes: "menu_ready_ms" is when the last
    // category's items are in the session.
    int categoriesRead = 0;
    QObject::connect(&c->session(), &Session::globalCategoryItemChanged, [&] { ++categoriesRead; });
    double menuReady = 0;
    for (auto _ : state) {
        categoriesRead = 0;
        QElapsedTimer t;
        t.start();
        const bool ok = QCoro::waitFor(appInit(*c, {}, "lek@shop.th", "pw-54"));
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        if (!ok || c->session().globaltables().size() != 10 ||
            // The older layout's one-time move of 20,000 files takes seconds (a minute on a
            // disk other processes keep busy) behind the floor plan.
            !bench::spinUntil([&] { return categoriesRead >= 40; }, 180000, 1)) {
            state.SkipWithError("appInit did not load the stored shop");
            break;
        }
        menuReady += double(t.nsecsElapsed()) / 1e6;
    }
    state.counters["menu_ready_ms"] = benchmark::Counter(menuReady, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AppInitFromStore)
    ->ArgNames({"items", "older"})
    ->Args({200, 0})
    ->Args({2000, 0})
    ->Args({20000, 0})
    ->Args({20000, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Times one edit of a 20-line order through WorkingCopy. The order must be in the session before
// the edits start, since apply works on the current order.
void BM_WorkingCopyWrite(benchmark::State& state) {
    QTemporaryDir dir;
    auto c = makeClient(dir.path(), "http://127.0.0.1:9/api/v3/");
    ShopTable table;
    table.id = 7;
    Order order = Order::init(-1, table, "Hall");
    for (int i = 0; i < 20; ++i) {
        CategoryItem item;
        item.id = 100 + i;
        item.name = "Item " + std::to_string(i);
        item.price = 50 + i;
        item.options = {ItemOption{1, "Extra", 10}};
        order.items.push_back(CartItem::fromCatItem(item, "no ice", 1000 + i));
    }
    c->session().setCurrentOrder(order);
    WorkingCopy wc(*c);
    const Order reference = order;
    std::vector<double> ms;
    bool add = true;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        wc.apply([&](Order& o, const EditContext& ctx) {
            // The flag flips after each iteration, so a quantity added in one is taken off in the
            // next, and the order does not grow over the 2,000 writes.
            o.addSubtractQtyHandler(3, add, reference, ctx);
            o.updateTotal(ctx.shop);
        });
        const auto t1 = std::chrono::steady_clock::now();
        add = !add;
        const double d = std::chrono::duration<double>(t1 - t0).count();
        ms.push_back(d * 1000);
        state.SetIterationTime(d);
    }
    std::sort(ms.begin(), ms.end());
    // Percentiles are read from the sorted times by index: with 2,000 samples p50 is element 1000
    // and p99 is element 1980. The check for an empty list avoids reading an element that is not
    // there.
    if (!ms.empty()) {
        state.counters["p50_ms"] = ms[ms.size() / 2];
        state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    }
}
BENCHMARK(BM_WorkingCopyWrite)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

#ifdef QPOS_SERVER_EXE
// Listening on port 0 makes the system choose a free port. The socket closes when the function
// returns, which leaves the port for the server process to bind.
int freePort() {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

// A sign-in while the server is still starting fails with ServerUnreachable (and marks the
// session offline); QCoro::waitFor would lose that exception and never return, so the task
// catches it and answers false. Each try starts online, as the connection tick would once the
// server answers.
QCoro::Task<bool> signInWhenUp(Client& c) {
    c.session().setApiTimeoutSeconds(10);
    try {
        const bool ok = co_await appInit(c, {}, "staff@demo.quorvel.example", "bench-54");
        co_return ok;
    } catch (const std::exception&) {
        co_return false;
    }
}

// Starts the server as a child process, signs in, then times how long uploadQueue takes to send
// 500 stored orders. The server's database and the client's data share one temporary folder under
// different names.
void BM_DrainQueue500(benchmark::State& state) {
    QTemporaryDir dir;
    const int port = freePort();
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QStringLiteral(QPOS_SERVER_EXE),
                 {"--db", dir.filePath("pos.sqlite"), "--listen", "127.0.0.1:" + QString::number(port),
                  "--seed-demo", "--demo-password", "bench-54"});
    server.waitForStarted();
    auto c = makeClient(dir.filePath("client"), "http://127.0.0.1:" + std::to_string(port) + "/api/v3/");
    bool up = false;
    // Up to 200 tries with 50 ms between them, so at least ten seconds of waiting before giving
    // up; the first sign-in that works ends the loop.
    for (int i = 0; i < 200 && !up; ++i) {
        up = QCoro::waitFor(signInWhenUp(*c));
        if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Returning here leaves the server running for a moment, but QProcess kills its process when
    // it is destroyed.
    if (!up) {
        state.SkipWithError("qpos-server did not come up");
        return;
    }
    const Area area = c->session().globalAreas().at(0);
    const auto& tables = c->session().globaltables().at(area.id);
    CategoryItem item;
    // There is no break, so the first item of the last category that has any is used for all the
    // orders.
    for (const auto& [cat, items] : c->session().globalCategoryItem())
        if (!items.empty()) item = items.front();
    for (auto _ : state) {
        state.PauseTiming();
        // Counting from 1 gives the orders the ids -1 to -500, each different and none of them
        // zero.
        for (int i = 1; i <= 500; ++i) {
            Order o = Order::init(-i, tables.at(static_cast<std::size_t>(i) % tables.size()), area.name);
            CartItem line = CartItem::fromCatItem(item, "", QDateTime::currentMSecsSinceEpoch());
            line.status = "update";  // queued orders were marked saved when they were queued
            o.items.push_back(line);
            o.updateTotal(c->session().shopSetting());
            c->store().addOrderQueue(o);
        }
        state.ResumeTiming();
        QCoro::waitFor(uploadQueue(*c));
        // The result of the upload is judged by the store: one order left in the queue is enough
        // to fail the run.
        if (c->store().queueSize() != 0) {
            state.SkipWithError("the queue did not drain");
            break;
        }
    }
    // Waiting for the exit lets the server finish with its database before the temporary folder is
    // removed.
    server.terminate();
    server.waitForFinished();
}
// Wall-clock time is used because much of the work is done in the server process, which this
// process's CPU time would not show.
BENCHMARK(BM_DrainQueue500)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
#endif

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Test mode points Qt's standard paths at separate test folders, so a run does not touch the
    // user's own files. It must be set before any client is made.
    QStandardPaths::setTestModeEnabled(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
