// The road of an order at service level against a real qpos-server, and the offline queue
// draining into it after the server comes back.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include <QDateTime>

#include <qcoro/qcorotask.h>
#include <QTimer>

#include "client/app_init.h"
#include "client/kitchen_api.h"
#include "client/notification_api.h"
#include "client/order_api.h"
#include "client/order_queue.h"
#include "client/report_api.h"
#include "client/working_copy.h"
#include "support/client_fixture.h"
#include "support/pos_server.h"
#include "support/run.h"

using namespace pos;
using namespace pos::test;

namespace {

struct RoadTest : ::testing::Test {
    void SetUp() override {
        if (!PosServer::available()) GTEST_SKIP() << "qpos-server is not built";
        ASSERT_TRUE(server.start());
    }
    void settle(int ms = 300) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }
    std::unique_ptr<TestClient> signedIn(const char* email) {
        auto c = std::make_unique<TestClient>(server.apiBase());
        c->now = QDateTime::currentMSecsSinceEpoch();
        (*c)->session().setDeviceSerialNumber(QString("dev-") + email);
        EXPECT_TRUE(run(appInit(**c, {}, email, PosServer::kPassword))) << email;
        settle();
        return c;
    }
    // A new local order on the first table with `lines` menu items added through the working copy.
    Order newOrder(TestClient& c, int lines, std::size_t tableIndex = 0) {
        Session& s = c->session();
        const Area area = s.globalAreas().at(0);
        const ShopTable table = s.globaltables().at(area.id).at(tableIndex);
        s.setCurrentOrder(Order::init(c->store().nextLocalOrderId(), table, area.name));
        WorkingCopy wc(*c);
        std::vector<CategoryItem> menu;
        for (const auto& [cat, items] : s.globalCategoryItem())
            for (const auto& i : items)
                if (i.productType != 1) menu.push_back(i);
        EXPECT_GE(menu.size(), static_cast<std::size_t>(lines));
        for (int i = 0; i < lines; ++i) {
            const CategoryItem item = menu.at(static_cast<std::size_t>(i));
            wc.apply([&](Order& o, const EditContext& ctx) {
                o.addCartItem(CartItem::fromCatItem(item, "", ctx.now), ctx);
                o.updateTotal(ctx.shop);
            });
        }
        // Every change is on disk at once.
        const Order stored =
            Order::fromJson(c->docs().loadDocument(LocalStore::unSaveOrders(table.id), s.currentOrder()->id));
        EXPECT_EQ(stored.items.size(), s.currentOrder()->items.size());
        return *s.currentOrder();
    }

    PosServer server;
};

const char* const kWaiterEmail = "staff@demo.quorvel.example";
const char* const kKitchenEmail = "kitchen@demo.quorvel.example";
const char* const kCashierEmail = "cashier@demo.quorvel.example";

}  // namespace

TEST_F(RoadTest, AnOrderFromTableToReport) {
    auto waiter = signedIn(kWaiterEmail);
    auto kitchen = signedIn(kKitchenEmail);
    auto cashier = signedIn(kCashierEmail);
    const std::int64_t from = QDateTime::currentSecsSinceEpoch() - 60;
    TestClient& w = *waiter;

    // Save: the server has the order, the kitchen record has it, a notification is posted.
    Order order = newOrder(w, 2);
    Order saved = run(upsertOrders(*w, order));
    settle();
    ASSERT_GT(saved.id, 0);
    EXPECT_EQ(order.id, saved.id);
    Order onServer = run(fetchOrder(*w, saved.id));
    EXPECT_EQ(onServer.items.size(), 2u);
    EXPECT_EQ(w->store().queueSize(), 0);
    Kitchen k = run(fetchKitchen(**kitchen));
    auto entry = std::find_if(k.orders.begin(), k.orders.end(), [&](auto& o) { return o.id == saved.id; });
    ASSERT_NE(entry, k.orders.end());
    EXPECT_EQ(entry->status, 0);
    auto page = run(fetchNotificationsPage(*w, 0));
    EXPECT_TRUE(std::any_of(page.begin(), page.end(), [&](auto& n) {
        return n.message ==
               "Order #" + std::to_string(saved.id) + " has been created by " + w->session().userName();
    }));

    // The waiter's poll starts from here; the kitchen finishes the order and tells the waiters.
    int sounds = 0;
    w->notifications().setAlertSound([&] { ++sounds; });
    w->session().setLastNotification(page.empty() ? std::nullopt : std::optional(page.front()));
    for (auto& n : page)
        if (!w->session().lastNotification() || n.timeStamp > w->session().lastNotification()->timeStamp)
            w->session().setLastNotification(n);
    entry->setStatus(1, kitchen->now);
    for (auto& item : entry->items) item.setStatus(1, kitchen->now);
    run(upsertKitchen(**kitchen, k));
    kitchen->now = w->session().lastNotification()->timeStamp + 1000;
    run(postNotification(**kitchen, PosNotification::init("Order #" + std::to_string(saved.id) + " is ready",
                                                          "Order Finished", kitchen->now, 0)));
    run(w->notifications().pollOnce());
    EXPECT_EQ(sounds, 1);
    ASSERT_TRUE(w->session().lastNotification());
    EXPECT_EQ(w->session().lastNotification()->message, "Order #" + std::to_string(saved.id) + " is ready");
    EXPECT_EQ(run(fetchKitchen(**kitchen)).orders.front().status, 1);

    // The cashier closes the bill by cash.
    TestClient& cs = *cashier;
    auto open = run(fetchTableOrders(*cs, order.table.id, "active"));
    auto bill = std::find_if(open.begin(), open.end(), [&](auto& o) { return o.id == saved.id; });
    ASSERT_NE(bill, open.end());
    Order closing = *bill;
    closing.updateTotal(cs->session().shopSetting());
    const double total = closing.pricing.total;
    ASSERT_GT(total, 0);
    OrderPayment pay;
    pay.method = "Cash";
    pay.name = "Cash";
    pay.recvAmount = total + 20;
    pay.closepay = "normal";
    closing.payment = {pay};
    closing.change = 20;
    closing.status = "close";
    cs->session().setCurrentOrder(closing);
    EXPECT_TRUE(run(
        patchOrderKeys(*cs, closing, {"payment", "change", "status", "logs", "table", "delivery_method"})));
    EXPECT_EQ(cs->session().currentOrder()->status, "close");

    // The report and the history show it.
    const std::int64_t to = QDateTime::currentSecsSinceEpoch() + 60;
    OrdersReport report = run(fetchOrdersReport(*cs, QString::number(from), QString::number(to), "all"));
    EXPECT_GE(report.orderItem, 1);
    EXPECT_GE(report.total, total - 0.001);
    auto history = run(fetchHistoryOrders(*cs, "all", QString::number(from), 1, QString::number(to)));
    auto closed = std::find_if(history.begin(), history.end(), [&](auto& o) { return o.id == saved.id; });
    ASSERT_NE(closed, history.end());
    EXPECT_EQ(closed->status, "close");
    EXPECT_EQ(run(fetchHistoryOrder(*cs, saved.id)).size(), 1u);
}

// The kitchen record carries every chosen option; a remove reason given after the first save
// reaches the server's order with the next write, once.
TEST_F(RoadTest, TheKitchenGetsEveryOptionAndTheServerEveryReason) {
    auto waiter = signedIn(kWaiterEmail);
    auto kitchen = signedIn(kKitchenEmail);
    TestClient& w = *waiter;
    Order order = newOrder(w, 1);
    // A set with add-ons from the menu, two of them chosen, and a note.
    std::optional<CategoryItem> set;
    for (const auto& [cat, items] : w->session().globalCategoryItem())
        for (const auto& i : items)
            if (!set && i.productType == 3 && i.options.size() >= 2) set = i;
    ASSERT_TRUE(set);
    CartItem dish = CartItem::fromCatItem(*set, "not spicy", w.now);
    dish.status = kLineChange;
    dish.setOptionsStatus(0, true, w.now);
    dish.setOptionsStatus(1, true, w.now);
    order.items.insert(order.items.begin(), dish);
    order.updateTotal(w->session().shopSetting());
    const std::vector<std::string> chosen{set->options[0].name, set->options[1].name};
    Order saved = run(upsertOrders(*w, order));
    ASSERT_GT(saved.id, 0);
    settle();
    Kitchen k = run(fetchKitchen(**kitchen));
    auto entry = std::find_if(k.orders.begin(), k.orders.end(), [&](auto& o) { return o.id == saved.id; });
    ASSERT_NE(entry, k.orders.end());
    ASSERT_FALSE(entry->items.empty());
    EXPECT_EQ(entry->items[0].options, chosen);
    EXPECT_EQ(entry->items[0].note, "not spicy");

    // The second line taken off with a reason, after the first save.
    order = saved;
    order.logs.push_back(OrderLog{*w->session().currentUser(), "Customer changed their mind", w.now});
    order.items.pop_back();
    order.updateTotal(w->session().shopSetting());
    run(upsertOrders(*w, order));
    run(upsertOrders(*w, order));  // and saved once more with nothing new
    const Order onServer = run(fetchOrder(*w, saved.id));
    EXPECT_EQ(std::count_if(onServer.logs.begin(), onServer.logs.end(),
                            [](const OrderLog& l) { return l.note == "Customer changed their mind"; }),
              1);
    EXPECT_EQ(onServer.items.size(), 1u);
}

// The waiter's poll (driven here, no timer) hears the kitchen's ready notice with the table
// and the dishes, and not its own posts; a notice the kitchen made offline goes, once, with
// its first poll after the connection is back.
TEST_F(RoadTest, ReadyNoticesReachTheWaiterOnceAndOwnPostsDoNot) {
    auto waiter = signedIn(kWaiterEmail);
    auto kitchen = signedIn(kKitchenEmail);
    TestClient& w = *waiter;
    TestClient& k = *kitchen;
    int sounds = 0;
    w->notifications().setAlertSound([&] { ++sounds; });
    std::vector<ReadyNotice> heard;
    QObject::connect(&w->notifications(), &NotificationPoller::readyNotice,
                     [&](const ReadyNotice& n) { heard.push_back(n); });
    run(w->notifications().pollOnce());  // up to date
    sounds = 0;

    w.now += 1000;
    startPostNotification(*w,
                          PosNotification::init("Order #5 has been updated by Lek", "Order Updated", w.now));
    settle();
    run(w->notifications().pollOnce());
    EXPECT_EQ(sounds, 0);  // its own save is no news to it

    k.now = w.now + 1000;
    startPostNotification(*k, ReadyNotice{5, "A3", "Pad Thai x2"}.toNotification(k.now));
    settle();
    run(w->notifications().pollOnce());
    EXPECT_EQ(sounds, 1);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], (ReadyNotice{5, "A3", "Pad Thai x2"}));

    // Offline: kept on the kitchen's device, not lost.
    const int timeout = k->session().apiTimeoutSeconds();
    k->session().setApiTimeoutSeconds(0);
    k.now += 1000;
    startPostNotification(*k, ReadyNotice{6, "G2", "Som Tam x1"}.toNotification(k.now));
    settle();
    EXPECT_EQ(k->notifications().unsentCount(), 1u);
    run(w->notifications().pollOnce());
    EXPECT_EQ(heard.size(), 1u);
    k->session().setApiTimeoutSeconds(timeout);
    k.now += 1000;
    run(k->notifications().pollOnce());
    EXPECT_EQ(k->notifications().unsentCount(), 0u);
    run(k->notifications().pollOnce());  // nothing is sent twice
    run(w->notifications().pollOnce());
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1].table, "G2");
    run(w->notifications().pollOnce());
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(RoadTest, SavesQueueWhileTheServerIsDownAndDrainOnceWhenItReturns) {
    auto waiter = signedIn(kWaiterEmail);
    TestClient& w = *waiter;
    const std::int64_t from = QDateTime::currentSecsSinceEpoch() - 60;
    Order first = newOrder(w, 1, 0);
    ASSERT_GT(run(upsertOrders(*w, first)).id, 0);
    settle();  // its kitchen push goes out after the save

    server.stop();
    std::vector<std::int64_t> localIds;
    std::vector<Order> kept;
    for (std::size_t t = 1; t <= 3; ++t) {
        Order o = newOrder(w, 2, t);
        Order saved = run(upsertOrders(*w, o));
        EXPECT_LT(saved.id, 0);  // reported as saved on this device
        localIds.push_back(saved.id);
        kept.push_back(o);
    }
    EXPECT_EQ(w->store().queueSize(), 3);
    EXPECT_EQ(w->session().queuedOrders(), 3);

    // Still without the server: the first order gets one more dish and is saved again, the
    // second bill is paid in cash, and a new order takes the freed table.
    Session& s = w->session();
    s.setCurrentOrder(kept[0]);
    WorkingCopy wc(*w);
    CategoryItem extra;
    for (const auto& [cat, items] : s.globalCategoryItem())
        for (const auto& i : items)
            if (i.productType != 1) extra = i;
    wc.apply([&](Order& o, const EditContext& ctx) {
        o.addCartItem(CartItem::fromCatItem(extra, "", ctx.now), ctx);
        o.updateTotal(ctx.shop);
    });
    Order resaved = *s.currentOrder();
    const std::size_t resavedLines = CartItemToJson::groupCartItems(resaved.items, w->readContext()).size();
    EXPECT_EQ(run(upsertOrders(*w, resaved)).id, localIds[0]);
    Order bill = kept[1];
    bill.updateTotal(s.shopSetting());
    bill.payment = {OrderPayment{.method = "Cash", .recvAmount = bill.pricing.total, .closepay = "normal"}};
    bill.status = "close";
    s.setCurrentOrder(bill);
    EXPECT_TRUE(
        run(patchOrderKeys(*w, bill, {"payment", "change", "status", "logs", "table", "delivery_method"})));
    Order next = newOrder(w, 1, 2);
    EXPECT_TRUE(std::find(localIds.begin(), localIds.end(), next.id) == localIds.end());
    localIds.push_back(run(upsertOrders(*w, next)).id);
    EXPECT_EQ(w->store().queueSize(), 4);

    run(uploadQueue(*w));  // the server is still down: the pass stops at once
    EXPECT_EQ(w->store().queueSize(), 4);
    EXPECT_FALSE(w->session().queueUploadRunning());

    ASSERT_TRUE(server.start());
    // Keep a copy of one queued document, as a crash between the upload and its removal would.
    const Json crashed = w->store().queuedDocument(localIds[2]);
    ASSERT_FALSE(crashed.is_null());
    run(uploadQueue(*w));
    settle();
    EXPECT_EQ(w->store().queueSize(), 0);
    EXPECT_EQ(w->session().queuedOrders(), 0);
    w->docs().saveDocument("orderQueue", crashed, localIds[2]);
    run(uploadQueue(*w));
    settle();
    EXPECT_EQ(w->store().queueSize(), 0);

    const QString to = QString::number(QDateTime::currentSecsSinceEpoch() + 60);
    auto cashier = signedIn(kCashierEmail);  // the history is not for waiters
    auto history = run(fetchHistoryOrders(**cashier, "all", QString::number(from), 1, to));
    EXPECT_EQ(history.size(), 5u);  // the online save and each order taken offline exactly once
    std::multiset<std::int64_t> tables;
    for (const auto& o : history) tables.insert(o.table.id);
    EXPECT_EQ(tables.size(), 5u);
    EXPECT_EQ(tables.count(kept[1].table.id), 2u);  // the paid bill and the new order after it
    int closed = 0;
    for (const auto& o : history) {
        if (o.table.id == kept[0].table.id) {
            EXPECT_EQ(o.items.size(), resavedLines);  // the re-save won
        }
        if (o.status == "close") {
            ++closed;
            EXPECT_EQ(o.table.id, kept[1].table.id);
            EXPECT_EQ(o.payment.at(0).method, "Cash");
        }
    }
    EXPECT_EQ(closed, 1);

    // The dishes of the orders taken offline reached the kitchen too, once each.
    auto kitchen = signedIn(kKitchenEmail);
    const Kitchen k = run(fetchKitchen(**kitchen));
    std::multiset<std::int64_t> kitchenTables;
    for (const auto& e : k.orders) kitchenTables.insert(e.table.id);
    EXPECT_EQ(kitchenTables, tables);
}
