// A till signed in to a shop someone entered in the web back office, over the real screens. The
// browser test enters the shop, then runs this test with the shop's address and what it entered
// (it is disabled otherwise: it has no shop of its own to sell from):
//   QPOS_SHOP_API       the interface's base address (".../api/v3/")
//   QPOS_SHOP_EMAIL, QPOS_SHOP_PASSWORD   a cashier of that shop (who may open the cash shift)
//   QPOS_SHOP_CATEGORY  the label of a category card
//   QPOS_SHOP_SOLD_OUT  the label of an item of it marked sold out today
//   QPOS_SHOP_DISH      the label of an item of it with sets of options
//   QPOS_SHOP_CHOICES   what to choose in each of the dish's dialogs, ';' between dialogs:
//                       "1" taps the second choice, "m:0,2" ticks two and confirms
//   QPOS_SHOP_TOTAL     the price the dish must come to
//   QPOS_SHOP_PICTURES  how many menu pictures at least the category shows
//   QPOS_SHOP_SHOTS     where the pictures of the screens go
#include <gtest/gtest.h>

#include <algorithm>

#include <QDir>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "app/back_office/back_office_service.h"
#include "app/backend/client_back_office.h"
#include "app/backend/client_floor_service.h"
#include "app/backend/client_services.h"
#include "app/backend/client_session.h"
#include "app/backend/client_session_state.h"
#include "app/common/app_localizations.h"
#include "app/common/singletons.h"
#include "app/ordering/floor_service.h"
#include "app/ordering/order_menu_controller.h"
#include "app/ordering/ordering_services.h"
#include "app/shell/login_controller.h"
#include "client/client.h"
#include "client/printing/printer_dispatch.h"
#include "client/support/run.h"
#include "support/fixture.h"
#include "support/quick_items.h"
#include "support/wait.h"

namespace pos::test {
namespace {

QString env(const char* name) {
    return QString::fromUtf8(qgetenv(name));
}

TEST(ShopRoadTest, DISABLED_AShopEnteredInTheBackOfficeIsSoldAtTheTill) {
    const QString api = env("QPOS_SHOP_API");
    ASSERT_FALSE(api.isEmpty()) << "run by the browser test, which enters the shop";
    const QString shots = env("QPOS_SHOP_SHOTS");
    QDir().mkpath(shots);

    QTemporaryDir dir;
    AppLocalizations loc(QStringLiteral(QPOS_APP_SOURCE_DIR "/common/assets/lang"));
    loc.setlang(env("QPOS_SHOP_LANG").isEmpty() ? QStringLiteral("en") : env("QPOS_SHOP_LANG"));
    AppShell shell(&loc);
    ShellSpies spies(shell);
    ClientOptions o;
    o.dataDir = dir.path();
    o.config.liveApiHost = api.toStdString();
    o.config.trainingApiHost = api.toStdString();
    const std::string root = o.config.liveApiHost.substr(0, o.config.liveApiHost.find("/api/"));
    o.config.uploadsBase = root + "/uploads/restorants/";
    o.config.categoryImageBase = root;
    o.secrets = SecretBackend::file;
    Client client(std::move(o));
    client.session().setDeviceSerialNumber(QStringLiteral("shop-road-tablet"));
    ClientSession backend(client);
    ClientSessionState state(client);
    ClientFloorService floor(client);
    ClientCartService cart(client);
    ClientCatalogService catalog(client);
    ClientOrderSender sender(client);
    PrintDesk desk(
        client.session(), [&] { return client.nowMs(); }, [](const QString&, int) {});
    ClientPrinterService printers(client, desk);
    ClientBackOffice backOfficeService(client, desk);
    BackOffice backOffice(&backOfficeService, &state);

    LoginController login;
    login.setProperty("shell", QVariant::fromValue(&shell));
    login.setSession(&state);
    login.setBackend(&backend);
    login.setProperty("email", env("QPOS_SHOP_EMAIL"));
    login.setProperty("password", env("QPOS_SHOP_PASSWORD"));
    const qsizetype routed = spies.routes.size();
    // A shop that sells only with an open cash shift asks for one after the sign-in instead.
    QSignalSpy shiftAsked(&login, &LoginController::cashShiftRequired);
    run(login.runSignIn());
    ASSERT_TRUE(spies.routes.size() > routed || shiftAsked.count() > 0)
        << "the waiter could not sign in: " << spies.lastMessage().toStdString();
    client.session().setShowSpicy(false);
    shell.setImmersive(false);

    AppSingletons::set(&backend, &shell, &loc);
    SessionState::set(&state);
    FloorService::set(&floor);
    OrderingServices services(&cart, &catalog, &sender, &printers);
    OrderingServices::set(&services);
    BackOffice::set(&backOffice);  // the cash shift the shop asks for
    struct Restore {
        ~Restore() {
            BackOffice::set(nullptr);
            AppSingletons::set(nullptr, nullptr, nullptr);
            SessionState::set(nullptr);
            FloorService::set(nullptr);
            OrderingServices::set(nullptr);
        }
    } restore;

    QQmlApplicationEngine engine;
    const qsizetype before = spies.routes.size();
    engine.load(QUrl(QStringLiteral("qrc:/Qpos/Main.qml")));
    ASSERT_EQ(engine.rootObjects().size(), 1);
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    ASSERT_TRUE(window);
    window->resize(1280, 800);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    spinUntil([&] { return spies.routes.size() > before; }, 15000);
    shell.routePushAndRemoveUntil(Screens::FloorPlan);
    spinUntil([] { return false; }, 1500);
    QPointer<QQuickItem> grid;
    ASSERT_TRUE(spinUntil(
        [&] {
            grid = visibleNamed(window->contentItem(), QStringLiteral("tableGrid"));
            return grid && grid->property("count").toInt() > 0;
        },
        10000))
        << "the entered floor has no tables on the till";
    window->grabWindow().save(shots + QStringLiteral("/client-floor.png"));
    // The shop sells only with an open cash shift: the till asks for the drawer's cash first.
    if (spinUntil(
            [&] { return visibleNamed(window->contentItem(), QStringLiteral("shiftAmount")) != nullptr; },
            3000)) {
        visibleNamed(window->contentItem(), QStringLiteral("shiftAmount"))
            ->setProperty("text", QStringLiteral("500"));
        ASSERT_TRUE(tapNamed(window, QStringLiteral("shiftSave")));
        const bool opened = spinUntil(
            [&] { return visibleNamed(window->contentItem(), QStringLiteral("shiftAmount")) == nullptr; },
            10000);
        window->grabWindow().save(shots + QStringLiteral("/client-cash-shift.png"));
        ASSERT_TRUE(opened) << "the cash shift did not open";
        // The floor plan loads again behind it, and its grid with it.
        spinUntil([] { return false; }, 1500);
        ASSERT_TRUE(spinUntil(
            [&] {
                grid = visibleNamed(window->contentItem(), QStringLiteral("tableGrid"));
                return grid && grid->property("count").toInt() > 0;
            },
            10000));
    }
    QQuickItem* tile = nullptr;
    ASSERT_TRUE(QMetaObject::invokeMethod(grid.data(), "itemAtIndex", Q_RETURN_ARG(QQuickItem*, tile),
                                          Q_ARG(int, 0)));
    ASSERT_TRUE(tile);
    const QPoint middle = tile->mapToScene(QPointF(tile->width() / 2, tile->height() / 2)).toPoint();
    QTest::mousePress(window, Qt::LeftButton, {}, middle);
    QTest::mouseRelease(window, Qt::LeftButton, {}, middle, 60);
    OrderMenuController* menu = nullptr;
    ASSERT_TRUE(spinUntil(
        [&] {
            menu = window->findChild<OrderMenuController*>(QStringLiteral("orderMenuController"));
            return menu && menu->state() == 1;
        },
        10000));

    // The entered category with its pictures, the sold-out card among them.
    // A tap while the menu is still settling can be lost: tap until the category opens.
    bool opened = false;
    for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
        spinUntil([] { return false; }, 800);
        ASSERT_TRUE(tapNamed(window, QStringLiteral("card_") + env("QPOS_SHOP_CATEGORY")));
        opened = spinUntil([&] { return menu->menuMode() != 0; }, 3000);
    }
    ASSERT_TRUE(opened) << "the category did not open";
    const int wanted = env("QPOS_SHOP_PICTURES").toInt();
    std::vector<QQuickItem*> shown;
    const bool loaded = spinUntil(
        [&] {
            shown.clear();
            networkPictures(window->contentItem(), shown);
            return int(shown.size()) >= wanted && std::all_of(shown.begin(), shown.end(), [](QQuickItem* p) {
                       return p->property("status").toInt() == 1;
                   });
        },
        15000);
    window->grabWindow().save(shots + QStringLiteral("/client-menu.png"));
    ASSERT_TRUE(loaded) << shown.size() << " pictures shown, " << wanted << " wanted";
    for (QQuickItem* p : shown)
        EXPECT_TRUE(p->property("source").toString().startsWith(QString::fromStdString(root)))
            << p->property("source").toString().toStdString();
    spinUntil([] { return false; }, 500);
    window->grabWindow().save(shots + QStringLiteral("/client-menu.png"));

    // The sold-out item cannot be added.
    ASSERT_TRUE(tapNamed(window, QStringLiteral("card_") + env("QPOS_SHOP_SOLD_OUT")));
    spinUntil([] { return false; }, 500);
    ASSERT_TRUE(menu->order());
    EXPECT_TRUE(menu->order()->items.empty()) << "a sold-out item was added";

    // The dish with its sets of options, chosen through its dialogs.
    ASSERT_TRUE(tapNamed(window, QStringLiteral("card_") + env("QPOS_SHOP_DISH")));
    int shot = 0;
    for (const QString& step : env("QPOS_SHOP_CHOICES").split(QLatin1Char(';'))) {
        const bool multi = step.startsWith(QStringLiteral("m:"));
        spinUntil([] { return false; }, 400);
        window->grabWindow().save(shots + QStringLiteral("/client-options-%1.png").arg(++shot));
        for (const QString& choice : step.mid(multi ? 2 : 0).split(QLatin1Char(','), Qt::SkipEmptyParts))
            ASSERT_TRUE(tapNamed(window, QStringLiteral("choice_") + choice)) << step.toStdString();
        if (multi) {
            ASSERT_TRUE(tapNamed(window, QStringLiteral("choiceConfirm")));
        }
    }
    ASSERT_TRUE(spinUntil([&] { return menu->order() && menu->order()->items.size() == 1u; }, 5000));
    const CartItem line = menu->order()->items.front();
    EXPECT_EQ(QString::fromStdString(line.name), env("QPOS_SHOP_DISH"));
    EXPECT_DOUBLE_EQ(line.getTotalPrice(), env("QPOS_SHOP_TOTAL").toDouble()) << line.getOptionName();
    spinUntil([] { return false; }, 500);
    window->grabWindow().save(shots + QStringLiteral("/client-order.png"));
    // What the till shows as the line's options, for the browser test's report.
    std::printf("till line: %s %s = %.2f\n", line.name.c_str(), line.getOptionName().c_str(),
                line.getTotalPrice());
    menu->stop();
}

}  // namespace
}  // namespace pos::test
