// A change made in the back office reaches a signed-in till at its next catalogue check,
// without a restart: the shop's stamp moves, the till loads the menu again and sees the item
// sold out.
#include <gtest/gtest.h>
#include <httplib.h>

#include <regex>

#include <QDateTime>
#include <QEventLoop>
#include <QTimer>

#include "client/app_init.h"
#include "support/client_fixture.h"
#include "support/pos_server.h"
#include "support/run.h"

using namespace pos;
using namespace pos::test;

namespace {

// Signs in to the back office as the demo owner and posts one form of a page.
int postAdminForm(int port, const std::string& page, httplib::Params form) {
    httplib::Client cli("127.0.0.1", port);
    auto login = cli.Post("/admin/login", httplib::Params{{"email", "owner@demo.quorvel.example"},
                                                          {"password", PosServer::kPassword}});
    if (!login) return 0;
    std::smatch m;
    const std::string setCookie = login->get_header_value("Set-Cookie");
    if (!std::regex_search(setCookie, m, std::regex("qpos_admin=([0-9a-f]+);"))) return 0;
    const httplib::Headers cookie = {{"Cookie", "qpos_admin=" + m[1].str()}};
    auto pageRes = cli.Get(("/admin/" + page).c_str(), cookie);
    if (!pageRes || !std::regex_search(pageRes->body, m, std::regex("name=\"csrf\" value=\"([0-9a-f]+)\""))) return 0;
    form.emplace("csrf", m[1].str());
    auto res = cli.Post(("/admin/" + page).c_str(), cookie, form);
    return res ? res->status : 0;
}

TEST(CatalogueWatch, ABackOfficeChangeReachesTheTillAtItsNextCheck) {
    if (!PosServer::available()) GTEST_SKIP() << "qpos-server is not built";
    PosServer server;
    ASSERT_TRUE(server.start());
    TestClient c(server.apiBase());
    c.now = QDateTime::currentMSecsSinceEpoch();
    c->session().setDeviceSerialNumber("dev-watch");
    ASSERT_TRUE(run(appInit(*c, {}, "cashier@demo.quorvel.example", PosServer::kPassword)));
    Session& s = c->session();
    const std::int64_t stamp = s.currentShop()->catalogStamp;
    EXPECT_FALSE(run(reloadCatalogueIfChanged(*c)));

    ASSERT_EQ(postAdminForm(server.port(), "menu", {{"op", "sold_out"}, {"id", "1"}}), 303);
    const std::int64_t now = QDateTime::currentSecsSinceEpoch();
    EXPECT_TRUE(run(reloadCatalogueIfChanged(*c)));
    EXPECT_GT(s.currentShop()->catalogStamp, stamp);
    bool found = false;
    for (const auto& [cat, items] : s.globalCategoryItem())
        for (const auto& item : items)
            if (item.id == 1) {
                found = true;
                EXPECT_TRUE(item.soldOut(now));
            }
    EXPECT_TRUE(found);
    // The same stamp again: nothing is loaded.
    EXPECT_FALSE(run(reloadCatalogueIfChanged(*c)));
}

}  // namespace
