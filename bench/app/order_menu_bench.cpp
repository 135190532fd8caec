// The order menu as a waiter feels it, over a device that keeps a 2,000-item menu (40
// categories of 50) and one category of 300 items:
//   - BM_TableTapToOrderMenu: from a tap on a free table of the floor plan to the order menu's
//     first frame, categories shown (target under 100 ms);
//   - BM_AddItemToOrder: a long press on a card (a new line) on an order of 50 lines and more,
//     including the working-copy write to the local store (target under 5 ms);
//   - BM_ScrollLargeCategory: the 300-item category scrolled from top to bottom at 40 pixels a
//     frame; each frame is drawn and timed; the counters give the slowest frame after the first
//     and the number of frames over 16 ms after the first (target: none).
//
// The client runs offline over a temporary data folder: its server and its pictures point at a
// closed port on 127.0.0.1, so every picture falls back to the empty-picture drawing at once.

#include <benchmark/benchmark.h>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

#include "app/backend/client_floor_service.h"
#include "app/backend/client_services.h"
#include "app/backend/client_session.h"
#include "app/backend/client_session_state.h"
#include "app/common/app_localizations.h"
#include "app/common/app_shell.h"
#include "app/common/singletons.h"
#include "app/ordering/order_menu_controller.h"
#include "app/ordering/ordering_services.h"
#include "app/shell/login_controller.h"
#include "app/shell/qml_modules.h"
#include "client/client.h"
#include "support/stored_shop.h"
#include "support/wait.h"

namespace {

using pos::bench::spinUntil;

void settle(int ms) {
    spinUntil([] { return false; }, ms);
}

const QString kEmail = QStringLiteral("lek@shop.th");
const QString kPassword = QStringLiteral("pw-54");
constexpr int kCategories = 40;
constexpr int kLargeCategory = 300;

struct World {
    QTemporaryDir clientDir;
    std::unique_ptr<pos::Client> client;
    std::unique_ptr<pos::ClientSession> backend;
    std::unique_ptr<pos::ClientSessionState> state;
    std::unique_ptr<pos::ClientFloorService> floor;
    std::unique_ptr<pos::AppLocalizations> loc;
    std::unique_ptr<pos::AppShell> shell;
    std::unique_ptr<pos::ClientCartService> cart;
    std::unique_ptr<pos::ClientCatalogService> catalog;
    std::unique_ptr<pos::ClientOrderSender> sender;
    std::unique_ptr<pos::PrintDesk> desk;
    std::unique_ptr<pos::ClientPrinterService> printers;
    std::unique_ptr<pos::OrderingServices> services;
    QQmlApplicationEngine* engine = nullptr;
    QQuickWindow* window = nullptr;

    World() {
        pos::ClientOptions co;
        co.dataDir = clientDir.path();
        co.config.liveApiHost = "http://127.0.0.1:9/api/v3/";
        co.config.trainingApiHost = co.config.liveApiHost;
        co.config.uploadsBase = "http://127.0.0.1:9/uploads/restorants/";
        co.config.categoryImageBase = "http://127.0.0.1:9";
        co.secrets = pos::SecretBackend::file;
        client = std::make_unique<pos::Client>(std::move(co));
        QCoro::waitFor(client->prefs().loadSecrets());
        pos::bench::fillStore(*client, {.tablesPerArea = {60},
                                        .categories = kCategories,
                                        .itemsPerCategory = 50,
                                        .largeCategoryItems = kLargeCategory,
                                        .email = kEmail,
                                        .password = kPassword});
        backend = std::make_unique<pos::ClientSession>(*client);
        state = std::make_unique<pos::ClientSessionState>(*client);
        floor = std::make_unique<pos::ClientFloorService>(*client);
        loc = std::make_unique<pos::AppLocalizations>();
        loc->load({});
        shell = std::make_unique<pos::AppShell>(loc.get());
        shell->setImmersive(false);
        cart = std::make_unique<pos::ClientCartService>(*client);
        catalog = std::make_unique<pos::ClientCatalogService>(*client);
        sender = std::make_unique<pos::ClientOrderSender>(*client);
        desk = std::make_unique<pos::PrintDesk>(client->session(), [this] { return client->nowMs(); });
        printers = std::make_unique<pos::ClientPrinterService>(*client, *desk);
        services =
            std::make_unique<pos::OrderingServices>(cart.get(), catalog.get(), sender.get(), printers.get());
        pos::AppSingletons::set(backend.get(), shell.get(), loc.get());
        pos::SessionState::set(state.get());
        pos::FloorService::set(floor.get());
        pos::OrderingServices::set(services.get());
    }
    ~World() {
        pos::OrderingServices::set(nullptr);
        pos::FloorService::set(nullptr);
        pos::AppSingletons::set(nullptr, nullptr, nullptr);
        pos::SessionState::set(nullptr);
    }

    QQuickItem* find(const QString& name) const {
        return window ? window->findChild<QQuickItem*>(name) : nullptr;
    }
    pos::OrderMenuController* menu() const {
        return window ? window->findChild<pos::OrderMenuController*>(QStringLiteral("orderMenuController"))
                      : nullptr;
    }

    // The offline sign-in a waiter makes at the start of the day; the floor plan is shown after it.
    bool signIn() {
        client->session().setApiTimeoutSeconds(0);
        pos::LoginController login;
        login.setProperty("shell", QVariant::fromValue(shell.get()));
        login.setSession(state.get());
        login.setBackend(backend.get());
        login.setProperty("email", kEmail);
        login.setProperty("password", kPassword);
        QCoro::waitFor(login.runSignIn());
        return client->session().currentUser().has_value();
    }

    // Back to the floor plan with no order open, as leaving an empty new order does.
    bool toFloorPlan() {
        if (auto* m = menu()) m->leave();
        cart->setCurrentOrder(std::nullopt);
        shell->routePushAndRemoveUntil(pos::Screens::FloorPlan);
        settle(400);  // the stack's transition and the floor plan's first load
        auto* grid = find(QStringLiteral("tableGrid"));
        return grid && grid->isVisible() && grid->property("count").toInt() > 0 && !menu();
    }
};

World* world = nullptr;

void tapAt(QQuickWindow* window, QQuickItem* item, int holdMs = 60) {
    const QPoint middle = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QTest::mouseMove(window, middle);
    QTest::mousePress(window, Qt::LeftButton, {}, middle);
    QTest::mouseRelease(window, Qt::LeftButton, {}, middle, holdMs);
}

bool menuShown() {
    auto* m = world->menu();
    if (!m || m->state() != 1) return false;
    auto* grid = world->find(QStringLiteral("categoryGrid"));
    return grid && grid->isVisible() && grid->property("count").toInt() > 0;
}

// A tap on the second table of the area (a free one: every fourth table is in use) to the
// order menu's first frame with its categories.
void BM_TableTapToOrderMenu(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        if (!world->toFloorPlan()) return state.SkipWithError("no floor plan");
        auto* grid = world->find(QStringLiteral("tableGrid"));
        QQuickItem* tile = nullptr;
        QMetaObject::invokeMethod(grid, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, tile), Q_ARG(int, 1));
        if (!tile) return state.SkipWithError("no table tile");
        state.ResumeTiming();

        QElapsedTimer t;
        t.start();
        tapAt(world->window, tile, 0);
        if (!spinUntil(menuShown, 5000)) return state.SkipWithError("the order menu did not open");
        world->window->grabWindow();  // its first frame drawn
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_TableTapToOrderMenu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// Opens the order menu on the free table at `tableIndex` and shows the category at `index`;
// the menu, or null.
pos::OrderMenuController* openCategory(int tableIndex, int index) {
    if (!world->toFloorPlan()) {
        qWarning("not back on the floor plan");
        return nullptr;
    }
    auto* grid = world->find(QStringLiteral("tableGrid"));
    QQuickItem* tile = nullptr;
    QMetaObject::invokeMethod(grid, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, tile), Q_ARG(int, tableIndex));
    if (!tile) return nullptr;
    tapAt(world->window, tile);
    if (!spinUntil(menuShown, 5000)) {
        qWarning("the order menu did not open");
        return nullptr;
    }
    pos::OrderMenuController* m = world->menu();
    m->setTapLockMs(0);
    QCoro::waitFor(m->runChooseCategory(index));
    if (!spinUntil([&] { return m->menuMode() == 1 && m->cards()->rowCount() > 0; }, 5000)) return nullptr;
    settle(200);
    return m;
}

// A long press on a card adds a new line; the order starts at 50 lines and grows by one a try.
// Adding goes back to the category cards, so the category is chosen again (untimed) before each.
void BM_AddItemToOrder(benchmark::State& state) {
    pos::OrderMenuController* m = openCategory(2, 0);
    if (!m) return state.SkipWithError("no category shown");
    const int cards = m->cards()->rowCount();
    const auto showItems = [&] {
        if (m->menuMode() != 1) QCoro::waitFor(m->runChooseCategory(0));
        return m->menuMode() == 1 && m->cards()->rowCount() == cards;
    };
    for (int i = 0; i < 50; ++i) {
        if (!showItems()) return state.SkipWithError("the category's items are not shown");
        m->tapCard(i % cards, 2);
    }
    if (!m->order() || m->order()->items.size() != 50u) return state.SkipWithError("no 50-line order");
    int n = 50;
    for (auto _ : state) {
        state.PauseTiming();
        pos::bench::runEvents();  // the views catch up between taps, as between fingers
        if (!showItems()) return state.SkipWithError("the category's items are not shown");
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        m->tapCard(n % cards, 2);  // adds the line and writes the working copy
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        ++n;
    }
    if (int(m->order()->items.size()) != n) state.SkipWithError("a tap added no line");
    state.counters["lines_at_end"] = n;
    // The working-copy write alone (the durable write of the whole order to the local store).
    QElapsedTimer w;
    w.start();
    for (int i = 0; i < 20; ++i) world->cart->saveWorkingCopy();
    state.counters["working_copy_write_ms"] = double(w.nsecsElapsed()) / 1e6 / 20;
}
BENCHMARK(BM_AddItemToOrder)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(50);

// The 300-item category scrolled through, one drawn frame per 40 pixels.
void BM_ScrollLargeCategory(benchmark::State& state) {
    pos::OrderMenuController* m = openCategory(3, kCategories);
    if (!m) return state.SkipWithError("no category shown");
    if (m->cards()->rowCount() != kLargeCategory) return state.SkipWithError("not the 300-item category");
    QPointer<QQuickItem> grid = world->find(QStringLiteral("cardGrid"));
    if (!grid) return state.SkipWithError("no card grid");
    double slowest = 0;
    int over16 = 0, frames = 0;
    for (auto _ : state) {
        grid->setProperty("contentY", 0);
        world->window->grabWindow();
        const double end = grid->property("contentHeight").toDouble() - grid->height();
        bool first = true;
        QElapsedTimer all;
        all.start();
        for (double y = 0; y <= end; y += 40) {
            // The time between two frames of a finger's scroll, in which the loop runs its timers:
            // the views incubate the cards about to come into sight.
            pos::bench::runEvents();
            QElapsedTimer t;
            t.start();
            grid->setProperty("contentY", y);
            pos::bench::runPostedEvents();  // pictures loaded, cards scrolled away deleted
            world->window->grabWindow();
            const double ms = double(t.nsecsElapsed()) / 1e6;
            if (!first) {
                slowest = std::max(slowest, ms);
                if (ms > 16.0) ++over16;
                ++frames;
            }
            first = false;
        }
        state.SetIterationTime(double(all.nsecsElapsed()) / 1e9);
    }
    state.counters["frames"] = frames;
    state.counters["slowest_frame_ms"] = slowest;
    state.counters["frames_over_16ms"] = over16;
}
BENCHMARK(BM_ScrollLargeCategory)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    World w;
    world = &w;
    QQmlApplicationEngine engine;
    engine.load(QUrl(QStringLiteral("qrc:/Qpos/Main.qml")));
    if (engine.rootObjects().isEmpty()) {
        qCritical("the user interface did not load");
        return 1;
    }
    w.engine = &engine;
    w.window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    if (!w.window || !spinUntil([&] { return w.find(QStringLiteral("signIn")) != nullptr; })) {
        qCritical("no login screen");
        return 1;
    }
    if (!w.signIn()) {
        qCritical("the offline sign-in failed");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
