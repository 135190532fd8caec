#pragma once

// The device's one print desk. It owns the links a device has once (the native device channel,
// the Bluetooth serial link, the raw spooler) and the transport over them, reads the saved
// printers from the session, and answers the two questions every screen asks: is there a
// printer for this, and print this document. Build one per run and hand it to every service
// that prints; a second desk would open a second Bluetooth link to a printer that takes one.
//
// Printing never fails towards the caller: a document that cannot be built for a printer is
// logged and skipped, a printer that does not take it counts as not taken. A document "was
// taken" when some printer took a copy, or when it went to a printer that reports later (a
// Bluetooth send shows its failures on screen; a spooler job goes to the log).

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>
#include <QString>

#include "client/printing/device_channels.h"
#include "client/printing/printer_dispatch.h"
#include "client/printing/printer_transport.h"

namespace pos {

class Session;

class PrintDesk {
public:
    // The links of this platform, owned by the desk. `nowMs` is the clock slips are dated by;
    // `showError` shows the transport's on-screen messages ("Printer Error", ...).
    PrintDesk(Session& session, std::function<std::int64_t()> nowMs, PrinterMessage showError = {});
    // Links given by the caller (tests); not owned, any may be null.
    PrintDesk(Session& session, std::function<std::int64_t()> nowMs, NativeDeviceChannel* channel,
              BluetoothPrinterLink* bluetooth, RawSpooler* spooler, PrinterMessage showError = {});
    ~PrintDesk();
    PrintDesk(const PrintDesk&) = delete;
    PrintDesk& operator=(const PrintDesk&) = delete;

    // The saved printers (globalPrinter as records).
    std::vector<PosPrinter> printers() const;
    // True when a saved printer serves `role`. For `any`, an entry that does not read as a
    // printer still counts: the list is what the settings screen shows.
    bool hasPrinter(PrinterRole role = PrinterRole::any) const;
    // True when a saved printer has 58 mm paper.
    bool hasNarrowPrinter() const;
    // The slip inputs of now.
    SlipContext slipContext() const;

    // Builds the document for each printer of `role` in list order and sends `copies` copies of
    // it; true when it was taken (see above). `what` names the document in the log.
    using Build = std::function<Bytes(const PosPrinter&, const SlipContext&)>;
    QCoro::Task<bool> print(PrinterRole role, Build build, int copies = 1, const char* what = "document");
    // The receipt on the receipt printers. A closed sale has one original: the first receipt of
    // it this desk gets taken is the original, every other slip of it (the second of two copies,
    // a later print) is titled as a copy.
    QCoro::Task<bool> printReceipt(Order order, int copies = 1, ReceiptOptions options = {});
    // The kitchen ticket of `lines` on the ticket printers.
    QCoro::Task<bool> printTicket(Order order, std::vector<CartItem> lines, std::string title = {});
    // The summary, and a QR printout, on every printer.
    QCoro::Task<bool> printSummary(SummaryInput summary);
    QCoro::Task<bool> printQr(std::string data);
    // The payment QR of `order` on a slip of its own, with the shop, the amount and the order.
    QCoro::Task<bool> printPaymentQr(std::string data, Order order);

    // One printer, as the printer settings use it: true when every copy was taken.
    QCoro::Task<bool> send(PosPrinter printer, Bytes bytes);
    // The drawer pulse to one printer (PrinterTransport::openDrawer), and to every saved
    // printer with the drawer flag, started and not awaited.
    QCoro::Task<bool> openDrawer(PosPrinter printer);
    void openDrawers();

    PrinterTransport& transport() { return *transport_; }
    NativeDeviceChannel* channel() { return channel_; }
    BluetoothPrinterLink* bluetooth() { return bluetooth_; }

private:
    struct Owned;
    Session& session_;
    std::function<std::int64_t()> nowMs_;
    std::unique_ptr<Owned> owned_;
    NativeDeviceChannel* channel_ = nullptr;
    BluetoothPrinterLink* bluetooth_ = nullptr;
    RawSpooler* spooler_ = nullptr;
    std::unique_ptr<PrinterTransport> transport_;
    // The closed sales whose original receipt was taken (saleKey).
    std::set<std::string> originals_;
};

// True when some send took its document: a send that reports no copies (Bluetooth, spooler)
// counts as taken.
QCoro::Task<bool> anyTook(PrintSends sends);

}  // namespace pos
