/*
 * Turns orders, summaries and QR data into slips and sends them to the saved printers that serve a
 * role. The document methods wrap their data in a Build function and pass it to print(), which
 * takes one slip context, lets dispatch() build and send for the printers, and reduces the results
 * to one answer through anyTook(). printReceipt() also remembers in originals_ which closed sales
 * have had their original. send() and the drawer methods skip this path and go straight to the
 * transport.
 */
#include "client/printing/print_desk.h"

#include "client/printing/print_log.h"
#include "client/session.h"
#include "core/receipt_facts.h"

namespace pos {

// Filled only by the constructor that makes its own links; with links from the caller, owned_
// stays null.
struct PrintDesk::Owned {
    UnsupportedNativeChannel channel;
    RfcommPrinterLink bluetooth;
    std::unique_ptr<RawSpooler> spooler = systemRawSpooler();
};

// Does not stop at the first success, so each send is awaited to its end. Copies of {false, true}
// count as taken, {false} does not, and with no sends at all the answer is false.
QCoro::Task<bool> anyTook(PrintSends sends) {
    bool took = false;
    for (auto& send : sends) {
        const std::vector<bool> copies = co_await std::move(send);
        if (copies.empty()) took = true;
        for (bool ok : copies) took = took || ok;
    }
    co_return took;
}

PrintDesk::PrintDesk(Session& session, std::function<std::int64_t()> nowMs, PrinterMessage showError)
    : session_(session), nowMs_(std::move(nowMs)), owned_(std::make_unique<Owned>()) {
    // These pointers lead into *owned_. The transport is declared after owned_ in the class and so
    // is destroyed before the links it uses.
    channel_ = &owned_->channel;
    bluetooth_ = &owned_->bluetooth;
    spooler_ = owned_->spooler.get();
    transport_ = std::make_unique<PrinterTransport>(channel_, bluetooth_, spooler_, std::move(showError));
}

PrintDesk::PrintDesk(Session& session, std::function<std::int64_t()> nowMs, NativeDeviceChannel* channel,
                     BluetoothPrinterLink* bluetooth, RawSpooler* spooler, PrinterMessage showError)
    : session_(session),
      nowMs_(std::move(nowMs)),
      channel_(channel),
      bluetooth_(bluetooth),
      spooler_(spooler) {
    transport_ = std::make_unique<PrinterTransport>(channel_, bluetooth_, spooler_, std::move(showError));
}

// Defined here because the unique_ptr needs the complete Owned type to delete it, and the header
// only declares that type.
PrintDesk::~PrintDesk() = default;

std::vector<PosPrinter> PrintDesk::printers() const {
    return sessionPrinters(session_);
}

bool PrintDesk::hasPrinter(PrinterRole role) const {
    if (role == PrinterRole::any) return !session_.globalPrinter().empty();
    for (const PosPrinter& p : printers())
        if (servesRole(role, p)) return true;
    return false;
}

bool PrintDesk::hasNarrowPrinter() const {
    for (const PosPrinter& p : printers())
        if (p.paper() == PaperSize::mm58) return true;
    return false;
}

SlipContext PrintDesk::slipContext() const {
    // The pos:: prefix is needed: the member of the same name hides the free function. Without a
    // clock the slips are dated 0.
    return pos::slipContext(session_, nowMs_ ? nowMs_() : 0);
}

QCoro::Task<bool> PrintDesk::print(PrinterRole role, Build build, int copies, const char* what) {
    // Taken once, so the slips of one call share the same time on all printers.
    const SlipContext ctx = slipContext();
    PrintSends sends = dispatch(*transport_, printers(), role, copies, what,
                                [&](const PosPrinter& p) { return build(p, ctx); });
    const bool took = co_await anyTook(std::move(sends));
    co_return took;
}

namespace {

// One close of a sale, whatever its id became since: its "closed" log entry (the till's time,
// device and cashier), or for a bill closed before closes were logged its id and number.
std::optional<std::string> saleKey(const Order& o) {
    // Anything but a closed sale gets no key, and printReceipt() then prints it with the options
    // as given.
    if (o.status != "close" || !isSale(o)) return std::nullopt;
    // Only the last log entry counts. Time 1500, staff 7 and device T1 give "closed 1500 7 T1";
    // the leading word keeps the two kinds of key apart.
    if (!o.logs.empty() && o.logs.back().note == "closed") {
        const OrderLog& l = o.logs.back();
        return "closed " + std::to_string(l.timeStamp) + " " + std::to_string(l.staff.id) + " " + l.device;
    }
    return "order " + std::to_string(o.id) + " " + o.invoiceNo;
}

}  // namespace

QCoro::Task<bool> PrintDesk::printReceipt(Order order, int copies, ReceiptOptions options) {
    // A full tax invoice says itself whether it is a copy.
    const std::optional<std::string> sale =
        options.copy || options.fullTaxInvoiceDetail ? std::nullopt : saleKey(order);
    int originals = 0;
    // The sale is marked before the print is awaited, so a second print of it started meanwhile
    // comes out as a copy. Testing copies first keeps a request for none from using up the
    // original.
    if (sale && copies > 0 && originals_.insert(*sale).second) originals = 1;
    bool took = false;
    if (originals) {
        // Named first: GCC 12 frees a temporary in a co_await call's arguments twice.
        Build original = [&order, &options](const PosPrinter& p, const SlipContext& ctx) {
            return orderReceipt(order, p, ctx, options);
        };
        took = co_await print(PrinterRole::receipt, std::move(original), 1, "receipt");
        // Not taken, the customer has no original yet: the next print is it.
        if (!took) {
            originals_.erase(*sale);
            // The remaining copies are dropped too, or the customer could hold a copy without an
            // original.
            co_return false;
        }
    }
    // Two copies of a new sale give one original here and 2 - 1 = 1 slip titled as a copy; asked
    // again, originals is 0 and both are copies.
    if (copies - originals <= 0) co_return took;
    if (sale) options.copy = true;
    Build build = [&order, &options](const PosPrinter& p, const SlipContext& ctx) {
        return orderReceipt(order, p, ctx, options);
    };
    const bool tookCopies =
        co_await print(PrinterRole::receipt, std::move(build), copies - originals, "receipt");
    co_return took || tookCopies;
}

QCoro::Task<bool> PrintDesk::printTicket(Order order, std::vector<CartItem> lines, std::string title) {
    // Capturing by reference works because the parameters are values held in this coroutine's
    // frame until the awaited print is done. The other documents rely on the same.
    Build build = [&order, &lines, &title](const PosPrinter& p, const SlipContext& ctx) {
        return orderTicket(order, lines, p, ctx, title);
    };
    const bool took = co_await print(PrinterRole::ticket, std::move(build), 1, "ticket");
    co_return took;
}

QCoro::Task<bool> PrintDesk::printSummary(SummaryInput summary) {
    Build build = [&summary](const PosPrinter& p, const SlipContext& ctx) {
        return orderSummary(summary, p, ctx);
    };
    const bool took = co_await print(PrinterRole::any, std::move(build), 1, "summary");
    co_return took;
}

QCoro::Task<bool> PrintDesk::printQr(std::string data) {
    Build build = [&data](const PosPrinter& p, const SlipContext& ctx) {
        return qrPrint(data, true, p, ctx);
    };
    const bool took = co_await print(PrinterRole::any, std::move(build), 1, "QR printout");
    co_return took;
}

QCoro::Task<bool> PrintDesk::printPaymentQr(std::string data, Order order) {
    Build build = [&data, &order](const PosPrinter& p, const SlipContext& ctx) {
        return paymentQrSlip(data, order, p, ctx);
    };
    const bool took = co_await print(PrinterRole::any, std::move(build), 1, "payment QR");
    co_return took;
}

QCoro::Task<bool> PrintDesk::send(PosPrinter printer, Bytes bytes) {
    const std::vector<bool> copies = co_await transport_->sendByte(std::move(printer), std::move(bytes), 1);
    // Stricter than anyTook(): {true, false} is a failure here. An empty list, from a send that
    // reports no copies, still answers true.
    bool ok = true;
    for (bool c : copies) ok = ok && c;
    co_return ok;
}

QCoro::Task<bool> PrintDesk::openDrawer(PosPrinter printer) {
    const bool ok = co_await transport_->openDrawer(std::move(printer));
    co_return ok;
}

void PrintDesk::openDrawers() {
    // Captures nothing on purpose: the lambda object is gone when openDrawers() returns, while
    // parameters live on in the coroutine. The transport is passed by reference, so the desk must
    // outlive the pulses.
    auto run = [](PrinterTransport& t, std::vector<PosPrinter> list) -> QCoro::Task<void> {
        try {
            co_await t.openDrawers(std::move(list));
        } catch (const std::exception& e) {
            qCWarning(lcPrint) << "opening the drawers failed:" << e.what();
        }
    };
    // It catches everything, so the started task may be dropped.
    run(*transport_, printers());
}

}  // namespace pos
