// Start-up to the login screen, and offline sign-in to the floor plan of a 300-table shop.
//
// A qpos-server runs in this process with the demo shop grown to 300 tables (288 in the first
// area). One online sign-in fills the local store; every measured sign-in after it runs
// offline, from the store alone, as a waiter would after the connection dropped.

#include <QtQml/qqmlextensionplugin.h>
#include <benchmark/benchmark.h>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>

#include "app/app_localizations.h"
#include "app/app_shell.h"
#include "app/client_backend.h"
#include "app/login_controller.h"
#include "app/singletons.h"
#include "client/client.h"
#include "server/app.h"
#include "server/db.h"
#include "server/server.h"

Q_IMPORT_QML_PLUGIN(QposPlugin)

namespace {

constexpr const char* kEmail = "staff@demo.quorvel.example";
constexpr const char* kPassword = "bench-password";

bool spinUntil(const std::function<bool()>& done, int ms = 20000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

struct World {
    QTemporaryDir serverDir, clientDir;
    std::unique_ptr<pos::server::PosServer> server;
    std::unique_ptr<pos::Client> client;
    std::unique_ptr<pos::ClientBackend> backend;
    std::unique_ptr<pos::AppLocalizations> loc;
    std::unique_ptr<pos::AppShell> shell;

    World() {
        pos::server::ServerOptions o;
        o.dbPath = (serverDir.path() + QStringLiteral("/bench.sqlite")).toStdString();
        server = std::make_unique<pos::server::PosServer>(o);
        server->seedDemo(kPassword);
        {
            pos::server::WriteTxn t(server->app().db);
            for (int i = 0; i < 280; ++i)
                t->prepare(
                     "INSERT INTO shop_tables(shop_id, area_id, name, x, y, h, w, position) "
                     "VALUES(1, 1, ?, 0, 0, 120, 140, ?)")
                    .args("A" + std::to_string(i + 9), i + 8)
                    .run();
            t.commit();
        }
        const int port = server->start("127.0.0.1", 0);
        const std::string base = "http://127.0.0.1:" + std::to_string(port) + "/api/v3/";

        pos::ClientOptions co;
        co.dataDir = clientDir.path();
        co.config.liveApiHost = base;
        co.config.trainingApiHost = base;
        co.secrets = pos::SecretBackend::file;
        client = std::make_unique<pos::Client>(std::move(co));
        QCoro::waitFor(client->prefs().loadSecrets());
        backend = std::make_unique<pos::ClientBackend>(*client);
        loc = std::make_unique<pos::AppLocalizations>();
        loc->load({});
        shell = std::make_unique<pos::AppShell>(loc.get());
        shell->setImmersive(false);
        pos::AppSingletons::set(backend.get(), shell.get(), loc.get());

        // One online sign-in stores everything the offline one needs.
        if (!QCoro::waitFor(
                backend->appInit({}, QString::fromLatin1(kEmail), QString::fromLatin1(kPassword))))
            qFatal("the online sign-in failed");
        backend->removePreference(QStringLiteral("apiToken"));
        client->session().setCurrentUser(std::nullopt);
        client->session().setApiTimeoutSeconds(0);
    }
    ~World() {
        pos::AppSingletons::set(nullptr, nullptr, nullptr);
        server->stop();
    }
};

World* world = nullptr;

QQuickItem* findItem(QQmlApplicationEngine& engine, const char* name) {
    if (engine.rootObjects().isEmpty()) return nullptr;
    return engine.rootObjects().first()->findChild<QQuickItem*>(QString::fromLatin1(name));
}

// From loading the UI to the login screen on display (the splash screen's checks included).
void BM_StartupToLogin(benchmark::State& state) {
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        QQmlApplicationEngine engine;
        engine.load(QUrl(QStringLiteral("qrc:/Qpos/Main.qml")));
        if (!spinUntil([&] { return findItem(engine, "signIn") != nullptr; })) {
            state.SkipWithError("no login screen");
            return;
        }
        auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        window->grabWindow();  // one frame drawn
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        state.PauseTiming();
        engine.clearComponentCache();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartupToLogin)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// From the sign-in press (offline, from the local store) to the floor plan's 288 tiles.
void BM_OfflineSignInToFloorPlan(benchmark::State& state) {
    QQmlApplicationEngine engine;
    engine.load(QUrl(QStringLiteral("qrc:/Qpos/Main.qml")));
    if (!spinUntil([&] { return findItem(engine, "signIn") != nullptr; })) {
        state.SkipWithError("no login screen");
        return;
    }
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    for (auto _ : state) {
        pos::LoginController login;
        login.setProperty("shell", QVariant::fromValue(world->shell.get()));
        login.setBackend(world->backend.get());
        login.setProperty("email", QString::fromLatin1(kEmail));
        login.setProperty("password", QString::fromLatin1(kPassword));

        QElapsedTimer t;
        t.start();
        QCoro::waitFor(login.runSignIn());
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
        world->client->session().setCurrentUser(std::nullopt);
        world->shell->routePushAndRemoveUntil(QStringLiteral("LoginScreen"), pos::RouteBook::login);
        spinUntil([&] { return findItem(engine, "signIn") != nullptr; });
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OfflineSignInToFloorPlan)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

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
