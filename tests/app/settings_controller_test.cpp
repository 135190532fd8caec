// The settings screens' decisions on a scripted service: which buttons of the hub and rows of
// the advanced settings each level sees, what the hub's taps do, the clear-data dialog's
// options and its second question, the serial number and POS id road, and the staff QR list.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>

#include "app/common/app_localizations.h"
#include "app/settings/advanced_settings_controller.h"
#include "app/settings/clear_data_controller.h"
#include "app/settings/settings_controller.h"
#include "app/settings/shop_info_controller.h"
#include "app/settings/staff_qr_controller.h"
#include "client/support/run.h"
#include "support/fake_backend.h"
#include "support/fake_printer_setup.h"
#include "support/fake_settings.h"
#include "support/fixture.h"

namespace pos::test {
namespace {

// The settings tests share this fixture: one scripted service, the English texts, the shell and
// the spies that record what the shell was asked to do. The declaration order matters, because
// shell is built from the address of loc and spies from shell. Controllers are made inside the
// tests, so they are destroyed before the fakes they point to.
class SettingsTest : public ::testing::Test {
protected:
    SettingsTest()
        : loc(QStringLiteral(QPOS_APP_SOURCE_DIR "/common/assets/lang")), shell(&loc), spies(shell) {
        loc.setlang(QStringLiteral("en"));
        settings.user = makeUser(kManager);
        settings.shop = makeShop();
    }
    // Hands a controller its collaborators as properties, by name, the way a QML binding would.
    // The explicit template argument makes the variant hold the interface pointer and not a
    // FakeSettings pointer, which is another type to the property system. A misspelt name would
    // not stop here: setProperty then makes a dynamic property and returns false.
    template <class C>
    void wireTo(C& controller) {
        controller.setProperty("service", QVariant::fromValue<SettingsService*>(&settings));
        controller.setProperty("session", QVariant::fromValue<SessionState*>(&settings.state));
        controller.setProperty("shell", QVariant::fromValue(&shell));
    }
    // Expected texts are looked up in the same tables under the same language, so most assertions
    // name a key and survive a change of the English wording.
    QString tr(const char* key) const { return loc.translate(QString::fromLatin1(key)); }

    FakeSettings settings;
    AppLocalizations loc;
    AppShell shell;
    ShellSpies spies;
};

// Levels compare as numbers, a lower one having more rights. Owner and manager pass level <=
// kManager and must get one URL from the tap; cashier and staff must get neither the button nor
// the signal.
TEST_F(SettingsTest, OwnersAndManagersOpenTheWebBackOffice) {
    settings.backOffice = QStringLiteral("http://127.0.0.1:8080/admin/");
    for (int level : {kOwner, kManager, kCashier, kStaff}) {
        SCOPED_TRACE(level);
        settings.user = makeUser(level);
        SettingsController hub;
        wireTo(hub);
        hub.start();
        QSignalSpy urls(&hub, &SettingsController::openUrlRequested);
        hub.tap(QStringLiteral("web_back_office"));
        EXPECT_EQ(hub.shownKeys().contains("web_back_office"), level <= kManager);
        // This is an assertion that stops the test, because first() below needs at least one
        // recorded signal.
        ASSERT_EQ(urls.size(), level <= kManager ? 1 : 0);
        if (level <= kManager) {
            EXPECT_EQ(urls.first().at(0).toString(), settings.backOffice);
        }
    }
}

// The lists are compared whole, so the order of the buttons counts as well as their presence. A
// new button has to be added to the expected lists at its place on the screen.
TEST_F(SettingsTest, HubShowsTheButtonsOfEachLevel) {
    struct Case {
        const char* name;
        int level;
        std::int64_t reportLevel;
        bool shiftOpen;
        QStringList keys;
    };
    // These five keys close the middle of the list for each of the six cases. The tail is kept
    // apart because the kitchen level lacks its "kitchen" entry and spells out its own ending.
    const QStringList always = {"notifications", "language", "clear_cache_data", "update_data", "sign_out"};
    const QStringList tail = {"more", "kitchen", "contact_us"};
    // The cases separate the conditions from one another. The two cashiers differ in report level
    // and shift: level 2 brings cash_drawer and summary, level 1 neither, while add_transaction
    // follows the open shift. The staff case has an open shift and report level 2 and still gets
    // no cash buttons, so the user's level comes first.
    const Case cases[] = {
        {"owner, shift open", kOwner, 2, true,
         QStringList{"profile", "cashShift", "add_transaction", "cash_drawer", "staff", "finance", "summary",
                     "salesTaxReport", "printer"} +
             always + tail},
        {"manager of a shop that keeps reports to the owner", kManager, 0, false,
         QStringList{"profile", "cashShift", "staff", "finance", "salesTaxReport", "printer"} + always +
             tail},
        {"cashier with report level 2", kCashier, 2, false,
         QStringList{"profile", "cashShift", "cash_drawer", "staff", "finance", "summary", "printer"} +
             always + tail},
        {"cashier with report level 1", kCashier, 1, true,
         QStringList{"profile", "cashShift", "add_transaction", "staff", "finance", "printer"} + always +
             tail},
        {"staff", kStaff, 2, true, QStringList{"profile", "printer"} + always + tail},
        {"kitchen", kKds, 4, false, QStringList{"profile"} + always + QStringList{"more", "contact_us"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.user = makeUser(c.level);
        settings.shop->setting.report_lv = c.reportLevel;
        settings.setShiftOpen(c.shiftOpen);
        // A new hub is made after the user, report level and shift are set, so nothing from the
        // case before can remain in its rows.
        SettingsController hub;
        wireTo(hub);
        hub.start();
        EXPECT_EQ(hub.shownKeys(), c.keys);
        EXPECT_EQ(hub.cashButtons()->rowCount() > 0, c.level < kStaff);
        // A tap on a button the level does not see does nothing.
        const qsizetype before = spies.pushes.size();
        // The spies live as long as the test and collect pushes from the earlier cases, so the
        // check compares the count before and after the tap instead of expecting a fixed size.
        hub.tap(QStringLiteral("staff"));
        EXPECT_EQ(spies.pushes.size() > before, c.keys.contains("staff"));
    }
}

// On a large screen the heading adds the user's name and level in brackets. On a small one those
// go, but the space after the shop name stays, and the expected text includes it.
TEST_F(SettingsTest, HubHeadingAndCashShiftLabelFollowTheState) {
    settings.user->name = "Somchai";
    settings.shop->name = "ร้านป้าแดง";
    SettingsController hub;
    wireTo(hub);
    hub.setProperty("largeScreen", true);
    hub.start();
    EXPECT_EQ(hub.heading(), QStringLiteral("ร้านป้าแดง (Somchai : manager)"));
    hub.setProperty("largeScreen", false);
    EXPECT_EQ(hub.heading(), QStringLiteral("ร้านป้าแดง "));

    // Reads row 0, the cash shift button, afresh on each call, so the same lambda shows the label
    // before and after the change. The static_cast is unchecked and relies on cashButtons()
    // handing out a RowModel.
    const auto cashLabel = [&] {
        return static_cast<RowModel*>(hub.cashButtons())->rows().at(0).value("label").toString();
    };
    EXPECT_EQ(cashLabel(), tr("Open_cash_shift"));
    QSignalSpy backOffice(&hub, &SettingsController::backOfficeRequested);
    hub.tap(QStringLiteral("cashShift"));
    ASSERT_EQ(backOffice.size(), 1);
    EXPECT_EQ(backOffice.last().at(0).toString(), QStringLiteral("CashShift"));
    // The second argument of the request tells the back office whether the shift is open at the
    // time of the tap: false here, true after the change below.
    EXPECT_FALSE(backOffice.last().at(1).toBool());
    // The dialog reported the shift opened: the label turns and the pay-in/out button comes.
    hub.cashShiftChanged();
    EXPECT_EQ(cashLabel(), tr("close_cash_shift"));
    EXPECT_TRUE(hub.shownKeys().contains("add_transaction"));
    hub.tap(QStringLiteral("cashShift"));
    EXPECT_TRUE(backOffice.last().at(1).toBool());
}

TEST_F(SettingsTest, HubTapsOpenScreensDialogsAndEndTheSession) {
    settings.user = makeUser(kOwner);
    SettingsController hub;
    wireTo(hub);
    hub.start();
    // The hub shows add_transaction only with an open shift, and a tap on a hidden button does
    // nothing. The shift is therefore opened, and the hub started again, before the table of taps
    // runs.
    settings.setShiftOpen(true);
    hub.start();
    QSignalSpy dialogs(&hub, &SettingsController::dialogRequested);
    QSignalSpy backOffice(&hub, &SettingsController::backOfficeRequested);

    // What each tap opens: one of the hub's dialogs, a back-office screen, or a screen.
    struct Case {
        // An empty string means the tap must not take that road. For "profile" the dialog count
        // must rise by one while the back-office requests and the pushes stay as they were, so a
        // tap that opened two things would fail too.
        const char* key;
        const char* dialog;
        const char* backOffice;
        const char* screen;
    };
    const Case cases[] = {
        {"profile", "shopInfo", "", ""},
        {"language", "language", "", ""},
        {"contact_us", "contact", "", ""},
        {"add_transaction", "", "Transaction", ""},
        {"summary", "", "Report", ""},
        {"finance", "", "History", ""},
        {"notifications", "", "Notifications", ""},
        {"staff", "", "", "StaffQrScreen"},
        {"printer", "", "", "PrinterSettingScreen"},
        {"more", "", "", "AdvancedSettingsScreen"},
        {"kitchen", "", "", "KitchenScreen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The three counts are taken just before the tap, because the spies keep collecting
        // through the whole table.
        const qsizetype pushes = spies.pushes.size(), asked = dialogs.size(), opened = backOffice.size();
        hub.tap(QString::fromLatin1(c.key));
        EXPECT_EQ(dialogs.size(), asked + (*c.dialog ? 1 : 0));
        EXPECT_EQ(backOffice.size(), opened + (*c.backOffice ? 1 : 0));
        EXPECT_EQ(spies.pushes.size(), pushes + (*c.screen ? 1 : 0));
        if (*c.dialog) {
            EXPECT_EQ(dialogs.last().at(0).toString(), QString::fromLatin1(c.dialog));
        }
        if (*c.backOffice) {
            EXPECT_EQ(backOffice.last().at(0).toString(), QString::fromLatin1(c.backOffice));
        }
        if (*c.screen) {
            EXPECT_EQ(spies.lastPush(), QString::fromLatin1(c.screen));
        }
    }
    // This reads the push of the last table row, the kitchen screen, whose arguments must say that
    // it was opened from the settings. A row added after "kitchen" that pushes another screen
    // would change what is checked here.
    EXPECT_TRUE(spies.pushes.last().at(1).toMap().value("openedFromSettings").toBool());

    // The clear-data dialog: the screen waits until it closes, then says so when it cleared.
    hub.tap(QStringLiteral("clear_cache_data"));
    EXPECT_TRUE(hub.loading());
    hub.clearDataClosed(true);
    EXPECT_FALSE(hub.loading());
    EXPECT_EQ(spies.lastMessage(), tr("success") + " !");

    // Sign-out refused by the server: the session stays and the screen too.
    settings.signOutRefused = true;
    run(hub.runSignOut());
    EXPECT_TRUE(settings.user);
    EXPECT_TRUE(spies.routes.isEmpty());
    EXPECT_EQ(spies.lastMessage(), tr("failed"));
    settings.signOutRefused = false;
    // The same call with the refusal lifted: now the user is gone from the session and the shell
    // is sent to the login screen.
    run(hub.runSignOut());
    EXPECT_FALSE(settings.user);
    EXPECT_EQ(spies.lastRoute(), QStringLiteral("LoginScreen"));

    // Signing out left no user, so one is put back and refresh() makes the hub take it up before
    // the next tap. The staff level is enough, since update_data is among the buttons it sees.
    settings.user = makeUser(kStaff);
    hub.refresh();
    // The sign-out above already left LoginScreen as the last route. Without clearing the list,
    // the check at the end could pass on that old entry.
    spies.routes.clear();
    hub.tap(QStringLiteral("update_data"));
    EXPECT_EQ(settings.calls.last(), QStringLiteral("updateData"));
    EXPECT_EQ(spies.lastRoute(), QStringLiteral("LoginScreen"));
}

// Success needs a printer that keeps a drawer and also answers. In the third case the printers
// would answer, yet the result is "failed", because the kitchen printer has no drawer to open.
TEST_F(SettingsTest, CashDrawerButtonSaysWhetherADrawerOpened) {
    settings.user = makeUser(kCashier);
    FakePrinterSetup printers;
    SettingsController hub;
    wireTo(hub);
    hub.setProperty("printers", QVariant::fromValue<PrinterSetupService*>(&printers));
    hub.start();
    PosPrinter drawer;
    drawer.name = "drawer";
    drawer.openDrawer = true;
    PosPrinter kitchen;
    kitchen.name = "kitchen";
    struct Case {
        const char* name;
        std::vector<PosPrinter> saved;
        bool answers;
        const char* message;
    };
    const Case cases[] = {
        {"a drawer opens", {kitchen, drawer}, true, "success"},
        {"the drawer does not answer", {drawer}, false, "failed"},
        {"no printer has a drawer", {kitchen}, true, "failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        printers.saved = c.saved;
        printers.answer = c.answers;
        // The fake records the printers it was asked to pulse. The record is emptied for each
        // case, so the loop at the end judges this case alone.
        printers.drawers.clear();
        run(hub.runOpenDrawers());
        // Only the start of the message is compared, which leaves room for text after the
        // translated word, such as the " !" of the clear-data message.
        EXPECT_TRUE(spies.lastMessage().startsWith(tr(c.message)));
        // Only printers that keep a drawer get the pulse.
        for (const PosPrinter& p : printers.drawers) EXPECT_TRUE(p.openDrawer);
    }
}

// Follows one dialog through several rounds. Rows are toggled by index: 2 is "all_cache", 3 the
// unsaved working copies and 4 the closed orders in the queue. The fake notes each clearing in
// settings.clears, so its size shows whether a call went through or stopped at a question.
TEST_F(SettingsTest, ClearDataOptionsAndTheSecondQuestionForQueuedOrders) {
    settings.cacheSize = 2500;
    ClearDataController dialog;
    wireTo(dialog);
    QSignalSpy cleared(&dialog, &ClearDataController::cleared);
    dialog.open();
    EXPECT_FALSE(dialog.canClear());
    const auto rows = static_cast<RowModel*>(dialog.options())->rows();
    ASSERT_EQ(rows.size(), 5);
    // From some size on, the figure is divided by 1000 and gets another ending: 2500 becomes 2.5,
    // where 1024 would give 2.44. Below that, 312.456 keeps its unit and is rounded to 312.46.
    EXPECT_EQ(rows.at(2).value("description").toString(),
              tr("all_cache_desc1") + " 2.5 " + tr("all_cache_desc3"));
    EXPECT_EQ(dialog.allCacheDescription(312.456),
              tr("all_cache_desc1") + " 312.46 " + tr("all_cache_desc2"));
    // It says whose data goes: each mode has its own on the device.
    EXPECT_EQ(dialog.modeNotice(), tr("clear_mode_live"));
    settings.mode = AppMode::develop;
    dialog.open();
    EXPECT_EQ(dialog.modeNotice(), tr("clear_mode_training"));
    // Guards the two checks above: if both keys had the same text, they would pass whatever the
    // mode.
    EXPECT_NE(tr("clear_mode_training"), tr("clear_mode_live"));
    settings.mode = AppMode::live;
    dialog.open();

    // "all_cache" takes the two preference groups along, both ways.
    dialog.toggle(1);
    dialog.toggle(2);
    EXPECT_TRUE(dialog.checked("order_data") && dialog.checked("general_data") &&
                dialog.checked("all_cache"));
    dialog.toggle(2);
    EXPECT_FALSE(dialog.checked("order_data") || dialog.checked("general_data") ||
                 dialog.checked("all_cache"));
    EXPECT_FALSE(dialog.canClear());

    // Unsaved working copies go at once, even with orders waiting for upload.
    settings.queued = 2;
    settings.refused = 1;
    dialog.toggle(3);
    dialog.clear();
    ASSERT_EQ(cleared.size(), 1);
    ASSERT_EQ(settings.clears.size(), 1u);
    EXPECT_TRUE(settings.clears[0].unsavedOrder);
    EXPECT_FALSE(settings.clears[0].closedOrder);

    // The queue: first the counts and a second question; "CANCEL" there keeps everything.
    dialog.open();
    dialog.toggle(4);
    dialog.clear();
    // Still one clearing: clear() has stopped at the warning and waits for confirmLoss(). The two
    // checks after this look for both counts in the text, 2 waiting and 1 refused.
    EXPECT_EQ(settings.clears.size(), 1u);
    EXPECT_TRUE(dialog.lossWarning().contains("2"));
    EXPECT_TRUE(dialog.lossWarning().contains("1"));
    dialog.confirmLoss(false);
    EXPECT_EQ(settings.clears.size(), 1u);
    EXPECT_TRUE(dialog.lossWarning().isEmpty());
    // No row is toggled between the refusal and this call, so the tick on row 4 has to outlive
    // "CANCEL". The question comes again and is answered with yes this time.
    dialog.clear();
    dialog.confirmLoss(true);
    ASSERT_EQ(settings.clears.size(), 2u);
    EXPECT_TRUE(settings.clears[1].closedOrder);
    EXPECT_EQ(cleared.size(), 2);

    // An empty queue needs no second question.
    settings.queued = settings.refused = 0;
    dialog.open();
    dialog.toggle(4);
    dialog.clear();
    EXPECT_EQ(settings.clears.size(), 3u);
}

// Manager and owner differ in the static QR and its PromptPay id, which go to the owner alone. The
// order ticket and the registration number reach the manager too, and seven rows are shown to all
// four levels.
TEST_F(SettingsTest, AdvancedSettingsShowTheRowsOfEachLevel) {
    struct Case {
        int level;
        bool ticket, staticQr, revenue;
    };
    const Case cases[] = {
        {kOwner, true, true, true},
        {kManager, true, false, true},
        {kCashier, false, false, false},
        {kStaff, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        settings.user = makeUser(c.level);
        AdvancedSettingsController page;
        wireTo(page);
        // Unlike the hub, this page is not started: wiring its properties is enough to fill the
        // rows. Without a user, as at the end of the test, it stays in its loading state.
        const QStringList keys = page.shownKeys();
        for (const char* k :
             {"app_mode", "show_spicy", "full_screen", "serial", "posId", "version", "menuQr"})
            EXPECT_TRUE(keys.contains(k)) << k;
        EXPECT_EQ(keys.contains("print_order_ticket"), c.ticket);
        EXPECT_EQ(keys.contains("staticQr"), c.staticQr);
        EXPECT_EQ(keys.contains("promptPayId"), c.staticQr);
        EXPECT_EQ(keys.contains("revenuePosId"), c.revenue);
    }
    settings.user.reset();
    AdvancedSettingsController page;
    wireTo(page);
    EXPECT_TRUE(page.loading());
}

// Each tap is checked twice, in the service that keeps the setting and in the row that shows it. A
// switched-on row changes its tint, red for the spicy level and green for the order ticket.
TEST_F(SettingsTest, AdvancedSettingsSwitches) {
    settings.user = makeUser(kManager);
    AdvancedSettingsController page;
    wireTo(page);
    QSignalSpy ui(&page, &AdvancedSettingsController::systemUiRequested);
    EXPECT_EQ(page.rowOf("app_mode").value("value").toString(), QStringLiteral("Live"));
    EXPECT_EQ(page.rowOf("full_screen").value("value").toString(), tr("close"));

    page.tap(QStringLiteral("show_spicy"));
    EXPECT_TRUE(settings.spicy);
    EXPECT_EQ(page.rowOf("show_spicy").value("tint").toString(), QStringLiteral("red"));
    page.tap(QStringLiteral("print_order_ticket"));
    EXPECT_TRUE(settings.ticket);
    EXPECT_EQ(page.rowOf("print_order_ticket").value("tint").toString(), QStringLiteral("green"));

    // The switch starts off while the screen is immersive: the first tap keeps it so.
    page.tap(QStringLiteral("full_screen"));
    page.tap(QStringLiteral("full_screen"));
    // The signal carries the wanted state, so two taps give true and then false, and the stored
    // setting ends where it began.
    ASSERT_EQ(ui.size(), 2);
    EXPECT_TRUE(ui.at(0).at(0).toBool());
    EXPECT_FALSE(ui.at(1).at(0).toBool());
    EXPECT_FALSE(settings.fullScreen);

    // Orders waiting for upload keep the mode (they belong to this mode's server).
    settings.queued = 1;
    const int routesBefore = spies.routes.count();
    page.tap(QStringLiteral("app_mode"));
    EXPECT_EQ(settings.mode, AppMode::live);
    EXPECT_EQ(spies.routes.count(), routesBefore);
    EXPECT_TRUE(spies.lastMessage().contains(QStringLiteral("server: 1.")))
        << spies.lastMessage().toStdString();
    // With the queue empty the same tap goes through: the mode turns from live to develop, the row
    // reads "Training" and the user is sent to the login screen.
    settings.queued = 0;
    page.tap(QStringLiteral("app_mode"));
    EXPECT_EQ(settings.mode, AppMode::develop);
    EXPECT_EQ(spies.lastRoute(), QStringLiteral("LoginScreen"));
    EXPECT_EQ(page.rowOf("app_mode").value("value").toString(), QStringLiteral("Training"));
}

TEST_F(SettingsTest, SerialNumberAndPosIdRoad) {
    settings.user = makeUser(kCashier);
    settings.pos = "7";
    // The fake knows an id for this one serial. "SN-OFFLINE", used further down, is missing from
    // the map on purpose and stands for a lookup without an answer.
    settings.posIds = {{QStringLiteral("SN-NEW"), QStringLiteral("12")}};
    AdvancedSettingsController page;
    wireTo(page);
    QSignalSpy dialogs(&page, &AdvancedSettingsController::dialogRequested);
    page.tap(QStringLiteral("serial"));
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_EQ(dialogs.last().at(1).toMap().value("text").toString(), QStringLiteral("SN-1"));
    // The spaces around the typed text are cut off before it is stored, so the preference, the row
    // and the later lookup agree on "SN-NEW".
    page.setText(QStringLiteral("serial"), QStringLiteral("  SN-NEW "));
    EXPECT_EQ(settings.prefs["serialNumber"], QStringLiteral("SN-NEW"));
    EXPECT_EQ(page.rowOf("serial").value("value").toString(), QStringLiteral("SN-NEW"));

    // The refresh asks for the new serial's id.
    run(page.runRefreshPosId());
    EXPECT_EQ(settings.calls.last(), QStringLiteral("posId:SN-NEW"));
    EXPECT_EQ(page.rowOf("posId").value("value").toString(), QStringLiteral("12"));
    // Nothing answers for this serial: the id shown stays.
    page.setText(QStringLiteral("serial"), QStringLiteral("SN-OFFLINE"));
    run(page.runRefreshPosId());
    EXPECT_EQ(page.rowOf("posId").value("value").toString(), QStringLiteral("12"));
    // With no id kept at all, the row falls back to "Unknown" and loses its copy button. Setting
    // the same serial once more serves here to redraw the rows.
    settings.pos.clear();
    page.setText(QStringLiteral("serial"), QStringLiteral("SN-OFFLINE"));
    EXPECT_EQ(page.rowOf("posId").value("value").toString(), QStringLiteral("Unknown"));
    EXPECT_FALSE(page.rowOf("posId").value("hasCopy").toBool());

    page.copy(QStringLiteral("serial"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("SN-OFFLINE"));
    EXPECT_EQ(spies.lastMessage(), QStringLiteral("Copied"));
    EXPECT_EQ(spies.messages.last().at(2).toInt(), 5000);
}

TEST_F(SettingsTest, PromptPayIdAndRegistrationNumberOfTheDevice) {
    settings.user = makeUser(kOwner);
    settings.shop->taxId = "0105551234567";
    AdvancedSettingsController page;
    wireTo(page);
    QSignalSpy dialogs(&page, &AdvancedSettingsController::dialogRequested);

    // A VAT-registered shop, live, without a registration number: the row warns.
    EXPECT_EQ(page.rowOf("revenuePosId").value("warning").toString(), tr("revenue_pos_id_missing"));
    page.setText(QStringLiteral("revenuePosId"), QStringLiteral("E000012345"));
    EXPECT_EQ(settings.prefs["revenue_pos_id"], QStringLiteral("E000012345"));
    EXPECT_TRUE(page.rowOf("revenuePosId").value("warning").toString().isEmpty());
    // The number is emptied again before the mode changes. Otherwise the warning would be absent
    // because of the number, and the check would say nothing about the training mode.
    page.setText(QStringLiteral("revenuePosId"), QString());
    settings.mode = AppMode::develop;
    page.tap(QStringLiteral("show_spicy"));  // any redraw
    EXPECT_TRUE(page.rowOf("revenuePosId").value("warning").toString().isEmpty());

    // Without an id and a static QR text there is nothing to show; an unreadable id is refused.
    page.tap(QStringLiteral("staticQr"));
    EXPECT_EQ(dialogs.last().at(1).toMap().value("data").toString(), QString());
    page.setText(QStringLiteral("promptPayId"), QStringLiteral("12345"));
    // Looked up with count(), because operator[] would insert an empty entry and so create the
    // very key that must be missing.
    EXPECT_EQ(settings.prefs.count("promptPayId"), 0u);
    EXPECT_EQ(spies.lastMessage(), tr("invalid_promptpay_id"));
    // The preference keeps the id as typed, dashes included, and the QR text gets the converted
    // form: 081-234-5678 loses its dashes and its leading 0 and gains 0066, which gives
    // 0066812345678.
    page.setText(QStringLiteral("promptPayId"), QStringLiteral("081-234-5678"));
    EXPECT_EQ(settings.prefs["promptPayId"], QStringLiteral("081-234-5678"));
    page.tap(QStringLiteral("staticQr"));
    EXPECT_TRUE(dialogs.last().at(1).toMap().value("data").toString().contains("0066812345678"));
    // The shop's own static QR text wins.
    settings.shop->setting.static_qr_data =
        "00020101021129370016A0000006770101110113006681111111153037645802TH6304ABCD";
    page.tap(QStringLiteral("staticQr"));
    EXPECT_EQ(dialogs.last().at(1).toMap().value("data").toString(),
              QString::fromStdString(settings.shop->setting.static_qr_data));

    page.tap(QStringLiteral("menuQr"));
    EXPECT_EQ(dialogs.last().at(0).toString(), QStringLiteral("qr"));
    EXPECT_EQ(dialogs.last().at(1).toMap().value("data").toString(),
              QStringLiteral("http://127.0.0.1:8080/menu/1"));
}

// The shop is changed after the controller is wired and nothing tells it so, which means each
// getter has to read the shop at the time of the call.
TEST_F(SettingsTest, ShopInformationReadsTheCurrentShop) {
    ShopInfoController info;
    wireTo(info);
    settings.shop->name = "";
    // The doubled backslash puts a backslash and the letter n into the address, not a line break.
    // The controller has to turn that pair into a space.
    settings.shop->address = "12 Sukhumvit\\nBangkok\\n10110";
    settings.shop->setting.vat = 7;
    settings.shop->setting.vat_exclude = 1;
    // A service charge that is switched off still shows its rate, "Disable 7.5%", so the flag and
    // the number are read separately.
    settings.shop->setting.services_charge_enable = 0;
    settings.shop->setting.services_charge = 7.5;
    EXPECT_EQ(info.name(), tr("shop"));
    EXPECT_EQ(info.address(), QStringLiteral("12 Sukhumvit Bangkok 10110"));
    EXPECT_EQ(info.vat(), QStringLiteral("7.0% Vat Excluded"));
    EXPECT_EQ(info.serviceCharge(), QStringLiteral("Disable 7.5%"));
    EXPECT_EQ(info.managerOverride(), QStringLiteral("Disable"));
    EXPECT_TRUE(info.logo().isEmpty());
    info.copy(info.email());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("support@quorvel.example"));
    EXPECT_EQ(spies.lastMessage(), QStringLiteral("Copied"));
}

TEST_F(SettingsTest, StaffQrListsTheStaffAndSignsOneOut) {
    // Builds one staff member with the status and login code that the list shows. The expiry is an
    // absolute time on the fake's clock, hence settings.now + 300 below.
    const auto member = [](std::int64_t id, const char* name, std::int64_t status, const char* code,
                           std::int64_t expires) {
        User u = makeUser(kStaff, id);
        u.name = name;
        u.status = status;
        u.apiToken = code;
        u.apiTokenExpires = expires;
        return u;
    };
    settings.staff = {member(3, "Dara", 1, "code-dara-0001", settings.now + 300),
                      member(4, "Somsak", 7, "code-somsak-002", settings.now + 300),
                      member(5, "Lek", 0, "", 0)};
    StaffQrController screen;
    wireTo(screen);
    EXPECT_FALSE(screen.loaded());
    run(screen.load());
    ASSERT_TRUE(screen.loaded());
    EXPECT_EQ(screen.onlineCount(), 1);
    const auto rows = static_cast<RowModel*>(screen.staff())->rows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.at(0).value("status").toString(), tr("online"));
    EXPECT_EQ(rows.at(1).value("status").toString(), tr("offline"));  // a status outside the map
    EXPECT_FALSE(rows.at(1).value("online").toBool());
    EXPECT_TRUE(rows.at(0).value("selected").toBool());
    EXPECT_EQ(screen.code(), QStringLiteral("code-dara-0001"));
    EXPECT_FALSE(screen.expired());

    // select() takes the row and not the user's id: row 1 is Somsak, whose id is 4.
    screen.select(1);
    EXPECT_EQ(screen.selectedName(), QStringLiteral("Somsak"));
    EXPECT_EQ(screen.selectedId(), QStringLiteral("#4"));
    // The codes were made to last 300 past the old time, so 301 is just beyond the end. The clock
    // moves without a reload, so expired() has to compare with the present time when asked.
    settings.now += 301;
    EXPECT_TRUE(screen.expired());
    EXPECT_EQ(screen.codeNote(), tr("login_code_expired"));
    // Lek has no code and an expiry of 0, which would also count as past. The missing code has to
    // be noticed first, or the note would say "expired".
    screen.select(2);
    EXPECT_EQ(screen.codeNote(), tr("no_login_code"));

    settings.staff.clear();
    run(screen.load());
    EXPECT_TRUE(screen.empty());
    EXPECT_EQ(screen.onlineCount(), 0);
}

}  // namespace
}  // namespace pos::test
