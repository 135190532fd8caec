// The back-office screens and dialogs on the offscreen platform in English, Thai and Khmer,
// landscape and portrait: the shift dialog opening and closing (with orders waiting for
// upload), pay-in/pay-out with a refused amount, the sales report folded and unfolded with the
// date, time and area pickers, the order history with its detail, search, filter and reprint
// preview, the detail screen of a phone, and the notification list empty and full. Fails on
// any QML warning; pictures go to app-screens/<lang>/backoffice-*.png under the build folder.
#include <gtest/gtest.h>
#include <QDir>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "app/back_office/back_office_service.h"
#include "app/back_office/order_history_controller.h"
#include "app/back_office/report_controller.h"
#include "app/common/app_localizations.h"
#include "app/common/app_shell.h"
#include "app/common/singletons.h"
#include "app/ordering/ordering_services.h"
#include "app/payment/payment_services.h"
#include "app/printers/printer_setup_service.h"
#include "app/settings/settings_service.h"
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

// Fills fake services with sample bills, a shift, a report and notifications, then loads the real
// main window on top of them and walks through the back-office screens at two sizes. The fakes are
// registered in process-wide holders before the QML engine starts, and the engine lives in an
// inner block so that it is gone before them. Each screen is opened by name, photographed and
// popped again, so the next step starts from the same route. Warnings gathered on the way are
// compared with an empty list at the very end.
Order bill(std::int64_t id, const char* status, const char* table) {
    Order o = Order::init(id, makeTable(3, table), "ห้องอาหาร");
    o.status = status;
    CartItem a;
    a.name = "ผัดไทยกุ้งสด";
    a.qty = 2;
    a.price = 120;
    a.createTS = 1767233400000;
    CartItem b;
    b.name = "តែទឹកដោះគោ Iced milk tea";
    b.qty = 1;
    b.price = 45;
    b.createTS = 1767233460000;
    o.items = {a, b};
    // The dishes come to 2 x 120 + 45 = 285. Tax is contained in the prices, so the total equals
    // the subtotal, and 285 x 7 / 107 gives 18.64.
    o.pricing.subTotal = 285;
    o.pricing.vat = 18.64;
    o.pricing.total = 285;
    OrderLog log;
    log.staff = makeUser(kCashier);
    log.staff.name = "นก";
    log.note = "Create";
    log.timeStamp = 1767233400000;
    o.logs = {log};
    // Only a closed bill gets a second log entry and a payment. The first entry is already copied
    // into the order, so changing `log` here does not alter it.
    if (std::string(status) == "close") {
        log.note = "Closed";
        log.timeStamp = 1767237000;
        o.logs.push_back(log);
        o.payment = {OrderPayment{"Cash", 3, "Cash", "", true, 300, "normal"}};
    }
    return o;
}

// Gives every back-office screen something to show, with Thai, Khmer and Latin text mixed. It has
// to run before the screens open, as they read from this fake.
void fill(FakeBackOffice& s) {
    s.user = makeUser(kManager);
    s.shop = makeShop();
    s.shop->currencySymbol = "฿";
    s.areaList = {Area{10, "ห้องอาหาร"}, Area{20, "Garden"}};
    CashShift shift = CashShift::init(7, 500, 1, 5);
    shift.openTime = 1767225600;
    shift.addShiftLog(5);
    // This log goes straight into the list, so its 285 must be added to the shift's total by hand
    // on the next line.
    shift.shiftLogs.push_back(ShiftLog{0, 5, 285});
    shift.totalAmount += 285;
    PayLog out;
    out.type = 0;
    out.amount = 30;
    out.note = "น้ำแข็ง";
    shift.addPayLog(out);
    s.shift = shift;
    s.pending = 2;
    // The figures agree with each other: 1285 + 460 = 1745, of which 1745 x 7 / 107 = 114.16 is
    // tax. The 80 that was not paid stays out of the total.
    OrdersReport r;
    r.summary = {PaymentMethod{"Cash", "เงินสด Cash", 1285}, PaymentMethod{"PromptPay", "PromptPay QR", 460}};
    r.notPaid = {PaymentMethodClosePay{"อาหารพนักงาน (Staff meal)", "Cash", 80}};
    r.total = 1745;
    r.totalVat = 114.16;
    r.orderItem = 9;
    // The first and third item share a category with another one between them, so grouping cannot
    // rely on neighbouring rows.
    r.itemsSold = {ItemsSold{"ผัดไทยกุ้งสด", 6, "อาหารจานเดียว"}, ItemsSold{"ชาไทยเย็น", 4, "ភេសជ្ជៈ Drinks"},
                   ItemsSold{"ข้าวผัดปู", 3, "อาหารจานเดียว"}};
    s.report = r;
    std::vector<Order> page;
    // Bills 12340 to 12354: every third one is active, which makes 5 active and 10 closed, and the
    // two table names alternate.
    for (int i = 0; i < 15; ++i)
        page.push_back(bill(12340 + i, i % 3 == 0 ? "active" : "close", i % 2 ? "T3" : "Garden 12"));
    s.pages[1] = page;
    // The one number registered for the search. It is also in the page above, where i = 5 gives
    // the same closed bill at T3; 99999, searched later, has no entry.
    s.byNumber[12345] = bill(12345, "close", "T3");
    // Eight notes a minute apart, alternating in their place and in their last flag.
    for (int i = 0; i < 8; ++i)
        s.notes[0].push_back(
            PosNotification::init("Order #1234" + std::to_string(i) + " has been created by นก",
                                  i % 2 ? "Kitchen" : "โต๊ะ T3", 1767233400000 + i * 60000, i % 2));
}

// The parameter is the language code, which also names the folder for the pictures.
class BackOfficeSmoke : public ::testing::TestWithParam<const char*> {};

TEST_P(BackOfficeSmoke, EveryBackOfficeScreenAndDialogLoadsWithoutWarnings) {
    const QString lang = QString::fromLatin1(GetParam());
    FakeBackend backend;
    backend.user = makeUser(kManager);
    backend.shop = makeShop();
    AppLocalizations loc(QStringLiteral(QPOS_APP_SOURCE_DIR "/common/assets/lang"));
    loc.setlang(lang);
    AppShell shell(&loc);
    shell.setImmersive(false);
    // The holders receive addresses of locals, so these objects must exist before the QML loads
    // and stay until the engine is destroyed.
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
    FakeBackOffice office;
    fill(office);
    BackOffice backOffice(&office, &office.state);
    BackOffice::set(&backOffice);
    // The settings hub drives the cash drawer through the printer setup.
    FakePrinterSetup setup;
    PrinterSetup printerSetup(&setup);
    PrinterSetup::set(&printerSetup);
    FakeSettings settings;
    settings.user = backend.user;
    settings.shop = backend.shop;
    // Taken from the back-office fake, so the settings screen and the shift dialog agree on
    // whether a shift is open.
    settings.setShiftOpen(office.shift.has_value());
    SettingsServices settingsServices(&settings);
    SettingsServices::set(&settingsServices);
    // The back-office screens show the session these values fill (its user, shop and shift).
    SessionState::set(&office.state);

    // Created before the engine and read after its block has ended, so warnings raised while the
    // QML is torn down count as well.
    ScreenScope scope;
    {
        QQmlApplicationEngine engine;
        engine.load(QUrl(QStringLiteral("qrc:/Qpos/Main.qml")));
        // A QML file that fails to load leaves no root object, so the test stops here and not at a
        // null window.
        ASSERT_EQ(engine.rootObjects().size(), 1);
        auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        ASSERT_TRUE(window);
        const QString dir = QStringLiteral(QPOS_BINARY_DIR "/app-screens/") + lang;
        // Saving a picture does not create missing folders.
        QDir().mkpath(dir);
        const auto shoot = [&](const QString& name) {
            // The condition is never true, so this simply runs the event loop for the whole time
            // and lets animations and loading finish before the picture is taken.
            spinUntil([] { return false; }, 300);
            const QImage picture = window->grabWindow();
            EXPECT_FALSE(picture.isNull()) << name.toStdString();
            picture.save(dir + QStringLiteral("/backoffice-") + name + QStringLiteral(".png"));
        };
        const auto named = [&](const char* name) {
            return window->findChild<QObject*>(QString::fromLatin1(name));
        };
        // Opens a dialog by object name, photographs it and closes it. The ASSERT leaves only this
        // lambda, so a missing dialog fails the test but the walk continues.
        const auto dialog = [&](const char* objectName, const QString& name) {
            QObject* d = named(objectName);
            ASSERT_TRUE(d) << objectName;
            QMetaObject::invokeMethod(d, "open");
            shoot(name);
            QMetaObject::invokeMethod(d, "close");
            spinUntil([] { return false; }, 50);
        };
        // Waits until the start-up has made this call, so the checks below look at a navigator
        // that is up and running.
        ASSERT_TRUE(spinUntil([&] { return backend.calls.contains(QStringLiteral("checkNewVersion")); }));
        // The navigator's dialogs cost every start when made with it: they come with their first use.
        EXPECT_FALSE(named("navigatorShiftDialog"));
        EXPECT_FALSE(named("navigatorTransactionDialog"));

        // The narrow size brings out the phone layout, where the history has no detail beside its
        // list.
        const std::vector<std::pair<QString, QSize>> sizes = {{QStringLiteral("landscape"), QSize(1280, 800)},
                                                              {QStringLiteral("portrait"), QSize(412, 860)}};
        for (const auto& [label, size] : sizes) {
            window->resize(size);
            // Resets the route stack, so both sizes start from the same place whatever the last
            // pass left behind.
            shell.routePushAndRemoveUntil(Screens::Login);
            shell.push(Screens::Settings);
            for (const char* button :
                 {"cashShiftButton", "reportButton", "historyButton", "notificationsButton"})
                EXPECT_TRUE(findItem(window->contentItem(), QString::fromLatin1(button))) << button;
            shoot(QStringLiteral("00-settings-") + label);

            // The shift dialog in its closing form (a shift is open), then its opening form.
            EXPECT_TRUE(backOffice.open(QStringLiteral("CashShift")));
            shoot(QStringLiteral("01-shift-close-") + label);
            // Set directly on the dialog, which exists by now because the open() above created it.
            named("navigatorShiftDialog")->setProperty("confirming", true);
            shoot(QStringLiteral("02-shift-pending-") + label);
            QMetaObject::invokeMethod(named("navigatorShiftDialog"), "close");
            // The dialog picks its form by whether a shift is open, so the shift is taken away for
            // one picture. It is put back because the pay-in dialog and the next size need it.
            const std::optional<CashShift> kept = office.shift;
            office.shift.reset();
            EXPECT_TRUE(backOffice.open(QStringLiteral("CashShift")));
            shoot(QStringLiteral("03-shift-open-") + label);
            QMetaObject::invokeMethod(named("navigatorShiftDialog"), "close");
            office.shift = kept;
            EXPECT_TRUE(backOffice.open(QStringLiteral("Transaction")));
            QObject* tx = named("transactionController");
            ASSERT_TRUE(tx);
            // A negative amount is refused, so the picture shows the dialog's answer to it.
            tx->setProperty("amount", QStringLiteral("-5"));
            QMetaObject::invokeMethod(tx, "add", Q_ARG(bool, true));
            shoot(QStringLiteral("04-transaction-") + label);
            QMetaObject::invokeMethod(named("navigatorTransactionDialog"), "close");
            spinUntil([] { return false; }, 50);

            // The sales report, folded and unfolded, and its pickers.
            EXPECT_TRUE(backOffice.open(QStringLiteral("Report")));
            auto* report = window->findChild<ReportController*>(QStringLiteral("reportController"));
            ASSERT_TRUE(report);
            shoot(QStringLiteral("05-report-empty-") + label);
            runTask(report->runCreateReport());
            shoot(QStringLiteral("06-report-") + label);
            report->toggleAllCategories();
            shoot(QStringLiteral("07-report-items-") + label);
            dialog("datePicker", QStringLiteral("08-date-picker-") + label);
            {
                // Not done through the helper above, because `invalid` has to be set between
                // opening and photographing.
                QObject* time = named("timePicker");
                ASSERT_TRUE(time);
                QMetaObject::invokeMethod(time, "open");
                time->setProperty("invalid", true);
                shoot(QStringLiteral("09-time-picker-") + label);
                QMetaObject::invokeMethod(time, "close");
            }
            dialog("areaSheet", QStringLiteral("10-area-") + label);
            dialog("itemsSoldConfirm", QStringLiteral("11-items-confirm-") + label);
            shell.pop();
            spinUntil([] { return false; }, 100);

            // The history: list (and detail on a large screen), search, filter, reprint preview.
            EXPECT_TRUE(backOffice.open(QStringLiteral("History")));
            auto* history = window->findChild<OrderHistoryController*>(QStringLiteral("historyController"));
            ASSERT_TRUE(history);
            ASSERT_TRUE(spinUntil([&] { return history->ready() && !history->loading(); }));
            // The result is ignored: the wait only gives the detail time to load, and the list
            // alone is what must be ready.
            spinUntil([&] { return !history->detailLoading(); }, 500);
            shoot(QStringLiteral("12-history-") + label);
            dialog("historyFilterDialog", QStringLiteral("13-history-filter-") + label);
            // On a large screen the preview opens over the list with its detail. On a small one a
            // tap on a row first pushes a detail screen, which needs a pop() of its own to get
            // back to the list.
            if (history->property("largeScreen").toBool()) {
                dialog("reprintPreview", QStringLiteral("14-reprint-preview-") + label);
            } else {
                history->tap(1);
                spinUntil([] { return false; }, 100);
                shoot(QStringLiteral("14-detail-screen-") + label);
                dialog("reprintPreview", QStringLiteral("15-reprint-preview-") + label);
                shell.pop();
            }
            history->openSearch();
            history->setSearchText(QStringLiteral("12345"));
            // Runs the pending search to its end, so the picture shows the result and not the
            // loading state.
            runTask(history->settle());
            shoot(QStringLiteral("16-history-search-") + label);
            history->setSearchText(QStringLiteral("99999"));
            runTask(history->settle());
            shoot(QStringLiteral("17-history-none-") + label);
            shell.pop();
            spinUntil([] { return false; }, 100);

            // The notifications, full and empty.
            EXPECT_TRUE(backOffice.open(QStringLiteral("Notifications")));
            shoot(QStringLiteral("18-notifications-") + label);
            shell.pop();
            // The screen is popped and opened again so that it reads the emptied list; the copy is
            // then restored for the next size.
            const auto notes = office.notes;
            office.notes.clear();
            EXPECT_TRUE(backOffice.open(QStringLiteral("Notifications")));
            shoot(QStringLiteral("19-notifications-empty-") + label);
            shell.pop();
            office.notes = notes;
            spinUntil([] { return false; }, 100);
        }
    }
    // Compared as a list, so a failure prints the text of each warning.
    EXPECT_EQ(scope.warnings(), QStringList());
}

// Makes a separate test of each language, so a warning in one does not hide the result of the
// others.
INSTANTIATE_TEST_SUITE_P(Languages, BackOfficeSmoke, ::testing::Values("en", "th", "kh"));

}  // namespace
}  // namespace pos::test
