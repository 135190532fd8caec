// The connectivity tick and the connection watch.
#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include "client/client.h"
#include "client/connectivity.h"
#include "support/client_fixture.h"
#include "support/run.h"
#include "support/scripted_server.h"

using namespace pos;
using namespace pos::test;
using namespace std::chrono_literals;

namespace {
// Runs the event loop for the given time. A plain sleep would block the timers and coroutines
// under test, which share this thread.
void spin(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}
}  // namespace

TEST(ConnectivityTickTest, FirstTickComesOneIntervalAfterStart) {
    TestClient c;
    // With a 200 ms interval, the check at about 100 ms comes before the first tick, and the one
    // at about 350 ms falls between the first and the second, due at 400.
    ConnectivityTick tick(*c, 200);
    tick.setProbe([]() -> QCoro::Task<bool> { co_return false; });
    tick.start();
    spin(100);
    EXPECT_EQ(tick.ticks(), 0);
    // The API time-out doubles as the connection state: 10 means online and 0 offline.
    EXPECT_EQ(c->session().apiTimeoutSeconds(), 10);  // online until the first tick says otherwise
    spin(250);
    EXPECT_EQ(tick.ticks(), 1);
    EXPECT_EQ(c->session().apiTimeoutSeconds(), 0);
}

TEST(ConnectivityTickTest, AFailingTickIsLoggedAndTheCheckGoesOn) {
    TestClient c;
    ConnectivityTick tick(*c, 50);
    int calls = 0;
    tick.setProbe([&calls]() -> QCoro::Task<bool> {
        // The first two probes throw. More than 3 calls in 400 ms show that the timer survived
        // both and that later probes succeeded.
        if (++calls <= 2) throw std::runtime_error("resolver exploded");
        co_return true;
    });
    // Starts offline, so the 10 checked at the end can only come from a tick that worked after the
    // failures.
    c->session().setApiTimeoutSeconds(0);
    tick.start();
    spin(400);
    EXPECT_GT(calls, 3);
    EXPECT_TRUE(tick.isActive());
    EXPECT_EQ(c->session().apiTimeoutSeconds(), 10);
}

TEST(ConnectivityTickTest, OnlineTickUploadsTheQueueOnlyWithAUser) {
    ScriptedServer server;
    TestClient c{server.apiBase()};
    c.openShop(1);
    server.on("POST", "1/order", {201, R"({"id":70,"table":{"id":5},"items":[]})"});
    server.on("POST", "1/notis/", {201, "{}"});
    ShopTable t;
    t.id = 5;
    // The shop is open but nobody has signed in yet, so this order has to wait in the queue.
    c->store().addOrderQueue(Order::init(-1, t, "Hall"));
    ConnectivityTick tick(*c);
    tick.setProbe([]() -> QCoro::Task<bool> { co_return true; });
    run(tick.tick());
    // Gives an unwanted upload time to reach the server before its absence is checked.
    spin(100);
    EXPECT_EQ(server.count("POST", "1/order"), 0);
    EXPECT_EQ(c->store().queueSize(), 1);
    c.signIn();
    run(tick.tick());
    // The upload may still be running when the tick returns; it gets up to 50 times 20 ms, and the
    // loop ends as soon as the queue is empty.
    for (int i = 0; i < 50 && c->store().queueSize() > 0; ++i) spin(20);
    EXPECT_EQ(server.count("POST", "1/order"), 1);
    EXPECT_EQ(c->store().queueSize(), 0);
    EXPECT_EQ(c->session().queuedOrders(), 0);
}

TEST(ConnectivityTickTest, ProbeResolvesTheServersOwnHost) {
    EXPECT_TRUE(run(checkInternetConnection("127.0.0.1")));
    EXPECT_TRUE(run(checkInternetConnection("localhost")));
    EXPECT_FALSE(run(checkInternetConnection("")));
    // The .invalid domain is reserved and never resolves.
    EXPECT_FALSE(run(checkInternetConnection("no-such-host.invalid")));
}

// Online means the server answered; a host name that resolves says nothing about a server that
// is down or hangs.
TEST(ConnectivityTickTest, TheTickAsksTheServerItself) {
    ScriptedServer answering;  // unscripted paths get 404: still an answer
    ScriptedServer hanging;    // answers, but after the probe gave up
    hanging.on("GET", "", {200, "{}", 1500ms});
    const std::string dead = "http://127.0.0.1:" + std::to_string(ScriptedServer::deadPort()) + "/api/v3/";
    struct Case {
        const char* name;
        std::string apiBase;
        std::string probeHost;
        bool online;
    };
    // With a probe host set, both it and the server have to respond: the last case is offline
    // although its server answers.
    const Case cases[] = {
        {"server answers", answering.apiBase(), "", true},
        {"server down, its host resolves", dead, "", false},
        {"server hangs", hanging.apiBase(), "", false},
        {"server answers, public probe resolves", answering.apiBase(), "localhost", true},
        {"server answers, public probe does not", answering.apiBase(), "no-such-host.invalid", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A new data directory for each case, so no state carries over from the one before.
        QTemporaryDir dir;
        ClientOptions o;
        o.dataDir = dir.path();
        // Both hosts point to the same server, so it does not matter which of them the client
        // picks.
        o.config.liveApiHost = k.apiBase;
        o.config.trainingApiHost = k.apiBase;
        o.config.probeHost = k.probeHost;
        o.secrets = SecretBackend::file;
        Client c(std::move(o));
        // Starts in the opposite state, so a tick that did nothing would fail the check below.
        c.session().setApiTimeoutSeconds(k.online ? 0 : 10);  // the tick has to change it
        ConnectivityTick tick(c, 450);                        // the probe gives up after 300 ms
        QElapsedTimer t;
        t.start();
        run(tick.tick());
        // Less than the 1500 ms the hanging server takes, so the probe must have given up by
        // itself.
        EXPECT_LT(t.elapsed(), 1200);
        EXPECT_EQ(c.session().apiTimeoutSeconds(), k.online ? 10 : 0);
    }
}

TEST(ConnectionWatchTest, EachChangeIsAnnouncedOnceWithOneAlertAtATime) {
    TestClient c;
    Session& s = c->session();
    struct Step {
        int timeout;
        bool closeAlert;
        ConnectionChange expected;
        bool indicator;
    };
    // Start online (no message), go offline on two screens in a row (one alert), come back
    // (one message), go offline again while the first alert is still open (no second alert).
    const std::vector<Step> steps = {
        {10, false, ConnectionChange::none, true},        {0, false, ConnectionChange::wentOffline, false},
        {0, false, ConnectionChange::none, false},        {10, false, ConnectionChange::cameOnline, true},
        {10, false, ConnectionChange::none, true},        {0, false, ConnectionChange::none, false},
        {0, true, ConnectionChange::none, false},         {10, false, ConnectionChange::cameOnline, true},
        {0, false, ConnectionChange::wentOffline, false},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        s.setApiTimeoutSeconds(steps[i].timeout);
        EXPECT_EQ(applyConnectionWatch(s), steps[i].expected);
        EXPECT_EQ(s.onlineIndicator(), steps[i].indicator);
        // Closed after the checks, so it affects only the steps that follow.
        if (steps[i].closeAlert) offlineAlertClosed(s);
    }
}
