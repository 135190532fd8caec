// The kitchen's "ready" on the waiter's screen against a real qpos-server: the kitchen display
// of one device finishes an order, the waiter's device shows the banner, the count and the
// table's mark at its first poll after that; an undo on the display takes them back, online
// and with the kitchen offline; the count and the marks outlive a restart of the waiter's app.
// The clocks and the polls are driven by the test.
#include <gtest/gtest.h>

#include <QDateTime>

#include "app/backend/client_kitchen_service.h"
#include "app/backend/client_session_state.h"
#include "app/backend/ready_feed.h"
#include "app/common/ready_board.h"
#include "app/kitchen/kitchen_controller.h"
#include "client/app_init.h"
#include "client/kitchen_api.h"
#include "client/notification_api.h"
#include "client/order_api.h"
#include "client/support/client_fixture.h"
#include "client/support/pos_server.h"
#include "client/support/run.h"
#include "client/working_copy.h"
#include "support/wait.h"

namespace pos::test {
namespace {

struct Device {
    Device(const std::string& apiBase, const char* email) : apiBase(apiBase), email(email) {
        c.now = QDateTime::currentMSecsSinceEpoch();
        signIn();
    }
    void signIn() {
        c->session().setDeviceSerialNumber(QStringLiteral("dev-") + QString::fromLatin1(email));
        c->notifications().setAlertSound([this] { ++sounds; });
        signedIn =
            run(appInit(*c, {}, QString::fromLatin1(email), QString::fromLatin1(PosServer::kPassword)));
    }
    // The app closed and opened again on the same data folder.
    void restart() {
        c.client.reset();
        c.init(apiBase);
        signIn();
    }
    // The kitchen's device without a server (every request fails at once), and back.
    void offline(bool off) {
        if (off) timeout = c->session().apiTimeoutSeconds();
        c->session().setApiTimeoutSeconds(off ? 0 : timeout);
    }

    std::string apiBase;
    const char* email;
    TestClient c{apiBase};
    int sounds = 0;
    int timeout = 0;
    bool signedIn = false;
};

// True once the server lists `times` notifications titled `title`.
bool serverHas(Device& d, const std::string& title, int times = 1) {
    return spinUntil(
        [&] {
            const auto page = run(fetchNotificationsPage(*d.c, 0));
            return std::count_if(page.begin(), page.end(),
                                 [&](const PosNotification& n) { return n.title == title; }) >= times;
        },
        10000);
}

class ReadyNoticeRoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!PosServer::available()) GTEST_SKIP() << "qpos-server is not built";
        ASSERT_TRUE(server.start());
        waiter = std::make_unique<Device>(server.apiBase(), "staff@demo.quorvel.example");
        kitchen = std::make_unique<Device>(server.apiBase(), "kitchen@demo.quorvel.example");
        ASSERT_TRUE(waiter->signedIn);
        ASSERT_TRUE(kitchen->signedIn);
        board = std::make_unique<ReadyBoard>();
        feedReadyBoard(*waiter->c, *board);

        // The waiter's order of one dish, in the kitchen's record.
        Session& s = waiter->c->session();
        const Area area = s.globalAreas().at(0);
        table = s.globaltables().at(area.id).at(0);
        s.setCurrentOrder(Order::init(waiter->c->store().nextLocalOrderId(), table, area.name));
        std::optional<CategoryItem> dish;
        for (const auto& [category, items] : s.globalCategoryItem())
            for (const CategoryItem& item : items)
                if (item.productType == 0 && item.options.empty() && !dish) dish = item;
        ASSERT_TRUE(dish);
        dishes = dish->name + " x1";
        WorkingCopy(*waiter->c).apply([&](Order& o, const EditContext& ctx) {
            o.addCartItem(CartItem::fromCatItem(*dish, "", ctx.now), ctx);
            o.updateTotal(ctx.shop);
        });
        Order order = *s.currentOrder();
        orderId = run(upsertOrders(*waiter->c, order)).id;
        ASSERT_GT(orderId, 0);
        ASSERT_TRUE(spinUntil([&] {
            const Kitchen k = run(fetchKitchen(*kitchen->c));
            return std::any_of(k.orders.begin(), k.orders.end(),
                               [&](const KitchenOrder& o) { return o.id == orderId; });
        }));
        run(waiter->c->notifications().pollOnce());  // the waiter is up to date
        waiter->sounds = 0;

        service = std::make_unique<ClientKitchenService>(*kitchen->c);
        display.setProperty("service", QVariant::fromValue<KitchenService*>(service.get()));
        kitchenSession = std::make_unique<ClientSessionState>(*kitchen->c);
        display.setProperty("session", QVariant::fromValue<SessionState*>(kitchenSession.get()));
        run(display.initResource());
    }
    void TearDown() override { display.stop(); }

    // The card position of the waiter's order on the display; -1 when not shown.
    int cardOfOrder() const {
        for (const KitchenCard& card : display.cardList())
            if (display.kitchen().orders.at(std::size_t(card.position)).id == orderId) return card.position;
        return -1;
    }
    std::string readyTitle() const {
        return "Order #" + std::to_string(orderId) + " - " + table.name + " is ready";
    }
    std::string recallTitle() const {
        return "Order #" + std::to_string(orderId) + " - " + table.name + " is no longer ready";
    }
    // One poll of the waiter's device, a second later on its clock.
    void waiterPolls() {
        waiter->c.now += 1000;
        run(waiter->c->notifications().pollOnce());
    }

    PosServer server;
    std::unique_ptr<Device> waiter, kitchen;
    std::unique_ptr<ReadyBoard> board;
    std::unique_ptr<ClientKitchenService> service;
    std::unique_ptr<ClientSessionState> kitchenSession;
    KitchenController display;
    ShopTable table;
    std::int64_t orderId = 0;
    std::string dishes;
};

TEST_F(ReadyNoticeRoadTest, TheBannerShowsAtTheFirstPollAfterTheFinishAndAnUndoTakesItBack) {
    const QString tableName = QString::fromStdString(table.name);
    const int position = cardOfOrder();
    ASSERT_GE(position, 0);
    kitchen->c.now += 1000;
    run(display.runTapOrder(position));
    ASSERT_TRUE(display.undoShown());
    ASSERT_TRUE(serverHas(*kitchen, readyTitle()));

    waiterPolls();
    EXPECT_EQ(board->bannerTable(), tableName);
    EXPECT_EQ(board->bannerDishes(), QString::fromStdString(dishes));
    EXPECT_EQ(board->count(), 1);
    EXPECT_EQ(board->markedTables(), QStringList{tableName});
    EXPECT_EQ(waiter->sounds, 1);

    // Taken back within the undo time: the banner, the count and the mark go at the next poll,
    // without another sound.
    kitchen->c.now += 1000;
    run(display.runUndo());
    ASSERT_TRUE(serverHas(*kitchen, recallTitle()));
    waiterPolls();
    EXPECT_TRUE(board->bannerTable().isEmpty());
    EXPECT_EQ(board->count(), 0);
    EXPECT_TRUE(board->markedTables().isEmpty());
    EXPECT_EQ(waiter->sounds, 1);

    // Finished for real later: news again.
    kitchen->c.now += 1000;
    run(display.runTapOrder(cardOfOrder()));
    ASSERT_TRUE(serverHas(*kitchen, readyTitle(), 2));
    waiterPolls();
    EXPECT_EQ(board->count(), 1);
    EXPECT_EQ(waiter->sounds, 2);
}

TEST_F(ReadyNoticeRoadTest, AFinishUndoneWhileTheKitchenIsOfflineNeverReachesTheWaiter) {
    const int position = cardOfOrder();
    ASSERT_GE(position, 0);
    kitchen->offline(true);
    kitchen->c.now += 1000;
    run(display.runTapOrder(position));
    kitchen->c.now += 1000;
    run(display.runUndo());
    ASSERT_TRUE(spinUntil([&] { return kitchen->c->notifications().unsentCount() == 2u; }));

    // Back: the kitchen's first poll sends what waited, which cancels out.
    kitchen->offline(false);
    kitchen->c.now += 1000;
    run(kitchen->c->notifications().pollOnce());
    EXPECT_EQ(kitchen->c->notifications().unsentCount(), 0u);
    // A finish after that goes as usual, and is the only notice the waiter hears of.
    kitchen->c.now += 1000;
    run(display.runTapOrder(cardOfOrder()));
    ASSERT_TRUE(serverHas(*kitchen, readyTitle()));
    const auto page = run(fetchNotificationsPage(*kitchen->c, 0));
    EXPECT_EQ(std::count_if(page.begin(), page.end(),
                            [&](const PosNotification& n) {
                                return n.title == readyTitle() || n.title == recallTitle();
                            }),
              1);
    waiterPolls();
    EXPECT_EQ(board->count(), 1);
    EXPECT_EQ(waiter->sounds, 1);
}

TEST_F(ReadyNoticeRoadTest, TheCountAndTheMarkOutliveARestartOfTheWaitersApp) {
    const QString tableName = QString::fromStdString(table.name);
    kitchen->c.now += 1000;
    run(display.runTapOrder(cardOfOrder()));
    ASSERT_TRUE(serverHas(*kitchen, readyTitle()));
    waiterPolls();
    ASSERT_EQ(board->count(), 1);
    // The kitchen takes it back while the waiter's app is closed.
    kitchen->c.now += 1000;
    run(display.runUndo());
    ASSERT_TRUE(serverHas(*kitchen, recallTitle()));

    const auto restart = [&] {
        board.reset();
        waiter->restart();
        ASSERT_TRUE(waiter->signedIn);
        board = std::make_unique<ReadyBoard>();
        feedReadyBoard(*waiter->c, *board);
    };
    restart();
    EXPECT_EQ(board->count(), 1);
    EXPECT_EQ(board->markedTables(), QStringList{tableName});
    EXPECT_TRUE(board->bannerTable().isEmpty());
    // The recall reaches the notice kept across the restart.
    waiterPolls();
    EXPECT_EQ(board->count(), 0);
    EXPECT_TRUE(board->markedTables().isEmpty());
    // And stays taken back after the next restart: nothing is heard twice.
    restart();
    waiterPolls();
    EXPECT_EQ(board->count(), 0);
    EXPECT_TRUE(board->markedTables().isEmpty());
}

}  // namespace
}  // namespace pos::test
