// Server calls against a scripted server: accepted statuses, write-back, failure texts, the
// order save with its queue fallback, logins and the shop-change guard.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <qcoro/qcorotask.h>
#include <QLoggingCategory>
#include <QTimer>

#include "client/app_init.h"
#include "client/cash_shift_api.h"
#include "client/kitchen_api.h"
#include "client/order_api.h"
#include "client/order_queue.h"
#include "client/shop_api.h"
#include "client/user_api.h"
#include "support/client_fixture.h"
#include "support/run.h"
#include "support/scripted_server.h"

using namespace pos;
using namespace pos::test;
using namespace std::chrono_literals;

namespace {

// Gives each test its own scripted server and a signed-in client with shop 1 open. The server is
// declared before the client because the client's address is taken from it during construction.
struct CallsTest : ::testing::Test {
    ScriptedServer server;
    TestClient c{server.apiBase()};
    void SetUp() override {
        c.signIn();
        c.openShop(1);
        // Notification posts and kitchen pushes are answered so they stay out of the way.
        server.on("POST", "1/notis/", {201, "{}"});
        server.on("POST", "1/kitchen/1/order/", {201, "{}"});
        server.on("PATCH", "1/kitchen/1/order/", {200, "{}"});
    }
    // Builds an order with one line, 2 x 60 = 120. The tests pass a negative id for an order made
    // on this device that the server has not numbered yet, and a positive id for one the server
    // knows.
    Order tableOrder(std::int64_t id, std::int64_t table = 5) {
        ShopTable t;
        t.id = table;
        t.name = "T" + std::to_string(table);
        Order o = Order::init(id, t, "Hall");
        CartItem line;
        line.id = 11;
        line.name = "Pad Thai";
        line.qty = 2;
        line.price = 60;
        // "change" marks a line not yet saved; a successful save turns it into "update". Lines
        // already at "update" are not pushed to the kitchen, so tests that expect a push depend on
        // this value.
        line.status = "change";
        line.createTS = 1;
        o.items.push_back(line);
        return o;
    }
    // Lets the started-and-not-awaited tasks (notification post, kitchen push) finish.
    void settle(int ms = 300) {
        // The loop runs for the whole time given, even if the tasks finish sooner. That is what
        // gives weight to a later check that a request was not sent.
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }
};

// The server's answer to a saved order, with an empty item list and status 0. The lines a test
// finds in its order after a save therefore come from the order it sent, not from this answer.
std::string savedOrderJson(std::int64_t id, std::int64_t table = 5) {
    return R"({"id":)" + std::to_string(id) + R"(,"areaName":"Hall","table":{"id":)" + std::to_string(table) +
           R"(},"items":[],"status":0})";
}

}  // namespace

// The error texts are part of what is checked: the one for categories leaves the status out, while
// the one for the removal reasons ends with it.
TEST_F(CallsTest, CatalogueFailureShapes) {
    server.on("GET", "1/categories", {500, "boom"});
    try {
        run(fetchCategories(*c));
        // ADD_FAILURE records a failure without throwing, so it is reached only when the call
        // returned normally. The try block is used instead of EXPECT_THROW because the message
        // text is compared too.
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Failed to load categories");
    }
    server.on("GET", "removeOrderReasons", {500, "x"});
    try {
        run(fetchRemoveOrderReasons(*c));
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Failed to load FeedBackReason 500");
    }
    // Unreadable JSON is an error, never a crash, and nothing is stored.
    server.on("GET", "1/areas", {200, "{not json"});
    EXPECT_THROW(run(fetchAreas(*c)), Error);
    EXPECT_EQ(c->prefs().loadText("areas"), "");
    // The items are read on a worker thread: what it cannot read fails the same way here.
    for (const char* bad : {"[{not json", R"([{"id":1,"price":"cheap"}])"}) {
        // The first text is not JSON at all. The second parses, but its price is a word where a
        // number belongs, so the failure comes from reading the item.
        SCOPED_TRACE(bad);
        server.on("GET", "1/items/categoryId/4", {200, bad});
        EXPECT_THROW(run(fetchCategoryItems(*c, 4)), Error);
        // "[]" is what the store gives for a list that holds nothing, so the unreadable answer
        // left no trace.
        EXPECT_EQ(c->docs().loadWholeList("categoryItems/4"), "[]");
    }
    // A refused table read is an empty list and flags the token on 403.
    server.on("GET", "1/tables/2", {403, "{}"});
    EXPECT_TRUE(run(fetchTables(*c, 2)).empty());
    EXPECT_TRUE(c->session().tokenRejected());
}

TEST_F(CallsTest, TablesAreWrittenBackAsOneListAndStatusUpdatesInPlace) {
    server.on("GET", "1/tables/2",
              {200, R"([{"id":1,"name":"A1","status":0,"x":5},{"id":2,"name":"A2","status":0}])"});
    auto tables = run(fetchTables(*c, 2));
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(jr::parse(c->docs().loadWholeList("tables/2")).size(), 2u);
    server.on(
        "GET", "1/tables/status/2",
        {200,
         R"([{"id":2,"status":1,"comment":"x"},{"id":2,"status":1,"comment":"later"},{"id":9,"status":1}])"});
    // Table 1 is absent from the status answer and keeps status 0. Table 2 comes twice and the
    // later entry wins, hence the comment "later". Id 9 matches neither table in the list. The
    // merged list is also written back to the store, which the last check of the three reads.
    tables = run(fetchTablesStatus(*c, tables, 2));
    EXPECT_EQ(tables[0].status, 0);
    EXPECT_EQ(tables[1].status, 1);
    EXPECT_EQ(tables[1].comment, "later");
    EXPECT_EQ(jr::parse(c->docs().loadWholeList("tables/2")).at(1)["comment"], "later");
    // A bad element ends the list there and nothing is written back.
    server.on("GET", "1/tables/3", {200, R"([{"id":1},{"id":"x"},{"id":3}])"});
    // Element 2 has a text id, so reading stops after element 1; the valid element 3 is dropped as
    // well, giving a size of 1. The store stays at "[]" so that a cut-off list is not kept as if
    // it were the whole area.
    EXPECT_EQ(run(fetchTables(*c, 3)).size(), 1u);
    EXPECT_EQ(c->docs().loadWholeList("tables/3"), "[]");
}

// The server lists 42 and 43 as open. In tableOrders, 40 gives way to those two while the local -1
// stays. In unSaveOrders, 41 goes because the server no longer lists it, 42 and the local -2 stay,
// and 43 is not added, as there is no working copy of it here.
TEST_F(CallsTest, TableOrdersFromTheServerReplaceStoredServerOrdersOnly) {
    auto& d = c->docs();
    d.saveDocument("tableOrders/5", Json{{"id", 40}}, 40);
    d.saveDocument("tableOrders/5", Json{{"id", -1}}, -1);
    d.saveDocument("unSaveOrders/5", Json{{"id", 41}}, 41);  // closed elsewhere: dropped
    d.saveDocument("unSaveOrders/5", Json{{"id", 42}}, 42);  // still open: kept
    d.saveDocument("unSaveOrders/5", Json{{"id", -2}}, -2);  // local: kept
    server.on("GET", "1/order/status/0/tableId/5",
              {200, "[" + savedOrderJson(42) + "," + savedOrderJson(43) + "]"});
    auto orders = run(fetchTableOrders(*c, 5, "active"));
    ASSERT_EQ(orders.size(), 2u);
    EXPECT_EQ(d.listIds("tableOrders/5"), (std::vector<std::string>{"-1", "42", "43"}));
    EXPECT_EQ(d.listIds("unSaveOrders/5"), (std::vector<std::string>{"-2", "42"}));
}

// Silence and refusal are told apart. A dead connection yields an empty list and leaves the stored
// order 40 in place, while an answered 500 is thrown with its status.
TEST_F(CallsTest, TableOrdersWithoutAnAnswerLeaveTheStoreAlone) {
    c.signIn(kStaff);
    // A second client with its own data folder, aimed at a port where nothing listens. It needs
    // its own sign-in and shop, since SetUp prepares only the fixture's client.
    TestClient down{"http://127.0.0.1:" + std::to_string(ScriptedServer::deadPort()) + "/api/v3/"};
    down.signIn(kStaff);
    down.openShop(1);
    down->docs().saveDocument("tableOrders/5", Json{{"id", 40}}, 40);
    EXPECT_TRUE(run(fetchTableOrders(*down, 5)).empty());
    EXPECT_EQ(down->docs().countDocuments("tableOrders/5"), 1u);
    server.on("GET", "1/order/status/0/tableId/6", {500, "x"});
    try {
        run(fetchTableOrders(*c, 6));
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Failed to load orders 500");
    }
}

TEST_F(CallsTest, NewOrderSavedOnlineMovesItsWorkingCopyAndIsAnnounced) {
    server.on("POST", "1/order", {201, savedOrderJson(57)});
    Order o = tableOrder(-3);
    c->docs().saveDocument("unSaveOrders/5", o.toJson(), -3);
    // The order is passed by reference and updated in place: its id goes from -3 to 57 and its
    // line from "change" to "update". The working copy filed under -3 has to move to 57 too, or
    // the table would show the same order twice.
    Order saved = run(upsertOrders(*c, o));
    // The kitchen push and the notification are started but not awaited by the save, so the
    // requests are read only after this pause.
    settle();
    EXPECT_EQ(saved.id, 57);
    EXPECT_EQ(o.id, 57);
    EXPECT_EQ(o.items.at(0).status, "update");
    EXPECT_EQ(c->docs().listIds("unSaveOrders/5"), std::vector<std::string>{"57"});
    auto reqs = server.requests();
    auto post = std::find_if(reqs.begin(), reqs.end(), [](auto& r) { return r.path == "/api/v3/1/order"; });
    ASSERT_NE(post, reqs.end());
    EXPECT_EQ(post->headers["content-type"], "application/json; charset=UTF-8");
    // The key lets a server recognise a repeated post of the same order. The queue test further
    // down checks that it stays the same from one attempt to the next.
    EXPECT_FALSE(post->headers["idempotency-key"].empty());
    EXPECT_EQ(server.count("POST", "1/kitchen/1/order/"), 1);
    auto noti = std::find_if(reqs.begin(), reqs.end(), [](auto& r) { return r.path == "/api/v3/1/notis/"; });
    ASSERT_NE(noti, reqs.end());
    Json body = Json::parse(noti->body);
    // The text names 57, the number the server gave, and not -3, so it has to be built after the
    // answer has arrived.
    EXPECT_EQ(body["message"], "Order #57 has been created by Ann");
    EXPECT_EQ(body["title"], "New Order Created");
    EXPECT_FALSE(body.contains("id"));
}

// The order's one line is already at "update", so there is nothing new to cook. Both the creating
// and the changing kitchen request are counted, and settle comes first so that a late push would
// still be caught.
TEST_F(CallsTest, SavedLinesOnlyNeverReachTheKitchen) {
    server.on("PATCH", "1/order/57", {200, savedOrderJson(57)});
    Order o = tableOrder(57);
    o.items[0].status = "update";
    run(upsertOrders(*c, o));
    settle();
    EXPECT_EQ(server.count("POST", "1/kitchen/1/order/"), 0);
    EXPECT_EQ(server.count("PATCH", "1/kitchen/1/order/"), 0);
}

TEST_F(CallsTest, RefusedAndGoneOrders) {
    server.on("PATCH", "1/order/57", {500, "x"});
    Order o = tableOrder(57);
    try {
        run(upsertOrders(*c, o));
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Failed to load orders 500");
    }
    EXPECT_EQ(c->store().queueSize(), 0);  // a refusal is not queued
    // 205 is taken to mean that the order no longer exists on the server. The caller gets a new
    // empty order for the same table, and the stale working copy is removed.
    server.on("PATCH", "1/order/58", {205, ""});
    Order gone = tableOrder(58);
    c->docs().saveDocument("unSaveOrders/5", gone.toJson(), 58);
    c->docs().saveDocument("tableOrders/5", Json{{"id", -4}}, -4);
    Order fresh = run(upsertOrders(*c, gone));
    // The lowest local id stored for the table is -4, so the replacement takes the next one down,
    // -5, and cannot collide with it.
    EXPECT_EQ(fresh.id, -5);
    EXPECT_TRUE(fresh.items.empty());
    EXPECT_EQ(fresh.table.id, 5);
    EXPECT_FALSE(c->docs().hasDocument("unSaveOrders/5", 58));
}

TEST_F(CallsTest, UnansweredSaveIsQueuedOnlineAndTheQueueDrainsExactlyOnce) {
    // The server takes the request but answers nothing in time... here: refuses the connection.
    TestClient down{"http://127.0.0.1:" + std::to_string(ScriptedServer::deadPort()) + "/api/v3/"};
    down.signIn();
    down.openShop(1);
    down->session().setDeviceSerialNumber("dev-1");
    Order o = tableOrder(-1);
    Order saved = run(upsertOrders(*down, o));
    // No answer came, so the order keeps its local id and the call returns normally instead of
    // throwing. The queue entry and the working copy now hold the sale.
    EXPECT_EQ(saved.id, -1);  // reported as saved on this device
    EXPECT_EQ(down->store().queueSize(), 1);
    EXPECT_EQ(down->session().queuedOrders(), 1);
    EXPECT_TRUE(down->docs().hasDocument("unSaveOrders/5", -1));

    // Upload into a server that fails twice, then accepts: the pass stops at the failing order.
    int attempts = 0;
    std::vector<std::string> keys;
    server.onDynamic("POST", "1/order", [&](const Recorded& r) {
        keys.push_back(r.headers.at("idempotency-key"));
        // Attempts 1 and 2 are answered 500 and attempt 3 is answered 201 with id 90. The key of
        // each attempt is recorded first, so failed ones count as well.
        return ++attempts < 3 ? Scripted{500, "{}"} : Scripted{201, savedOrderJson(90)};
    });
    // Same data folder, now pointed at the scripted server.
    ClientOptions opts;
    opts.dataDir = down.dir.path();
    opts.config.liveApiHost = server.apiBase();
    opts.secrets = SecretBackend::file;
    // The first client is closed before another opens the same folder. The folder itself belongs
    // to the TestClient and stays until the end of the test.
    down.client.reset();
    Client up(std::move(opts));
    User u;
    u.id = 7;
    u.shopId = 1;
    u.name = "Ann";
    u.apiToken = "t";
    up.session().setCurrentUser(u);
    Shop shop = Shop::placeholder();
    shop.id = 1;
    up.session().setCurrentShop(shop);
    up.session().setDeviceSerialNumber("dev-1");
    // The new client was never given an order, so the entry it reports was read from disk: the
    // queue survives a restart of the application.
    ASSERT_EQ(up.store().queueSize(), 1);

    run(uploadQueue(up));
    EXPECT_EQ(attempts, 1);
    EXPECT_EQ(up.store().queueSize(), 1);
    // The running mark is cleared after a failed pass too, and the next pass can start.
    EXPECT_FALSE(up.session().queueUploadRunning());
    run(uploadQueue(up));
    run(uploadQueue(up));
    EXPECT_EQ(attempts, 3);
    EXPECT_EQ(up.store().queueSize(), 0);
    ASSERT_EQ(keys.size(), 3u);
    // Three posts of one order carry one key, even across two passes that failed. A server that
    // had stored the order but lost its answer could thus match the repeat instead of creating a
    // second order.
    EXPECT_EQ(keys[0], keys[1]);
    EXPECT_EQ(keys[1], keys[2]);
    // After the upload the working copy is filed under the server's id 90 instead of -1.
    EXPECT_TRUE(up.docs().hasDocument("unSaveOrders/5", 90));
    run(uploadQueue(up));
    EXPECT_EQ(attempts, 3);  // an empty queue sends nothing
}

TEST_F(CallsTest, OfflineSaveAndBillCloseAreQueuedWithoutARequest) {
    // A timeout of 0 seconds makes the client work offline: it queues at once and does not try the
    // network, as the request counts at the end confirm.
    c->session().setApiTimeoutSeconds(0);
    Order o = tableOrder(-1);
    run(upsertOrders(*c, o));
    Order bill = tableOrder(60);
    bill.payment = {OrderPayment{}};
    bill.payment[0].method = "Cash";
    bill.payment[0].closepay = "normal";
    bill.status = "close";
    c->session().setCurrentOrder(bill);
    // Queuing the close counts as success. The new order -1 and the bill 60 are separate entries,
    // which makes the queue size 2, and the current order reads "close" without waiting for the
    // upload.
    EXPECT_TRUE(run(patchOrderKeys(*c, bill, {"payment", "change", "status"})));
    EXPECT_EQ(c->store().queueSize(), 2);
    EXPECT_EQ(server.count("POST", "1/order"), 0);
    EXPECT_EQ(server.count("PATCH", "1/order/60"), 0);
    EXPECT_EQ(c->session().currentOrder()->status, "close");
}

// A tablet whose disk is full: the queue cannot take the close, which goes out anyway. Taken
// by the server, it is a sale made and the user is told of the disk; unanswered, it fails, as
// nothing holds it. Saves work the same way.
TEST_F(CallsTest, ACloseTheDiskCannotHoldIsStillSent) {
    namespace fs = std::filesystem;
    // The queue's folder is replaced by a plain file of the same name, so no entry can be created
    // below it. This imitates a full disk without filling one.
    const fs::path queue = c->docs().root() / "orderQueue";
    std::error_code ec;
    fs::remove_all(queue, ec);
    fs::create_directories(queue.parent_path());
    std::ofstream(queue.string()) << "not a folder";  // every write into the queue fails
    ASSERT_TRUE(fs::is_regular_file(queue));
    // The store reports a failed write through this signal. It has to fire even though the close
    // itself succeeds, because the user would not otherwise learn about the disk.
    QStringList told;
    QObject::connect(&c->store(), &LocalStore::notWritable, [&](const QString& what) { told << what; });

    Order bill = tableOrder(62);
    bill.payment = {OrderPayment{"Cash", 3, "", "", false, 200, "normal"}};
    bill.status = "close";
    c->session().setCurrentOrder(bill);
    server.on(
        "PATCH", "1/order/62",
        {200,
         R"({"id":62,"table":{"id":5},"payment":[{"method":"Cash","recvAmount":200,"closepay":"normal"}],)"
         R"("change":-80,"status":1,"invoice_no":"POS1-000007"})"});
    EXPECT_TRUE(run(patchOrderKeys(*c, bill, {"payment", "change", "status"})));
    EXPECT_EQ(server.count("PATCH", "1/order/62"), 1);
    // The bill was sent without an invoice number, so finding one here shows that the server's
    // answer was applied to the current order.
    EXPECT_EQ(c->session().currentOrder()->invoiceNo, "POS1-000007");
    EXPECT_FALSE(told.isEmpty());

    // The next sale goes on the same way.
    Order next = tableOrder(-1);
    server.on("POST", "1/order", {201, savedOrderJson(63)});
    const UpsertResult r = run(upsertOrderDetailed(*c, next));
    EXPECT_TRUE(r.reachedServer);
    EXPECT_EQ(r.saved.id, 63);

    // Unanswered, nothing holds it: the close fails and says why.
    c->session().setApiTimeoutSeconds(1);
    // The answer is held back for 3 seconds while the client waits 1, so the request counts as
    // unanswered. With the queue unwritable as well, success would mean reporting a sale that is
    // recorded nowhere on this device.
    server.on("PATCH", "1/order/64", {200, "{}", 3000ms});
    Order lost = tableOrder(64);
    lost.status = "close";
    try {
        run(patchOrderKeys(*c, lost, {"status"}));
        ADD_FAILURE() << "reported as closed";
    } catch (const Error& e) {
        // The check looks for a fragment of the message, so the rest of the wording can change
        // without breaking the test.
        EXPECT_NE(std::string(e.what()).find("not saved"), std::string::npos) << e.what();
    }
    EXPECT_EQ(c->store().queueSize(), 0);
    settle();
}

TEST_F(CallsTest, PatchOrderKeysAppliesTheAnswerToTheCurrentOrder) {
    Order o = tableOrder(61);
    c->session().setCurrentOrder(o);
    // The working copy is put in place first so that its removal after the close can be seen.
    c->docs().saveDocument("unSaveOrders/5", o.toJson(), 61);
    // The bill is 2 x 60 = 120 and 200 was received, which leaves the 80 in the answer. The
    // current order is expected to take that value from here.
    server.on(
        "PATCH", "1/order/61",
        {200,
         R"({"id":61,"table":{"id":5},"payment":[{"method":"Cash","recvAmount":200,"closepay":"normal"}],)"
         R"("change":80,"status":1})"});
    // The notification handed in is posted by the call itself but not awaited, so its count is
    // checked only after settle.
    EXPECT_TRUE(run(patchOrderKeys(
        *c, o, {"payment", "change", "status"},
        PosNotification::init("Order #61 has been closed by Ann with Cash", "Order Closed !", c.now))));
    settle();
    EXPECT_EQ(c->session().currentOrder()->change, 80);
    EXPECT_FALSE(c->docs().hasDocument("unSaveOrders/5", 61));
    EXPECT_EQ(server.count("POST", "1/notis/"), 1);
    // An answer without a payment is refused after applying what it could.
    server.on("PATCH", "1/order/61", {200, R"({"id":61,"table":{"id":5},"change":5})"});
    EXPECT_FALSE(run(patchOrderKeys(*c, o, {"change"})));
    EXPECT_EQ(c->session().currentOrder()->change, 5);
}

// The server has never heard of order -1, so there is nothing to patch there: the table is changed
// on the order object and no request goes out at all.
TEST_F(CallsTest, SelectTableOfALocalOrderStaysInMemory) {
    Order o = tableOrder(-1);
    c->session().setCurrentOrder(o);
    ShopTable t;
    t.id = 9;
    EXPECT_TRUE(run(selectTable(*c, o, t, "Garden")));
    EXPECT_EQ(o.table.id, 9);
    EXPECT_TRUE(server.requests().empty());
}

// A moved bill's copies on this device go with it: left under the old table they showed that
// table as taken and offered the bill there again.
TEST_F(CallsTest, AMovedOrderTakesItsCopiesOnThisDeviceToTheNewTable) {
    Order o = tableOrder(61);
    c->session().setCurrentOrder(o);
    c->docs().saveDocument("unSaveOrders/5", o.toJson(), 61);
    c->docs().saveDocument("tableOrders/5", o.toJson(), 61);
    c->docs().saveDocument("unSaveOrders/5", tableOrder(62).toJson(), 62);  // another bill stays
    server.on("PATCH", "1/order/61",
              {200, R"({"id":61,"areaName":"Garden","table":{"id":9,"name":"G2"},)"
                    R"("payment":[{"method":"","recvAmount":0,"closepay":""}]})"});
    ShopTable t;
    t.id = 9;
    t.name = "G2";
    ASSERT_TRUE(run(selectTable(*c, o, t, "Garden")));
    EXPECT_FALSE(c->docs().hasDocument("unSaveOrders/5", 61));
    EXPECT_FALSE(c->docs().hasDocument("tableOrders/5", 61));
    EXPECT_TRUE(c->docs().hasDocument("unSaveOrders/5", 62));
    ASSERT_TRUE(c->docs().hasDocument("unSaveOrders/9", 61));
    // The stored document is read back because its content must change along with its place: a
    // copy under table 9 that still named table 5 would contradict itself.
    const Order moved = Order::fromJson(c->docs().loadDocument("unSaveOrders/9", 61));
    EXPECT_EQ(moved.table.id, 9);
    EXPECT_EQ(moved.areaName, "Garden");
    EXPECT_EQ(moved.items.size(), o.items.size());

    // A move the server refused leaves them where they are.
    c->session().setCurrentOrder(tableOrder(62));
    server.on("PATCH", "1/order/62", {500, "{}"});
    Order other = tableOrder(62);
    // A refused move is reported as false and not thrown. The copies are moved only after the move
    // has been accepted or queued.
    EXPECT_FALSE(run(selectTable(*c, other, t, "Garden")));
    EXPECT_TRUE(c->docs().hasDocument("unSaveOrders/5", 62));
    EXPECT_FALSE(c->docs().hasDocument("unSaveOrders/9", 62));

    // Without the server the move waits in the queue, and is a move on this device already.
    c->session().setApiTimeoutSeconds(0);
    // The same move that was just refused is repeated offline. It returns true as soon as it is
    // queued, and the copies change place immediately, so the floor looks right before the upload
    // happens.
    EXPECT_TRUE(run(selectTable(*c, other, t, "Garden")));
    EXPECT_EQ(c->store().queueSize(), 1);
    EXPECT_EQ(c->session().currentOrder()->table.id, 9);
    EXPECT_TRUE(c->docs().hasDocument("unSaveOrders/9", 62));
    EXPECT_FALSE(c->docs().hasDocument("unSaveOrders/5", 62));
}

// Logging out another user and logging out oneself use similar addresses, but only the second may
// drop the stored token. A kick that cleared it would sign this device out as well.
TEST_F(CallsTest, KickUserKeepsThisDevicesToken) {
    c->prefs().saveToPref("apiToken", QStringLiteral("my-token"));
    server.on("POST", "user/logout/12", {200, "{}"});
    EXPECT_TRUE(run(kickUser(*c, 12)));
    EXPECT_EQ(c->prefs().loadText("apiToken"), "my-token");
    server.on("POST", "user/logout/13", {500, "{}"});
    try {
        run(kickUser(*c, 13));
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Failed to load User 500");
    }
}

TEST_F(CallsTest, LogoutRemovesTheTokenWhateverTheAnswer) {
    c->prefs().saveToPref("apiToken", QStringLiteral("my-token"));
    server.on("POST", "user/logout", {500, "{}"});
    // The error still reaches the caller, yet the token is gone. Its removal must therefore not
    // depend on a good answer, or a failing server would keep the device signed in.
    EXPECT_THROW(run(userlogout(*c)), Error);
    EXPECT_EQ(c->prefs().loadText("apiToken"), "");
}

TEST_F(CallsTest, OnlineLoginRemembersAHashAndOfflineLoginChecksIt) {
    c->session().setCurrentUser(std::nullopt);
    // The id comes as text, "12", and must still be read as the number 12. The role "manage"
    // becomes the level kManager.
    server.on("POST", "user/login",
              {200, R"({"id":"12","shopId":1,"name":"Bee","role":"manage","apiToken":"tok-9"})"});
    EXPECT_TRUE(run(userLoginWithEmailPass(*c, "bee@x.th", "pw1")));
    EXPECT_EQ(c->session().currentUser()->id, 12);
    EXPECT_EQ(c->session().currentUser()->level, kManager);
    EXPECT_EQ(c->prefs().loadText("apiToken"), "tok-9");
    // The stored value must differ from the typed password; the offline cases below show that it
    // is still enough to check one.
    EXPECT_NE(c->prefs().loadText("lastPass"), "pw1");
    enum Outcome { signedIn, refused, unreachable };
    struct Case {
        const char* email;
        const char* pass;
        Outcome outcome;
    };
    c->session().setApiTimeoutSeconds(0);
    // The device remembers bee only: another password is refused; for another e-mail it cannot
    // tell, so the server's absence is what the user hears about.
    for (const Case& k : {Case{"bee@x.th", "pw1", signedIn}, Case{"bee@x.th", "pw2", refused},
                          Case{"other@x.th", "pw1", unreachable}, Case{"bee@x.th", "", refused}}) {
        SCOPED_TRACE(std::string(k.email) + "/" + k.pass);
        c->session().setCurrentUser(std::nullopt);
        if (k.outcome == unreachable) {
            EXPECT_THROW(run(userLoginWithEmailPass(*c, k.email, k.pass)), ServerUnreachable);
        } else {
            EXPECT_EQ(run(userLoginWithEmailPass(*c, k.email, k.pass)), k.outcome == signedIn);
        }
        EXPECT_EQ(c->session().currentUser().has_value(), k.outcome == signedIn);
        if (k.outcome == signedIn) {
            EXPECT_EQ(c->session().currentUser()->name, "Bee");
            // An offline sign-in restores the user's name but no token, since no server has issued
            // one for this session.
            EXPECT_EQ(c->session().currentUser()->apiToken, "");
        }
    }
    // Wrong credentials online: nothing is stored.
    c->session().setApiTimeoutSeconds(10);
    server.on("POST", "user/login", {401, "{}"});
    EXPECT_FALSE(run(userLoginWithEmailPass(*c, "x@x.th", "bad")));
    // The failed attempt must not replace the remembered account, or bee could no longer sign in
    // offline.
    EXPECT_EQ(c->prefs().loadText("lastEmail"), "bee@x.th");
}

// The key a sign-in answers is sent back at that account's next sign-in from this device (the
// server then counts it as a device that signed in before, whatever its address), kept apart per
// account and never in the plain preferences file; the sign-in names the device's serial.
TEST_F(CallsTest, SignInSendsBackTheDeviceKeyOfItsAccount) {
    c->session().setDeviceSerialNumber(QStringLiteral("TAB-7"));
    const std::string user = R"({"id":12,"shopId":1,"name":"Bee","role":"staff","apiToken":"tok"})";
    int issued = 0;
    server.onDynamic("POST", "user/login", [&](const Recorded& r) {
        const std::string email = Json::parse(r.body).value("email", "");
        if (email == "refused@x.th") return Scripted{401, "{}"};
        return Scripted{200, user, {}, {}, {{"Device-Key", "key-" + std::to_string(++issued) + "-" + email}}};
    });
    const struct {
        const char* email;
        const char* sentKey;  // "" for none
    } steps[] = {
        {"bee@x.th", ""},
        {"bee@x.th", "key-1-bee@x.th"},
        {" Bee@X.th", "key-2-bee@x.th"},  // the same account, spelled as a person types it
        {"ann@x.th", ""},
        {"refused@x.th", ""},
        {"bee@x.th", "key-3- Bee@X.th"},  // ann's and a refused sign-in left bee's key alone
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.email);
        // Earlier requests are dropped so that each step looks at its own sign-in and nothing
        // else.
        server.clearRequests();
        c->session().setCurrentUser(std::nullopt);
        run(userLoginWithEmailPass(*c, step.email, "pw"));
        const auto sent = server.requests();
        ASSERT_EQ(sent.size(), 1u);
        const auto key = sent[0].headers.find("device-key");
        EXPECT_EQ(key == sent[0].headers.end() ? "" : key->second, step.sentKey);
        EXPECT_EQ(sent[0].headers.count("device-serial") ? sent[0].headers.at("device-serial") : "", "TAB-7");
    }
    std::ifstream ini(std::filesystem::path(c.dir.path().toStdString()) / "preferences.ini");
    const std::string plain((std::istreambuf_iterator<char>(ini)), {});
    // The issued keys all begin with "key-", so one search covers both accounts.
    EXPECT_EQ(plain.find("key-"), std::string::npos) << plain;
}

TEST_F(CallsTest, LoginRequestWithoutAnAnswerIsNotAWrongPassword) {
    TestClient down{"http://127.0.0.1:" + std::to_string(ScriptedServer::deadPort()) + "/api/v3/"};
    EXPECT_THROW(run(userLoginWithEmailPass(*down, "a@b.c", "x")), ServerUnreachable);
    // The silence marks the session offline, so what follows the sign-in reads the store.
    EXPECT_FALSE(down->session().online());
    EXPECT_FALSE(down->session().currentUser());
    down->session().setApiTimeoutSeconds(10);
    // Signing in by token reports the dead server as false, where signing in by password throws
    // ServerUnreachable.
    EXPECT_FALSE(run(userLoginWithToken(*down, "tok")));
}

namespace {
// A shop server for appInit: one shop, one area with two tables.
void scriptShop(ScriptedServer& s, int shopId) {
    // The answers depend on one another: the user's id 3 appears in the cash shift address, area 1
    // leads to tables/1 and category 4 to categoryId/4. Change an id in one answer and the address
    // that uses it has to follow.
    const std::string id = std::to_string(shopId);
    s.on("GET", "user/tok-" + id,
         {200,
          R"({"id":3,"shopId":)" + id + R"(,"name":"Cee","role":"owner","apiToken":"tok-)" + id + R"("})"});
    s.on("GET", id + "/shop",
         {200, R"({"id":)" + id + R"(,"name":"S)" + id + R"(","setting":{"services_charge_enable":1}})"});
    s.on("GET", id + "/cashShift/3/0", {200, "[]"});
    s.on("GET", id + "/areas", {200, R"([{"id":1,"name":"Hall"}])"});
    s.on("GET", id + "/tables/1", {200, R"([{"id":1,"name":"T1"},{"id":2,"name":"T2"}])"});
    s.on("GET", id + "/categories", {200, R"([{"id":4,"name":"Noodles"}])"});
    s.on("GET", id + "/items/categoryId/4",
         {200, R"([{"id":11,"name":"Pad Thai","price":60,"options":[]}])"});
    s.on("GET", id + "/coupons", {200, "[]"});
    s.on("GET", "removeOrderReasons", {200, R"([{"reason":"Customer left"}])"});
}
}  // namespace

TEST_F(CallsTest, AppInitLoadsTheSessionAndGuardsAShopChange) {
    scriptShop(server, 1);
    scriptShop(server, 2);
    // The fixture has already signed a user in; that is undone so that the token alone decides who
    // the user is.
    c->session().setCurrentUser(std::nullopt);
    c->prefs().saveToPref("printer", QStringLiteral(R"([{"name":"Kitchen"}])"));
    EXPECT_TRUE(run(appInit(*c, "tok-1")));
    settle();
    Session& s = c->session();
    EXPECT_EQ(s.currentShop()->id, 1);
    EXPECT_TRUE(s.serviceChargeEnabled());
    EXPECT_FALSE(s.hasCashShift());
    // Tables are looked up by the number of their area, category items by the category's id
    // written as text.
    EXPECT_EQ(s.globaltables().at(1).size(), 2u);
    EXPECT_EQ(s.globalCategoryItem().at("4").size(), 1u);
    EXPECT_EQ(s.removeOrderReasons(), QStringList{"Customer left"});
    EXPECT_EQ(s.globalPrinter().size(), 1u);
    EXPECT_EQ(c->prefs().loadText("serialNumber"), s.deviceSerialNumber());
    // This setting serves as a marker for shop data: it must survive the refused change below and
    // be gone after the accepted one.
    c->prefs().saveToPref("selArea", QStringLiteral("0"));

    // An order waits for upload: a user of shop 2 is refused, nothing is wiped.
    c->store().addOrderQueue(tableOrder(-1));
    try {
        run(appInit(*c, "tok-2"));
        ADD_FAILURE() << "shop change accepted";
    } catch (const ShopChangeRefused& e) {
        EXPECT_EQ(e.waitingOrders(), 1);
        EXPECT_NE(std::string(e.what()).find("1 order of the previous shop"), std::string::npos);
    }
    // The user of shop 2 is not left signed in over the data of shop 1.
    EXPECT_FALSE(s.currentUser());
    EXPECT_EQ(c->prefs().loadText("selArea"), "0");
    EXPECT_EQ(jr::parse(c->docs().loadWholeList("tables/1")).size(), 2u);

    // With the queue empty the change goes through and wipes the previous shop's data.
    c->store().removeFromQueue(-1);
    EXPECT_TRUE(run(appInit(*c, "tok-2")));
    EXPECT_EQ(s.currentShop()->id, 2);
    EXPECT_EQ(c->prefs().loadText("selArea"), "");
    // The printer list is kept through the wipe: it describes the device's surroundings and not
    // the shop's data.
    EXPECT_EQ(c->prefs().loadText("printer"), R"([{"name":"Kitchen"}])");
}

TEST_F(CallsTest, AppInitOfflineServesEverythingFromTheStore) {
    scriptShop(server, 1);
    c->session().setCurrentUser(std::nullopt);
    server.on("POST", "user/login",
              {200, R"({"id":3,"shopId":1,"name":"Cee","role":"owner","apiToken":"tok-1"})"});
    // The online start fills the store and remembers the password. The offline start further down
    // depends on both, so this has to succeed before the test can go on.
    ASSERT_TRUE(run(appInit(*c, {}, "cee@x.th", "pw")));
    settle();
    // Cleared after settle, so that a late request of the online start is not mistaken for one
    // made offline.
    server.clearRequests();
    c->session().setApiTimeoutSeconds(0);
    EXPECT_TRUE(run(appInit(*c, {}, "cee@x.th", "pw")));
    settle();
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(c->session().globaltables().at(1).size(), 2u);
    EXPECT_EQ(c->session().globalCategoryItem().at("4").size(), 1u);
    EXPECT_FALSE(run(appInit(*c, {}, "cee@x.th", "wrong")));
}

TEST_F(CallsTest, CashShiftReadsAndAnEmptyAnswerIsStored) {
    server.on("GET", "1/cashShift/7/0", {200, "[]"});
    EXPECT_FALSE(run(fetchCashShift(*c)));
    // The answer "no open shift" is stored as well, which keeps an older shift from being read
    // back later.
    EXPECT_EQ(c->prefs().loadText("cashShift"), "[]");
    server.on("GET", "1/cashShift/7/0", {500, "x"});
    try {
        run(fetchCashShift(*c));
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Failed to load cashShift 500");
    }
}

TEST_F(CallsTest, KitchenFetchFallsBackToTheLocalCopy) {
    Kitchen k = Kitchen::init(1);
    KitchenOrder ko;
    ko.id = 5;
    ko.status = 0;
    k.orders.push_back(ko);
    c->prefs().saveToPref("kitchen", QString::fromStdString(k.toJson().dump()));
    server.on("GET", "1/kitchen/1", {500, "x"});
    // The server's 500 is not passed on here; the one order saved in the preferences is returned
    // instead.
    EXPECT_EQ(run(fetchKitchen(*c)).orders.size(), 1u);
    c->prefs().remove("kitchen");
    // With no local copy either, the result is an empty kitchen that carries the shop's number as
    // its id, so callers always have one to work with.
    Kitchen empty = run(fetchKitchen(*c, true));
    EXPECT_EQ(empty.id, 1);
    EXPECT_EQ(empty.shopId, 1);
    EXPECT_TRUE(empty.orders.empty());
    // Offline, a push lands in the local copy and counts as accepted.
    c->session().setApiTimeoutSeconds(0);
    run(upsertToKitchen(*c, tableOrder(-1), true));
    Kitchen local = run(fetchKitchen(*c, true));
    // The local copy was removed earlier, so this single order can only come from the offline
    // push.
    ASSERT_EQ(local.orders.size(), 1u);
    EXPECT_EQ(local.orders[0].table.id, 5);
}

TEST_F(CallsTest, NoTokenOrPasswordReachesTheLog) {
    // Qt's handler is a plain function pointer, so the lambda cannot capture anything and the list
    // has to be static. It is cleared because it outlives a single run of the test.
    static QStringList lines;
    lines.clear();
    auto previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& msg) { lines << msg; });
    // Turns on the application's log categories at all levels, so that debug lines, which are the
    // likeliest to spell out requests, are searched too.
    QLoggingCategory::setFilterRules(QStringLiteral("pos.*=true"));
    c->session().setCurrentUser(std::nullopt);
    server.on("GET", "user/tok-secret-123",
              {200, R"({"id":3,"shopId":1,"name":"Cee","apiToken":"tok-secret-123"})"});
    run(userLoginWithToken(*c, "tok-secret-123"));
    server.on("POST", "user/login", {200, R"({"id":3,"shopId":1,"name":"Cee","apiToken":"tok-secret-123"})"});
    run(userLoginWithEmailPass(*c, "a@b.c", "pa55word!"));
    server.on("POST", "1/order", {201, savedOrderJson(80)});
    Order o = tableOrder(-1);
    run(upsertOrders(*c, o));
    // The rules and the handler are put back before the checks. The ASSERT below leaves the
    // function when it fails and would otherwise leave the capture installed for the tests that
    // follow.
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(previous);
    // Without a single logged line the loop would pass and prove nothing.
    ASSERT_FALSE(lines.isEmpty());
    for (const QString& l : lines) {
        SCOPED_TRACE(l.toStdString());
        EXPECT_FALSE(l.contains("tok-secret-123"));
        EXPECT_FALSE(l.contains("pa55word!"));
        EXPECT_FALSE(l.contains("Bearer"));
    }
}

TEST_F(CallsTest, AnOrderRefusedForGoodIsSetAsideAndTheQueueGoesOn) {
    c->session().setApiTimeoutSeconds(0);
    for (std::int64_t id : {-1, -2, -3}) {
        Order o = tableOrder(id);
        run(upsertOrders(*c, o));
    }
    ASSERT_EQ(c->store().queueSize(), 3);
    c->session().setApiTimeoutSeconds(5);

    // The first upload cannot be read by the server, the second meets a server error.
    int posts = 0;
    // In the first pass order -1 gets 422 and is set aside, then -2 gets 503 and ends the pass,
    // leaving two queued and one refused. The second pass sends -2 and -3 as posts 3 and 4,
    // answered with ids 93 and 94, and empties the queue.
    server.onDynamic("POST", "1/order", [&](const Recorded&) {
        ++posts;
        if (posts == 1) return Scripted{422, R"({"error":"the order cannot be read"})"};
        if (posts == 2) return Scripted{503, "{}"};
        return Scripted{201, savedOrderJson(90 + posts)};
    });
    run(uploadQueue(*c));
    EXPECT_EQ(posts, 2);  // the refused order did not stop the pass; the server error did
    EXPECT_EQ(c->store().queueSize(), 2);
    EXPECT_EQ(c->store().refusedCount(), 1);
    EXPECT_EQ(c->session().queuedOrders(), 2);
    EXPECT_EQ(c->session().refusedOrders(), 1);  // shown beside the queue count

    run(uploadQueue(*c));
    EXPECT_EQ(posts, 4);
    EXPECT_EQ(c->store().queueSize(), 0);
    // The refused order is kept as queued, and survives the wipe of a data update.
    c->store().wipeShopData();
    ASSERT_EQ(c->store().refusedCount(), 1);
    const auto kept = c->docs().loadAllFromCollection(LocalStore::refusedCollection());
    ASSERT_EQ(kept.size(), 1u);
    // The document still reads back as order -1, so a sale the server would not take can be looked
    // up later.
    EXPECT_EQ(Order::fromJson(kept[0].second).id, -1);
}

// A final refusal takes an order out of the retries, so a status belongs in the first list only if
// sending the same order again could not help. Sign-in problems (401, 403), timeouts (408), rate
// limits (429) and server errors (500, 503) can pass, and the order must stay queued.
TEST(OrderRefusal, OnlyTheOrdersOwnFaultsAreFinal) {
    for (int status : {400, 404, 409, 413, 422}) EXPECT_TRUE(isDefiniteRefusal(status)) << status;
    for (int status : {200, 205, 401, 403, 408, 429, 500, 503, 900})
        EXPECT_FALSE(isDefiniteRefusal(status)) << status;
}
