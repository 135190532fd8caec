// The order store under attack: a fixed-seed random run of saves, edits, bill closes and
// re-saves on several tables while the connection flips and the server answers, fails, drops
// requests and answers late at random, with upload passes started as the connectivity tick
// would. When the connection returns and the queue drains, the server must hold every order
// the device accepted, once, with its last accepted content, and the device must hold no
// order the server does not have.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include <qcoro/qcorotask.h>
#include <QTimer>

#include "client/order_api.h"
#include "client/order_queue.h"
#include "client/working_copy.h"
#include "support/client_fixture.h"
#include "support/order_server.h"
#include "support/run.h"

using namespace pos;
using namespace pos::test;
using namespace std::chrono_literals;

namespace {

void settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// One order as the waiter's screen holds it, and what the server must end with.
struct Tracked {
    std::string tag;
    Order screen;
    int version = 0;
    bool closed = false;
    bool accepted = false;  // some save or close of it was accepted
    bool clean = false;     // nothing changed since the last accepted save
    std::string expectNote;
    std::size_t expectLines = 0;
};

std::string tagOf(const Json& order) {
    const std::string note = jr::text(order, "notebill");
    return note.substr(0, note.find(':'));
}

}  // namespace

TEST(QueueFuzz, EveryAcceptedSaveReachesTheServerOnceWithItsLastContent) {
    const int kSteps = 2500;
    std::mt19937 rng(20250611);
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };

    OrderServer server(7);
    OrderServer::Faults faults;
    faults.serverError = 0.06;
    faults.refused = 0.03;
    faults.dropped = 0.02;
    faults.lateAnswer = 0.02;
    faults.late = 250ms;
    faults.maxDelay = 3ms;
    server.setFaults(faults);

    TestClient c{server.apiBase(), TestClient::memoryDirTemplate()};
    c.signIn();
    c.openShop(1);
    c->session().setDeviceSerialNumber("fuzz-device");
    c->api().setDeadlineOverride(150ms);
    Session& s = c->session();
    s.setApiTimeoutSeconds(10);

    std::vector<Tracked> orders;
    std::int64_t nextItem = 1000;
    int saves = 0, accepted = 0, closes = 0, flips = 0, passes = 0;

    auto save = [&](Tracked& t) {
        ++t.version;
        t.screen.notebill = t.tag + ":v" + std::to_string(t.version);
        CartItem l;
        l.id = nextItem++;
        l.name = "Dish " + std::to_string(l.id);
        l.qty = 1;
        l.price = 50;
        l.status = "create";
        l.createTS = l.id;
        t.screen.items.push_back(l);
        t.clean = false;
        // Every cart change is written at once, as the cart panel does.
        s.setCurrentOrder(t.screen);
        WorkingCopy(*c).save(t.screen);
        Order o = t.screen;
        ++saves;
        try {
            run(upsertOrders(*c, o));
        } catch (const Error&) {
            return false;  // refused: the screen keeps the unsaved change
        }
        t.screen = o;
        t.accepted = t.clean = true;
        t.expectNote = t.screen.notebill;
        t.expectLines = t.screen.items.size();
        ++accepted;
        return true;
    };

    for (int step = 0; step < kSteps; ++step) {
        const double r = std::uniform_real_distribution<double>(0, 1)(rng);
        std::vector<std::size_t> open;
        for (std::size_t i = 0; i < orders.size(); ++i)
            if (!orders[i].closed) open.push_back(i);
        if (r < 0.1 || open.empty()) {
            Tracked t;
            t.tag = "o" + std::to_string(orders.size());
            ShopTable table;
            table.id = 1 + static_cast<std::int64_t>(pick(6));
            t.screen = Order::init(c->store().nextLocalOrderId(), table, "Hall");
            orders.push_back(t);
            save(orders.back());
        } else if (r < 0.55) {
            save(orders[open[pick(open.size())]]);
        } else if (r < 0.63) {
            Tracked& t = orders[open[pick(open.size())]];
            if (!t.clean) continue;
            Order bill = t.screen;
            bill.payment = {OrderPayment{.method = "Cash", .recvAmount = 100, .closepay = "normal"}};
            bill.status = "close";
            s.setCurrentOrder(bill);
            const bool ok = run(patchOrderKeys(
                *c, bill, {"payment", "change", "status", "logs", "table", "delivery_method"}));
            if (ok) {
                t.closed = true;
                ++closes;
            }
        } else if (r < 0.75) {
            s.setApiTimeoutSeconds(s.online() ? 0 : 10);
            ++flips;
        } else if (r < 0.88) {
            if (s.online()) {
                c->startDetached(uploadQueue(*c), "queue upload");
                ++passes;
            }
        } else {
            settle(1 + static_cast<int>(pick(15)));
        }
    }

    // The connection returns for good and the server behaves: the open orders are saved once
    // more and the queue drains.
    server.setFaults(OrderServer::Faults{});
    s.setApiTimeoutSeconds(10);
    for (auto& t : orders)
        if (!t.closed) {
            ASSERT_TRUE(save(t)) << t.tag;
        }
    for (int i = 0; i < 500; ++i) {
        if (c->store().queueSize() == 0 && c->store().kitchenPushCount() == 0 && !s.queueUploadRunning())
            break;
        if (!s.queueUploadRunning()) c->startDetached(uploadQueue(*c), "queue upload");
        settle(20);
    }
    settle(500);  // notification posts and kitchen pushes started last
    ASSERT_EQ(c->store().queueSize(), 0);
    ASSERT_EQ(c->store().kitchenPushCount(), 0);
    EXPECT_EQ(c->store().refusedCount(), 0);

    const auto onServer = server.orders();
    std::map<std::string, std::vector<Json>> byTag;
    for (const auto& [id, doc] : onServer) byTag[tagOf(doc)].push_back(doc);
    int checked = 0;
    for (const auto& t : orders) {
        if (!t.accepted) continue;
        SCOPED_TRACE(t.tag);
        const auto it = byTag.find(t.tag);
        ASSERT_NE(it, byTag.end());
        ASSERT_EQ(it->second.size(), 1u);  // exactly once
        const Json& doc = it->second.front();
        EXPECT_EQ(jr::text(doc, "notebill"), t.expectNote);
        EXPECT_EQ(doc["items"].size(), t.expectLines);
        EXPECT_EQ(doc["status"], t.closed ? 1 : 0);
        ++checked;
    }
    EXPECT_EQ(static_cast<int>(onServer.size()), checked);

    // The kitchen saw the last dishes of every order.
    const auto kitchen = server.kitchen();
    for (const auto& [id, doc] : onServer) {
        SCOPED_TRACE(id);
        auto k = kitchen.find(id);
        ASSERT_NE(k, kitchen.end());
        EXPECT_EQ(k->second["items"].size(), doc["items"].size());
    }

    // Nothing is left on the device that the server does not have.
    for (const QString& collection : c->store().collectionKeys()) {
        if (!collection.startsWith("unSaveOrders/") && !collection.startsWith("tableOrders/")) continue;
        for (const auto& [path, doc] : c->docs().loadAllFromCollection(collection.toStdString())) {
            SCOPED_TRACE(path);
            EXPECT_TRUE(onServer.count(jr::integer(doc, "id", 0)));
        }
    }
    std::cout << "steps " << kSteps << ", orders " << orders.size() << ", saves " << saves << " (accepted "
              << accepted << "), closes " << closes << ", connection flips " << flips << ", passes started "
              << passes << ", server requests " << server.requestCount() << "\n";
}
