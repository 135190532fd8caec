// The device's end of the server's change notices, against the real qpos-server: a change
// made through another device is heard on its topic alone, a stopped server makes the stream
// not live (the polls then carry on) and a restarted one is followed again without a notice
// lost in between.
#include <gtest/gtest.h>
#include <httplib.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include "client/app_init.h"
#include "client/connectivity.h"
#include "client/event_stream.h"
#include "core/json_read.h"
#include "support/client_fixture.h"
#include "support/pos_server.h"
#include "support/run.h"

using namespace pos;
using namespace pos::test;
using namespace std::chrono_literals;

namespace {

// Runs the event loop until `done` holds or a minute passes (a broken stream, not a slow one).
template <class F>
bool waitFor(F done) {
    for (int i = 0; i < 6000 && !done(); ++i) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

// Lets the event loop run for a moment, for what must NOT happen (a slow machine only makes
// such a check weaker, never wrong).
void settle() {
    QEventLoop loop;
    QTimer::singleShot(300, &loop, &QEventLoop::quit);
    loop.exec();
}

std::string login(httplib::Client& c, const char* email) {
    auto r = c.Post("/api/v3/user/login",
                    Json{{"email", email}, {"password", PosServer::kPassword}}.dump(), "application/json");
    return r && r->status == 200 ? Json::parse(r->body).value("apiToken", "") : std::string();
}

void notify(httplib::Client& c, const std::string& token, int type) {
    auto r = c.Post("/api/v3/1/notis", {{"Authorization", "Bearer " + token}},
                    Json{{"type", type}, {"message", "m"}, {"title", "t"}}.dump(), "application/json");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 201) << r->body;
}

}  // namespace

TEST(EventStreamTest, HearsItsTopicsFallsBackWhileTheServerIsDownAndMissesNothingAfter) {
    if (!PosServer::available()) GTEST_SKIP() << "qpos-server is not built";
    PosServer server;
    ASSERT_TRUE(server.start());
    httplib::Client other("127.0.0.1", server.port());
    const std::string token = login(other, "staff@demo.quorvel.example");
    ASSERT_FALSE(token.empty());

    QNetworkAccessManager nam;
    EventStream stream(nam);
    stream.setRetryDelays(50ms, 200ms);
    QStringList heard;
    int resets = 0;
    QObject::connect(&stream, &EventStream::changed, [&](const QString& t) { heard << t; });
    QObject::connect(&stream, &EventStream::resetAll, [&] { ++resets; });
    const QUrl url(QString::fromStdString(server.apiBase()) + QStringLiteral("1/events"));
    stream.follow(url, QByteArray::fromStdString(token), {QStringLiteral("notis:0")});
    ASSERT_TRUE(waitFor([&] { return stream.live(); }));

    // Another type first, then the followed one: only the followed one is heard.
    notify(other, token, 1);
    notify(other, token, 0);
    ASSERT_TRUE(waitFor([&] { return !heard.isEmpty(); }));
    EXPECT_EQ(heard, QStringList{QStringLiteral("notis:0")});
    const QString seen = stream.lastEventId();
    EXPECT_FALSE(seen.isEmpty());

    // The server goes away: the stream is no longer live (the screens poll meanwhile).
    server.stop();
    ASSERT_TRUE(waitFor([&] { return !stream.live(); }));
    // Back on the same database and port: a new process cannot continue the old numbers, so
    // the device is told to fetch everything (nothing is lost), and then hears new changes.
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(waitFor([&] { return stream.live() && resets == 1; }));
    httplib::Client again("127.0.0.1", server.port());
    notify(again, token, 0);
    ASSERT_TRUE(waitFor([&] { return heard.size() == 2; }));
    EXPECT_EQ(heard.back(), QStringLiteral("notis:0"));

    // Stopped: nothing more is told, and it stays stopped.
    stream.stop();
    notify(again, token, 0);
    settle();
    EXPECT_EQ(heard.size(), 2);
    EXPECT_FALSE(stream.live());
}

TEST(EventStreamTest, ARefusedSessionStopsAskingAndStaysNotLive) {
    if (!PosServer::available()) GTEST_SKIP() << "qpos-server is not built";
    PosServer server;
    ASSERT_TRUE(server.start());
    QNetworkAccessManager nam;
    EventStream stream(nam);
    stream.setRetryDelays(20ms, 20ms);
    const QUrl url(QString::fromStdString(server.apiBase()) + QStringLiteral("1/events"));
    int started = 0;
    QObject::connect(&nam, &QNetworkAccessManager::finished, [&] { ++started; });
    stream.follow(url, "not-a-token", {QStringLiteral("kitchen")});
    ASSERT_TRUE(waitFor([&] { return started >= 1; }));
    EXPECT_FALSE(stream.live());
    // Had it kept asking every 20 ms, more answers would come within this wait.
    settle();
    EXPECT_EQ(started, 1);
}

TEST(EventStreamTest, ASignedInClientReadsANotificationPostedElsewhereWithoutItsPoll) {
    if (!PosServer::available()) GTEST_SKIP() << "qpos-server is not built";
    PosServer server;
    ASSERT_TRUE(server.start());
    TestClient c(server.apiBase());
    c.now = QDateTime::currentMSecsSinceEpoch();
    c->session().setDeviceSerialNumber("dev-push");
    ASSERT_TRUE(run(appInit(*c, {}, "cashier@demo.quorvel.example", PosServer::kPassword)));
    // As the connectivity tick does while the server answers; the notification poll's timer
    // is never started here, so only the notice can bring the news.
    c->followChanges();
    ASSERT_TRUE(waitFor([&] { return c->events().live(); }));
    EXPECT_TRUE(c->events().topics().contains(QStringLiteral("tables:1")));
    EXPECT_TRUE(c->events().topics().contains(QStringLiteral("kitchen")));
    EXPECT_TRUE(c->events().topics().contains(QStringLiteral("notis:0")));

    httplib::Client other("127.0.0.1", server.port());
    const std::string waiter = login(other, "staff@demo.quorvel.example");
    auto r = other.Post("/api/v3/1/notis", {{"Authorization", "Bearer " + waiter}},
                        Json{{"type", 0}, {"message", "table 4 asks for the bill"}, {"title", "A4"}}.dump(),
                        "application/json");
    ASSERT_TRUE(r && r->status == 201);
    ASSERT_TRUE(waitFor([&] {
        const auto& last = c->session().lastNotification();
        return last && last->message == "table 4 asks for the bill";
    }));

    // The connectivity tick takes the live stream as the server's answer: no probe is sent.
    ConnectivityTick tick(*c);
    int probes = 0;
    tick.setProbe([&probes]() -> QCoro::Task<bool> {
        ++probes;
        co_return false;
    });
    run(tick.tick());
    EXPECT_EQ(probes, 0);
    EXPECT_TRUE(c->session().online());
    // Without the stream the tick probes again (and here the probe says offline).
    c->events().stop();
    run(tick.tick());
    EXPECT_EQ(probes, 1);
    EXPECT_FALSE(c->session().online());

    // Signed out: the stream ends.
    c->session().setCurrentUser(std::nullopt);
    c->followChanges();
    EXPECT_FALSE(c->events().live());
}
