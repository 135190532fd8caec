// Pushed changes across devices against a real qpos-server: a waiter's save reaches another
// device's kitchen display and floor plan service through the event stream alone (the display's
// poll asks the server nothing while the stream is live).
#include <gtest/gtest.h>

#include <QDateTime>
#include <QSignalSpy>

#include "app/backend/client_floor_service.h"
#include "app/backend/client_kitchen_service.h"
#include "app/backend/client_session_state.h"
#include "app/kitchen/kitchen_controller.h"
#include "client/app_init.h"
#include "client/order_api.h"
#include "client/support/client_fixture.h"
#include "client/support/pos_server.h"
#include "client/support/run.h"
#include "client/working_copy.h"
#include "support/wait.h"

namespace pos::test {
namespace {

bool signIn(TestClient& c, const char* email) {
    c.now = QDateTime::currentMSecsSinceEpoch();
    c->session().setDeviceSerialNumber(QStringLiteral("dev-") + QString::fromLatin1(email));
    return run(appInit(*c, {}, QString::fromLatin1(email), QString::fromLatin1(PosServer::kPassword)));
}

TEST(PushRoadTest, AWaitersSaveReachesTheKitchenDisplayAndTheFloorThroughTheStreamAlone) {
    if (!PosServer::available()) GTEST_SKIP() << "qpos-server is not built";
    PosServer server;
    ASSERT_TRUE(server.start());
    TestClient waiter(server.apiBase()), kitchen(server.apiBase()), cashier(server.apiBase());
    ASSERT_TRUE(signIn(waiter, "staff@demo.quorvel.example"));
    ASSERT_TRUE(signIn(kitchen, "kitchen@demo.quorvel.example"));
    ASSERT_TRUE(signIn(cashier, "cashier@demo.quorvel.example"));

    ClientKitchenService kitchenService(*kitchen);
    ClientSessionState kitchenSession(*kitchen);
    KitchenController display;
    display.setProperty("service", QVariant::fromValue<KitchenService*>(&kitchenService));
    display.setProperty("session", QVariant::fromValue<SessionState*>(&kitchenSession));
    run(display.initResource());
    ClientFloorService floor(*cashier);
    QSignalSpy told(&floor, &FloorService::tablesChanged);
    kitchen->followChanges();
    cashier->followChanges();
    ASSERT_TRUE(spinUntil([&] { return kitchen->events().live() && cashier->events().live(); }, 20000));
    ASSERT_TRUE(kitchenService.pushLive());
    ASSERT_TRUE(floor.pushLive());

    // The waiter's order of one dish, saved (the save pushes it into the kitchen's record).
    Session& s = waiter->session();
    const Area area = s.globalAreas().at(0);
    const ShopTable table = s.globaltables().at(area.id).at(0);
    s.setCurrentOrder(Order::init(waiter->store().nextLocalOrderId(), table, area.name));
    std::optional<CategoryItem> dish;
    for (const auto& [category, items] : s.globalCategoryItem())
        for (const CategoryItem& item : items)
            if (item.productType == 0 && item.options.empty() && !dish) dish = item;
    ASSERT_TRUE(dish);
    WorkingCopy(*waiter).apply([&](Order& o, const EditContext& ctx) {
        o.addCartItem(CartItem::fromCatItem(*dish, "", ctx.now), ctx);
        o.updateTotal(ctx.shop);
    });
    Order order = *s.currentOrder();
    const std::int64_t orderId = run(upsertOrders(*waiter, order)).id;
    ASSERT_GT(orderId, 0);

    // The display shows it without a poll: its 3-second tick reads nothing while the stream is
    // live (the next safety read is minutes away), so only the notice can bring it.
    const auto shown = [&] {
        for (const KitchenCard& card : display.cardList())
            if (display.kitchen().orders.at(std::size_t(card.position)).id == orderId) return true;
        return false;
    };
    EXPECT_TRUE(spinUntil(shown, 20000));
    // The floor is told its area changed, and its read shows the table taken.
    ASSERT_TRUE(spinUntil([&] {
        for (const auto& args : told)
            if (args.at(0).toLongLong() == area.id) return true;
        return false;
    }, 20000));
    const auto tables = run(floor.fetchTableStatus(*floor.tablesOf(area.id), area.id));
    const auto it = std::find_if(tables.begin(), tables.end(), [&](const ShopTable& t) { return t.id == table.id; });
    ASSERT_NE(it, tables.end());
    EXPECT_EQ(it->status, 1);
    display.stop();
}

}  // namespace
}  // namespace pos::test
