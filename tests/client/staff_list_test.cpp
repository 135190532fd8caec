// The staff list against a real qpos-server: the manager's QR screen gets the one-time login
// codes, the preferences file keeps the list without them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "client/app_init.h"
#include "client/user_api.h"
#include "support/client_fixture.h"
#include "support/pos_server.h"
#include "support/run.h"

using namespace pos;
using namespace pos::test;

TEST(StaffList, LoginCodesStayOutOfThePreferencesFile) {
    if (!PosServer::available()) GTEST_SKIP() << "qpos-server is not built";
    PosServer server;
    ASSERT_TRUE(server.start());
    TestClient c(server.apiBase());
    // Pins the fixture's clock, so whatever the client reads as the current time is this one
    // value.
    c.now = 1765000000000;
    c->session().setDeviceSerialNumber("dev-staff-list");
    ASSERT_TRUE(run(appInit(*c, {}, "manager@demo.quorvel.example", PosServer::kPassword)));

    const std::vector<User> users = run(fetchUsers(*c));
    std::vector<std::string> codes;
    for (const auto& u : users)
        if (!u.apiToken.empty()) codes.push_back(u.apiToken);
    // Without at least one code the searches further down would pass without checking anything.
    ASSERT_FALSE(codes.empty()) << "the QR screen has codes to show";

    const Json kept = jr::parse(c->prefs().loadText("waiters").toStdString());
    ASSERT_EQ(kept.size(), users.size());
    // The "?" fallback makes a dropped key fail as well: each kept user must still carry apiToken,
    // with an empty value.
    for (const auto& u : kept) EXPECT_EQ(u.value("apiToken", "?"), "") << u.value("name", "");
    // Flushes pending preference writes, so the scan below reads what has been stored on disk.
    c->prefs().sync();
    // Looks at the files directly in the data folder; subfolders are not entered.
    for (const QString& name : QDir(c.dir.path()).entryList(QDir::Files)) {
        QFile f(QDir(c.dir.path()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        for (const auto& code : codes) EXPECT_FALSE(bytes.contains(code.c_str())) << name.toStdString();
    }
}
