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
#include "core/cart_item.h"
#include "support/client_fixture.h"
#include "support/pos_server.h"
#include "support/run.h"

using namespace pos;
using namespace pos::test;

namespace {

// A solid PNG (the back office re-encodes it).
std::string tinyPng() {
    // 2x2 RGB, deflated once and kept here as bytes.
    static const unsigned char png[] = {
        0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44,
        0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x02, 0x00, 0x00, 0x00, 0xFD,
        0xD4, 0x9A, 0x73, 0x00, 0x00, 0x00, 0x10, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0x38,
        0x21, 0x27, 0x07, 0x44, 0x0C, 0x10, 0x0A, 0x00, 0x1F, 0x26, 0x04, 0x11, 0xA2, 0x8F, 0x22,
        0xAF, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
    return std::string(reinterpret_cast<const char*>(png), sizeof png);
}

// Signs in to the back office as the demo owner and posts one form of a page (multipart when
// `files` are given).
int postAdminForm(int port, const std::string& page, httplib::Params form,
                  httplib::MultipartFormDataItems files = {}) {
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
    if (!files.empty()) {
        for (const auto& [k, v] : form) files.push_back({k, v, "", ""});
        auto res = cli.Post(("/admin/" + page).c_str(), cookie, files);
        return res ? res->status : 0;
    }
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

    // An item entered with add-ons and a picture is on the till's menu, priced as entered.
    ASSERT_EQ(postAdminForm(server.port(), "item",
                            {{"category_id", "1"},
                             {"name_th", "แกงใหม่"},
                             {"name_en", "New curry"},
                             {"price", "95"},
                             {"station", "kitchen"},
                             {"choice", "multiple"},
                             {"options", "ไข่ดาว = 12.5\nข้าวสวย = 10"}},
                            {{"picture", tinyPng(), "curry.png", "image/png"}}),
              303);
    EXPECT_TRUE(run(reloadCatalogueIfChanged(*c)));
    const CategoryItem* entered = nullptr;
    for (const auto& [cat, items] : s.globalCategoryItem())
        for (const auto& item : items)
            if (item.labelname == "New curry") entered = &item;
    ASSERT_NE(entered, nullptr);
    EXPECT_EQ(entered->productType, 3);
    ASSERT_EQ(entered->options.size(), 2u);
    EXPECT_EQ(entered->options[0].price, 12.5);
    // The picture is where the till looks for it, and it is a JPEG.
    const std::string url = entered->imageUrl;
    const std::string path = url.substr(url.find("/uploads/"));
    httplib::Client cli("127.0.0.1", server.port());
    auto pic = cli.Get(path.c_str());
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->status, 200);
    EXPECT_EQ(pic->body.substr(0, 3), "\xFF\xD8\xFF");
    CartItem line = CartItem::fromCatItem(*entered, "", 0);
    line.setOptionsStatus(0, true, 0);
    line.setOptionsStatus(1, true, 0);
    EXPECT_DOUBLE_EQ(line.getTotalPricePerEach(), 95 + 12.5 + 10);
}

}  // namespace
