// Start-up to the login screen, and from the sign-in press to the floor plan of a 300-table
// shop (288 tables in the area shown).
//
// The client runs over a temporary data folder and points at a closed port on 127.0.0.1, so the
// splash screen's update check fails at once, as it does offline. The sign-in's appInit is
// replaced by one that fills the session as an offline appInit does (user, shop, areas and
// tables), so the figure is the user interface's own share; appInit from the local store has
// its own benchmark in the client library.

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

Q_IMPORT_QML_PLUGIN(QposPlugin)

namespace {

bool spinUntil(const std::function<bool()>& done, int ms = 20000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// The client's backend, with a sign-in that loads the 300-table shop into the session.
class BenchBackend : public pos::ClientBackend {
public:
    using ClientBackend::ClientBackend;
    pos::Client* client = nullptr;

    QCoro::Task<bool> appInit(QString, QString, QString) override {
        pos::Session& s = client->session();
        pos::User u;
        u.id = 4;
        u.shopId = 1;
        u.name = "Lek";
        u.role = "staff";
        u.level = pos::kStaff;
        s.setCurrentUser(u);
        pos::Shop shop;
        shop.id = 1;
        shop.name = "Baan Thai";
        s.setCurrentShop(shop);
        s.setGlobalAreas({pos::Area{1, "Indoor"}, pos::Area{2, "Garden"}});
        std::vector<pos::ShopTable> indoor, garden;
        for (int i = 0; i < 300; ++i) {
            pos::ShopTable t;
            t.id = 1000 + i;
            t.areaId = i < 288 ? 1 : 2;
            t.name = (i < 288 ? "A" : "G") + std::to_string(i + 1);
            t.status = i % 4 == 0 ? 1 : 0;
            t.comment = i % 7 == 0 ? "VIP" : "";
            (i < 288 ? indoor : garden).push_back(t);
        }
        s.setTables(1, indoor);
        s.setTables(2, garden);
        co_return true;
    }
};

struct World {
    QTemporaryDir clientDir;
    std::unique_ptr<pos::Client> client;
    std::unique_ptr<BenchBackend> backend;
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
        backend = std::make_unique<BenchBackend>(*client);
        backend->client = client.get();
        loc = std::make_unique<pos::AppLocalizations>();
        loc->load({});
        shell = std::make_unique<pos::AppShell>(loc.get());
        shell->setImmersive(false);
        pos::AppSingletons::set(backend.get(), shell.get(), loc.get());
    }
    ~World() { pos::AppSingletons::set(nullptr, nullptr, nullptr); }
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

// From the sign-in press to the floor plan's 288 tiles on display.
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
        login.setProperty("email", QStringLiteral("staff@demo.quorvel.example"));
        login.setProperty("password", QStringLiteral("offline"));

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
