// Start-up to the login screen, and from the sign-in press to the floor plan of a 300-table
// shop (288 tables in the area shown).
//
// The client runs over a temporary data folder and points at a closed port on 127.0.0.1, so the
// splash screen's update check fails at once, as it does offline. The sign-in is the real
// offline one: appInit checks the remembered password and loads the shop (300 tables; a menu of
// 200, 2,000 or 20,000 items) from the local store, then the floor plan reads its tables from
// the store. The menu is read on workers beside it: menu_ready_ms is when all of it is in.

#include <benchmark/benchmark.h>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>

#include "app/backend/client_floor_service.h"
#include "app/backend/client_session.h"
#include "app/backend/client_session_state.h"
#include "app/common/app_localizations.h"
#include "app/common/app_shell.h"
#include "app/common/singletons.h"
#include "app/shell/login_controller.h"
#include "app/shell/qml_modules.h"
#include "client/client.h"
#include "support/stored_shop.h"
#include "support/wait.h"

namespace {

using pos::bench::spinUntil;

const QString kEmail = QStringLiteral("lek@shop.th");
const QString kPassword = QStringLiteral("pw-54");

struct World {
    QTemporaryDir clientDir;
    std::unique_ptr<pos::Client> client;
    std::unique_ptr<pos::ClientSession> backend;
    std::unique_ptr<pos::ClientSessionState> state;
    std::unique_ptr<pos::ClientFloorService> floor;
    std::unique_ptr<pos::AppLocalizations> loc;
    std::unique_ptr<pos::AppShell> shell;

    World() {
        pos::ClientOptions co;
        co.dataDir = clientDir.path();
        co.config.liveApiHost = "http://127.0.0.1:9/api/v3/";
        co.config.trainingApiHost = co.config.liveApiHost;
        co.secrets = pos::SecretBackend::file;
        client = std::make_unique<pos::Client>(std::move(co));
        QCoro::waitFor(client->prefs().loadSecrets());
        pos::bench::fillStore(*client, {.tablesPerArea = {288, 12}, .email = kEmail, .password = kPassword});
        backend = std::make_unique<pos::ClientSession>(*client);
        state = std::make_unique<pos::ClientSessionState>(*client);
        floor = std::make_unique<pos::ClientFloorService>(*client);
        loc = std::make_unique<pos::AppLocalizations>();
        loc->load({});
        shell = std::make_unique<pos::AppShell>(loc.get());
        shell->setImmersive(false);
        pos::AppSingletons::set(backend.get(), shell.get(), loc.get());
        pos::SessionState::set(state.get());
        pos::FloorService::set(floor.get());
    }
    ~World() {
        pos::FloorService::set(nullptr);
        pos::AppSingletons::set(nullptr, nullptr, nullptr);
        pos::SessionState::set(nullptr);
    }
};

World* world = nullptr;

QQuickItem* findItem(QQmlApplicationEngine& engine, const char* name) {
    if (engine.rootObjects().isEmpty()) return nullptr;
    return engine.rootObjects().first()->findChild<QQuickItem*>(QString::fromLatin1(name));
}

// Loads the user interface and waits for the login screen; false when it does not come.
bool loadToLogin(QQmlApplicationEngine& engine) {
    engine.load(QUrl(QStringLiteral("qrc:/Qpos/Main.qml")));
    return spinUntil([&] { return findItem(engine, "signIn") != nullptr; });
}

// From loading the UI to the login screen on display (the splash screen's checks included).
void BM_StartupToLogin(benchmark::State& state) {
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        QQmlApplicationEngine engine;
        if (!loadToLogin(engine)) return state.SkipWithError("no login screen");
        auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        window->grabWindow();  // one frame drawn
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        state.PauseTiming();
        engine.clearComponentCache();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartupToLogin)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// From the sign-in press to the floor plan's 288 tiles on display.
void BM_OfflineSignInToFloorPlan(benchmark::State& state) {
    // The stored menu of this run: range(0) items over 40 categories.
    pos::bench::fillStore(*world->client, {.tablesPerArea = {288, 12},
                                           .itemsPerCategory = int(state.range(0)) / 40,
                                           .email = kEmail,
                                           .password = kPassword});
    int categoriesRead = 0;
    auto counting = QObject::connect(&world->client->session(), &pos::Session::globalCategoryItemChanged,
                                     [&] { ++categoriesRead; });
    double menuReady = 0;
    QQmlApplicationEngine engine;
    if (!loadToLogin(engine)) return state.SkipWithError("no login screen");
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    for (auto _ : state) {
        categoriesRead = 0;
        pos::LoginController login;
        login.setProperty("shell", QVariant::fromValue(world->shell.get()));
        login.setSession(world->state.get());
        login.setBackend(world->backend.get());
        login.setProperty("email", kEmail);
        login.setProperty("password", kPassword);
        world->client->session().setApiTimeoutSeconds(0);  // offline

        QElapsedTimer t;
        t.start();
        QCoro::waitFor(login.runSignIn());
        if (!world->client->session().currentUser()) {
            state.SkipWithError("the offline sign-in failed");
            return;
        }
        const bool shown = spinUntil([&] {
            auto* grid = findItem(engine, "tableGrid");
            return grid && grid->property("count").toInt() == 288;
        });
        if (!shown) {
            state.SkipWithError("no floor plan");
            return;
        }
        window->grabWindow();
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);

        state.PauseTiming();
        // The menu is read on workers meanwhile; this is when all of it is in the session.
        if (!spinUntil([&] { return categoriesRead >= 40; }, 10000, 1)) {
            state.SkipWithError("the menu was not read");
            return;
        }
        menuReady += double(t.nsecsElapsed()) / 1e6;
        world->client->session().setCurrentUser(std::nullopt);
        world->shell->routePushAndRemoveUntil(pos::Screens::Login);
        spinUntil([&] { return findItem(engine, "signIn") != nullptr; });
        state.ResumeTiming();
    }
    QObject::disconnect(counting);
    state.counters["menu_ready_ms"] = benchmark::Counter(menuReady, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_OfflineSignInToFloorPlan)
    ->ArgName("items")
    ->Arg(200)
    ->Arg(2000)
    ->Arg(20000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    World w;
    world = &w;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
