#pragma once

// Which printers get which document, and the bridge from the session to the slip layouts.
// Each dispatch builds the documents one printer after the other, in list order, starts each
// send without waiting for the previous one and returns the started sends. Callers may drop
// them: a send never fails, it reports false per copy. A document that cannot be built (a
// layout fault, a missing picture) is logged and nothing is sent for it.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

#include "client/printing/printer_transport.h"
#include "core/slips.h"

namespace pos {

class Session;
class PrefStore;

// The slip inputs the session holds: current shop, POS id, service-charge flag and mode.
SlipContext slipContext(const Session& session, std::int64_t nowMs, const SlipAssets* assets = nullptr);

// globalPrinter as printer records (entries that do not read are left out, and logged).
std::vector<PosPrinter> sessionPrinters(const Session& session);
void setSessionPrinters(Session& session, const std::vector<PosPrinter>& printers);

// The saved list under "printer" (none saved: empty).
std::vector<PosPrinter> loadPrinterFromPref(const PrefStore& prefs);
void saveToPref(PrefStore& prefs, const std::vector<PosPrinter>& printers);
// Sets an integer field of the first printer of globalPrinter at that address and saves the list.
bool editKey(Session& session, PrefStore& prefs, const PrinterAddress& at, const std::string& key, int value);

using PrintSends = std::vector<QCoro::Task<std::vector<bool>>>;

// What a document is for, as the saved printers are marked.
enum class PrinterRole {
    any,      // every printer
    receipt,  // printers with printReceipt
    ticket,   // printers with printTicket (the kitchen)
};
bool servesRole(PrinterRole role, const PosPrinter& printer);

// The document `build` makes for each printer of `role`, `copies` copies each; `what` names it
// in the log.
PrintSends dispatch(PrinterTransport& transport, const std::vector<PosPrinter>& printers, PrinterRole role,
                    int copies, const char* what, const std::function<Bytes(const PosPrinter&)>& build);

// The receipt on every printer with printReceipt, `copies` copies each.
PrintSends printReceipt(PrinterTransport& transport, const std::vector<PosPrinter>& printers,
                        const Order& order, int copies, const SlipContext& ctx,
                        const ReceiptOptions& options = {});
// The kitchen ticket of `items` on every printer with printTicket, one copy; `title` heads a
// cancel or a move ticket.
PrintSends printTicket(PrinterTransport& transport, const std::vector<PosPrinter>& printers,
                       const Order& order, const std::vector<CartItem>& items, const SlipContext& ctx,
                       const std::string& title = {});
// The summary on every printer given, one copy.
PrintSends printSummary(PrinterTransport& transport, const std::vector<PosPrinter>& printers,
                        const SummaryInput& summary, const SlipContext& ctx);
// The QR printout (symbol, footer, cut) on every printer given, one copy.
PrintSends printQr(PrinterTransport& transport, const std::vector<PosPrinter>& printers,
                   const std::string& data, const SlipContext& ctx);

}  // namespace pos
