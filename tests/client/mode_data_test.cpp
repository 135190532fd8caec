// Live and training keep their own local data on the device (documents, id map, open shift,
// queue) while the device's settings are shared: in the store, and against a live and a training
// qpos-server that hand out the same order ids.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include <QDateTime>
#include <QEventLoop>
#include <QTimer>

#include "client/app_init.h"
#include "client/local_store.h"
#include "client/order_api.h"
#include "client/order_queue.h"
#include "client/report_api.h"
#include "client/working_copy.h"
#include "support/client_fixture.h"
#include "support/pos_server.h"
#include "support/run.h"

using namespace pos;
using namespace pos::test;
namespace fs = std::filesystem;

namespace {

// The tests make live and training collide on purpose, with the same table, the same local id -1
// and the same server id, so that only the mode in use can keep the data apart. Each order carries
// a note that says where it belongs, and the checks read that note back after switching modes. The
// first two tests work on the store and the session alone. The later ones sign one client in to
// two servers in turn, since a switch of mode changes both the local data and the server that is
// called.
Order tableOrder(std::int64_t id, std::int64_t table, const std::string& note) {
    ShopTable t;
    t.id = table;
    t.name = "A" + std::to_string(table);
    Order o = Order::init(id, t, "Indoor");
    o.notebill = note;
    return o;
}

}  // namespace

TEST(ModeData, EachModeKeepsItsOwnOrdersIdsAndShiftAndTheLiveDataStaysWhereItWas) {
    QTemporaryDir dir;
    {
        // A device as it was before: everything in the live data.
        LocalStore s(dir.path(), SecretBackend::file);
        // Local ids are negative and count down, so the first is -1 and the next -2.
        EXPECT_EQ(s.nextLocalOrderId(), -1);
        s.docs().saveDocument(LocalStore::unSaveOrders(3), tableOrder(-1, 3, "live copy").toJson(), -1);
        s.enqueue(tableOrder(-1, 3, "live queued"));
        // From here on the local id -1 resolves to the server's 41.
        s.recordServerId(-1, 41);
        // Both values go through the same prefs(), but the shift belongs to the mode and the
        // receipt setting to the device.
        s.prefs().saveToPref("cashShift", "{\"id\":7}");
        s.prefs().saveToPref("printPayReceipt", true);
    }
    const fs::path root = dir.path().toStdString();
    // Live data sits directly under the root; training's has the same layout inside "training".
    EXPECT_TRUE(fs::exists(root / "documents" / "orderQueue" / "-1"));
    EXPECT_TRUE(fs::exists(root / "order_ids.json"));

    // A newly opened store starts in live mode.
    LocalStore s(dir.path(), SecretBackend::file);
    EXPECT_FALSE(s.trainingData());
    EXPECT_EQ(s.queueSize(), 1);
    EXPECT_EQ(s.resolveOrderId(-1), 41);

    // Starts at -1, which is no queue size, so the 0 below proves that the switch itself sent the
    // signal.
    int signalled = -1;
    QObject::connect(&s, &LocalStore::queueChanged, [&](int n) { signalled = n; });
    s.useMode(true);
    EXPECT_TRUE(s.trainingData());
    EXPECT_EQ(signalled, 0);
    EXPECT_EQ(s.queueSize(), 0);
    EXPECT_TRUE(s.docs().loadDocument(LocalStore::unSaveOrders(3), -1).empty());
    // An id without an entry in the map comes back unchanged.
    EXPECT_EQ(s.resolveOrderId(-1), -1) << "the live id map is not the training one";
    // Training counts for itself: it gives -1 although live has already used it.
    EXPECT_EQ(s.nextLocalOrderId(), -1);
    EXPECT_EQ(s.prefs().loadText("cashShift"), "") << "a training sign-in sees no live shift";
    EXPECT_TRUE(s.prefs().loadBool("printPayReceipt")) << "the device's settings are shared";
    EXPECT_NE(s.deviceNonce(), QByteArray());
    // Same collection and id as the live copy, which must still be found unchanged after the
    // switch back.
    s.docs().saveDocument(LocalStore::unSaveOrders(3), tableOrder(-1, 3, "training copy").toJson(), -1);
    s.enqueue(tableOrder(-1, 3, "training queued"));
    s.prefs().saveToPref("cashShift", "{\"id\":9}");
    EXPECT_TRUE(fs::exists(root / "training" / "documents" / "orderQueue" / "-1"));
    EXPECT_TRUE(fs::exists(root / "training" / "order_ids.json"));

    // Clearing in training clears training's documents only (the queue stays, as in live).
    s.wipeShopData();
    EXPECT_TRUE(s.docs().loadDocument(LocalStore::unSaveOrders(3), -1).empty());
    EXPECT_EQ(s.queueSize(), 1);

    s.useMode(false);
    // The switch announces the size of the live queue, its one order.
    EXPECT_EQ(signalled, 1);
    EXPECT_EQ(s.prefs().loadText("cashShift"), "{\"id\":7}");
    EXPECT_EQ(s.resolveOrderId(-1), 41);
    // Live goes on from its own -1, untouched by the ids given in training.
    EXPECT_EQ(s.nextLocalOrderId(), -2);
    EXPECT_EQ(Order::fromJson(s.docs().loadDocument(LocalStore::unSaveOrders(3), -1)).notebill, "live copy");
    // An ASSERT, as the next line dereferences the entry.
    ASSERT_TRUE(s.nextQueueEntry());
    EXPECT_EQ(s.nextQueueEntry()->order.notebill, "live queued");
    EXPECT_TRUE(s.collectionKeys().contains(QString::fromStdString(LocalStore::unSaveOrders(3))))
        << "the training wipe left the live collection list alone";

    // Both survive a restart.
    LocalStore again(dir.path(), SecretBackend::file);
    // The mode is not remembered by the folder's data, so training has to be chosen again before
    // its values can be read.
    again.useMode(true);
    EXPECT_EQ(again.prefs().loadText("cashShift"), "{\"id\":9}");
    ASSERT_TRUE(again.nextQueueEntry());
    EXPECT_EQ(again.nextQueueEntry()->order.notebill, "training queued");
    // Training's count went on after the -1 it gave before, through both its wipe and the
    // reopening.
    EXPECT_EQ(again.nextLocalOrderId(), -2);
}

TEST(ModeData, TheSessionCountsTheQueueOfTheModeInUse) {
    TestClient c;
    c->store().enqueue(tableOrder(-1, 2, "live"));
    EXPECT_EQ(c->session().queuedOrders(), 1);
    // Setting the mode on the session also switches the store underneath, so the count goes 1, 0,
    // 1.
    c->session().setAppMode(AppMode::develop);
    EXPECT_TRUE(c->store().trainingData());
    EXPECT_EQ(c->session().queuedOrders(), 0);
    c->session().setAppMode(AppMode::live);
    EXPECT_EQ(c->session().queuedOrders(), 1);
}

namespace {

// A live and a training server, both freshly seeded: they give the same ids to their orders.
struct TwoServersTest : ::testing::Test {
    void SetUp() override {
        // The skip leaves SetUp at once, so no server is started when the program is absent.
        if (!PosServer::available()) GTEST_SKIP() << "qpos-server is not built";
        // Has to be set before start() for the second server to run as a training one.
        training.training = true;
        ASSERT_TRUE(live.start());
        ASSERT_TRUE(training.start());
    }
    // Runs the event loop for a while, so that work still going on in the background can finish
    // before the next check.
    static void settle(int ms = 300) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }
    void signIn(TestClient& c, AppMode mode) {
        // The mode comes before the sign-in, so that appInit calls that mode's server and fills
        // that mode's data.
        c->session().setAppMode(mode);
        c->session().setDeviceSerialNumber("dev-modes");
        ASSERT_TRUE(run(appInit(*c, {}, "staff@demo.quorvel.example", PosServer::kPassword)));
        settle();
    }
    // The menu's dishes that go to the kitchen display, so that each line is a line of its own.
    static std::vector<CategoryItem> dishes(TestClient& c) {
        std::vector<CategoryItem> menu;
        for (const auto& [cat, items] : c->session().globalCategoryItem())
            for (const auto& i : items)
                if (i.productType != 1) menu.push_back(i);
        return menu;
    }
    // Adds the dishes [from, to) of the menu to the current order through the working copy.
    static void addDishes(TestClient& c, std::size_t from, std::size_t to) {
        const auto menu = dishes(c);
        // A short menu fails the test here without ending it, so the loop below also checks the
        // size to stay inside the list.
        EXPECT_GE(menu.size(), to);
        WorkingCopy wc(*c);
        for (std::size_t i = from; i < to && i < menu.size(); ++i) {
            const CategoryItem item = menu[i];
            wc.apply([&](Order& o, const EditContext& ctx) {
                o.addCartItem(CartItem::fromCatItem(item, "", ctx.now), ctx);
                // The totals are worked out again after each added dish, within the same edit.
                o.updateTotal(ctx.shop);
            });
        }
    }
    // A new order on the first table of the first area, with dishes [from, to), saved.
    static Order saveNewOrder(TestClient& c, std::size_t from, std::size_t to, const std::string& note) {
        Session& s = c->session();
        const Area area = s.globalAreas().at(0);
        const ShopTable table = s.globaltables().at(area.id).at(0);
        Order o = Order::init(c->store().nextLocalOrderId(), table, area.name);
        o.notebill = note;
        // The order must be current before dishes are added, because the working copy edits the
        // session's order and not the local o.
        s.setCurrentOrder(o);
        addDishes(c, from, to);
        Order current = *s.currentOrder();
        // The saved order has a positive id when the server took it and a negative one when it was
        // kept on the device.
        return run(upsertOrders(*c, current));
    }
    // A set leaves out the order of the lines, so a merge may place them as it likes.
    static std::set<std::string> names(const Order& o) {
        std::set<std::string> out;
        for (const auto& i : o.items) out.insert(i.name);
        return out;
    }
    // The notes of the orders a server holds, as its cashier's history lists them.
    static std::multiset<std::string> serverNotes(PosServer& server) {
        // A client of its own, with an empty store, so the notes can only come from the server.
        TestClient cashier(server.apiBase());
        cashier->session().setDeviceSerialNumber("dev-cashier");
        EXPECT_TRUE(run(appInit(*cashier, {}, "cashier@demo.quorvel.example", PosServer::kPassword)));
        // The window is ten minutes to either side in seconds: at 10000 it runs from 9400 to
        // 10600.
        const QString from = QString::number(QDateTime::currentSecsSinceEpoch() - 600);
        const QString to = QString::number(QDateTime::currentSecsSinceEpoch() + 600);
        // A multiset keeps duplicates, so an order uploaded twice would show.
        std::multiset<std::string> out;
        for (const auto& o : run(fetchHistoryOrders(*cashier, "all", from, 1, to))) out.insert(o.notebill);
        return out;
    }

    PosServer live, training;
};

}  // namespace

TEST_F(TwoServersTest, ATrainingWorkingCopyNeverMergesIntoTheLiveOrderOfTheSameTableAndId) {
    TestClient c(live.apiBase(), training.apiBase());
    c.now = QDateTime::currentMSecsSinceEpoch();
    signIn(c, AppMode::live);
    // Read once in live and used for the names of both modes, which works because both servers are
    // seeded alike.
    const auto menu = dishes(c);
    // The test uses dishes 0 to 5: three for live and three for training, with none in common.
    ASSERT_GE(menu.size(), 6u);
    Order liveOrder = saveNewOrder(c, 0, 2, "live");
    ASSERT_GT(liveOrder.id, 0);
    // Makes the order with the server's id current, so that the extra dish is kept under the id
    // both modes share.
    c->session().setCurrentOrder(liveOrder);
    addDishes(c, 2, 3);  // one more dish, on the device only

    signIn(c, AppMode::develop);
    Order trainingOrder = saveNewOrder(c, 3, 5, "training");
    ASSERT_EQ(trainingOrder.id, liveOrder.id) << "both servers give the first order the same id";
    ASSERT_EQ(trainingOrder.table.id, liveOrder.table.id);
    c->session().setCurrentOrder(trainingOrder);
    addDishes(c, 5, 6);

    signIn(c, AppMode::live);
    Order fromLive = run(fetchOrder(*c, liveOrder.id));
    EXPECT_EQ(fromLive.notebill, "live");
    // The server knows dishes 0 and 1, and the merge adds dish 2 from the device; any of 3 to 5
    // here would be training's.
    run(WorkingCopy(*c).mergeFromCache(fromLive));
    EXPECT_EQ(names(fromLive), (std::set<std::string>{menu[0].name, menu[1].name, menu[2].name}));

    signIn(c, AppMode::develop);
    Order fromTraining = run(fetchOrder(*c, trainingOrder.id));
    EXPECT_EQ(fromTraining.notebill, "training");
    run(WorkingCopy(*c).mergeFromCache(fromTraining));
    EXPECT_EQ(names(fromTraining), (std::set<std::string>{menu[3].name, menu[4].name, menu[5].name}));
}

TEST_F(TwoServersTest, EachModesQueueUploadsOnlyToItsOwnServer) {
    TestClient c(live.apiBase(), training.apiBase());
    c.now = QDateTime::currentMSecsSinceEpoch();
    signIn(c, AppMode::live);
    // Stopped only after the sign-in, so the save below has a session but no server and is queued
    // under a local id.
    live.stop();
    EXPECT_LT(saveNewOrder(c, 0, 1, "live offline").id, 0);
    EXPECT_EQ(c->session().queuedOrders(), 1);

    signIn(c, AppMode::develop);
    EXPECT_EQ(c->session().queuedOrders(), 0);
    EXPECT_GT(saveNewOrder(c, 1, 2, "training online").id, 0);
    training.stop();
    EXPECT_LT(saveNewOrder(c, 2, 3, "training offline").id, 0);
    // Only the offline order waits; the one saved online went straight up.
    EXPECT_EQ(c->store().queueSize(), 1);
    ASSERT_TRUE(training.start());
    // Run while live still has an order queued, which this pass must leave alone.
    run(uploadQueue(*c));
    settle();
    EXPECT_EQ(c->store().queueSize(), 0);

    // Switched without a sign-in, as the live server is still down; the count needs only the local
    // data.
    c->session().setAppMode(AppMode::live);
    EXPECT_EQ(c->session().queuedOrders(), 1) << "the live order still waits for its own server";
    ASSERT_TRUE(live.start());
    signIn(c, AppMode::live);
    run(uploadQueue(*c));
    settle();
    EXPECT_EQ(c->store().queueSize(), 0);

    // Exact lists, so a missing, doubled or misplaced order fails; "training online" also shows
    // that the server keeps its orders over a restart.
    EXPECT_EQ(serverNotes(live), (std::multiset<std::string>{"live offline"}));
    EXPECT_EQ(serverNotes(training), (std::multiset<std::string>{"training online", "training offline"}));
}
