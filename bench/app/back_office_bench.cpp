// The back office as a manager feels it, against qpos-server (in this process, SQLite) holding
// 10,000 closed bills, the last 2,000 of them closed in the measured day:
//   - BM_ReportOfADay: "create_a_report" for the day of 2,000 bills, from the tap to the report's
//     first frame on the sales report screen: the server's sums, the answer read and shown
//     (target under 200 ms);
//   - BM_HistoryFirstPage: opening the order history on the 10,000-bill database to the first
//     frame of its first page, list and detail (target under 100 ms).

#include <benchmark/benchmark.h>
#include <QDateTime>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <thread>

#include "app/back_office/back_office_service.h"
#include "app/back_office/order_history_controller.h"
#include "app/back_office/report_controller.h"
#include "app/backend/client_back_office.h"
#include "app/backend/client_floor_service.h"
#include "app/backend/client_session.h"
#include "app/backend/client_session_state.h"
#include "app/common/app_localizations.h"
#include "app/common/app_shell.h"
#include "app/common/singletons.h"
#include "app/shell/login_controller.h"
#include "app/shell/qml_modules.h"
#include "client/client.h"
#include "server/demo/demo.h"
#include "server/server.h"
#include "support/wait.h"

namespace {

using pos::bench::spinUntil;

// Shared by seedDemo, which creates the accounts, and by signIn, so the two must keep using the
// same value.
constexpr const char* kPassword = "bench-pass-54";
constexpr int kOlderBills = 8000;
// Also the figure each report is checked against, so changing it changes both the load and the
// check. Bills 0 to 7999 are the older ones, 8000 to 9999 the day's.
constexpr int kDayBills = 2000;

// Server, client and interface services for both benches, in one process. Members are destroyed in
// reverse order of declaration, so each must stay below those it was built from: backOffice goes
// before office, office before desk and client, and the server and its folder go last. The window
// is not owned here; the engine in main owns it. dayStart stays unset until main has stored the
// older bills.
struct World {
    QTemporaryDir serverDir, clientDir;
    std::unique_ptr<pos::server::PosServer> server;
    std::string token;
    std::unique_ptr<pos::Client> client;
    std::unique_ptr<pos::ClientSession> backend;
    std::unique_ptr<pos::ClientSessionState> state;
    std::unique_ptr<pos::ClientFloorService> floor;
    std::unique_ptr<pos::AppLocalizations> loc;
    std::unique_ptr<pos::AppShell> shell;
    std::unique_ptr<pos::PrintDesk> desk;
    std::unique_ptr<pos::ClientBackOffice> office;
    std::unique_ptr<pos::BackOffice> backOffice;
    QQuickWindow* window = nullptr;
    QDateTime dayStart;

    World() {
        pos::server::ServerOptions o;
        o.dbPath = serverDir.filePath(QStringLiteral("pos.db")).toStdString();
        o.durable = false;
        o.threads = 2;
        o.log = [](const std::string&) {};
        server = std::make_unique<pos::server::PosServer>(o);
        pos::server::seedDemo(*server, kPassword);
        // Port 0 lets the system pick a free port, so the client's address below can only be built
        // once the server has started.
        server->start("127.0.0.1", 0);

        pos::ClientOptions co;
        co.dataDir = clientDir.path();
        co.config.liveApiHost = "http://127.0.0.1:" + std::to_string(server->port()) + "/api/v3/";
        co.config.trainingApiHost = co.config.liveApiHost;
        co.secrets = pos::SecretBackend::file;
        client = std::make_unique<pos::Client>(std::move(co));
        QCoro::waitFor(client->prefs().loadSecrets());
        backend = std::make_unique<pos::ClientSession>(*client);
        state = std::make_unique<pos::ClientSessionState>(*client);
        floor = std::make_unique<pos::ClientFloorService>(*client);
        loc = std::make_unique<pos::AppLocalizations>();
        loc->load({});
        shell = std::make_unique<pos::AppShell>(loc.get());
        shell->setImmersive(false);
        // The clock lambda keeps this World's address, so a World must stay where it was built.
        desk = std::make_unique<pos::PrintDesk>(client->session(), [this] { return client->nowMs(); });
        office = std::make_unique<pos::ClientBackOffice>(*client, *desk);
        backOffice = std::make_unique<pos::BackOffice>(office.get(), state.get());
        // These registrations hand out plain pointers to objects owned here. They have to be in
        // place before main loads the QML.
        pos::AppSingletons::set(backend.get(), shell.get(), loc.get());
        pos::SessionState::set(state.get());
        pos::FloorService::set(floor.get());
        pos::BackOffice::set(backOffice.get());
    }
    ~World() {
        // The destructor's body runs before any member is destroyed, so the shared pointers are
        // cleared while their objects still exist.
        pos::BackOffice::set(nullptr);
        pos::FloorService::set(nullptr);
        pos::AppSingletons::set(nullptr, nullptr, nullptr);
        pos::SessionState::set(nullptr);
        server->stop();
    }

    // Signs in through the login controller, as the login screen would, and waits for the result.
    // It also fills token, without which addBills cannot authorize its requests; false means no
    // user is in the session.
    bool signIn() {
        pos::LoginController login;
        login.setProperty("shell", QVariant::fromValue(shell.get()));
        login.setSession(state.get());
        login.setBackend(backend.get());
        login.setProperty("email", QStringLiteral("manager@demo.quorvel.example"));
        login.setProperty("password", QString::fromLatin1(kPassword));
        QCoro::waitFor(login.runSignIn());
        const auto& u = client->session().currentUser();
        if (u) token = u->apiToken;
        return u.has_value();
    }

    // Closed bills of three dishes each, straight into the server (no socket).
    bool addBills(int n, int first) {
        // Numbers the bills from first to first + n - 1, so a second call carries on the rotation
        // of tables and dishes. It stops at the first bill the server refuses; those already
        // stored stay.
        pos::Session& s = client->session();
        if (s.globalAreas().empty()) return false;
        std::vector<pos::CategoryItem> dishes;
        for (const auto& [cat, items] : s.globalCategoryItem())
            for (const auto& item : items)
                if (item.price > 0) dishes.push_back(item);
        if (dishes.empty()) return false;
        const pos::Area area = s.globalAreas().front();
        const std::vector<pos::ShopTable>& tables = s.globaltables().at(area.id);
        for (int i = first; i < first + n; ++i) {
            pos::Order o = pos::Order::init(-1, tables[std::size_t(i) % tables.size()], area.name);
            // Three neighbouring dishes per bill, wrapping at the end of the list: bill 0 takes
            // places 0, 1, 2 and bill 1 takes 3, 4, 5.
            for (int k = 0; k < 3; ++k)
                o.items.push_back(pos::CartItem::fromCatItem(dishes[std::size_t(i * 3 + k) % dishes.size()],
                                                             "", QDateTime::currentMSecsSinceEpoch()));
            // Must come after the items and before the payment, which copies the total worked out
            // here.
            o.updateTotal(s.currentShop()->setting);
            // Every third bill is PromptPay: of the day's 2,000, 667 are PromptPay and 1,333 Cash.
            o.payment = {
                pos::OrderPayment{i % 3 ? "Cash" : "PromptPay", 3, "", "", false, o.pricing.total, "normal"}};
            o.status = "close";
            const std::string body = o.toJson().dump();
            const std::string answer = server->answerFromMemory(
                "POST /api/v3/" + std::to_string(s.shopId()) + "/order HTTP/1.1\r\nAuthorization: Bearer " +
                token + "\r\nContent-Type: application/json\r\nContent-Length: " +
                std::to_string(body.size()) + "\r\n\r\n" + body);
            // With a start position of 0, rfind only tests whether the answer begins with this
            // status.
            if (answer.rfind("HTTP/1.1 201", 0) != 0) {
                qWarning("bill not stored: %s", answer.substr(0, 300).c_str());
                return false;
            }
        }
        return true;
    }
};

World* world = nullptr;

// The condition is never true, so the wait runs for its full time.
void settle(int ms) {
    spinUntil([] { return false; }, ms);
}

// The screen is opened once, outside the timing, and the same controller then creates every
// report.
void BM_ReportOfADay(benchmark::State& state) {
    world->shell->push(pos::Screens::Report);
    settle(400);
    auto* ctl = world->window->findChild<pos::ReportController*>(QStringLiteral("reportController"));
    if (!ctl) return state.SkipWithError("no report screen");
    // The range starts after the last older bill, and its end lies a minute ahead so that bills
    // closed just now fall inside.
    ctl->filter()->setRange(world->dayStart, QDateTime::currentDateTime().addSecs(60));
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        ctl->createReport();
        if (!spinUntil([&] { return !ctl->loading(); }, 10000, 1)) return state.SkipWithError("no report");
        world->window->grabWindow();  // its first frame drawn
        // The library takes seconds: 150,000,000 ns becomes 0.15 and is printed as 150 ms.
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        // Guards the measurement: a report over any other number of bills would time different
        // work.
        if (ctl->report().orderItem != kDayBills)
            return state.SkipWithError("the day does not hold its bills");
    }
    state.counters["bills"] = double(ctl->report().orderItem);
    world->shell->pop();
    settle(400);
}
BENCHMARK(BM_ReportOfADay)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_HistoryFirstPage(benchmark::State& state) {
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        world->shell->push(pos::Screens::OrderHistory, {});
        pos::OrderHistoryController* ctl = nullptr;
        const bool shown = spinUntil(
            [&] {
                // Looked up again on each poll, since every iteration pushes a new screen and its
                // controller is absent until that screen is built.
                ctl = world->window->findChild<pos::OrderHistoryController*>(
                    QStringLiteral("historyController"));
                // The row count matters too: a list that is idle but still empty does not count as
                // a first page.
                return ctl && ctl->ready() && !ctl->loading() && ctl->rows()->rowCount() > 0;
            },
            10000, 1);
        if (!shown) return state.SkipWithError("no first page");
        world->window->grabWindow();
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        state.PauseTiming();
        world->shell->pop();
        // Lets the old screen leave, so that the next lookup does not find its controller.
        settle(400);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HistoryFirstPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    // Qt reads this when the application object is created, so it is set first. A platform chosen
    // by the caller is kept.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    World w;
    world = &w;
    if (!w.signIn()) {
        qCritical("the manager's sign-in failed");
        return 1;
    }
    if (!w.addBills(kOlderBills, 0)) return 1;
    // The day's bills close at least a second after the older ones (the server counts seconds).
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    // Taken after the pause, so it falls in a later second than any older bill: one closed at
    // 10:00:05.2 gives a start of 10:00:06.3 or later.
    w.dayStart = QDateTime::currentDateTime();
    if (!w.addBills(kDayBills, kOlderBills)) return 1;
    // Declared after the World, so the interface is destroyed before the services it uses.
    QQmlApplicationEngine engine;
    engine.load(QUrl(QStringLiteral("qrc:/Qpos/Main.qml")));
    if (engine.rootObjects().isEmpty()) {
        qCritical("the user interface did not load");
        return 1;
    }
    w.window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    w.window->resize(1280, 800);
    // Makes the floor plan the base screen on which both benches push and pop theirs.
    w.shell->routePushAndRemoveUntil(pos::Screens::FloorPlan);
    settle(800);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
