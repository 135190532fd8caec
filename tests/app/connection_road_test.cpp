// A server that stops answering under signed-in devices, against a real qpos-server that the
// test stops and starts again: the connection state, the floor plan's banner, opening an
// occupied table, signing in, and the way back once the server returns.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "app/backend/client_floor_service.h"
#include "app/backend/client_session.h"
#include "app/backend/client_session_state.h"
#include "app/common/app_localizations.h"
#include "app/ordering/floor_plan_controller.h"
#include "app/shell/login_controller.h"
#include "client/client.h"
#include "client/connectivity.h"
#include "client/order_api.h"
#include "client/support/pos_server.h"
#include "client/support/run.h"
#include "support/fixture.h"
#include "support/wait.h"

namespace pos::test {
namespace {

const char* const kWaiter = "staff@demo.quorvel.example";
const char* const kManager = "manager@demo.quorvel.example";
// Short periods keep the test quick; the rules are in periods, not seconds.
constexpr int kTickMs = 300;

struct Device {
    Device(const std::string& apiBase, const QString& serial)
        : loc(QStringLiteral(QPOS_APP_SOURCE_DIR "/common/assets/lang")), shell(&loc), spies(shell) {
        loc.setlang(QStringLiteral("en"));
        ClientOptions o;
        o.dataDir = dir.path();
        o.config.liveApiHost = apiBase;
        o.config.trainingApiHost = apiBase;
        o.secrets = SecretBackend::file;
        client = std::make_unique<Client>(std::move(o));
        client->session().setDeviceSerialNumber(serial);
        backend = std::make_unique<ClientSession>(*client);
        state = std::make_unique<ClientSessionState>(*client);
        floorService = std::make_unique<ClientFloorService>(*client);
        tick = std::make_unique<ConnectivityTick>(*client, kTickMs);
    }

    // Signs in through the login screen's controller; false when no home screen was opened.
    bool signIn(const char* email, const char* password = PosServer::kPassword) {
        LoginController login;
        login.setProperty("shell", QVariant::fromValue(&shell));
        login.setSession(state.get());
        login.setBackend(backend.get());
        login.setProperty("email", QString::fromLatin1(email));
        login.setProperty("password", QString::fromLatin1(password));
        const qsizetype before = spies.routes.size();
        run(login.runSignIn());
        return spies.routes.size() > before;
    }
    Session& session() { return client->session(); }
    // An order with one dish on a table, as the order menu would build it.
    Order orderOn(const ShopTable& table, const std::string& areaName) {
        Order order = Order::init(client->store().nextLocalOrderId(), table, areaName);
        EditContext ctx;
        ctx.now = QDateTime::currentMSecsSinceEpoch();
        ctx.staff = *session().currentUser();
        ctx.shop = session().currentShop()->setting;
        const CategoryItem dish = session().globalCategoryItem().begin()->second.at(0);
        order.addCartItem(CartItem::fromCatItem(dish, "", ctx.now), ctx);
        order.updateTotal(ctx.shop);
        return order;
    }

    QTemporaryDir dir;
    std::unique_ptr<Client> client;
    std::unique_ptr<ClientSession> backend;
    std::unique_ptr<ClientSessionState> state;
    std::unique_ptr<ClientFloorService> floorService;
    std::unique_ptr<ConnectivityTick> tick;
    AppLocalizations loc;
    AppShell shell;
    ShellSpies spies;
};

class ConnectionRoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!PosServer::available()) GTEST_SKIP() << "qpos-server is not built";
        ASSERT_TRUE(server.start());
    }
    std::unique_ptr<Device> device(const char* serial) {
        return std::make_unique<Device>(server.apiBase(), QString::fromLatin1(serial));
    }
    static void settle(int ms = 200) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }
    static const ShopTable& tableNamed(const FloorPlanController& floor, const char* name) {
        for (const ShopTable& t : floor.shownTables())
            if (t.name == name) return t;
        throw Error(std::string("no table ") + name);
    }

    PosServer server;
};

TEST_F(ConnectionRoadTest, AnOutageIsShownWithinTwoTicksAndHealsItselfWhenTheServerReturns) {
    auto waiter = device("waiter-tablet");
    ASSERT_TRUE(waiter->signIn(kWaiter));
    Session& s = waiter->session();
    waiter->tick->start();
    FloorPlanController floor;
    wire(floor, waiter->backend.get(), waiter->state.get(), waiter->floorService.get(), &waiter->shell);
    floor.setPollInterval(kTickMs);
    floor.start();
    settle(3 * kTickMs);
    ASSERT_TRUE(s.online());
    EXPECT_FALSE(floor.serverUnreachable());
    EXPECT_TRUE(waiter->state->onlineIndicator());

    server.stop();
    const int ticksAtStop = waiter->tick->ticks();
    ASSERT_TRUE(spinUntil([&] { return !s.online(); }, 10 * kTickMs));
    EXPECT_LE(waiter->tick->ticks() - ticksAtStop, 2);
    // The screens follow: the red dot, one alert, the banner once two poll periods passed.
    ASSERT_TRUE(spinUntil([&] { return floor.serverUnreachable(); }, 10 * kTickMs));
    EXPECT_FALSE(waiter->state->onlineIndicator());
    EXPECT_EQ(waiter->spies.alerts.size(), 1);
    EXPECT_FALSE(floor.tablesAsOf().isEmpty());

    // An order saved during the outage waits on the device.
    const Area area = s.globalAreas().at(0);
    Order order = waiter->orderOn(tableNamed(floor, "A5"), area.name);
    const Order kept = run(upsertOrders(*waiter->client, order));
    EXPECT_LT(kept.id, 0);
    EXPECT_EQ(waiter->client->store().queueSize(), 1);

    // The server comes back: online again, the queue goes up, the banner goes away.
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(spinUntil([&] { return s.online(); }, 10 * kTickMs));
    ASSERT_TRUE(spinUntil([&] { return waiter->client->store().queueSize() == 0; }, 20 * kTickMs));
    ASSERT_TRUE(spinUntil([&] { return !floor.serverUnreachable(); }, 10 * kTickMs));
    ASSERT_TRUE(spinUntil([&] { return waiter->state->onlineIndicator(); }, 10 * kTickMs));
    EXPECT_EQ(waiter->spies.alerts.size(), 1);
    EXPECT_EQ(waiter->spies.lastMessage(), waiter->shell.tr(QStringLiteral("your_connection_is_online")));

    auto manager = device("cashier-tablet");
    ASSERT_TRUE(manager->signIn(kManager));
    const auto onServer =
        run(fetchTableOrders(*manager->client, tableNamed(floor, "A5").id, QStringLiteral("active")));
    ASSERT_EQ(onServer.size(), 1u);
    EXPECT_EQ(onServer[0].items.size(), 1u);
    waiter->tick->stop();
    floor.stop();
}

// A table another device occupied: opened during an outage it shows this device's copy of its
// bill, or asks before a new bill when there is none, whether or not the tick noticed yet.
TEST_F(ConnectionRoadTest, AnOccupiedTableOpenedWhileTheServerIsDownIsNeverAnEmptyNewBill) {
    auto waiter = device("waiter-tablet");
    ASSERT_TRUE(waiter->signIn(kWaiter));
    auto manager = device("cashier-tablet");
    ASSERT_TRUE(manager->signIn(kManager));
    FloorPlanController floor;
    wire(floor, waiter->backend.get(), waiter->state.get(), waiter->floorService.get(), &waiter->shell);
    floor.setBusyMs(0);
    floor.setPollInterval(3600 * 1000);  // ticks are driven by the test
    floor.start();
    const std::string areaName = waiter->session().globalAreas().at(0).name;

    // Two bills on the server; the waiter opened the first one once, never the second.
    Order first = manager->orderOn(tableNamed(floor, "A2"), areaName);
    const Order seen = run(upsertOrders(*manager->client, first));
    Order second = manager->orderOn(tableNamed(floor, "A3"), areaName);
    const Order unseen = run(upsertOrders(*manager->client, second));
    ASSERT_GT(seen.id, 0);
    ASSERT_GT(unseen.id, 0);
    run(floor.pollTick());
    run(floor.openTable(tableNamed(floor, "A2")));
    ASSERT_TRUE(waiter->state->currentOrder());
    ASSERT_EQ(waiter->state->currentOrder()->id, seen.id);
    waiter->state->setCurrentOrder(std::nullopt);

    server.stop();
    for (const bool tickNoticed : {false, true}) {
        SCOPED_TRACE(tickNoticed ? "the session knows it is offline" : "the session still thinks online");
        if (tickNoticed) {
            run(waiter->tick->tick());
            ASSERT_FALSE(waiter->session().online());
        } else {
            ASSERT_TRUE(waiter->session().online());
        }
        waiter->state->setCurrentOrder(std::nullopt);
        run(floor.openTable(tableNamed(floor, "A2")));
        ASSERT_TRUE(waiter->state->currentOrder());
        EXPECT_EQ(waiter->state->currentOrder()->id, seen.id);
        EXPECT_EQ(waiter->state->currentOrder()->items.size(), 1u);

        waiter->state->setCurrentOrder(std::nullopt);
        QSignalSpy question(&floor, &FloorPlanController::newBillConfirmRequested);
        const qsizetype pushes = waiter->spies.pushes.size();
        run(floor.openTable(tableNamed(floor, "A3")));
        EXPECT_FALSE(waiter->state->currentOrder());
        EXPECT_EQ(waiter->spies.pushes.size(), pushes);
        ASSERT_EQ(question.size(), 1);
        EXPECT_EQ(question[0][0].toString(), QStringLiteral("A3"));
        floor.confirmNewBill(false);
        EXPECT_FALSE(waiter->state->currentOrder());
    }
    // Asked and confirmed, the new bill is a local one that will wait in the queue.
    run(floor.openTable(tableNamed(floor, "A3")));
    floor.confirmNewBill(true);
    ASSERT_TRUE(waiter->state->currentOrder());
    EXPECT_LT(waiter->state->currentOrder()->id, 0);
    floor.stop();
}

TEST_F(ConnectionRoadTest, SignInWithTheServerDownUsesTheRememberedSignInOrSaysSo) {
    auto known = device("waiter-tablet");
    ASSERT_TRUE(known->signIn(kWaiter));
    known->backend->dropSession();
    auto fresh = device("new-tablet");
    server.stop();

    struct Case {
        const char* name;
        Device* device;
        const char* password;
        const char* route;    // "" when the sign-in fails
        const char* message;  // the key of the red message of a failure
    };
    const Case cases[] = {
        {"remembered on this device", known.get(), PosServer::kPassword, "FloorPlanScreen", ""},
        {"remembered with another password", known.get(), "wrong-password", "", "authentication_failed"},
        {"never signed in on this device", fresh.get(), PosServer::kPassword, "", "server_cannot_be_reached"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.device->session().setApiTimeoutSeconds(10);  // as long as no tick has noticed the outage
        const bool opened = c.device->signIn(kWaiter, c.password);
        EXPECT_EQ(opened, *c.route != '\0');
        if (opened) {
            EXPECT_EQ(c.device->spies.lastRoute(), QString::fromLatin1(c.route));
            ASSERT_TRUE(c.device->state->currentUser());
            EXPECT_TRUE(c.device->state->currentUser()->apiToken.empty());
            EXPECT_FALSE(c.device->floorService->areas().empty());
            EXPECT_FALSE(c.device->session().online());
            c.device->backend->dropSession();
        } else {
            EXPECT_FALSE(c.device->state->currentUser());
            EXPECT_EQ(c.device->spies.lastMessage(), c.device->shell.tr(QString::fromLatin1(c.message)));
        }
    }
}

}  // namespace
}  // namespace pos::test
