// The order menu against a real qpos-server with the demo shop and the virtual printer
// (qpos-tool vprinter) saved as this device's kitchen printer. Through the view model: the
// server keeps the order, each ticket job holds exactly the lines changed since the last save,
// and a save with nothing changed prints nothing. Through the real screens on the offscreen
// platform: a table tap on the floor plan, dishes and a drink added with mouse clicks, saved,
// the bill moved to another table and a sent dish taken off with a reason; a second device's
// kitchen display follows each step and drops the bill once a cashier signed in on the till
// closed it on the payment screen.
#include <gtest/gtest.h>

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "app/backend/client_floor_service.h"
#include "app/backend/client_kitchen_service.h"
#include "app/backend/client_payment_service.h"
#include "app/backend/client_services.h"
#include "app/backend/client_session.h"
#include "app/backend/client_session_state.h"
#include "app/common/app_localizations.h"
#include "app/common/singletons.h"
#include "app/kitchen/kitchen_controller.h"
#include "app/ordering/order_menu_controller.h"
#include "app/ordering/ordering_services.h"
#include "app/payment/payment_controller.h"
#include "app/payment/payment_services.h"
#include "app/shell/login_controller.h"
#include "client/client.h"
#include "client/connectivity.h"
#include "client/order_api.h"
#include "client/printing/printer_dispatch.h"
#include "client/support/pos_server.h"
#include "client/support/run.h"
#include "support/fixture.h"
#include "support/virtual_printer.h"
#include "support/wait.h"

namespace pos::test {
namespace {

// One signed-in waiter's device with the order menu over the real client services.
struct Waiter {
    Waiter(const std::string& apiBase, int printerPort)
        : printerPort(printerPort),
          loc(QStringLiteral(QPOS_APP_SOURCE_DIR "/common/assets/lang")),
          shell(&loc),
          spies(shell) {
        loc.setlang(QStringLiteral("en"));
        ClientOptions o;
        o.dataDir = dir.path();
        o.config.liveApiHost = apiBase;
        o.config.trainingApiHost = apiBase;
        // The pictures come from the same server, as in the demo.
        const std::string root = apiBase.substr(0, apiBase.find("/api/"));
        o.config.uploadsBase = root + "/uploads/restorants/";
        o.config.categoryImageBase = root;
        o.secrets = SecretBackend::file;
        client = std::make_unique<Client>(std::move(o));
        client->session().setDeviceSerialNumber(QStringLiteral("order-tablet"));
        backend = std::make_unique<ClientSession>(*client);
        state = std::make_unique<ClientSessionState>(*client);
        floor = std::make_unique<ClientFloorService>(*client);
        cart = std::make_unique<ClientCartService>(*client);
        catalog = std::make_unique<ClientCatalogService>(*client);
        sender = std::make_unique<ClientOrderSender>(*client);
        desk = std::make_unique<PrintDesk>(
            client->session(), [this] { return client->nowMs(); },
            [this](const QString& text, int) { printerErrors << text; });
        printers = std::make_unique<ClientPrinterService>(*client, *desk);
    }

    bool signIn(const QString& email = QStringLiteral("staff@demo.quorvel.example")) {
        LoginController login;
        login.setProperty("shell", QVariant::fromValue(&shell));
        login.setSession(state.get());
        login.setBackend(backend.get());
        login.setProperty("email", email);
        login.setProperty("password", QString::fromLatin1(PosServer::kPassword));
        const qsizetype before = spies.routes.size();
        run(login.runSignIn());
        if (spies.routes.size() == before) return false;
        // The virtual printer saved on the device as its kitchen printer (after the sign-in,
        // which reads the saved printers).
        PosPrinter kitchen;
        kitchen.name = "Kitchen";
        kitchen.ip = "127.0.0.1";
        kitchen.port = printerPort;
        kitchen.printTicket = true;
        kitchen.connect = true;
        kitchen.status = 1;
        setSessionPrinters(client->session(), {kitchen});
        saveToPref(client->prefs(), {kitchen});
        return true;
    }

    // Opens the order menu on a new order of the first table of the first area.
    void openNewOrder(const std::string& tableComment = {}) {
        Session& s = client->session();
        const Area area = s.globalAreas().at(0);
        ShopTable table = s.globaltables().at(area.id).at(0);
        table.comment = tableComment;
        cart->setCurrentOrder(Order::init(client->store().nextLocalOrderId(), table, area.name));
        menu.setProperty("backend", QVariant::fromValue<Backend*>(backend.get()));
        menu.setProperty("session", QVariant::fromValue<SessionState*>(state.get()));
        menu.setProperty("shell", QVariant::fromValue(&shell));
        menu.setProperty("cart", QVariant::fromValue<CartService*>(cart.get()));
        menu.setProperty("catalog", QVariant::fromValue<CatalogService*>(catalog.get()));
        menu.setProperty("sender", QVariant::fromValue<OrderSender*>(sender.get()));
        menu.setProperty("printers", QVariant::fromValue<PrinterService*>(printers.get()));
        menu.setTapLockMs(0);
        run(menu.open());
    }

    // Taps the card of `item` in the category whose name holds `category`; false when not shown.
    bool tap(const QString& category, const QString& item) {
        menu.showCategories();
        const RowModel& categories = menu.cardRows();
        for (int r = 0; r < categories.rowCount(); ++r)
            if (categories.rows()[r].value(QStringLiteral("label")).toString().contains(category)) {
                run(menu.runChooseCategory(r));
                // The items have a model of their own.
                const RowModel& items = menu.cardRows();
                for (int i = 0; i < items.rowCount(); ++i)
                    if (items.rows()[i].value(QStringLiteral("label")).toString() == item) {
                        menu.tapCard(i, 1);
                        return true;
                    }
                return false;
            }
        return false;
    }

    int printerPort;
    QTemporaryDir dir;
    std::unique_ptr<Client> client;
    std::unique_ptr<ClientSession> backend;
    std::unique_ptr<ClientSessionState> state;
    std::unique_ptr<ClientFloorService> floor;
    std::unique_ptr<ClientCartService> cart;
    std::unique_ptr<ClientCatalogService> catalog;
    std::unique_ptr<ClientOrderSender> sender;
    std::unique_ptr<PrintDesk> desk;
    std::unique_ptr<ClientPrinterService> printers;
    AppLocalizations loc;
    AppShell shell;
    ShellSpies spies;
    OrderMenuController menu;
    QStringList printerErrors;
};

// The ticket lines of a job's text that name one of `names` (with their quantities).
QStringList ticketLines(const QString& text, const QStringList& names) {
    QStringList out;
    for (const QString& line : text.split(QLatin1Char('\n')))
        for (const QString& name : names)
            if (line.contains(name)) out << line.simplified();
    return out;
}

const QString kDish = QStringLiteral("ผัดผักบุ้งไฟแดง");  // product type 0, no options
const QString kDrink = QStringLiteral("น้ำมะพร้าว");    // product type 1, no options

TEST(OrderSaveRoadTest, TicketsHoldOnlyTheLinesChangedSinceTheLastSave) {
    if (!PosServer::available()) GTEST_SKIP() << "qpos-server is not built";
    struct Case {
        bool everyLine;  // printOrderTicket
        QStringList first, afterMore;
    };
    // Ticket lines read "<n>. <name> <qty>".
    const Case cases[] = {
        {true,
         {QStringLiteral("1. ") + kDish + QStringLiteral(" 1"),
          QStringLiteral("2. ") + kDrink + QStringLiteral(" 1")},
         {QStringLiteral("1. ") + kDish + QStringLiteral(" 1")}},
        // Without the setting only product type 1 lines go on the ticket: the dish never does.
        {false, {QStringLiteral("1. ") + kDrink + QStringLiteral(" 1")}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.everyLine ? "every line" : "type 1 lines only");
        PosServer server;
        ASSERT_TRUE(server.start());
        VirtualPrinter printer;
        const int port = printer.port();
        ASSERT_GT(port, 0);
        Waiter w(server.apiBase(), port);
        ASSERT_TRUE(w.signIn());
        w.client->session().setPrintOrderTicket(c.everyLine);
        w.openNewOrder();
        ASSERT_EQ(w.menu.state(), 1);
        QSignalSpy dialogs(&w.menu, &OrderMenuController::dialogRequested);  // none is expected

        ASSERT_TRUE(w.tap(QStringLiteral("Stir-fries"), kDish));
        ASSERT_TRUE(w.tap(QStringLiteral("Drinks"), kDrink));
        ASSERT_EQ(w.menu.order()->items.size(), 2u);
        ASSERT_TRUE(w.menu.canSave());
        run(w.menu.runSave());
        EXPECT_EQ(w.spies.lastMessage(), w.loc.translate(QStringLiteral("success")) + QStringLiteral(" !"));

        // The server holds the order with both lines.
        const std::int64_t id = w.menu.order()->id;
        ASSERT_GT(id, 0);
        Order onServer = run(fetchOrder(*w.client, id));
        ASSERT_EQ(onServer.items.size(), 2u);
        EXPECT_EQ(QString::fromStdString(onServer.items[0].name), kDish);
        EXPECT_EQ(QString::fromStdString(onServer.items[1].name), kDrink);
        for (const CartItem& line : onServer.items) EXPECT_EQ(line.qty, 1);

        ASSERT_TRUE(spinUntil([&] { return printer.jobs() >= 1; }, 10000));
        const QString firstText = printer.text(1);
        EXPECT_EQ(ticketLines(firstText, {kDish, kDrink}), c.first) << firstText.toStdString();

        // Saved again with nothing changed: the upload happens, nothing is printed.
        run(w.menu.runSave());
        QTest::qWait(800);
        EXPECT_EQ(printer.jobs(), 1);

        // One more of the dish: only that change is printed (when dishes are printed at all).
        w.menu.cartStep(0, true);
        run(w.menu.runSave());
        onServer = run(fetchOrder(*w.client, id));
        ASSERT_EQ(onServer.items.size(), 2u);
        EXPECT_EQ(onServer.items[0].qty, 2);
        EXPECT_EQ(onServer.items[1].qty, 1);
        if (c.afterMore.isEmpty()) {
            QTest::qWait(800);
            EXPECT_EQ(printer.jobs(), 1);
        } else {
            ASSERT_TRUE(spinUntil([&] { return printer.jobs() >= 2; }, 10000));
            const QString text = printer.text(2);
            EXPECT_EQ(ticketLines(text, {kDish, kDrink}), c.afterMore) << text.toStdString();
        }
        EXPECT_TRUE(w.printerErrors.isEmpty()) << w.printerErrors.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(dialogs.count(), 0);
        w.menu.stop();
    }
}

// The demo shop as a waiter meets it on a new device: the hot dish is printed with the dessert
// of the cold counter (type 1), as a kitchen without a display needs. The "Waiter" row names the waiter
// chosen for the table, else who sent it.
TEST(OrderSaveRoadTest, ADemoCounterDishIsPrintedWithTheWaitersName) {
    if (!PosServer::available()) GTEST_SKIP() << "qpos-server is not built";
    const QString dessert = QStringLiteral("ข้าวเหนียวมะม่วง");
    struct Case {
        const char* what;
        std::string tableComment;
        QString waiter;
    };
    const Case cases[] = {
        {"nobody chosen", "", QStringLiteral("Lek (waiter)")},
        {"the comment cleared", " ", QStringLiteral("Lek (waiter)")},
        {"a waiter chosen for the table", "Nok (cashier)", QStringLiteral("Nok (cashier)")},
    };
    PosServer server;
    ASSERT_TRUE(server.start());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VirtualPrinter printer;
        const int port = printer.port();
        ASSERT_GT(port, 0);
        Waiter w(server.apiBase(), port);
        ASSERT_TRUE(w.signIn());
        ASSERT_TRUE(w.client->session().printOrderTicket());
        w.openNewOrder(c.tableComment);
        ASSERT_EQ(w.menu.state(), 1);
        QSignalSpy dialogs(&w.menu, &OrderMenuController::dialogRequested);

        ASSERT_TRUE(w.tap(QStringLiteral("Desserts"), dessert));
        ASSERT_TRUE(w.tap(QStringLiteral("Stir-fries"), kDish));
        ASSERT_EQ(w.menu.order()->items.size(), 2u);
        run(w.menu.runSave());
        EXPECT_EQ(w.spies.lastMessage(), w.loc.translate(QStringLiteral("success")) + QStringLiteral(" !"));

        ASSERT_TRUE(spinUntil([&] { return printer.jobs() >= 1; }, 10000));
        const QString text = printer.text(1);
        EXPECT_EQ(ticketLines(text, {dessert, kDish}),
                  (QStringList{QStringLiteral("1. ") + dessert + QStringLiteral(" 1"),
                               QStringLiteral("2. ") + kDish + QStringLiteral(" 1")}))
            << text.toStdString();
        const QStringList waiterRows = ticketLines(text, {QStringLiteral("Waiter")});
        ASSERT_EQ(waiterRows.size(), 1) << text.toStdString();
        EXPECT_EQ(waiterRows[0], QStringLiteral("Waiter ") + c.waiter) << text.toStdString();
        EXPECT_TRUE(w.printerErrors.isEmpty()) << w.printerErrors.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(dialogs.count(), 0);
        w.menu.stop();
    }
}

// The visible item named `name` under `root` (popups live in the window's overlay).
QQuickItem* findVisible(QQuickItem* root, const QString& name) {
    if (!root || !root->isVisible()) return nullptr;
    if (root->objectName() == name) return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = findVisible(child, name)) return found;
    return nullptr;
}

// Lines of an order as "<name> x<qty>", in order.
QStringList linesOf(const Order& o) {
    QStringList out;
    for (const CartItem& line : o.items)
        out << QString::fromStdString(line.name) + QStringLiteral(" x") + QString::number(line.qty);
    return out;
}

// A save while the server is down keeps the edits on the device (in memory, in the working copy
// and in the queue); once the server is back on the same address and database the queue takes
// the order up, and a later save changes that order instead of making a second one.
TEST(OrderSaveRoadTest, ASaveDuringAnOutageIsKeptAndUploadedWhenTheServerReturns) {
    if (!PosServer::available()) GTEST_SKIP() << "qpos-server is not built";
    struct Case {
        const char* what;
        bool waitUntilOffline;  // the connection tick noticed the outage before the save
    };
    const Case cases[] = {{"the outage noticed first", true}, {"the server gone unnoticed", false}};
    constexpr int kTickMs = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PosServer server;
        ASSERT_TRUE(server.start());
        VirtualPrinter printer;
        ASSERT_GT(printer.port(), 0);
        Waiter w(server.apiBase(), printer.port());
        ASSERT_TRUE(w.signIn());
        w.openNewOrder();
        ASSERT_EQ(w.menu.state(), 1);
        const ShopTable table = w.cart->currentOrder()->table;
        ASSERT_TRUE(w.tap(QStringLiteral("Stir-fries"), kDish));
        ASSERT_TRUE(w.tap(QStringLiteral("Drinks"), kDrink));
        const QStringList edited{kDish + QStringLiteral(" x1"), kDrink + QStringLiteral(" x1")};
        // The device's connection tick: it notices the outage and uploads the queue afterwards.
        ConnectivityTick tick(*w.client, kTickMs);
        tick.start();

        server.stop();
        if (c.waitUntilOffline) {
            ASSERT_TRUE(spinUntil([&] { return !w.client->session().online(); }, 10 * kTickMs));
        }
        run(w.menu.runSave());
        // Said as it is: kept on this device, not the success of an upload.
        EXPECT_EQ(w.spies.lastMessage(), w.loc.translate(QStringLiteral("order_saved_waiting")));
        // Kept in memory, in the working copy and in the queue.
        ASSERT_TRUE(w.menu.order());
        EXPECT_EQ(linesOf(*w.menu.order()), edited);
        bool inWorkingCopy = false;
        for (const auto& [id, doc] :
             w.client->store().docs().loadAllFromCollection(LocalStore::unSaveOrders(table.id)))
            inWorkingCopy |= linesOf(Order::fromJson(doc)) == edited;
        EXPECT_TRUE(inWorkingCopy);
        EXPECT_EQ(w.client->store().queueSize(), 1);
        // The kitchen's printer is on the local network: the ticket is printed all the same.
        EXPECT_TRUE(spinUntil([&] { return printer.jobs() >= 1; }, 10000));

        ASSERT_TRUE(server.start());
        ASSERT_TRUE(spinUntil([&] { return w.client->store().queueSize() == 0; }, 40 * kTickMs));
        auto onServer = run(fetchTableOrders(*w.client, table.id, QStringLiteral("active")));
        ASSERT_EQ(onServer.size(), 1u);
        EXPECT_EQ(linesOf(onServer[0]), edited);

        // One more of the dish, saved with the server back: the same order changes.
        w.menu.cartStep(0, true);
        run(w.menu.runSave());
        EXPECT_EQ(w.spies.lastMessage(), w.loc.translate(QStringLiteral("success")) + QStringLiteral(" !"));
        ASSERT_TRUE(spinUntil([&] { return w.client->store().queueSize() == 0; }, 40 * kTickMs));
        onServer = run(fetchTableOrders(*w.client, table.id, QStringLiteral("active")));
        ASSERT_EQ(onServer.size(), 1u);
        EXPECT_EQ(linesOf(onServer[0]),
                  QStringList({kDish + QStringLiteral(" x2"), kDrink + QStringLiteral(" x1")}));
        tick.stop();
        w.menu.stop();
    }
}

// A ticket printed while the server is down, and the first one after it is back (before the
// queue took the order up), hold only what the kitchen has not had yet.
TEST(OrderSaveRoadTest, TicketsAroundAnOutageHoldOnlyWhatTheKitchenHasNotHad) {
    if (!PosServer::available()) GTEST_SKIP() << "qpos-server is not built";
    const QString dessert = QStringLiteral("ข้าวเหนียวมะม่วง");
    PosServer server;
    ASSERT_TRUE(server.start());
    VirtualPrinter printer;
    ASSERT_GT(printer.port(), 0);
    Waiter w(server.apiBase(), printer.port());
    ASSERT_TRUE(w.signIn());
    w.client->session().setPrintOrderTicket(true);
    w.openNewOrder();
    ASSERT_EQ(w.menu.state(), 1);
    const ShopTable table = w.cart->currentOrder()->table;
    ASSERT_TRUE(w.tap(QStringLiteral("Stir-fries"), kDish));
    ASSERT_TRUE(w.tap(QStringLiteral("Drinks"), kDrink));
    run(w.menu.runSave());
    EXPECT_EQ(w.spies.lastMessage(), w.loc.translate(QStringLiteral("success")) + QStringLiteral(" !"));
    ASSERT_TRUE(spinUntil([&] { return printer.jobs() >= 1; }, 10000));
    const QStringList names{kDish, kDrink, dessert};
    EXPECT_EQ(ticketLines(printer.text(1), names).size(), 2);

    struct Step {
        const char* what;
        bool serverUp;
        QString add;  // a menu item to add, else one more of the first line
        QStringList ticket;
    };
    const Step steps[] = {
        {"one more dish, the server down", false, {}, {QStringLiteral("1. ") + kDish + QStringLiteral(" 1")}},
        {"a dessert, still down", false, dessert, {QStringLiteral("1. ") + dessert + QStringLiteral(" 1")}},
        {"one more dish, the server back and the order still queued",
         true,
         {},
         {QStringLiteral("1. ") + kDish + QStringLiteral(" 1")}},
    };
    int job = 1;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (!step.serverUp) server.stop();
        if (step.serverUp) {
            ASSERT_TRUE(server.start());
            EXPECT_EQ(w.client->store().queueSize(), 1);
        }
        if (step.add.isEmpty())
            w.menu.cartStep(0, true);
        else
            ASSERT_TRUE(w.tap(QStringLiteral("Desserts"), step.add));
        run(w.menu.runSave());
        ++job;
        ASSERT_TRUE(spinUntil([&] { return printer.jobs() >= job; }, 10000));
        EXPECT_EQ(ticketLines(printer.text(job), names), step.ticket) << printer.text(job).toStdString();
    }
    // The queue takes the whole order up once.
    ASSERT_TRUE(spinUntil([&] { return w.client->store().queueSize() == 0; }, 20000));
    const auto onServer = run(fetchTableOrders(*w.client, table.id, QStringLiteral("active")));
    ASSERT_EQ(onServer.size(), 1u);
    EXPECT_EQ(linesOf(onServer[0]),
              QStringList({kDish + QStringLiteral(" x3"), kDrink + QStringLiteral(" x1"),
                           dessert + QStringLiteral(" x1")}));
    w.menu.stop();
}

// The visible images under `root` that load from the network.
void networkPictures(QQuickItem* root, std::vector<QQuickItem*>& out) {
    if (!root || !root->isVisible()) return;
    if (root->inherits("QQuickImage") && root->property("source").toUrl().scheme() == QStringLiteral("http"))
        out.push_back(root);
    for (QQuickItem* child : root->childItems()) networkPictures(child, out);
}

// A press and, a moment later, a release in the middle of `item`, as a finger does.
void tap(QQuickWindow* window, QQuickItem* item) {
    const QPoint middle = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QTest::mouseMove(window, middle);
    QTest::mousePress(window, Qt::LeftButton, {}, middle);
    QTest::mouseRelease(window, Qt::LeftButton, {}, middle, 60);
}

// Clicks the middle of the visible item named `name` once it is shown; false when it never is.
bool click(QQuickWindow* window, const QString& name) {
    QQuickItem* item = nullptr;
    if (!spinUntil([&] { return (item = findVisible(window->contentItem(), name)) && item->isEnabled(); },
                   10000))
        return false;
    spinUntil([] { return false; }, 300);  // let a popup finish opening
    item = findVisible(window->contentItem(), name);
    if (!item) return false;
    tap(window, item);
    return true;
}

TEST(OrderMenuUiRoadTest, ATableTapLeadsToASavedOrderAndATicket) {
    if (!PosServer::available()) GTEST_SKIP() << "qpos-server is not built";
    PosServer server;
    ASSERT_TRUE(server.start());
    VirtualPrinter printer;
    const int port = printer.port();
    ASSERT_GT(port, 0);
    Waiter w(server.apiBase(), port);
    ASSERT_TRUE(w.signIn());
    w.client->session().setPrintOrderTicket(true);
    w.client->session().setShowSpicy(true);
    w.shell.setImmersive(false);
    AppSingletons::set(w.backend.get(), &w.shell, &w.loc);
    SessionState::set(w.state.get());
    FloorService::set(w.floor.get());
    OrderingServices services(w.cart.get(), w.catalog.get(), w.sender.get(), w.printers.get());
    OrderingServices::set(&services);
    w.floor->setPrinters(w.printers.get());  // as the app does: a move prints for the kitchen
    ClientPaymentService payment(*w.client, *w.desk);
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
    const qsizetype before = w.spies.routes.size();
    engine.load(QUrl(QStringLiteral("qrc:/Qpos/Main.qml")));
    ASSERT_EQ(engine.rootObjects().size(), 1);
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // The splash screen goes on by itself; the floor plan is opened after it, as a sign-in does.
    spinUntil([&] { return w.spies.routes.size() > before; }, 15000);
    w.shell.routePushAndRemoveUntil(Screens::FloorPlan);

    // The first table of the first area. The screen the splash opened is still leaving (the
    // stack's transition) and the floor plan's first load resets the grid's model and with it
    // its delegates, so the grid and the tile are looked up only once that has settled.
    spinUntil([] { return false; }, 1500);
    QPointer<QQuickItem> grid;
    ASSERT_TRUE(spinUntil(
        [&] {
            grid = findVisible(window->contentItem(), QStringLiteral("tableGrid"));
            return grid && grid->property("count").toInt() > 0;
        },
        10000));
    const ShopTable table =
        w.client->session().globaltables().at(w.client->session().globalAreas().at(0).id).at(0);
    QQuickItem* tile = nullptr;
    ASSERT_TRUE(QMetaObject::invokeMethod(grid.data(), "itemAtIndex", Q_RETURN_ARG(QQuickItem*, tile),
                                          Q_ARG(int, 0)));
    ASSERT_TRUE(tile);
    const qsizetype pushed = w.spies.pushes.size();
    tap(window, tile);
    ASSERT_TRUE(spinUntil([&] { return w.spies.pushes.size() > pushed; }, 5000))
        << w.spies.lastRoute().toStdString();

    OrderMenuController* menu = nullptr;
    ASSERT_TRUE(spinUntil(
        [&] {
            menu = window->findChild<OrderMenuController*>(QStringLiteral("orderMenuController"));
            return menu && menu->state() == 1;
        },
        10000));
    ASSERT_EQ(w.cart->currentOrder()->table.id, table.id);

    const auto card = [](const QString& label) { return QStringLiteral("card_") + label; };
    // A stir-fry priced by its option, asked hot (spicy2) then with chicken (the second option).
    ASSERT_TRUE(click(window, card(QStringLiteral("ผัด (Stir-fries)"))));
    ASSERT_TRUE(click(window, card(QStringLiteral("ผัดกะเพรา"))));
    ASSERT_TRUE(click(window, QStringLiteral("choice_1")));
    ASSERT_TRUE(click(window, QStringLiteral("choice_1")));
    // A set with add-ons, not spicy, with the first add-on ticked.
    ASSERT_TRUE(click(window, QStringLiteral("categoriesButton")));
    ASSERT_TRUE(click(window, card(QStringLiteral("ก๋วยเตี๋ยวและข้าว (Noodles & rice)"))));
    ASSERT_TRUE(click(window, card(QStringLiteral("ชุดข้าวมันไก่"))));
    ASSERT_TRUE(click(window, QStringLiteral("choice_3")));
    ASSERT_TRUE(click(window, QStringLiteral("choice_0")));
    ASSERT_TRUE(click(window, QStringLiteral("choice_1")));
    ASSERT_TRUE(click(window, QStringLiteral("choiceConfirm")));
    // A drink.
    ASSERT_TRUE(click(window, QStringLiteral("categoriesButton")));
    ASSERT_TRUE(click(window, card(QStringLiteral("เครื่องดื่ม (Drinks)"))));
    // The drinks' pictures come from the server and decode (their status becomes Ready, 1).
    std::vector<QQuickItem*> pictures;
    ASSERT_TRUE(spinUntil(
        [&] {
            pictures.clear();
            networkPictures(window->contentItem(), pictures);
            return !pictures.empty() && std::all_of(pictures.begin(), pictures.end(), [](QQuickItem* p) {
                return p->property("status").toInt() == 1;
            });
        },
        10000))
        << pictures.size() << " pictures, the first with status "
        << (pictures.empty() ? -1 : pictures[0]->property("status").toInt());
    ASSERT_TRUE(click(window, card(kDrink)));
    ASSERT_TRUE(spinUntil([&] { return menu->order() && menu->order()->items.size() == 3u; }));

    ASSERT_TRUE(click(window, QStringLiteral("saveButton")));
    ASSERT_TRUE(spinUntil([&] { return printer.jobs() >= 1; }, 15000));
    ASSERT_TRUE(spinUntil([&] { return !menu->saving() && menu->order()->id > 0; }));

    const Order onServer = run(fetchOrder(*w.client, menu->order()->id));
    EXPECT_EQ(onServer.table.id, table.id);
    ASSERT_EQ(onServer.items.size(), 3u);
    QStringList lines;
    for (const CartItem& line : onServer.items) {
        QStringList chosen;
        for (const CartOption& o : line.options)
            if (o.status) chosen << QString::fromStdString(o.name);
        lines << QString::fromStdString(line.name) + QStringLiteral(" x") + QString::number(line.qty) +
                     QStringLiteral(" [") + chosen.join(QLatin1Char(',')) + QStringLiteral("] ") +
                     QString::fromStdString(line.note);
    }
    EXPECT_EQ(lines,
              QStringList(
                  {QStringLiteral("ผัดกะเพรา x1 [ผัดกะเพราไก่] ") + w.loc.translate(QStringLiteral("spicy2")),
                   QStringLiteral("ชุดข้าวมันไก่ x1 [ไก่ทอด,เพิ่มข้าว] ") + w.loc.translate(QStringLiteral("spicy0")),
                   kDrink + QStringLiteral(" x1 [] ")}));
    const QString text = printer.text(1);
    // Both chosen add-ons on lines of their own under the set, the note behind its marker.
    for (const QString& expected :
         {QStringLiteral("ผัดกะเพรา"), QStringLiteral("ชุดข้าวมันไก่"), kDrink, QString::fromStdString(table.name),
          QStringLiteral("   + ไก่ทอด"), QStringLiteral("   + เพิ่มข้าว"),
          QStringLiteral("   >> ") + w.loc.translate(QStringLiteral("spicy0"))}) {
        SCOPED_TRACE(expected.toStdString());
        EXPECT_TRUE(text.contains(expected)) << text.toStdString();
    }
    EXPECT_TRUE(w.printerErrors.isEmpty()) << w.printerErrors.join(QLatin1Char('|')).toStdString();

    // The kitchen display of a second device shows the set with both add-ons and the note.
    Waiter k(server.apiBase(), port);
    ASSERT_TRUE(k.signIn(QStringLiteral("kitchen@demo.quorvel.example")));
    ClientKitchenService kitchenService(*k.client);
    KitchenController display;
    display.setProperty("service", QVariant::fromValue<KitchenService*>(&kitchenService));
    display.setProperty("session", QVariant::fromValue<SessionState*>(k.state.get()));
    run(display.initResource());
    const auto shown =
        std::find_if(display.cardList().begin(), display.cardList().end(), [&](const KitchenCard& c) {
            return display.kitchen().orders.at(std::size_t(c.position)).id == onServer.id;
        });
    ASSERT_NE(shown, display.cardList().end());
    QStringList cardLines;
    for (const QVariant& v : shown->items) {
        const QVariantMap item = v.toMap();
        cardLines << item.value(QStringLiteral("text")).toString();
        cardLines << item.value(QStringLiteral("options")).toStringList();
        if (!item.value(QStringLiteral("note")).toString().isEmpty())
            cardLines << item.value(QStringLiteral("note")).toString();
    }
    EXPECT_TRUE(cardLines.contains(QStringLiteral("x1 ชุดข้าวมันไก่")))
        << cardLines.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(cardLines.contains(QStringLiteral("+ ไก่ทอด")))
        << cardLines.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(cardLines.contains(QStringLiteral("+ เพิ่มข้าว")))
        << cardLines.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(cardLines.contains(QStringLiteral("» ") + w.loc.translate(QStringLiteral("spicy0"))))
        << cardLines.join(QLatin1Char('|')).toStdString();

    // The display's card of the order after its next poll (driven here); none when it has gone.
    const auto cardOf = [&]() -> std::optional<KitchenCard> {
        run(display.pollTick());
        for (const KitchenCard& c : display.cardList())
            if (display.kitchen().orders.at(std::size_t(c.position)).id == onServer.id) return c;
        return std::nullopt;
    };
    const auto jobWith = [&](const QString& marker, int from) {
        int found = 0;
        spinUntil(
            [&] {
                for (int j = from; j <= printer.jobs() && !found; ++j)
                    if (printer.text(j).contains(marker)) found = j;
                return found > 0;
            },
            15000);
        return found;
    };
    const int afterFirst = printer.jobs() + 1;

    // The waiter moves the bill to an empty table: the menu's move, then a tap on that table's tile.
    ASSERT_TRUE(click(window, QStringLiteral("moveTable")));
    ASSERT_TRUE(click(window, QStringLiteral("changeTableConfirm")));
    spinUntil([] { return false; }, 800);  // the menu leaves, the floor plan shows again
    // The floor plan's tile that shows `label`, once the grid has it.
    const auto tileLabelled = [&](const QString& label) -> QQuickItem* {
        QQuickItem* found = nullptr;
        spinUntil(
            [&] {
                grid = findVisible(window->contentItem(), QStringLiteral("tableGrid"));
                for (int i = 0; grid && i < grid->property("count").toInt() && !found; ++i) {
                    QQuickItem* item = nullptr;
                    QMetaObject::invokeMethod(grid.data(), "itemAtIndex", Q_RETURN_ARG(QQuickItem*, item),
                                              Q_ARG(int, i));
                    if (item && item->property("label").toString() == label) found = item;
                }
                return found != nullptr;
            },
            10000);
        return found;
    };
    // An empty table of the same area.
    std::optional<ShopTable> free;
    for (const ShopTable& t :
         w.client->session().globaltables().at(w.client->session().globalAreas().at(0).id))
        if (t.id != table.id && t.status == 0 && !free) free = t;
    ASSERT_TRUE(free);
    const ShopTable target = *free;
    QQuickItem* targetTile = tileLabelled(QString::fromStdString(target.name));
    ASSERT_TRUE(targetTile);
    tap(window, targetTile);
    ASSERT_TRUE(spinUntil(
        [&] {
            menu = window->findChild<OrderMenuController*>(QStringLiteral("orderMenuController"));
            return menu && menu->state() == 1 && menu->order() && menu->order()->table.id == target.id;
        },
        10000));
    EXPECT_EQ(run(fetchOrder(*w.client, onServer.id)).table.id, target.id);
    // The table it left shows free on this device too.
    EXPECT_FALSE(w.floor->hasUnsavedOrder(table.id));
    // The move ticket names both tables and holds every dish with every option.
    const QString moveTitle = QStringLiteral("ย้ายโต๊ะ ") + QString::fromStdString(table.name) +
                              QStringLiteral(" -> ") + QString::fromStdString(target.name);
    const int moveJob = jobWith(moveTitle, afterFirst);
    ASSERT_GT(moveJob, 0) << printer.text(printer.jobs()).toStdString();
    for (const QString& expected :
         {QStringLiteral("ผัดกะเพรา"), QStringLiteral("   + ไก่"), QStringLiteral("ชุดข้าวมันไก่"),
          QStringLiteral("   + ไก่ทอด"), QStringLiteral("   + เพิ่มข้าว"), kDrink}) {
        SCOPED_TRACE(expected.toStdString());
        EXPECT_TRUE(printer.text(moveJob).contains(expected)) << printer.text(moveJob).toStdString();
    }
    // The display follows the move.
    std::optional<KitchenCard> shownCard = cardOf();
    ASSERT_TRUE(shownCard);
    EXPECT_TRUE(shownCard->tableLine.endsWith(QString::fromStdString(target.name)))
        << shownCard->tableLine.toStdString();

    // A sent dish taken off with a reason, then saved: a void ticket, the reason on the server.
    ASSERT_TRUE(menu->landscape());
    const QStringList reasons = run(w.catalog->removeReasons());
    ASSERT_FALSE(reasons.isEmpty());
    ASSERT_TRUE(click(window, QStringLiteral("minus_0")));
    ASSERT_TRUE(click(window, QStringLiteral("reason_0")));
    ASSERT_TRUE(click(window, QStringLiteral("reasonConfirm")));
    ASSERT_TRUE(spinUntil([&] { return menu->order()->items.size() == 2u; }, 5000));
    ASSERT_TRUE(click(window, QStringLiteral("saveButton")));
    const int voidJob = jobWith(QStringLiteral("VOID"), moveJob + 1);
    ASSERT_GT(voidJob, 0);
    const QString voided = printer.text(voidJob);
    EXPECT_TRUE(voided.contains(QStringLiteral("ผัดกะเพรา")) && voided.contains(QStringLiteral("   + ไก่")))
        << voided.toStdString();
    EXPECT_FALSE(voided.contains(QStringLiteral("ชุดข้าวมันไก่"))) << voided.toStdString();
    ASSERT_TRUE(spinUntil([&] { return !menu->saving(); }));
    const Order afterRemove = run(fetchOrder(*w.client, onServer.id));
    EXPECT_EQ(linesOf(afterRemove),
              QStringList({QStringLiteral("ชุดข้าวมันไก่ x1"), kDrink + QStringLiteral(" x1")}));
    EXPECT_TRUE(
        std::any_of(afterRemove.logs.begin(), afterRemove.logs.end(),
                    [&](const OrderLog& l) { return QString::fromStdString(l.note).contains(reasons[0]); }))
        << "no log entry with the reason " << reasons[0].toStdString();
    shownCard = cardOf();
    ASSERT_TRUE(shownCard);
    QStringList shownDishes;
    for (const QVariant& v : shownCard->items)
        shownDishes << v.toMap().value(QStringLiteral("text")).toString();
    EXPECT_EQ(shownDishes, QStringList{QStringLiteral("x1 ชุดข้าวมันไก่")});

    // A cashier signs in on this till and closes the bill on the payment screen, in cash: the
    // display drops it.
    ASSERT_TRUE(w.signIn(QStringLiteral("cashier@demo.quorvel.example")));
    ASSERT_EQ(w.client->session().currentUser()->role, "cashier");
    ASSERT_TRUE(spinUntil([&] { return w.spies.lastRoute() == QStringLiteral("FloorPlanScreen"); }, 10000));
    spinUntil([] { return false; }, 1500);  // the floor plan's first load resets its grid
    QQuickItem* billTile = tileLabelled(QString::fromStdString(target.name));
    ASSERT_TRUE(billTile);
    tap(window, billTile);
    ASSERT_TRUE(spinUntil(
        [&] {
            menu = window->findChild<OrderMenuController*>(QStringLiteral("orderMenuController"));
            return menu && menu->state() == 1 && menu->order() && menu->order()->id == onServer.id;
        },
        10000));
    ASSERT_TRUE(click(window, QStringLiteral("checkBillButton")));
    PaymentController* pay = nullptr;
    ASSERT_TRUE(spinUntil(
        [&] {
            pay = window->findChild<PaymentController*>(QStringLiteral("paymentController"));
            return pay && pay->state() == 1;
        },
        10000));
    ASSERT_TRUE(click(window, QStringLiteral("methodSelector")));
    ASSERT_TRUE(click(window, QStringLiteral("choice_0")));
    ASSERT_TRUE(spinUntil([&] { return pay->methodChosen(); }, 5000));
    ASSERT_EQ(pay->selected().method, "Cash");
    const qsizetype routesBeforePaid = w.spies.routes.size();
    ASSERT_TRUE(click(window, QStringLiteral("markAsPaid")));
    ASSERT_TRUE(spinUntil([&] { return w.spies.routes.size() > routesBeforePaid; }, 10000));
    EXPECT_EQ(w.spies.lastRoute(), QStringLiteral("FloorPlanScreen"));
    const Order closed = run(fetchOrder(*w.client, onServer.id));
    EXPECT_EQ(closed.status, "close");
    ASSERT_EQ(closed.payment.size(), 1u);
    EXPECT_EQ(closed.payment[0].method, "Cash");
    EXPECT_FALSE(cardOf());
    display.stop();
}

}  // namespace
}  // namespace pos::test
