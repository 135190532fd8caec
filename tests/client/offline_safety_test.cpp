// Offline safety of the device's order data: local ids never repeat, a save made while an
// upload of the same order is in flight survives it, refused orders are all kept, a refused
// shop change leaves the stored values alone, requests end at a whole-request deadline and
// a lost kitchen push is sent again.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include <qcoro/qcorotask.h>
#include <QDir>
#include <QTimer>

#include "client/app_init.h"
#include "client/data_clearing.h"
#include "client/order_api.h"
#include "client/order_queue.h"
#include "client/user_api.h"
#include "support/client_fixture.h"
#include "support/run.h"
#include "support/scripted_server.h"

using namespace pos;
using namespace pos::test;
using namespace std::chrono_literals;

namespace {

ShopTable table(std::int64_t id) {
    ShopTable t;
    t.id = id;
    t.name = "T" + std::to_string(id);
    return t;
}

CartItem line(std::int64_t id, const std::string& name, double qty) {
    CartItem l;
    l.id = id;
    l.name = name;
    l.qty = qty;
    l.price = 60;
    l.status = "change";
    l.createTS = id;
    return l;
}

// The server echoes what it was sent, with the id it gives the order.
Scripted echoWithId(const Recorded& r, std::int64_t id, int status) {
    Json body = Json::parse(r.body);
    body["id"] = id;
    if (!body.contains("table")) body["table"] = Json{{"id", 5}};
    return Scripted{status, body.dump()};
}

struct OfflineSafetyTest : ::testing::Test {
    ScriptedServer server;
    TestClient c{server.apiBase()};
    void SetUp() override {
        c.signIn();
        c.openShop(1);
        c->session().setDeviceSerialNumber("dev-1");
        server.on("POST", "1/notis/", {201, "{}"});
        server.on("POST", "1/kitchen/1/order/", {201, "{}"});
        server.on("PATCH", "1/kitchen/1/order/", {200, "{}"});
    }
    void settle(int ms = 300) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }
    void offline() { c->session().setApiTimeoutSeconds(0); }
    void online(int seconds = 5) { c->session().setApiTimeoutSeconds(seconds); }
    Order newOrder(std::int64_t tableId, const std::string& note) {
        Order o = Order::init(c->store().nextLocalOrderId(), table(tableId), "Hall");
        o.items.push_back(line(11, "Pad Thai", 1));
        o.notebill = note;
        return o;
    }
    std::vector<Order> queued() {
        std::vector<Order> out;
        for (const auto& [path, doc] : c->docs().loadAllFromCollection("orderQueue"))
            out.push_back(Order::fromJson(doc));
        return out;
    }
    static bool hasNote(const std::vector<Order>& orders, const std::string& note) {
        return std::any_of(orders.begin(), orders.end(), [&](const Order& o) { return o.notebill == note; });
    }
};

}  // namespace

TEST_F(OfflineSafetyTest, APaidBillAndTheNextNewOrderBothWaitForUpload) {
    offline();
    Order paid = newOrder(5, "table 5");
    run(upsertOrders(*c, paid));
    paid.payment = {OrderPayment{.method = "Cash", .recvAmount = 100, .closepay = "normal"}};
    paid.status = "close";
    c->session().setCurrentOrder(paid);
    ASSERT_TRUE(
        run(patchOrderKeys(*c, paid, {"payment", "change", "status", "logs", "table", "delivery_method"})));
    // The closed bill's working copy is gone; only the queue still knows its id.
    Order next = newOrder(7, "table 7");
    EXPECT_NE(next.id, paid.id);
    run(upsertOrders(*c, next));
    const auto waiting = queued();
    EXPECT_EQ(waiting.size(), 2u);
    EXPECT_TRUE(hasNote(waiting, "table 5"));
    EXPECT_TRUE(hasNote(waiting, "table 7"));
}

TEST_F(OfflineSafetyTest, LocalIdsNeverRepeatAcrossRestartsAndClearing) {
    offline();
    std::vector<std::int64_t> issued;
    for (int i = 0; i < 3; ++i) {
        Order o = newOrder(5, "o" + std::to_string(i));
        issued.push_back(o.id);
        run(upsertOrders(*c, o));
    }
    // An id handed out for a new order that was never saved is not given again either.
    issued.push_back(c->store().nextLocalOrderId());
    ClearDataChoice all;
    all.allCache = all.unsavedOrder = all.closedOrder = true;
    clearData(*c, all);
    ASSERT_EQ(c->store().queueSize(), 0);
    issued.push_back(c->store().nextLocalOrderId());

    // A restart over the same data folder.
    const QString dir = c.dir.path();
    c.client.reset();
    LocalStore again(dir, SecretBackend::file);
    const std::int64_t after = again.nextLocalOrderId();
    for (std::int64_t id : issued) EXPECT_NE(after, id);
    EXPECT_LT(after, *std::min_element(issued.begin(), issued.end()));
}

TEST_F(OfflineSafetyTest, NextLocalIdLooksAtEveryPlaceAnOrderCanWait) {
    struct Case {
        const char* name;
        std::string collection;
        std::int64_t id;
    };
    const std::vector<Case> cases = {
        {"working copy", "unSaveOrders/3", -4},
        {"table copy", "tableOrders/9", -6},
        {"queue", "orderQueue", -5},
        {"refused", "orderQueue/refused", -8},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        QTemporaryDir dir;
        LocalStore s(dir.path(), SecretBackend::file);
        Order o = Order::init(k.id, table(3), "Hall");
        s.docs().saveDocument(k.collection, o.toJson(), k.id);
        EXPECT_LT(s.nextLocalOrderId(), k.id);
    }
}

TEST_F(OfflineSafetyTest, ASaveDuringAnUploadOfTheSameOrderIsKeptAndUploadedNext) {
    // The server is slow to take the new order, and gives it id 55.
    server.onDynamic("POST", "1/order", [](const Recorded& r) {
        Scripted s = echoWithId(r, 55, 201);
        s.delay = 700ms;
        return s;
    });
    server.onDynamic("PATCH", "1/order/55", [](const Recorded& r) { return echoWithId(r, 55, 200); });

    offline();
    Order order = newOrder(5, "one dish");
    run(upsertOrders(*c, order));
    ASSERT_EQ(c->store().queueSize(), 1);

    online();
    bool passDone = false;
    auto pass = [](Client& cl, bool& done) -> QCoro::Task<void> {
        co_await uploadQueue(cl);
        done = true;
    }(*c, passDone);
    settle(200);
    ASSERT_EQ(server.count("POST", "1/order"), 1);
    ASSERT_FALSE(passDone);

    // The connection drops; the waiter adds two beers and saves again.
    offline();
    Order withBeers = Order::fromJson(c->docs().loadDocument("unSaveOrders/5", order.id));
    withBeers.items.push_back(line(12, "Beer", 2));
    withBeers.notebill = "with beers";
    run(upsertOrders(*c, withBeers));
    for (int i = 0; i < 50 && !passDone; ++i) settle(50);
    ASSERT_TRUE(passDone);

    // Only the uploaded copy left the queue; the newer one waits, also as the working copy.
    const auto waiting = queued();
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(waiting[0].notebill, "with beers");
    std::vector<Order> copies;
    for (const auto& [path, doc] : c->docs().loadAllFromCollection("unSaveOrders/5"))
        copies.push_back(Order::fromJson(doc));
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].notebill, "with beers");

    // Back online it goes up as a change of order 55, not as a second order.
    online();
    run(uploadQueue(*c));
    EXPECT_EQ(c->store().queueSize(), 0);
    EXPECT_EQ(server.count("POST", "1/order"), 1);
    ASSERT_EQ(server.count("PATCH", "1/order/55"), 1);
    for (const auto& r : server.requests())
        if (r.method == "PATCH" && r.path == "/api/v3/1/order/55") {
            const Json body = Json::parse(r.body);
            EXPECT_EQ(body["notebill"], "with beers");
            EXPECT_EQ(body["items"].size(), 2u);
        }
    (void)pass;
}

TEST_F(OfflineSafetyTest, RefusedOrdersSharingAnIdAreAllKept) {
    server.on("POST", "1/order", {422, R"({"error":"the order cannot be read"})"});
    for (const char* note : {"first", "second"}) {
        offline();
        Order o = Order::init(-1, table(5), "Hall");
        o.items.push_back(line(11, "Pad Thai", 1));
        o.notebill = note;
        run(upsertOrders(*c, o));
        online();
        run(uploadQueue(*c));
    }
    EXPECT_EQ(c->store().queueSize(), 0);
    EXPECT_EQ(c->store().refusedCount(), 2);
    std::vector<Order> kept;
    for (const auto& [path, doc] : c->docs().loadAllFromCollection(LocalStore::refusedCollection()))
        kept.push_back(Order::fromJson(doc));
    EXPECT_TRUE(hasNote(kept, "first"));
    EXPECT_TRUE(hasNote(kept, "second"));
}

TEST_F(OfflineSafetyTest, ARefusedShopChangeLeavesEveryStoredValueAsItWas) {
    for (int id : {1, 2}) {
        const std::string s = std::to_string(id);
        server.on("GET", s + "/shop", {200, R"({"id":)" + s + R"(,"name":"S)" + s + R"(","setting":{}})"});
        server.on("GET", s + "/cashShift/3/0", {200, "[]"});
        server.on("GET", s + "/areas", {200, R"([{"id":1,"name":"Hall"}])"});
        server.on("GET", s + "/tables/1", {200, R"([{"id":1,"name":"T1"}])"});
        server.on("GET", s + "/categories", {200, "[]"});
        server.on("GET", s + "/coupons", {200, "[]"});
    }
    server.on("GET", "removeOrderReasons", {200, "[]"});
    c->session().setCurrentUser(std::nullopt);
    server.on("POST", "user/login",
              {200, R"({"id":3,"shopId":1,"name":"Cee","role":"staff","apiToken":"tok-1"})"});
    ASSERT_TRUE(run(appInit(*c, {}, "cee@shop1.th", "pw-1")));
    settle();
    offline();
    Order waiting = newOrder(1, "not yet uploaded");
    run(upsertOrders(*c, waiting));
    online();
    c->prefs().sync();
    auto stored = [&] {
        std::map<std::string, std::string> values;
        for (const QString& k : c->prefs().allKeys())
            values[k.toStdString()] = c->prefs().loadText(k).toStdString();
        return values;
    };
    const auto before = stored();
    ASSERT_EQ(before.at("apiToken"), "tok-1");

    server.on("POST", "user/login",
              {200, R"({"id":4,"shopId":2,"name":"Dee","role":"staff","apiToken":"tok-2"})"});
    EXPECT_THROW(run(appInit(*c, {}, "dee@shop2.th", "pw-2")), ShopChangeRefused);
    EXPECT_EQ(stored(), before);
    // This shop's staff can still sign in without a connection.
    offline();
    ASSERT_TRUE(run(userLoginWithEmailPass(*c, "cee@shop1.th", "pw-1")));
    EXPECT_EQ(c->session().currentUser()->shopId, 1);
}

TEST_F(OfflineSafetyTest, ATricklingServerMeetsTheWholeRequestDeadline) {
    // One byte every 250 ms: never idle for a second, yet far slower than a second in all.
    Scripted slow{200, R"({"id":55,"table":{"id":5},"items":[]})"};
    slow.trickle = 250ms;
    server.on("GET", "1/areas", slow);
    server.on("POST", "1/order", slow);
    online(1);
    auto answer = run(
        c->api().request("GET", c->api().url("1/areas"), {}, apiGetHeader(*c->session().currentUser()), 1));
    EXPECT_FALSE(answer.has_value());
    // A save held that way is kept on this device instead of holding the till.
    Order o = newOrder(5, "slow");
    Order kept = run(upsertOrders(*c, o));
    EXPECT_LT(kept.id, 0);
    EXPECT_EQ(c->store().queueSize(), 1);
}

TEST_F(OfflineSafetyTest, AKitchenPushCutByTheConnectionIsSentAgain) {
    server.onDynamic("POST", "1/order", [](const Recorded& r) { return echoWithId(r, 55, 201); });
    int pushes = 0;
    server.onDynamic("POST", "1/kitchen/1/order/", [&](const Recorded&) {
        // The first push never gets its answer back in time.
        Scripted s{201, "{}"};
        if (++pushes == 1) s.delay = 1500ms;
        return s;
    });
    online(1);
    Order o = newOrder(5, "for the kitchen");
    ASSERT_EQ(run(upsertOrders(*c, o)).id, 55);
    settle(1800);
    ASSERT_EQ(pushes, 1);

    run(uploadQueue(*c));
    settle();
    const int after = pushes + server.count("PATCH", "1/kitchen/1/order/");
    EXPECT_EQ(after, 2);
    // Once taken, it is not sent again.
    run(uploadQueue(*c));
    settle();
    EXPECT_EQ(pushes + server.count("PATCH", "1/kitchen/1/order/"), after);
}
