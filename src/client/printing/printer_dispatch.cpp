/*
 * Turns orders, summaries and QR data into printer bytes and hands them to the transport, and
 * moves the printer list between session, preferences and typed records. The four print functions
 * differ only in role, copies and layout; they all go through dispatch, which filters the
 * printers, builds one document per printer and starts its send. The session keeps the printers as
 * JSON, so they are decoded on each read and encoded again on each write.
 */
#include "client/printing/printer_dispatch.h"

#include "client/pref_store.h"
#include "client/printing/print_log.h"
#include "client/printing/text_picture.h"
#include "client/session.h"

namespace pos {

// Gathers a snapshot: the shop is copied, or replaced by the placeholder when none is loaded, so
// later session changes do not reach a slip in progress. `assets` is only pointed to and must
// outlive the use of the context. The text painter may be null.
SlipContext slipContext(const Session& session, std::int64_t nowMs, const SlipAssets* assets) {
    SlipContext ctx;
    ctx.shop = session.currentShop() ? *session.currentShop() : Shop::placeholder();
    ctx.posId = session.currentPosId().toStdString();
    ctx.revenuePosId = session.revenuePosId().toStdString();
    ctx.serviceChargeEnabled = session.serviceChargeEnabled();
    ctx.mode = session.appMode();
    ctx.now = nowMs;
    ctx.assets = assets;
    ctx.textPainter = deviceTextPainter();
    return ctx;
}

std::vector<PosPrinter> sessionPrinters(const Session& session) {
    std::vector<PosPrinter> out;
    for (const auto& j : session.globalPrinter()) {
        // The try sits inside the loop so that one unreadable entry costs only itself.
        try {
            out.push_back(PosPrinter::fromJson(j));
        } catch (const Error& e) {
            qCWarning(lcPrint) << "printer left out:" << e.what();
        }
    }
    return out;
}

void setSessionPrinters(Session& session, const std::vector<PosPrinter>& printers) {
    std::vector<Json> list;
    list.reserve(printers.size());
    for (const auto& p : printers) list.push_back(p.toJson());
    session.setGlobalPrinter(std::move(list));
}

std::vector<PosPrinter> loadPrinterFromPref(const PrefStore& prefs) {
    std::string error;
    auto list = PosPrinters::fromPrefText(prefs.loadText(QStringLiteral("printer")).toStdString(), &error);
    if (!error.empty()) qCWarning(lcPrint) << "saved printers:" << QString::fromStdString(error);
    return list;
}

void saveToPref(PrefStore& prefs, const std::vector<PosPrinter>& printers) {
    prefs.saveToPref(QStringLiteral("printer"), QString::fromStdString(PosPrinters::toPrefText(printers)));
}

// Works on a decoded copy and writes it back, session first and then preferences. When no printer
// matches or the key is not accepted, it returns false and neither store is touched.
bool editKey(Session& session, PrefStore& prefs, const PrinterAddress& at, const std::string& key,
             int value) {
    std::vector<PosPrinter> list = sessionPrinters(session);
    if (!PosPrinters::editKey(list, at, key, value)) return false;
    setSessionPrinters(session, list);
    saveToPref(prefs, list);
    return true;
}

bool servesRole(PrinterRole role, const PosPrinter& p) {
    switch (role) {
        case PrinterRole::receipt:
            return p.printReceipt;
        case PrinterRole::ticket:
            return p.printTicket;
        case PrinterRole::any:
            break;
    }
    return true;
}

// The result holds one task per document built, so its positions need not match `printers`: with
// three printers, the second of another role, it has two entries. A failed build skips only that
// printer. `build` is called before dispatch returns and is not kept.
PrintSends dispatch(PrinterTransport& transport, const std::vector<PosPrinter>& printers, PrinterRole role,
                    int copies, const char* what, const std::function<Bytes(const PosPrinter&)>& build) {
    PrintSends sends;
    for (const auto& p : printers) {
        if (!servesRole(role, p)) continue;
        Bytes bytes;
        try {
            // Built per printer because the layout depends on the printer's own record.
            bytes = build(p);
        } catch (const Error& e) {
            qCWarning(lcPrint) << what << "not built for" << QString::fromStdString(p.toString()) << ":"
                               << e.what();
            continue;
        }
        sends.push_back(transport.sendByte(p, std::move(bytes), copies));
    }
    return sends;
}

PrintSends printReceipt(PrinterTransport& transport, const std::vector<PosPrinter>& printers,
                        const Order& order, int copies, const SlipContext& ctx,
                        const ReceiptOptions& options) {
    // Capturing by reference is sound here because dispatch runs the lambda before it returns; the
    // sends carry finished bytes, not the order or the context.
    return dispatch(transport, printers, PrinterRole::receipt, copies, "receipt",
                    [&](const PosPrinter& p) { return orderReceipt(order, p, ctx, options); });
}

PrintSends printTicket(PrinterTransport& transport, const std::vector<PosPrinter>& printers,
                       const Order& order, const std::vector<CartItem>& items, const SlipContext& ctx,
                       const std::string& title) {
    return dispatch(transport, printers, PrinterRole::ticket, 1, "ticket",
                    [&](const PosPrinter& p) { return orderTicket(order, items, p, ctx, title); });
}

PrintSends printSummary(PrinterTransport& transport, const std::vector<PosPrinter>& printers,
                        const SummaryInput& summary, const SlipContext& ctx) {
    return dispatch(transport, printers, PrinterRole::any, 1, "summary",
                    [&](const PosPrinter& p) { return orderSummary(summary, p, ctx); });
}

PrintSends printQr(PrinterTransport& transport, const std::vector<PosPrinter>& printers,
                   const std::string& data, const SlipContext& ctx) {
    return dispatch(transport, printers, PrinterRole::any, 1, "QR printout",
                    [&](const PosPrinter& p) { return qrPrint(data, true, p, ctx); });
}

}  // namespace pos
