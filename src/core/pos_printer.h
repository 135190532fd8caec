#pragma once

// One configured printer and the operations on the saved printer list (preference "printer").

#include <string>
#include <vector>

#include "core/escpos.h"
#include "core/json_read.h"

namespace pos {

// The USB printer driven through the host's native device channel is recognised by this name.
inline constexpr const char* kVantorUsbPrinter = "Vantor USB Printer";

enum PrinterType : int { kPrinterNetwork = 0, kPrinterBluetooth = 1, kPrinterUsb = 2 };

// What a printer is known by in the saved list. A print server serves one printer per port, so
// a network printer is its address and port; a Bluetooth printer is its device address, a USB
// printer the native channel's id or the spooler's printer name (kept in `ip`), whatever port
// the record carries.
struct PrinterAddress {
    int type = kPrinterNetwork;
    std::string ip;
    int port = 9100;

    bool samePrinter(const PrinterAddress& other) const;
};

struct PosPrinter {
    std::string name;
    std::string ip;  // network address, Bluetooth address, or the native channel's USB id
    int port = 9100;
    bool printReceipt = false;
    bool printTicket = false;
    bool openDrawer = false;
    bool connect = false;
    int status = -1;  // last scan: -1 unknown, 1 found, 0 not found
    int type = kPrinterNetwork;
    int paperSize = 2;  // 2: 80 mm, anything else 58 mm
    int codeTable = 26;
    int posFont = 0;
    int charLen = 48;
    // For printers without Thai or Khmer in their fonts: every text line goes out as a picture
    // drawn with the device's fonts.
    bool textAsPicture = false;
    // The drawer pulse ESC p m t1 t2: pin 0 (connector pin 2) or 1 (pin 5), on and off times in
    // units of 2 ms. The defaults are the pulse every printer got before these were settings.
    int drawerPin = 0;
    int drawerOnTime = 51;
    int drawerOffTime = 48;

    // Fails with pos::Error on a value of the wrong kind.
    static PosPrinter fromJson(const Json& j);
    Json toJson() const;
    // "name | ip:port", for logs.
    std::string toString() const;
    PrinterAddress address() const { return {type, ip, port}; }

    PaperSize paper() const { return paperSize == 2 ? PaperSize::mm80 : PaperSize::mm58; }
    bool isVantorUsb() const { return name == kVantorUsbPrinter; }
    // ESC p with this printer's pin and times.
    Bytes drawerPulseBytes() const;
    void allBool(bool value);

    bool operator==(const PosPrinter&) const = default;
};

struct PosPrinters {
    // The list stored under "printer" (an absent key is passed as ""). What cannot be read ends
    // the list: the printers before it are returned and the reason goes to `error`.
    static std::vector<PosPrinter> fromPrefText(const std::string& text, std::string* error = nullptr);
    static std::string toPrefText(const std::vector<PosPrinter>& list);

    // Sets the integer field `key` (port, status, type, codeTable, posFont, charLen) of the first
    // printer at that address. False, and nothing changed, for another key or an unknown address.
    static bool editKey(std::vector<PosPrinter>& list, const PrinterAddress& at, const std::string& key,
                        int value);
    // The first printer at that address (a list saved with two records of one printer keeps
    // acting on the first, as it always did); -1 when none.
    static int indexOf(const std::vector<PosPrinter>& list, const PrinterAddress& at);
    static bool contains(const std::vector<PosPrinter>& list, const PrinterAddress& at);
    static int getIndexByName(const std::vector<PosPrinter>& list);  // the Vantor USB printer
    static bool containsName(const std::vector<PosPrinter>& list);
    static void allStatus(std::vector<PosPrinter>& list, int value);
    static void notFound(std::vector<PosPrinter>& list);
    static bool isAllBool(const std::vector<PosPrinter>& list);
    static std::vector<PosPrinter> factory(const std::vector<PosPrinter>& list, int type);
    static bool hasSmallSize(const std::vector<PosPrinter>& list);
};

}  // namespace pos
