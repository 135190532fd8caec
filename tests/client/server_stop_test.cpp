// qpos-server as a process: a SIGTERM (a service manager, the demo closing) ends it at once,
// whatever its clients left open.
#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <vector>

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QUrl>

#include "support/pos_server.h"

using namespace pos::test;

TEST(ServerProcessTest, StopsWithinASecondOfSigtermWhateverItsClientsLeftOpen) {
    if (!PosServer::available()) GTEST_SKIP() << "qpos-server is not built";
    PosServer server;
    ASSERT_TRUE(server.start());
    const QUrl base(QString::fromStdString(server.apiBase()));

    // Devices keep their connections open between polls.
    std::vector<std::unique_ptr<httplib::Client>> idle;
    for (int i = 0; i < 4; ++i) {
        auto c = std::make_unique<httplib::Client>("127.0.0.1", base.port());
        c->set_keep_alive(true);
        auto r = c->Get("/api/v3/appInfo");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 200);
        idle.push_back(std::move(c));
    }
    // A device that went away in the middle of a request.
    QTcpSocket half;
    half.connectToHost(QStringLiteral("127.0.0.1"), quint16(base.port()));
    ASSERT_TRUE(half.waitForConnected(2000));
    half.write("GET /api/v3/appInfo HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    ASSERT_TRUE(half.waitForBytesWritten(2000));

    QElapsedTimer t;
    t.start();
    server.stop();  // SIGTERM, then SIGKILL after 5 seconds
    EXPECT_LT(t.elapsed(), 1000);

    httplib::Client after("127.0.0.1", base.port());
    after.set_connection_timeout(0, 300000);
    EXPECT_FALSE(after.Get("/api/v3/appInfo"));
}
