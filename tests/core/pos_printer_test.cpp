/*
 * Checks the stored settings of a receipt printer and the operations on a list of them. A printer
 * is read from JSON with defaults for what is absent and written back in a fixed key order;
 * PosPrinters turns a whole list into one saved text and back. Entries are looked up by address,
 * which is the type and ip, plus the port for network printers, so editing one of those fields
 * changes which address finds the entry. The list operations test runs all its steps on one list,
 * so each step there depends on those before it.
 */
#include <gtest/gtest.h>

#include "core/pos_printer.h"

namespace pos {
namespace {

// The input gives only name, ip and a null connect. Null reads as false, like an absent flag, and
// the other fields take their defaults. The dump is compared as text, so a change in key order
// fails the test even if the values are right.
TEST(PosPrinter, ReadsDefaultsAndWritesThirteenKeysInOrder) {
    const PosPrinter p =
        PosPrinter::fromJson(Json::parse(R"({"name":"Bar","ip":"10.0.0.9","connect":null})"));
    EXPECT_EQ(p.port, 9100);
    EXPECT_EQ(p.status, -1);
    EXPECT_EQ(p.paper(), PaperSize::mm80);
    EXPECT_EQ(p.codeTable, 26);
    EXPECT_EQ(p.charLen, 48);
    EXPECT_FALSE(p.connect);
    EXPECT_EQ(
        p.toJson().dump(),
        R"({"name":"Bar","ip":"10.0.0.9","port":9100,"status":-1,"printReceipt":false,"printTicket":false,)"
        R"("openDrawer":false,"connect":false,"type":0,"paperSize":2,"codeTable":26,"posFont":0,"charLen":48})");
    EXPECT_EQ(p.toString(), "Bar | 10.0.0.9:9100");

    // Only a stored 2 means 80 mm. Any other number tried here reads as 58 mm and is written back
    // as 1, so a stored 3 or 0 does not survive a round trip.
    struct Case {
        int stored;
        PaperSize paper;
        int written;
    };
    for (const Case c : {Case{1, PaperSize::mm58, 1}, Case{2, PaperSize::mm80, 2},
                         Case{3, PaperSize::mm58, 1}, Case{0, PaperSize::mm58, 1}}) {
        SCOPED_TRACE(c.stored);
        const PosPrinter q = PosPrinter::fromJson(Json{{"paperSize", c.stored}});
        EXPECT_EQ(q.paper(), c.paper);
        EXPECT_EQ(q.toJson()["paperSize"], c.written);
    }
}

// Entries before the bad one are kept and those after it are dropped, even good ones: with a text
// port in the second of three entries, the list has one printer and an error. Empty text counts as
// nothing saved, not as an error.
TEST(PosPrinter, SavedListStopsAtTheFirstBadEntry) {
    struct Case {
        const char* name;
        std::string text;
        // The number of printers read before reading stopped.
        std::size_t count;
        bool error;
    };
    const Case cases[] = {
        {"no key", "", 0, false},
        {"empty array", "[]", 0, false},
        {"two good", R"([{"ip":"a"},{"ip":"b","port":9101}])", 2, false},
        {"wrong kind second", R"([{"ip":"a"},{"ip":"b","port":"9100"},{"ip":"c"}])", 1, true},
        {"not an object", R"([{"ip":"a"}, 3])", 1, true},
        {"bad json", R"([{"ip":)", 0, true},
        {"not an array", R"({"ip":"a"})", 0, true},
        {"boolean as integer", R"([{"printReceipt":1}])", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        // The list comes back even when reading fails, so a caller learns of the failure only
        // through the error text.
        const auto list = PosPrinters::fromPrefText(c.text, &error);
        EXPECT_EQ(list.size(), c.count);
        EXPECT_EQ(!error.empty(), c.error) << error;
    }
    // A list that differs from the defaults in two places must come back equal after writing and
    // reading.
    std::vector<PosPrinter> two(2);
    two[0].ip = "x";
    two[1].paperSize = 1;
    EXPECT_EQ(PosPrinters::fromPrefText(PosPrinters::toPrefText(two)), two);
}

// The type and ip must match in every case; the port matters only for network printers, where one
// print server can serve several printers on different ports.
TEST(PosPrinter, AddressNamesOnePrinter) {
    struct Case {
        const char* name;
        PrinterAddress a, b;
        bool same;
    };
    const std::vector<Case> cases = {
        {"network, same address and port",
         {kPrinterNetwork, "127.0.0.1", 29100},
         {kPrinterNetwork, "127.0.0.1", 29100},
         true},
        {"network, two ports of one print server",
         {kPrinterNetwork, "127.0.0.1", 29100},
         {kPrinterNetwork, "127.0.0.1", 29101},
         false},
        {"network, two addresses",
         {kPrinterNetwork, "127.0.0.1", 9100},
         {kPrinterNetwork, "127.0.0.2", 9100},
         false},
        {"Bluetooth: the device address, whatever port",
         {kPrinterBluetooth, "00:11:22:33:44:55", 0},
         {kPrinterBluetooth, "00:11:22:33:44:55", 9100},
         true},
        {"Bluetooth, two devices",
         {kPrinterBluetooth, "00:11:22:33:44:55", 0},
         {kPrinterBluetooth, "00:11:22:33:44:56", 0},
         false},
        {"native USB id, whatever port",
         {kPrinterUsb, "usb:1-1.4", 9100},
         {kPrinterUsb, "usb:1-1.4", 9200},
         true},
        {"spooler printers by name", {kPrinterUsb, "POS-80", 9100}, {kPrinterUsb, "POS-58", 9100}, false},
        {"one text under two types", {kPrinterNetwork, "POS-80", 9100}, {kPrinterUsb, "POS-80", 9100}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a.samePrinter(c.b), c.same);
        // Asked both ways round, since the answer must not depend on which address is on the left.
        EXPECT_EQ(c.b.samePrinter(c.a), c.same);
    }
    // address() must carry the type, ip and port of the printer it is called on.
    PosPrinter p;
    p.ip = "127.0.0.1";
    p.port = 29101;
    p.type = kPrinterNetwork;
    EXPECT_TRUE(p.address().samePrinter({kPrinterNetwork, "127.0.0.1", 29101}));
}

// Both entries share an ip and differ in port, so each must be found at its own index. Writing the
// list again must give the saved text character for character.
TEST(PosPrinter, ASavedListWithTwoPortsOfOneAddressReadsAsTwoPrintersAndIsWrittenAsBefore) {
    const std::string saved =
        R"([{"name":"Till","ip":"127.0.0.1","port":29100,"status":1,"printReceipt":true,"printTicket":false,)"
        R"("openDrawer":true,"connect":true,"type":0,"paperSize":2,"codeTable":26,"posFont":0,"charLen":48},)"
        R"({"name":"Bar","ip":"127.0.0.1","port":29101,"status":1,"printReceipt":false,"printTicket":true,)"
        R"("openDrawer":false,"connect":true,"type":0,"paperSize":1,"codeTable":26,"posFont":0,"charLen":32}])";
    std::string error;
    const auto list = PosPrinters::fromPrefText(saved, &error);
    EXPECT_EQ(error, "");
    ASSERT_EQ(list.size(), 2u);
    // With the port left out of the comparison, both lookups would return 0.
    EXPECT_EQ(PosPrinters::indexOf(list, {kPrinterNetwork, "127.0.0.1", 29100}), 0);
    EXPECT_EQ(PosPrinters::indexOf(list, {kPrinterNetwork, "127.0.0.1", 29101}), 1);
    EXPECT_EQ(PosPrinters::toPrefText(list), saved);
}

// Entries 1 and 2 start with the same address on purpose: lookups and edits take the first match,
// so entry 2 shows up only once entry 1 has moved away.
TEST(PosPrinter, ListOperations) {
    std::vector<PosPrinter> list(4);
    list[0].ip = "10.0.0.1";
    list[1].ip = "10.0.0.2";
    list[2].ip = "10.0.0.2";
    list[3].ip = "usb-1";
    list[3].name = kVantorUsbPrinter;
    list[3].type = kPrinterUsb;
    list[1].status = 1;

    // Relies on new printers being network printers on port 9100; it matches entries 1 and 2.
    const PrinterAddress second{kPrinterNetwork, "10.0.0.2", 9100};
    EXPECT_TRUE(PosPrinters::editKey(list, second, "codeTable", 20));
    EXPECT_EQ(list[1].codeTable, 20);
    EXPECT_EQ(list[2].codeTable, 26);  // a list saved with one printer twice: only the first
    // Only certain integer settings can be edited by key. The name is not one of them, and an
    // unknown address also gives false.
    EXPECT_FALSE(PosPrinters::editKey(list, second, "name", 1));
    EXPECT_FALSE(PosPrinters::editKey(list, {kPrinterNetwork, "10.0.0.9", 9100}, "port", 1));
    EXPECT_TRUE(PosPrinters::editKey(list, second, "port", 9200));
    EXPECT_EQ(list[1].port, 9200);
    EXPECT_EQ(PosPrinters::indexOf(list, second), 2);  // the port is part of the address
    // Taken once and reused, which works because none of the four keys below is part of the
    // address.
    const PrinterAddress first = list[0].address();
    for (const char* key : {"status", "codeTable", "posFont", "charLen"}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(PosPrinters::editKey(list, first, key, 7));
    }
    EXPECT_EQ(list[0].codeTable, 7);
    EXPECT_EQ(list[0].charLen, 7);
    // The type is part of the address, so after this edit `first` no longer finds the entry. That
    // is why it comes after the other edits.
    EXPECT_TRUE(PosPrinters::editKey(list, first, "type", kPrinterBluetooth));
    EXPECT_EQ(list[0].type, kPrinterBluetooth);
    list[0].type = kPrinterNetwork;

    EXPECT_EQ(PosPrinters::indexOf(list, {kPrinterNetwork, "10.0.0.2", 9200}), 1);
    EXPECT_EQ(PosPrinters::indexOf(list, {kPrinterNetwork, "nope", 9100}), -1);
    EXPECT_TRUE(PosPrinters::contains(list, {kPrinterUsb, "usb-1", 0}));
    EXPECT_FALSE(PosPrinters::contains(list, {kPrinterNetwork, "usb-1", 9100}));
    // Finds the entry whose name is kVantorUsbPrinter, whatever its address.
    EXPECT_EQ(PosPrinters::getIndexByName(list), 3);
    EXPECT_TRUE(PosPrinters::containsName(list));
    EXPECT_FALSE(PosPrinters::containsName({}));

    // Sets every status to -1, and then one printer is marked 1. notFound() turns a remaining -1
    // into 0 and leaves the 1 alone.
    PosPrinters::allStatus(list, -1);
    list[1].status = 1;
    PosPrinters::notFound(list);
    EXPECT_EQ(list[0].status, 0);
    EXPECT_EQ(list[1].status, 1);

    // True while no printer has any of its three job flags on, and false once one printer has them
    // all.
    EXPECT_TRUE(PosPrinters::isAllBool(list));
    list[2].allBool(true);
    EXPECT_TRUE(list[2].printTicket && list[2].printReceipt && list[2].openDrawer);
    EXPECT_FALSE(PosPrinters::isAllBool(list));

    // Returns the entries of one type, here only the USB printer.
    const auto usb = PosPrinters::factory(list, kPrinterUsb);
    ASSERT_EQ(usb.size(), 1u);
    EXPECT_EQ(usb[0].ip, "usb-1");
    EXPECT_FALSE(PosPrinters::hasSmallSize(list));
    // One 58 mm printer anywhere in the list is enough.
    list[0].paperSize = 1;
    EXPECT_TRUE(PosPrinters::hasSmallSize(list));
}

}  // namespace
}  // namespace pos
