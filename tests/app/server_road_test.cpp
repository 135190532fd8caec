// The screens' decisions against a real qpos-server with the demo shop, through the
// application's own backend over libposclient: sign-in routes, the floor plan of the demo
// tables, opening and moving orders, the token check of the poll, and the kitchen display's
// writes and notifications.
#include <gtest/gtest.h>

#include <algorithm>

#include <QDateTime>
#include <QTemporaryDir>
#include <QTimer>

#include "app/backend/client_floor_service.h"
#include "app/backend/client_kitchen_service.h"
#include "app/backend/client_session.h"
#include "app/backend/client_session_state.h"
#include "app/common/app_localizations.h"
#include "app/kitchen/kitchen_controller.h"
#include "app/ordering/floor_plan_controller.h"
#include "app/shell/login_controller.h"
#include "client/client.h"
#include "client/kitchen_api.h"
#include "client/notification_api.h"
#include "client/order_api.h"
#include "client/support/pos_server.h"
#include "client/support/run.h"
#include "client/user_api.h"
#include "support/fixture.h"
#include "support/wait.h"

namespace pos::test {
namespace {

// The demo accounts, told apart by where sign-in leads: the waiter and the manager to the floor
// plan, the kitchen user to the kitchen display.
const char* const kWaiter = "staff@demo.quorvel.example";
const char* const kKitchenUser = "kitchen@demo.quorvel.example";
const char* const kManager = "manager@demo.quorvel.example";

// One device: a client over its own data folder, the application's backend and a shell.
struct Device {
    // What a cart edit needs from this device's session.
    EditContext editContext() const {
        // The user and the shop are dereferenced unchecked, so signIn() must have succeeded on
        // this device before a context is asked for.
        EditContext ctx;
        ctx.now = QDateTime::currentMSecsSinceEpoch();
        ctx.staff = *client->session().currentUser();
        ctx.shop = client->session().currentShop()->setting;
        return ctx;
    }

    // The localizations go into the shell and the shell into the spies, so these three members
    // have to stay declared in that order.
    Device(const std::string& apiBase, const QString& serial)
        : loc(QStringLiteral(QPOS_APP_SOURCE_DIR "/common/assets/lang")), shell(&loc), spies(shell) {
        loc.setlang(QStringLiteral("en"));
        ClientOptions o;
        o.dataDir = dir.path();
        // Live and training both point at the test server, so the client reaches it in either
        // mode.
        o.config.liveApiHost = apiBase;
        o.config.trainingApiHost = apiBase;
        o.secrets = SecretBackend::file;
        client = std::make_unique<Client>(std::move(o));
        client->session().setDeviceSerialNumber(serial);
        backend = std::make_unique<ClientSession>(*client);
        state = std::make_unique<ClientSessionState>(*client);
        floorService = std::make_unique<ClientFloorService>(*client);
    }

    // Signs in through the login screen's controller; false when no home screen was opened.
    bool signIn(const char* email, const char* password = PosServer::kPassword) {
        // The controller lives just for this call. That is enough because run() returns when the
        // sign-in task has ended, and what must remain is held by the client, the state and the
        // shell's spies.
        LoginController login;
        login.setProperty("shell", QVariant::fromValue(&shell));
        login.setSession(state.get());
        login.setBackend(backend.get());
        login.setProperty("email", QString::fromLatin1(email));
        login.setProperty("password", QString::fromLatin1(password));
        // Success is read from a route opened during this call, so the count is taken first;
        // routes left from an earlier sign-in on the same device don't count.
        const qsizetype before = spies.routes.size();
        run(login.runSignIn());
        return spies.routes.size() > before;
    }

    // Declaration order is also lifetime order. The folder comes first and is removed last, after
    // the client that keeps its data there, and the client outlives the backend, state and floor
    // service built on it.
    QTemporaryDir dir;
    std::unique_ptr<Client> client;
    std::unique_ptr<ClientSession> backend;
    std::unique_ptr<ClientSessionState> state;
    std::unique_ptr<ClientFloorService> floorService;
    AppLocalizations loc;
    AppShell shell;
    ShellSpies spies;
};

// A test gets its own server, started in SetUp(), and as many devices as it asks for. Devices are
// locals of the test body, so they are gone before the server member is destroyed.
class ServerRoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip returns from SetUp(), so no start is tried, and the test body doesn't run
        // either.
        if (!PosServer::available()) GTEST_SKIP() << "qpos-server is not built";
        ASSERT_TRUE(server.start());
    }
    std::unique_ptr<Device> device(const char* serial) {
        return std::make_unique<Device>(server.apiBase(), QString::fromLatin1(serial));
    }
    // Keeps the event loop turning for a fixed time so that work already under way can finish. It
    // waits for no condition and reports nothing, so the checks after it must prove the result.
    static void settle(int ms = 200) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }
    static QStringList tileLabels(FloorPlanController& floor) {
        QStringList out;
        for (const TableTile& t : static_cast<TableTileModel*>(floor.tiles())->tiles()) out << t.label;
        return out;
    }
    // Gives the row of a table in the area on show, or -1 when it isn't there; check the result
    // before using it as an index.
    static int indexOfTable(const FloorPlanController& floor, std::int64_t id) {
        const auto& shown = floor.shownTables();
        for (std::size_t i = 0; i < shown.size(); ++i)
            if (shown[i].id == id) return int(i);
        return -1;
    }

    PosServer server;
};

TEST_F(ServerRoadTest, SignInOpensTheHomeScreenOfTheUserLevel) {
    struct Case {
        const char* email;
        const char* password;
        const char* route;    // "" when the sign-in must fail
        const char* message;  // the key of the red message of a failure
    };
    const Case cases[] = {
        {kWaiter, PosServer::kPassword, "FloorPlanScreen", ""},
        {kKitchenUser, PosServer::kPassword, "KitchenScreen", ""},
        {kManager, PosServer::kPassword, "FloorPlanScreen", ""},
        {kWaiter, "wrong-password", "", "authentication_failed"},
        {"nobody@demo.quorvel.example", PosServer::kPassword, "", "authentication_failed"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.email);
        // A new device with its own serial (dev-0, dev-1 and so on) for each case, so no session
        // or route is carried over from the case before.
        auto d = device(("dev-" + std::to_string(n++)).c_str());
        const bool opened = d->signIn(c.email, c.password);
        EXPECT_EQ(opened, *c.route != '\0');
        EXPECT_EQ(d->spies.lastRoute(), QString::fromLatin1(c.route));
        if (opened) {
            ASSERT_TRUE(d->state->currentUser());
            EXPECT_EQ(d->state->currentUser()->level, User::levelOf(d->state->currentUser()->role));
            EXPECT_EQ(d->state->currentShop()->id, 1);
            // The areas must be there as soon as sign-in returns; nothing here loads them
            // separately.
            EXPECT_FALSE(d->floorService->areas().empty());
        } else {
            EXPECT_FALSE(d->state->currentUser());
            // The expected text is translated from its key by the same shell, so rewording the
            // message doesn't break the test. A wrong password and an unknown account share one
            // key.
            EXPECT_EQ(d->spies.lastMessage(), d->shell.tr(QString::fromLatin1(c.message)));
        }
    }
}

// One long story whose steps build on each other: the waiter opens a free table, a manager's
// device saves an order on another, the waiter's poll shows it, the waiter opens and moves it, and
// the manager ends the waiter's session. Moving a step changes the state that the later ones start
// from.
TEST_F(ServerRoadTest, FloorPlanShowsTheDemoTablesAndFollowsTheServer) {
    auto waiter = device("waiter-tablet");
    ASSERT_TRUE(waiter->signIn(kWaiter));
    FloorPlanController floor;
    wire(floor, waiter->backend.get(), waiter->state.get(), waiter->floorService.get(), &waiter->shell);
    floor.setBusyMs(0);
    floor.setPollInterval(3600 * 1000);  // ticks are driven by the test
    floor.start();
    ASSERT_TRUE(spinUntil([&] { return floor.loaded(); }));

    const auto areas = waiter->floorService->areas();
    QStringList names;
    for (const Area& a : areas) names << QString::fromStdString(a.name);
    EXPECT_EQ(floor.areaNames(), names);
    // selectedArea() is a position in the list of areas, not an area's id, so the id is taken from
    // the list.
    const auto tables = waiter->floorService->tablesOf(areas.at(std::size_t(floor.selectedArea())).id);
    ASSERT_TRUE(tables);
    EXPECT_EQ(tileLabels(floor).size(), qsizetype(tables->size()));
    EXPECT_TRUE(floor.tableListShown());

    // A free table opens a new local order and the order page.
    const ShopTable first = floor.shownTables().at(0);
    floor.tapTable(0);
    ASSERT_TRUE(spinUntil([&] { return !waiter->spies.pushes.isEmpty(); }));
    EXPECT_EQ(waiter->spies.lastPush(), QStringLiteral("OrderMenuScreen"));
    ASSERT_TRUE(waiter->state->currentOrder());
    // A negative id marks an order that exists just on this device; the order saved through the
    // server further down gets a positive one.
    EXPECT_LT(waiter->state->currentOrder()->id, 0);
    EXPECT_EQ(waiter->state->currentOrder()->table.id, first.id);

    // Another device saves an order on the second table: the next poll colours it.
    auto other = device("cashier-tablet");
    ASSERT_TRUE(other->signIn(kManager));
    const ShopTable second = floor.shownTables().at(1);
    // The order is built by hand on the other device, with that device's store giving the local
    // id, so the waiter's device can learn of it just through the server.
    Order order = Order::init(other->client->store().nextLocalOrderId(), second,
                              names.at(floor.selectedArea()).toStdString());
    const auto menu = other->client->session().globalCategoryItem();
    ASSERT_FALSE(menu.empty());
    const CategoryItem dish = menu.begin()->second.at(0);
    const EditContext ctx = other->editContext();
    order.addCartItem(CartItem::fromCatItem(dish, "", ctx.now), ctx);
    order.updateTotal(ctx.shop);
    const Order saved = run(upsertOrders(*other->client, order));
    ASSERT_GT(saved.id, 0);
    settle();
    // The poll is run directly because the timer is set to an hour. When run() returns the tick is
    // over and the tiles can be read.
    run(floor.pollTick());
    // The table is looked up again by id instead of trusting that it is still in row 1 after the
    // poll.
    const int secondIndex = indexOfTable(floor, second.id);
    ASSERT_GE(secondIndex, 0);
    EXPECT_TRUE(static_cast<TableTileModel*>(floor.tiles())->tiles().at(std::size_t(secondIndex)).inUse);

    // Tapping it opens that order, read from the server.
    waiter->state->setCurrentOrder(std::nullopt);
    // The current order was cleared first because the one opened on the first table is still
    // chosen, and with an order chosen a tap means a move. The count of pushes then shows that
    // this tap opened exactly one page.
    const qsizetype pushes = waiter->spies.pushes.size();
    run(floor.openTable(floor.shownTables().at(std::size_t(secondIndex))));
    ASSERT_EQ(waiter->spies.pushes.size(), pushes + 1);
    ASSERT_TRUE(waiter->state->currentOrder());
    EXPECT_EQ(waiter->state->currentOrder()->id, saved.id);
    EXPECT_EQ(waiter->state->currentOrder()->items.size(), 1u);

    // With that order chosen the floor plan moves it: an occupied table refuses, a free one
    // takes it on the server.
    ASSERT_TRUE(floor.moving());
    EXPECT_EQ(floor.movingTableName(), QString::fromStdString(second.name));
    const std::int64_t moveFrom = second.id;
    ShopTable target;
    // The loop has no break, so the last free table wins: with rows free, occupied, free, free it
    // ends on the fourth. The first table is left out because the waiter opened a local order
    // there. If nothing matches, target keeps its default id and the next assertion ends the test.
    for (const ShopTable& t : floor.shownTables())
        if (t.id != moveFrom && t.id != first.id && t.status == 0) target = t;
    ASSERT_NE(target.id, 0);
    run(floor.openTable(target));
    settle();
    // Read through the other device, so the new table comes from the server's record and not from
    // what the waiter's device remembers.
    const Order moved = run(fetchOrder(*other->client, saved.id));
    EXPECT_EQ(moved.table.id, target.id);

    // A manager signs the waiter out elsewhere: the next poll ends the session here.
    const std::int64_t waiterId = waiter->state->currentUser()->id;
    // The kick goes through the manager's client. The waiter's device isn't told directly and
    // finds out from its own polls, which is why two ticks follow.
    ASSERT_TRUE(run(kickUser(*other->client, waiterId)));
    run(floor.pollTick());  // the server refuses the token
    run(floor.pollTick());  // the next tick signs out
    ASSERT_TRUE(spinUntil([&] { return waiter->spies.lastRoute() == QStringLiteral("LoginScreen"); }));
    EXPECT_FALSE(waiter->state->currentUser());
    floor.stop();
}

// Two devices share one server: the waiter's sends an order, the kitchen's finishes it, and the
// result is read back through the waiter's client. A second controller with the waiter's session
// then tries the same tap and must leave the order as it was.
TEST_F(ServerRoadTest, KitchenTapsReachTheServerAndTellTheWaiters) {
    auto waiter = device("waiter-tablet");
    ASSERT_TRUE(waiter->signIn(kWaiter));
    auto kds = device("kitchen-screen");
    ASSERT_TRUE(kds->signIn(kKitchenUser));
    EXPECT_EQ(kds->spies.lastRoute(), QStringLiteral("KitchenScreen"));

    // The waiter sends an order with one dish to the kitchen.
    Session& s = waiter->client->session();
    const Area area = s.globalAreas().at(0);
    const ShopTable table = s.globaltables().at(area.id).at(0);
    Order order = Order::init(waiter->client->store().nextLocalOrderId(), table, area.name);
    const EditContext ctx = waiter->editContext();
    // Picks one dish. Once the order has an item the condition stays false, so the loops run on
    // without adding more, and the assertion after them catches a menu with no fitting item.
    for (const auto& [category, items] : s.globalCategoryItem())
        for (const CategoryItem& item : items)
            if (item.productType != 1 && order.items.empty())
                order.addCartItem(CartItem::fromCatItem(item, "", ctx.now), ctx);
    ASSERT_EQ(order.items.size(), 1u);
    order.updateTotal(ctx.shop);
    const Order saved = run(upsertOrders(*waiter->client, order));
    ASSERT_GT(saved.id, 0);
    settle();

    ClientKitchenService kitchenService(*kds->client);
    KitchenController kitchen;
    wire(kitchen, &kitchenService, kds->state.get(), &kds->shell);
    EXPECT_TRUE(kitchen.canTap());
    EXPECT_FALSE(kitchen.canGoBack());
    // Loading is awaited directly, so the cards can be read on the next line without spinning the
    // event loop.
    run(kitchen.initResource());
    const auto& cards = kitchen.cardList();
    // A card's position is an index into the kitchen's orders, not into the card list, so the
    // order's id has to be looked up through it.
    const auto card = std::find_if(cards.begin(), cards.end(), [&](const KitchenCard& c) {
        return kitchen.kitchen().orders.at(std::size_t(c.position)).id == saved.id;
    });
    ASSERT_NE(card, cards.end());
    EXPECT_TRUE(card->tableLine.endsWith(QString::fromStdString(table.name)))
        << card->tableLine.toStdString();
    // Copied out now, because finishing the order takes its card off this list and the iterator
    // can't be relied on afterwards.
    const int position = card->position;

    // Finishing the whole order: the server's record has it done, its card moves to the
    // finished view, and the waiters get a notification naming the order.
    run(kitchen.runTapOrder(position));
    settle();
    // Fetched with the waiter's client, so the check sees what the server stored and not the
    // kitchen controller's own copy.
    const Kitchen onServer = run(fetchKitchen(*waiter->client));
    const auto entry = std::find_if(onServer.orders.begin(), onServer.orders.end(),
                                    [&](const auto& o) { return o.id == saved.id; });
    ASSERT_NE(entry, onServer.orders.end());
    EXPECT_EQ(entry->status, 1);
    for (const auto& item : entry->items) EXPECT_EQ(item.status, 1);
    // The position still names the same order after the tap, so it can be searched for in both
    // views: absent from the open one here, present after toggleView().
    for (const KitchenCard& c : kitchen.cardList()) EXPECT_NE(c.position, position);
    kitchen.toggleView();
    EXPECT_TRUE(std::any_of(kitchen.cardList().begin(), kitchen.cardList().end(),
                            [&](const KitchenCard& c) { return c.position == position; }));
    const auto page = run(fetchNotificationsPage(*waiter->client, 0));
    EXPECT_TRUE(std::any_of(page.begin(), page.end(), [&](const PosNotification& n) {
        return QString::fromStdString(n.message).contains(QString::number(saved.id));
    }));

    // A waiter may look at the kitchen display from the settings but not change it.
    ClientKitchenService waiterKitchen(*waiter->client);
    KitchenController look;
    look.setProperty("openedFromSettings", true);
    wire(look, &waiterKitchen, waiter->state.get(), &waiter->shell);
    EXPECT_FALSE(look.canTap());
    EXPECT_TRUE(look.canGoBack());
    run(look.initResource());
    // The order is finished by now, so the view is switched to where its card is before the tap.
    // The position was found by the first controller, so this step relies on both holding the
    // orders in the same sequence.
    look.toggleView();
    run(look.runTapOrder(position));
    settle();
    const Kitchen after = run(fetchKitchen(*kds->client));
    const auto again = std::find_if(after.orders.begin(), after.orders.end(),
                                    [&](const auto& o) { return o.id == saved.id; });
    ASSERT_NE(again, after.orders.end());
    // Still finished, read through the kitchen's client: the waiter's tap wrote nothing to the
    // server.
    EXPECT_EQ(again->status, 1);
    kitchen.stop();
    look.stop();
}

}  // namespace
}  // namespace pos::test
