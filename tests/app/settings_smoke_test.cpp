// The settings screens on the offscreen platform in English, Thai and Khmer, landscape and
// portrait: the hub as owner and as waiter, its dialogs (shop information, contact, language,
// clear data with its second question), the advanced settings with their dialogs, the staff QR
// screen with staff and without, and the scan page. Fails on any QML warning; pictures go to
// app-screens/<lang>/settings-*.png under the build folder.
#include <gtest/gtest.h>
#include <QDir>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "app/back_office/back_office_service.h"
#include "app/common/app_localizations.h"
#include "app/common/app_shell.h"
#include "app/common/singletons.h"
#include "app/ordering/ordering_services.h"
#include "app/payment/payment_services.h"
#include "app/printers/printer_setup_service.h"
#include "app/settings/advanced_settings_controller.h"
#include "app/settings/clear_data_controller.h"
#include "app/settings/settings_controller.h"
#include "app/settings/settings_service.h"
#include "app/settings/staff_qr_controller.h"
#include "support/fake_back_office.h"
#include "support/fake_backend.h"
#include "support/fake_ordering.h"
#include "support/fake_payments.h"
#include "support/fake_printer_setup.h"
#include "support/fake_settings.h"
#include "support/quick_items.h"
#include "support/screen_scope.h"
#include "support/wait.h"

namespace pos::test {
namespace {

// Makes a staff member for the QR screen. The expiry is written out as 1765800300, because this
// helper is a free function and sees no fake whose clock it could add to.
User member(std::int64_t id, std::string name, std::int64_t status, std::string code) {
    User u = makeUser(kStaff, id);
    u.name = std::move(name);
    u.status = status;
    u.apiToken = std::move(code);
    u.apiTokenExpires = 1765800000 + 300;
    return u;
}

// Items made by a Repeater are found through the item tree, not the object tree.
class SettingsSmoke : public ::testing::TestWithParam<const char*> {};

// Builds the fakes and registers their addresses before the engine loads Main.qml, as the screens
// find them through these registrations. They are declared outside the engine's block, so the
// engine and its items are gone before the objects they use. One window then serves both sizes,
// and the route stack returns to the login screen after each round.
TEST_P(SettingsSmoke, EverySettingsScreenAndDialogLoadsWithoutWarnings) {
    const QString lang = QString::fromLatin1(GetParam());
    FakeBackend backend;
    backend.user = makeUser(kOwner);
    backend.shop = makeShop();
    AppLocalizations loc(QStringLiteral(QPOS_APP_SOURCE_DIR "/common/assets/lang"));
    loc.setlang(lang);
    AppShell shell(&loc);
    shell.setImmersive(false);
    AppSingletons::set(&backend, &shell, &loc);
    SessionState::set(&backend.state);
    FakeCart cart;
    FakeCatalog catalog;
    FakeSender sender;
    FakePrinters printers;
    OrderingServices services(&cart, &catalog, &sender, &printers);
    OrderingServices::set(&services);
    FakePayments payments;
    PaymentServices paymentServices(&payments);
    PaymentServices::set(&paymentServices);
    FakePrinterSetup setup;
    PrinterSetup printerSetup(&setup);
    PrinterSetup::set(&printerSetup);
    FakeSettings settings;
    settings.user = makeUser(kOwner);
    settings.user->name = "สมชาย ใจดี";
    settings.shop = makeShop();
    settings.shop->name = "ร้านข้าวแกงป้าแดง สาขาสุขุมวิท";
    settings.shop->address = "99/1 ถนนสุขุมวิท\\nแขวงคลองเตย\\nกรุงเทพฯ 10110";
    settings.shop->taxId = "0105551234567";
    settings.shop->description = "อาหารไทยตามสั่ง / ម្ហូបថៃ";
    settings.setShiftOpen(true);
    settings.queued = 3;
    settings.refused = 1;
    settings.cacheSize = 1234.5;
    settings.pos = "12";
    settings.staff = {
        member(3, "ดารา Dara", 1, "a1b2c3d4e5f6a1b2c3d4e5f6a1b2c3d4e5f6a1b2c3d4e5f6a1b2c3d4e5f6a1b2"),
        member(4, "សុខា Sokha", 0, "code-2-000000000000"), member(5, "Lek", 7, "")};
    SettingsServices settingsServices(&settings);
    SettingsServices::set(&settingsServices);
    // The settings screens show the session these values fill.
    SessionState::set(&settings.state);
    FakeBackOffice office;
    BackOffice backOffice(&office, &settings.state);
    BackOffice::set(&backOffice);

    // Declared outside the engine's block and read after it, so warnings raised while the QML
    // items are being destroyed are collected as well.
    ScreenScope scope;
    {
        QQmlApplicationEngine engine;
        engine.load(QUrl(QStringLiteral("qrc:/Qpos/Main.qml")));
        ASSERT_EQ(engine.rootObjects().size(), 1);
        auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        ASSERT_TRUE(window);
        const QString dir = QStringLiteral(QPOS_BINARY_DIR "/app-screens/") + lang;
        // QImage::save() does not create folders, so the path has to exist before the first
        // picture is written.
        QDir().mkpath(dir);
        // The condition is never true, so spinUntil() runs its full limit and gives bindings and
        // transitions time to settle before the window is grabbed.
        const auto shoot = [&](const QString& name) {
            spinUntil([] { return false; }, 300);
            const QImage picture = window->grabWindow();
            EXPECT_FALSE(picture.isNull()) << name.toStdString();
            picture.save(dir + QStringLiteral("/settings-") + name + QStringLiteral(".png"));
        };
        // Escape goes through the window like a real key press, and closePopups() deals with
        // whatever is still open. A popup left behind would appear in the next picture.
        const auto escape = [&] {
            QTest::keyClick(window, Qt::Key_Escape);
            closePopups(window);
            spinUntil([] { return false; }, 300);  // past the popups' exit transitions
        };
        // Waits until start-up has come as far as its version check before the test begins to
        // navigate by itself.
        ASSERT_TRUE(spinUntil([&] { return backend.calls.contains(QStringLiteral("checkNewVersion")); }));

        const std::vector<std::pair<QString, QSize>> sizes = {{QStringLiteral("landscape"), QSize(1280, 800)},
                                                              {QStringLiteral("portrait"), QSize(412, 860)}};
        for (const auto& [label, size] : sizes) {
            window->resize(size);
            // The shell is told the size separately from the window, so both have to change
            // together for the layout to match the picture.
            shell.setScreenSize(size.width(), size.height());
            // The round before ended as a waiter, so the owner is put back before the settings
            // screen is opened.
            settings.user = makeUser(kOwner);
            shell.routePushAndRemoveUntil(Screens::Login);
            shell.push(Screens::Settings);
            auto* hub = window->findChild<SettingsController*>(QStringLiteral("settingsController"));
            ASSERT_TRUE(hub);
            shoot(QStringLiteral("01-hub-owner-") + label);
            for (const char* name : {"cashShiftButton", "reportButton", "historyButton",
                                     "notificationsButton", "salesTaxReportButton", "printerSettings"}) {
                // Searched through the item tree, since these buttons may come from a Repeater.
                // The minimum height of 48 holds for both sizes, so a portrait layout that
                // squeezes the buttons fails here.
                auto* item = findItem(window->contentItem(), QString::fromLatin1(name));
                ASSERT_TRUE(item) << name;
                EXPECT_GE(item->height(), 48) << name;
            }
            for (const auto& [kind, picture] : std::vector<std::pair<QString, QString>>{
                     {"shopInfo", "02-shop-info"}, {"contact", "03-contact"}, {"language", "04-language"}}) {
                emit hub->dialogRequested(kind, {});
                shoot(picture + QLatin1Char('-') + label);
                escape();
            }
            hub->tap(QStringLiteral("clear_cache_data"));
            auto* clear = window->findChild<ClearDataController*>(QStringLiteral("clearDataController"));
            ASSERT_TRUE(clear);
            clear->toggle(2);
            shoot(QStringLiteral("05-clear-data-") + label);
            // Row 4 is the order queue, and the fake reports 3 waiting and 1 refused, so clear()
            // stops at its second question. Answering false below keeps the data for the next
            // round.
            clear->toggle(4);
            clear->clear();
            ASSERT_FALSE(clear->lossWarning().isEmpty());
            shoot(QStringLiteral("06-clear-data-warning-") + label);
            clear->confirmLoss(false);
            escape();
            // The tap left the hub waiting for the dialog. The test closed the popup itself, so it
            // also has to report the closing, here with false because nothing was cleared.
            hub->clearDataClosed(false);

            hub->tap(QStringLiteral("more"));
            auto* more =
                window->findChild<AdvancedSettingsController*>(QStringLiteral("advancedSettingsController"));
            ASSERT_TRUE(more);
            shoot(QStringLiteral("07-advanced-owner-") + label);
            more->tap(QStringLiteral("serial"));
            shoot(QStringLiteral("08-advanced-serial-") + label);
            escape();
            more->tap(QStringLiteral("menuQr"));
            shoot(QStringLiteral("09-menu-qr-") + label);
            escape();
            more->tap(QStringLiteral("staticQr"));
            shoot(QStringLiteral("10-static-qr-missing-") + label);
            escape();
            settings.prefs[QStringLiteral("promptPayId")] = QStringLiteral("0812345678");
            more->tap(QStringLiteral("staticQr"));
            shoot(QStringLiteral("11-static-qr-") + label);
            escape();
            // Removed again so that the portrait round also begins without an id. Otherwise its
            // "static-qr-missing" picture would show a code.
            settings.prefs.erase(QStringLiteral("promptPayId"));
            shell.pop();

            hub->tap(QStringLiteral("staff"));
            auto* staff = window->findChild<StaffQrController*>(QStringLiteral("staffQrController"));
            ASSERT_TRUE(staff);
            ASSERT_TRUE(spinUntil([&] { return staff->loaded(); }));
            shoot(QStringLiteral("12-staff-qr-") + label);
            // The list shares the row with the QR panel in landscape and has the row in portrait.
            auto* staffList = findItem(window->contentItem(), QStringLiteral("staffList"));
            ASSERT_TRUE(staffList);
            // Forty percent of the width is 512 of 1280 in landscape and about 165 of 412 in
            // portrait. A list that collapsed beside the QR panel would fall below that.
            EXPECT_GT(staffList->width(), size.width() * 0.4) << label.toStdString();
            // Row 2 is Lek, who has no login code, so the panel shows its note in place of a QR
            // code.
            staff->select(2);
            shoot(QStringLiteral("13-staff-no-code-") + label);
            // A copy, because the list is emptied for the next picture and has to be full again
            // when the second size opens this screen.
            const auto everyone = settings.staff;
            settings.staff.clear();
            runTask(staff->load());
            shoot(QStringLiteral("14-staff-empty-") + label);
            settings.staff = everyone;
            shell.pop();
            shell.pop();

            // The hub of a waiter.
            settings.user = makeUser(kStaff);
            shell.push(Screens::Settings);
            shoot(QStringLiteral("15-hub-waiter-") + label);
            EXPECT_FALSE(window->findChild<QQuickItem*>(QStringLiteral("cashSection"))->isVisible());
            shell.push(Screens::AdvancedSettings);
            shoot(QStringLiteral("16-advanced-waiter-") + label);
            shell.pop();
            shell.pop();

            shell.push(Screens::StaffScan);
            shoot(QStringLiteral("17-scan-") + label);
            shell.pop();
        }
    }
    // Compared with an empty list rather than tested for emptiness, so that a failure prints the
    // warnings themselves.
    EXPECT_EQ(scope.warnings(), QStringList());
}

// The whole test runs once per language with fresh fakes and a fresh engine. The value is passed
// to setlang() and also names the picture folder.
INSTANTIATE_TEST_SUITE_P(Languages, SettingsSmoke, ::testing::Values("en", "th", "kh"));

}  // namespace
}  // namespace pos::test
