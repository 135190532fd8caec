// The printer settings view model on an in-memory printer service: roles and the removal rule,
// paper size and line width, the other settings, adding, deleting, and the scans' marking.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/common/app_localizations.h"
#include "app/common/app_shell.h"
#include "app/printers/printer_setting_controller.h"
#include "support/fake_printer_setup.h"
#include "support/fixture.h"
#include "support/wait.h"

namespace pos::test {
namespace {

// Runs a PrinterSettingController against an in-memory printer service and checks that two lists
// agree where they should: the records in service.saved and the copies the screen shows. A test
// fills the fake with saved printers or scan answers, opens a view by its type, selects a printer
// by ip and then acts on the view model. Results are read back by ip from either list, or from
// what the fake recorded. Work that runs as a task is driven by runTask or awaited by spinning on
// a condition, and messages and route pops are seen through the shell spies.
PosPrinter printer(const std::string& name, const std::string& ip, int type = kPrinterNetwork) {
    PosPrinter p;
    p.name = name;
    p.ip = ip;
    p.type = type;
    return p;
}

// The fixtures give every printer its own ip, so the ip finds it whatever its type and port.
int withIp(const std::vector<PosPrinter>& list, const std::string& ip) {
    const auto it = std::find_if(list.begin(), list.end(), [&](const PosPrinter& p) { return p.ip == ip; });
    // The index holds only for the list that was searched. A network printer between two USB ones
    // is 1 in the saved list and 0 in the network view, so each list needs its own lookup.
    return it == list.end() ? -1 : int(it - list.begin());
}

PosPrinter withRoles(PosPrinter p, bool ticket, bool receipt, bool drawer) {
    p.printTicket = ticket;
    p.printReceipt = receipt;
    p.openDrawer = drawer;
    // The main switch is derived from the roles, so a printer with all three false is switched off
    // as well.
    p.connect = ticket || receipt || drawer;
    return p;
}

class PrinterSettingTest : public ::testing::Test {
protected:
    PrinterSettingTest()
        : loc(QStringLiteral(QPOS_APP_SOURCE_DIR "/common/assets/lang")), shell(&loc), spies(shell) {
        // Some checks compare with literal English texts such as "Error" and "Special Font A", so
        // the language is fixed here.
        loc.setlang(QStringLiteral("en"));
        vm.setProperty("shell", QVariant::fromValue(&shell));
        // QVariant::fromValue takes its type from the argument; the cast makes it hold the
        // interface pointer instead of a pointer to the fake.
        vm.setProperty("service", QVariant::fromValue(static_cast<PrinterSetupService*>(&service)));
        vm.setProperty("busyMs", 0);
    }
    // Opens a view and selects the shown printer with that ip.
    void open(int view, const std::string& ip = {}) {
        vm.chooseType(view);
        if (ip.empty()) return;
        const int i = withIp(vm.shownPrinters(), ip);
        // A failed ASSERT leaves only this helper. The calling test records the failure and runs
        // on with nothing newly selected.
        ASSERT_GE(i, 0) << ip;
        vm.select(i);
        // Lets the view model settle after the selection so that the next action starts from idle.
        // The result is not checked: the helper returns once the limit has passed either way.
        spinUntil([this] { return !vm.busy(); }, 200);
    }
    void scan() { runTask(vm.runScan()); }
    // Null means the printer is not saved. The pointer leads into the vector itself, so fetch it
    // again after any action that adds, removes or replaces records.
    const PosPrinter* saved(const std::string& ip) const {
        const int i = withIp(service.saved, ip);
        return i < 0 ? nullptr : &service.saved[std::size_t(i)];
    }
    // The ip must be in the shown list. For a missing one the index is -1, which becomes a huge
    // size_t, and operator[] does no range check.
    const PosPrinter& shown(const std::string& ip) const {
        return vm.shownPrinters()[std::size_t(withIp(vm.shownPrinters(), ip))];
    }

    // The order matters: shell is built on loc and spies on shell, while vm is handed pointers to
    // shell and service. As the last member, vm is destroyed before everything it points to.
    AppLocalizations loc;
    AppShell shell;
    ShellSpies spies;
    FakePrinterSetup service;
    PrinterSettingController vm;
};

TEST_F(PrinterSettingTest, RolesAreSavedAndAPrinterGoesWhenNoSavedPrinterHasARoleLeft) {
    struct Case {
        const char* name;
        std::vector<PosPrinter> before;
        QString role;
        bool on;
        // ip of the printer switched; what the saved list then holds for it (null: removed)
        bool kept;
        bool ticket, receipt, drawer;
        std::size_t savedCount;
    };
    const PosPrinter kitchen = withRoles(printer("Kitchen", "127.0.0.10"), true, false, false);
    const PosPrinter bar = withRoles(printer("Bar", "127.0.0.11"), false, true, false);
    // The first row reads: switch receipt on, the record is kept, it then has ticket and receipt
    // but no drawer, and one printer is saved. The removal rule looks at the whole saved list,
    // which is why the same switch-off removes a lone kitchen but keeps it beside a bar that still
    // has its receipt role.
    const std::vector<Case> cases = {
        {"on adds the role to a saved printer", {kitchen}, "receipt", true, true, true, true, false, 1},
        {"off keeps a printer while another role is left on it",
         {withRoles(printer("Kitchen", "127.0.0.10"), true, true, false)},
         "ticket",
         false,
         true,
         false,
         true,
         false,
         1},
        {"off keeps a role-less printer while another saved printer has a role",
         {kitchen, bar},
         "ticket",
         false,
         true,
         false,
         false,
         false,
         2},
        {"off on the last printer with any role removes it",
         {kitchen},
         "ticket",
         false,
         false,
         false,
         false,
         false,
         0},
        {"drawer role on", {kitchen}, "cash_drawer", true, true, true, false, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One view model serves all the cases, so the saved list is replaced and the view opened
        // again for each of them.
        service.saved = c.before;
        open(1, "127.0.0.10");
        vm.setRole(c.role, c.on);
        const PosPrinter* s = saved("127.0.0.10");
        EXPECT_EQ(s != nullptr, c.kept);
        EXPECT_EQ(service.saved.size(), c.savedCount);
        // When the printer is removed there is no record to compare, so the three role values of
        // that row are not read.
        if (s) {
            EXPECT_EQ(s->printTicket, c.ticket);
            EXPECT_EQ(s->printReceipt, c.receipt);
            EXPECT_EQ(s->openDrawer, c.drawer);
        }
        // The shown copy follows the switch either way.
        const PosPrinter& copy = shown("127.0.0.10");
        // Picks the flag that the case switched, with the drawer as the remaining choice. In the
        // removal case this also shows that the printer has left the saved list but is still on
        // the screen, with its ticket role off.
        EXPECT_EQ(c.role == "ticket"    ? copy.printTicket
                  : c.role == "receipt" ? copy.printReceipt
                                        : copy.openDrawer,
                  c.on);
        // Only the case with the bar in it ends with two records, so the count picks it out. The
        // bar must be equal in every compared field to what it was before the kitchen was
        // switched.
        if (c.savedCount == 2) {
            EXPECT_EQ(*saved("127.0.0.11"), bar);
        }
    }
}

TEST_F(PrinterSettingTest, AFoundPrinterIsSavedOnlyWhenARoleOrTheMainSwitchGoesOn) {
    service.network = {{QStringLiteral("192.0.2.30"), QStringLiteral("EPSON TM-T82")}};
    open(1);
    scan();
    ASSERT_EQ(vm.shownPrinters().size(), 1u);
    vm.select(0);
    vm.choosePaper(QStringLiteral("2"));  // settings of an unsaved printer stay on the shown copy
    EXPECT_TRUE(service.saved.empty());
    EXPECT_EQ(shown("192.0.2.30").charLen, 32);

    vm.setMainSwitch(true);
    ASSERT_TRUE(saved("192.0.2.30"));
    const PosPrinter s = *saved("192.0.2.30");
    EXPECT_TRUE(s.connect && s.printTicket && s.printReceipt && s.openDrawer);
    EXPECT_EQ(s.name, "EPSON TM-T82");
    // The paper chosen before the printer was saved goes into the record with the first save.
    EXPECT_EQ(s.paperSize, 1);

    // This is the only saved printer, so taking its last role away with setRole would remove it.
    // The main switch does not follow that rule.
    vm.setMainSwitch(false);
    ASSERT_TRUE(saved("192.0.2.30"));  // off clears the roles but keeps the printer
    EXPECT_FALSE(saved("192.0.2.30")->connect || saved("192.0.2.30")->printTicket ||
                 saved("192.0.2.30")->printReceipt || saved("192.0.2.30")->openDrawer);
    EXPECT_FALSE(vm.current().value(QStringLiteral("receipt")).toBool());
}

TEST_F(PrinterSettingTest, PaperSizeSetsTheLineWidthOnBothRecords) {
    struct Case {
        QString key;
        int paperSize;
        int charLen;
        const char* label;
    };
    service.saved = {withRoles(printer("Front", "127.0.0.20"), false, true, false)};
    // A width of 40 belongs to neither paper, so the first choice has to overwrite a value set by
    // hand.
    service.saved[0].charLen = 40;
    // The keys run opposite to the stored sizes: key "2" is stored as 1 with 32 characters, key
    // "1" as 2 with 48. Going 2, 1, 2 makes each step a real change and tests both directions.
    for (const Case& c : {Case{"2", 1, 32, "58mm"}, Case{"1", 2, 48, "80mm"}, Case{"2", 1, 32, "58mm"}}) {
        SCOPED_TRACE(c.key.toStdString());
        open(1, "127.0.0.20");
        const int savesBefore = service.saves;
        vm.choosePaper(c.key);
        EXPECT_EQ(saved("127.0.0.20")->paperSize, c.paperSize);
        EXPECT_EQ(saved("127.0.0.20")->charLen, c.charLen);
        EXPECT_EQ(shown("127.0.0.20").charLen, c.charLen);
        EXPECT_EQ(vm.current().value(QStringLiteral("paper")).toString(), QString::fromLatin1(c.label));
        // Asks for at least one save for each choice and leaves open how many it takes.
        EXPECT_GT(service.saves, savesBefore);
    }
    // The saved list says 58 mm as paperSize 1.
    EXPECT_NE(PosPrinters::toPrefText(service.saved).find("\"paperSize\":1"), std::string::npos);
}

TEST_F(PrinterSettingTest, CodeTableLineWidthFontAndTheDeviceSettingsAreSaved) {
    service.saved = {withRoles(printer("Front", "127.0.0.20"), false, true, true),
                     withRoles(printer("Back", "127.0.0.21"), true, false, false)};
    open(1, "127.0.0.20");
    // Fractions are cut off, not rounded: 255.9 becomes 255, where rounding would give 256, which
    // no longer fits in a byte.
    vm.setCodeTable(255.9);
    vm.setCharLen(42.2);
    vm.chooseFont(QStringLiteral("97"));
    vm.chooseFont(QStringLiteral("5"));  // not in the font table: ignored
    vm.setTextAsPicture(true);
    vm.setDrawerPulse(1, 100, 120);
    vm.setDrawerPulse(2, 100, 120);  // no such pin: ignored
    const PosPrinter& s = *saved("127.0.0.20");
    EXPECT_EQ(s.codeTable, 255);
    EXPECT_EQ(s.charLen, 42);
    EXPECT_EQ(s.posFont, 97);
    EXPECT_TRUE(s.textAsPicture);
    // Pin 1 is sent as 0x31, the character '1', and the two times follow unchanged. Had the call
    // for pin 2 been taken, the third byte would differ.
    EXPECT_EQ(s.drawerPulseBytes(), (Bytes{0x1B, 0x70, 0x31, 100, 120}));
    EXPECT_EQ(vm.current().value(QStringLiteral("font")).toString(), QStringLiteral("Special Font A"));
    EXPECT_EQ(*saved("127.0.0.21"), withRoles(printer("Back", "127.0.0.21"), true, false, false));
}

TEST_F(PrinterSettingTest, AddingByHandSavesAndShowsThePrinter) {
    // A saved USB printer must not count in the network view, so listShown() is false although the
    // saved list is not empty.
    service.saved = {printer("Till", "Till", kPrinterUsb)};
    open(1);
    EXPECT_FALSE(vm.listShown());
    vm.addPrinter(QStringLiteral("Printer"), QStringLiteral("192.0.2.40"), 9100);
    ASSERT_EQ(service.saved.size(), 2u);
    // A printer added by hand starts with receipt and drawer but without the ticket role. The
    // other fields stay at the defaults of PosPrinter, and the whole record is compared.
    PosPrinter expected = printer("Printer", "192.0.2.40");
    expected.printReceipt = true;
    expected.openDrawer = true;
    expected.connect = true;
    EXPECT_EQ(service.saved[1], expected);  // status -1, 80 mm, table 26, font 0, 48 characters
    EXPECT_TRUE(vm.listShown());
    EXPECT_EQ(vm.rows().size(), 1);
    EXPECT_EQ(vm.rows()[0].toMap().value(QStringLiteral("detail")).toString(),
              QStringLiteral("192.0.2.40 : 9100"));

    // A network printer needs an address and a port.
    vm.addPrinter(QStringLiteral("Printer"), QString(), 9100);
    vm.addPrinter(QStringLiteral("Printer"), QStringLiteral("192.0.2.41"), 0);
    EXPECT_EQ(service.saved.size(), 2u);
    EXPECT_EQ(spies.lastMessage(), QStringLiteral("Error"));

    // USB printers are known by name; two of them stay two.
    vm.back();
    open(3);
    // Without an ip the name becomes the address, so "POS-80" ends up in both fields. The empty
    // address and port 0 that a network printer is refused for are accepted here.
    vm.addPrinter(QStringLiteral("POS-80"), QString(), 0);
    ASSERT_EQ(service.saved.size(), 3u);
    EXPECT_EQ(service.saved[2].type, kPrinterUsb);
    EXPECT_EQ(service.saved[2].ip, "POS-80");
    EXPECT_EQ(vm.shownPrinters().size(), 2u);
}

TEST_F(PrinterSettingTest, DeleteRemovesOnlyTheSelectedPrinter) {
    // The network printer stands between the USB ones on purpose. It is 0 in its view but 1 in the
    // saved list, so a delete that used the shown index on the saved list would take "usb-1"
    // instead.
    service.saved = {printer("USB 1", "usb-1", kPrinterUsb),
                     withRoles(printer("Net", "192.0.2.50"), true, true, true),
                     printer("USB 2", "usb-2", kPrinterUsb)};
    open(1, "192.0.2.50");
    vm.deleteSelected();
    ASSERT_EQ(service.saved.size(), 2u);
    EXPECT_EQ(service.saved[0].ip, "usb-1");
    EXPECT_EQ(service.saved[1].ip, "usb-2");
    EXPECT_EQ(vm.selected(), -1);
    EXPECT_FALSE(vm.listShown());  // no network printer left

    vm.back();
    open(3, "usb-2");
    vm.deleteSelected();
    ASSERT_EQ(service.saved.size(), 1u);
    EXPECT_EQ(vm.shownPrinters().size(), 1u);
    EXPECT_TRUE(vm.listShown());
}

TEST_F(PrinterSettingTest, NetworkScanMarksSavedPrintersAndAddsNewOnes) {
    // Saved on the port the scan tries (a printer on another port is not asked).
    service.saved = {withRoles(printer("Kitchen", "192.0.2.10"), true, false, false),
                     withRoles(printer("Gone", "192.0.2.11"), false, true, false),
                     printer("Till", "Till", kPrinterUsb)};
    service.saved[0].port = service.saved[1].port = 9101;
    service.network = {{QStringLiteral("192.0.2.10"), QStringLiteral("TM-T82")},
                       {QStringLiteral("192.0.2.12"), QStringLiteral("XP-80C")}};
    open(1);
    vm.setPortText(QStringLiteral("abc"));
    // Text that is not a number falls back to port 9100.
    EXPECT_EQ(vm.scanPort(), 9100);
    vm.setPortText(QStringLiteral("9101"));
    scan();
    EXPECT_EQ(service.scannedSubnet, QStringLiteral("192.0.2"));  // the device's own address
    EXPECT_EQ(service.scannedPort, 9101);
    EXPECT_EQ(vm.property("scanAddress").toString(), QStringLiteral("192.0.2.15"));
    EXPECT_FALSE(vm.scanning());
    EXPECT_EQ(vm.tried(), 255);

    // Two saved network printers and one new one; the USB till is left out.
    ASSERT_EQ(vm.shownPrinters().size(), 3u);
    EXPECT_EQ(shown("192.0.2.10").status, 1);
    EXPECT_EQ(saved("192.0.2.10")->status, 1);
    EXPECT_EQ(shown("192.0.2.11").status, 0);  // saved, did not answer
    EXPECT_EQ(shown("192.0.2.12").name, "XP-80C");
    EXPECT_EQ(shown("192.0.2.12").port, 9101);
    EXPECT_FALSE(saved("192.0.2.12"));
    const QVariantList rows = vm.rows();
    EXPECT_FALSE(rows[0].toMap().value(QStringLiteral("notFound")).toBool());
    EXPECT_TRUE(rows[1].toMap().value(QStringLiteral("notFound")).toBool());
    // The count takes in every shown row, also the saved printer that did not answer.
    EXPECT_EQ(vm.countText(), QStringLiteral("3 ") + loc.translate(QStringLiteral("devicesfound")));

    // A typed address is scanned as typed; without any address the scan ends with a message.
    vm.setProperty("scanAddress", QStringLiteral("127.0.0.9"));
    scan();
    EXPECT_EQ(service.scannedSubnet, QStringLiteral("127.0.0"));
    service.localIp.clear();
    vm.setProperty("scanAddress", QString());
    // Emptied because the scan before left "127.0.0" here. Still empty afterwards, it proves that
    // no scan was started.
    service.scannedSubnet.clear();
    scan();
    EXPECT_TRUE(service.scannedSubnet.isEmpty());
    EXPECT_EQ(spies.lastMessage(), loc.translate(QStringLiteral("please_check_your_wifi_connection")));
}

TEST_F(PrinterSettingTest, UsbAndBluetoothScans) {
    service.usbId = QStringLiteral("usb:1-1.4");
    service.spooler = {QStringLiteral("Thermal_80"), QStringLiteral("Office")};
    service.saved = {withRoles(printer("Office", "Office", kPrinterUsb), false, true, false)};
    open(3);
    scan();
    // The USB scan joins two sources, the device id and the spooler names. "Office" is both saved
    // and in the spooler, so it is one row and the total is three, not four.
    ASSERT_EQ(vm.shownPrinters().size(), 3u);
    EXPECT_EQ(shown("Office").status, 1);
    EXPECT_EQ(shown("usb:1-1.4").name, kVantorUsbPrinter);
    EXPECT_EQ(shown("Thermal_80").type, kPrinterUsb);
    vm.select(withIp(vm.shownPrinters(), "usb:1-1.4"));
    EXPECT_TRUE(vm.current().value(QStringLiteral("vantor")).toBool());
    EXPECT_TRUE(vm.current().value(QStringLiteral("canTest")).toBool());

    vm.back();
    open(2);
    EXPECT_FALSE(vm.bluetoothSupported());
    service.bluetooth = true;
    service.paired = {{QStringLiteral("BT-58"), QStringLiteral("00:11:22:33:44:55")}};
    scan();
    ASSERT_EQ(vm.shownPrinters().size(), 1u);
    const PosPrinter& bt = vm.shownPrinters()[0];
    EXPECT_EQ(bt.type, kPrinterBluetooth);
    // Bluetooth printers start with 58 mm paper and 32 characters, unlike the 48 of a network
    // printer added by hand, and have no port.
    EXPECT_EQ(bt.paperSize, 1);
    EXPECT_EQ(bt.charLen, 32);
    EXPECT_EQ(bt.port, 0);
}

TEST_F(PrinterSettingTest, ActionsGoToTheSelectedPrinterAndSayHowTheyWent) {
    service.saved = {withRoles(printer("Till", "usb-1", kPrinterUsb), false, true, true),
                     withRoles(printer(kVantorUsbPrinter, "usb-2", kPrinterUsb), true, false, false)};
    open(3, "usb-1");
    vm.testDrawer();
    ASSERT_TRUE(spinUntil([&] { return !service.drawers.empty() && !spies.messages.isEmpty(); }));
    EXPECT_EQ(spies.lastMessage(), loc.translate(QStringLiteral("success")) + QStringLiteral(" !"));
    service.answer = false;
    spinUntil([&] { return !vm.busy(); });
    vm.testDrawer();
    // The success message is still in the spy, so waiting for just any message would pass at once;
    // the wait is for the error text itself.
    ASSERT_TRUE(spinUntil([&] { return spies.lastMessage() == loc.translate(QStringLiteral("error")); }));

    spinUntil([&] { return !vm.busy(); });
    vm.printerInfo();
    ASSERT_TRUE(spinUntil([&] { return !service.sent.empty(); }));
    EXPECT_EQ(service.sent.back().second, getInstructionBytes());
    vm.setThai();  // only for the Vantor USB printer
    // Nothing happens that could be waited for, so the event loop runs for a fixed time to give an
    // unwanted send the chance to show up.
    spinUntil([] { return false; }, 50);
    EXPECT_EQ(service.sent.size(), 1u);
    spinUntil([&] { return !vm.busy(); });
    vm.testPrint();
    ASSERT_TRUE(spinUntil([&] { return !service.tests.empty(); }));
    EXPECT_EQ(service.tests.back().ip, "usb-1");

    vm.select(1);
    spinUntil([&] { return !vm.busy(); });
    vm.setNonChinese();
    // The second send counts from the printer info above; the refused setThai and the test print
    // added none.
    ASSERT_TRUE(spinUntil([&] { return service.sent.size() == 2u; }));
    EXPECT_EQ(service.sent.back().second, pos::setNonChinese());
}

TEST_F(PrinterSettingTest, BackReturnsToTheTypeChoiceThenClosesTheScreen) {
    service.saved = {withRoles(printer("Kitchen", "192.0.2.10"), true, false, false)};
    open(1, "192.0.2.10");
    vm.back();
    EXPECT_EQ(vm.printerView(), 0);
    EXPECT_EQ(vm.selected(), -1);
    EXPECT_EQ(spies.pops.count(), 0);
    // Read between the two steps back, so the one extra save belongs to closing the screen and not
    // to leaving the network view.
    const int saves = service.saves;
    vm.back();
    EXPECT_EQ(spies.pops.count(), 1);
    EXPECT_EQ(service.saves, saves + 1);
}

}  // namespace
}  // namespace pos::test
