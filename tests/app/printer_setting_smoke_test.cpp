// The printer settings screens on the offscreen platform in English, Thai and Khmer: the type
// choice, the network view empty and after a scan, a selected printer's settings, every dialog
// of the screen, the Bluetooth panel without an adapter and the USB view. Fails on any QML
// warning; pictures go to app-screens/<lang>/printers-*.png under the build folder.
#include <gtest/gtest.h>
#include <QDir>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "app/common/app_localizations.h"
#include "app/common/app_shell.h"
#include "app/common/singletons.h"
#include "app/ordering/ordering_services.h"
#include "app/printers/printer_setting_controller.h"
#include "app/settings/settings_service.h"
#include "support/fake_backend.h"
#include "support/fake_ordering.h"
#include "support/fake_printer_setup.h"
#include "support/fake_settings.h"
#include "support/quick_items.h"
#include "support/screen_scope.h"
#include "support/wait.h"

namespace pos::test {
namespace {

// Loads the real Main.qml over fake services and walks through the printer settings at a large and
// a phone size, once for each language code. The fakes are registered with the global holders
// first, then the engine starts, the shell pushes the routes, and the controller found in the
// window is driven directly from C++. Each step waits a moment and saves a picture, while missing
// items, low controls and an empty grab fail the test. The warnings gathered on the way are
// compared at the very end, once the engine is gone.
class PrinterSettingSmoke : public ::testing::TestWithParam<const char*> {};

TEST_P(PrinterSettingSmoke, EveryPrinterScreenAndDialogLoadsWithoutWarnings) {
    const QString lang = QString::fromLatin1(GetParam());
    FakeBackend backend;
    backend.user = makeUser(kCashier);
    backend.shop = makeShop();
    AppLocalizations loc(QStringLiteral(QPOS_APP_SOURCE_DIR "/common/assets/lang"));
    loc.setlang(lang);
    AppShell shell(&loc);
    shell.setImmersive(false);
    // The holders are given addresses of locals. They have to be set before the QML loads, and the
    // locals must outlive the engine, which is why the engine lives in an inner block.
    AppSingletons::set(&backend, &shell, &loc);
    SessionState::set(&backend.state);
    FakeCart cart;
    FakeCatalog catalog;
    FakeSender sender;
    FakePrinters printers;
    OrderingServices services(&cart, &catalog, &sender, &printers);
    OrderingServices::set(&services);
    FakePrinterSetup setup;
    PosPrinter kitchen;
    kitchen.name = "ครัว Kitchen";
    kitchen.ip = "192.0.2.10";
    kitchen.printTicket = true;
    kitchen.connect = true;
    // A copy of the kitchen with the same role and main switch. Its address is missing from the
    // network answers, so the scan has a saved printer that stays silent.
    PosPrinter gone = kitchen;
    gone.name = "បារ Bar";
    gone.ip = "192.0.2.11";
    setup.saved = {kitchen, gone};
    setup.network = {{QStringLiteral("192.0.2.10"), QStringLiteral("TM-T82")},
                     {QStringLiteral("192.0.2.12"), QStringLiteral("XP-80C Thermal Receipt Printer")}};
    setup.spooler = {QStringLiteral("Thermal_80")};
    PrinterSetup printerSetup(&setup);
    PrinterSetup::set(&printerSetup);
    FakeSettings settings;
    settings.user = backend.user;
    settings.shop = backend.shop;
    SettingsServices settingsServices(&settings);
    SettingsServices::set(&settingsServices);

    // Declared outside the inner block, so it is still there while the engine is torn down.
    ScreenScope scope;
    {
        QQmlApplicationEngine engine;
        engine.load(QUrl(QStringLiteral("qrc:/Qpos/Main.qml")));
        ASSERT_EQ(engine.rootObjects().size(), 1);
        auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        ASSERT_TRUE(window);
        const QString dir = QStringLiteral(QPOS_BINARY_DIR "/app-screens/") + lang;
        QDir().mkpath(dir);
        const auto shoot = [&](const QString& name) {
            // The condition is never true: this is a plain wait that keeps the event loop running,
            // so that layout and transitions can finish before the grab.
            spinUntil([] { return false; }, 300);
            const QImage picture = window->grabWindow();
            EXPECT_FALSE(picture.isNull()) << name.toStdString();
            picture.save(dir + QStringLiteral("/printers-") + name + QStringLiteral(".png"));
        };
        const auto dialog = [&](const char* objectName, const QString& name) {
            auto* d = window->findChild<QObject*>(QString::fromLatin1(objectName));
            // Leaves only this lambda on failure, so the remaining dialogs are still tried.
            ASSERT_TRUE(d) << objectName;
            QMetaObject::invokeMethod(d, "open");
            shoot(name);
            QMetaObject::invokeMethod(d, "close");
            spinUntil([] { return false; }, 50);
        };
        // Lets the start-up get as far as its version check before the test begins to change
        // routes.
        ASSERT_TRUE(spinUntil([&] { return backend.calls.contains(QStringLiteral("checkNewVersion")); }));

        const std::vector<std::pair<QString, QSize>> sizes = {{QStringLiteral("large"), QSize(1280, 800)},
                                                              {QStringLiteral("phone"), QSize(412, 860)}};
        for (const auto& [label, size] : sizes) {
            window->resize(size);
            // Clears the route stack, so both sizes start from the same place.
            shell.routePushAndRemoveUntil(Screens::Login);
            shell.push(Screens::Settings);
            shoot(QStringLiteral("00-settings-") + label);
            auto* open = findItem(window->contentItem(), QStringLiteral("printerSettings"));
            ASSERT_TRUE(open);
            EXPECT_GE(open->height(), 48);
            shell.push(Screens::PrinterSetting);
            auto* vm =
                window->findChild<PrinterSettingController*>(QStringLiteral("printerSettingController"));
            ASSERT_TRUE(vm);
            // Every pass opens a new screen with a new controller, so the value has to be set
            // again.
            vm->setProperty("busyMs", 0);
            shoot(QStringLiteral("01-type-") + label);
            vm->chooseType(1);
            // Leaves only the kitchen saved; going back and choosing the type again opens the view
            // with the shorter list.
            setup.saved.resize(1);
            vm->back();
            vm->chooseType(1);
            shoot(QStringLiteral("02-network-") + label);
            // Both records return before the scan, which then meets a saved printer that answers,
            // one that does not and a new one.
            setup.saved = {kitchen, gone};
            runTask(vm->runScan());
            shoot(QStringLiteral("03-scanned-") + label);
            vm->select(0);
            shoot(QStringLiteral("04-selected-") + label);
            // Looked up after the selection, since most of these act on a selected printer. Each
            // must be at least 48 high at both window sizes.
            for (const char* name :
                 {"scanButton", "mainSwitch", "roleTicket", "paperRow", "testPrint", "deletePrinter"}) {
                auto* item = window->findChild<QQuickItem*>(QString::fromLatin1(name));
                ASSERT_TRUE(item) << name;
                EXPECT_GE(item->height(), 48) << name;
            }
            dialog("printerInputDialog", QStringLiteral("05-add-") + label);
            dialog("paperSheet", QStringLiteral("06-paper-") + label);
            dialog("fontSheet", QStringLiteral("07-font-") + label);
            dialog("printerNumberDialog", QStringLiteral("08-number-") + label);
            dialog("drawerDialog", QStringLiteral("09-drawer-") + label);
            // The dialog is opened and closed but never confirmed, so the kitchen stays saved for
            // the steps that follow.
            dialog("deletePrinterDialog", QStringLiteral("10-delete-") + label);
            vm->back();
            vm->chooseType(2);
            shoot(QStringLiteral("11-bluetooth-") + label);
            vm->back();
            vm->chooseType(3);
            // The spooler entry gives this scan a printer to find, so there is a first row to
            // select.
            runTask(vm->runScan());
            vm->select(0);
            shoot(QStringLiteral("12-usb-") + label);
            // The first step back returns to the type choice, the second closes the screen.
            vm->back();
            vm->back();
            // The old controller must be gone before the next size, or findChild could return it
            // in place of the new one.
            ASSERT_TRUE(spinUntil([&] {
                return !window->findChild<PrinterSettingController*>(
                    QStringLiteral("printerSettingController"));
            }));
        }
    }
    EXPECT_EQ(scope.warnings(), QStringList());
}

// Each code is used twice, as the language to set and as the name of the picture folder.
INSTANTIATE_TEST_SUITE_P(Languages, PrinterSettingSmoke, ::testing::Values("en", "th", "kh"));

}  // namespace
}  // namespace pos::test
