// The payment road through the real screens on the offscreen platform, against qpos-server and
// the virtual printer: a tap on the table's tile, the order menu's "check bill", the cash method chosen in
// its sheet, an amount typed on the keypad, "mark as paid", and back at the floor plan. The server holds the
// closed bill with its change; the receipt job holds the totals.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include "app/backend/client_floor_service.h"
#include "app/backend/client_payment_service.h"
#include "app/backend/client_services.h"
#include "app/backend/client_session.h"
#include "app/backend/client_session_state.h"
#include "app/common/app_localizations.h"
#include "app/common/singletons.h"
#include "app/ordering/order_menu_controller.h"
#include "app/ordering/ordering_services.h"
#include "app/payment/payment_controller.h"
#include "app/shell/login_controller.h"
#include "client/client.h"
#include "client/order_api.h"
#include "client/printing/printer_dispatch.h"
#include "client/support/pos_server.h"
#include "client/support/run.h"
#include "core/format.h"
#include "support/fixture.h"
#include "support/virtual_printer.h"
#include "support/wait.h"

namespace pos::test {
namespace {

QQuickItem* visibleNamed(QQuickItem* root, const QString& name) {
    if (!root || !root->isVisible()) return nullptr;
    if (root->objectName() == name) return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = visibleNamed(child, name)) return found;
    return nullptr;
}

// A press and, a moment later, a release in the middle of the visible enabled item `name`.
bool press(QQuickWindow* window, const QString& name) {
    QQuickItem* item = nullptr;
    if (!spinUntil([&] { return (item = visibleNamed(window->contentItem(), name)) && item->isEnabled(); },
                   10000))
        return false;
    spinUntil([] { return false; }, 250);  // a popup finishes opening
    item = visibleNamed(window->contentItem(), name);
    if (!item) return false;
    const QPoint middle = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QTest::mouseMove(window, middle);
    QTest::mousePress(window, Qt::LeftButton, {}, middle);
    QTest::mouseRelease(window, Qt::LeftButton, {}, middle, 60);
    return true;
}

TEST(PaymentUiRoadTest, CheckBillToACashPaymentWithChangeAndBackToTheFloorPlan) {
    if (!PosServer::available()) GTEST_SKIP() << "qpos-server is not built";
    PosServer server;
    ASSERT_TRUE(server.start());
    VirtualPrinter printer;
    const int port = printer.port();
    ASSERT_GT(port, 0);

    QTemporaryDir dir;
    AppLocalizations loc(QStringLiteral(QPOS_APP_SOURCE_DIR "/common/assets/lang"));
    loc.setlang(QStringLiteral("en"));
    AppShell shell(&loc);
    shell.setImmersive(false);
    ShellSpies spies(shell);
    ClientOptions o;
    o.dataDir = dir.path();
    o.config.liveApiHost = server.apiBase();
    o.config.trainingApiHost = server.apiBase();
    o.secrets = SecretBackend::file;
    Client client(std::move(o));
    client.session().setDeviceSerialNumber(QStringLiteral("till-ui"));
    ClientSession backend(client);
    ClientSessionState state(client);
    ClientFloorService floor(client);
    ClientCartService cart(client);
    ClientCatalogService catalog(client);
    ClientOrderSender sender(client);
    PrintDesk desk(client.session(), [&client] { return client.nowMs(); });
    ClientPrinterService printers(client, desk);
    ClientPaymentService payment(client, desk);
    {
        LoginController login;
        login.setProperty("shell", QVariant::fromValue(&shell));
        login.setSession(&state);
        login.setBackend(&backend);
        login.setProperty("email", QStringLiteral("cashier@demo.quorvel.example"));
        login.setProperty("password", QString::fromLatin1(PosServer::kPassword));
        run(login.runSignIn());
    }
    ASSERT_TRUE(client.session().currentUser().has_value());
    PosPrinter till;
    till.name = "Till";
    till.ip = "127.0.0.1";
    till.port = port;
    till.printReceipt = true;
    till.connect = true;
    till.status = 1;
    // Saved as well as set: the screens read the device's saved printers again.
    setSessionPrinters(client.session(), {till});
    saveToPref(client.prefs(), {till});

    // A bill of two dishes saved on the server for the first table.
    Session& s = client.session();
    const Area area = s.globalAreas().at(0);
    const ShopTable table = s.globaltables().at(area.id).at(0);
    Order order = Order::init(client.store().nextLocalOrderId(), table, area.name);
    int added = 0;
    for (const auto& [cat, items] : s.globalCategoryItem())
        for (const auto& item : items)
            if (item.productType != 1 && item.price > 0 && added < 2) {
                order.items.push_back(CartItem::fromCatItem(item, "", QDateTime::currentMSecsSinceEpoch()));
                ++added;
            }
    order.updateTotal(s.currentShop()->setting);
    const Order bill = run(upsertOrders(client, order));
    ASSERT_GT(bill.id, 0);
    const double total = bill.pricing.total;
    ASSERT_LT(total, 1000);

    AppSingletons::set(&backend, &shell, &loc);
    SessionState::set(&state);
    FloorService::set(&floor);
    OrderingServices services(&cart, &catalog, &sender, &printers);
    OrderingServices::set(&services);
    PaymentServices paymentServices(&payment);
    PaymentServices::set(&paymentServices);
    struct Restore {
        ~Restore() {
            AppSingletons::set(nullptr, nullptr, nullptr);
            SessionState::set(nullptr);
            FloorService::set(nullptr);
            OrderingServices::set(nullptr);
            PaymentServices::set(nullptr);
        }
    } restore;

    QQmlApplicationEngine engine;
    engine.load(QUrl(QStringLiteral("qrc:/Qpos/Main.qml")));
    ASSERT_EQ(engine.rootObjects().size(), 1);
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    spinUntil([] { return false; }, 1500);  // the splash screen goes on by itself
    shell.routePushAndRemoveUntil(Screens::FloorPlan);
    // The table's tile, once the screen the splash opened has left and the floor plan's first
    // load has reset its grid (the tile is looked up after that, never held across it).
    spinUntil([] { return false; }, 1500);
    QPointer<QQuickItem> grid;
    ASSERT_TRUE(spinUntil(
        [&] {
            grid = visibleNamed(window->contentItem(), QStringLiteral("tableGrid"));
            return grid && grid->property("count").toInt() > 0;
        },
        10000));
    QQuickItem* tile = nullptr;
    ASSERT_TRUE(QMetaObject::invokeMethod(grid.data(), "itemAtIndex", Q_RETURN_ARG(QQuickItem*, tile),
                                          Q_ARG(int, 0)));
    ASSERT_TRUE(tile);
    const QPoint middle = tile->mapToScene(QPointF(tile->width() / 2, tile->height() / 2)).toPoint();
    QTest::mouseMove(window, middle);
    QTest::mousePress(window, Qt::LeftButton, {}, middle);
    QTest::mouseRelease(window, Qt::LeftButton, {}, middle, 60);
    // The table's one bill opens in the order menu.
    ASSERT_TRUE(spinUntil(
        [&] {
            auto* menu = window->findChild<OrderMenuController*>(QStringLiteral("orderMenuController"));
            return menu && menu->state() == 1 && menu->order() && menu->order()->id == bill.id;
        },
        10000));

    ASSERT_TRUE(press(window, QStringLiteral("checkBillButton")));
    PaymentController* pay = nullptr;
    ASSERT_TRUE(spinUntil(
        [&] {
            pay = window->findChild<PaymentController*>(QStringLiteral("paymentController"));
            return pay && pay->state() == 1;
        },
        10000));
    // The cash method from its sheet, then 1000 typed.
    ASSERT_TRUE(press(window, QStringLiteral("methodSelector")));
    ASSERT_TRUE(press(window, QStringLiteral("choice_0")));
    ASSERT_TRUE(spinUntil([&] { return pay->methodChosen(); }, 5000));
    ASSERT_EQ(pay->selected().method, "Cash");
    ASSERT_TRUE(press(window, QStringLiteral("clearReceived")));
    for (const char* key : {"key_1", "key_0", "key_0", "key_0"})
        ASSERT_TRUE(press(window, QString::fromLatin1(key)));
    ASSERT_TRUE(spinUntil([&] { return pay->received() == QStringLiteral("1000"); }, 5000))
        << pay->received().toStdString();
    const qsizetype routes = spies.routes.size();
    ASSERT_TRUE(press(window, QStringLiteral("markAsPaid")));
    ASSERT_TRUE(spinUntil([&] { return spies.routes.size() > routes; }, 10000));
    EXPECT_EQ(spies.lastRoute(), QStringLiteral("FloorPlanScreen"));
    ASSERT_TRUE(
        spinUntil([&] { return visibleNamed(window->contentItem(), QStringLiteral("tableGrid")); }, 10000));

    const Order onServer = run(fetchOrder(client, bill.id));
    EXPECT_EQ(onServer.status, "close");
    ASSERT_EQ(onServer.payment.size(), 1u);
    EXPECT_EQ(onServer.payment[0].method, "Cash");
    EXPECT_DOUBLE_EQ(onServer.payment[0].recvAmount, 1000);
    EXPECT_DOUBLE_EQ(onServer.change, total - 1000);

    // Two copies (both switches start on), each the abbreviated tax invoice with the totals.
    ASSERT_TRUE(spinUntil([&] { return printer.jobs() >= 2; }, 10000));
    const QString receipt = printer.text(1);
    EXPECT_TRUE(receipt.contains(QStringLiteral("Tax Invoice (ABB)"))) << receipt.toStdString();
    EXPECT_TRUE(receipt.contains(QString::fromStdString(numberFormat2Digit(total)))) << receipt.toStdString();
    EXPECT_TRUE(receipt.contains(QStringLiteral("1,000.00"))) << receipt.toStdString();
    EXPECT_TRUE(receipt.contains(QString::fromStdString(numberFormat2Digit(1000 - total))))
        << receipt.toStdString();
}

}  // namespace
}  // namespace pos::test
