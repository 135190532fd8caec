#include "app/backend/client_back_office.h"

#include <QLoggingCategory>

#include "client/cash_shift_api.h"
#include "client/client.h"
#include "client/notification_api.h"
#include "client/printing/device_channels.h"
#include "client/printing/printer_dispatch.h"
#include "client/report_api.h"

Q_LOGGING_CATEGORY(lcBackOffice, "qpos.backoffice")

namespace pos {

struct ClientBackOffice::Links {
    UnsupportedNativeChannel channel;
    RfcommPrinterLink bluetooth;
    std::unique_ptr<RawSpooler> spooler = systemRawSpooler();
};

ClientBackOffice::ClientBackOffice(Client& client, PrinterMessage showError, QObject* parent)
    : BackOfficeService(parent), c_(client), links_(std::make_unique<Links>()) {
    transport_ = std::make_unique<PrinterTransport>(&links_->channel, &links_->bluetooth,
                                                    links_->spooler.get(), std::move(showError));
    Session& s = c_.session();
    for (auto signal :
         {&Session::currentCashShiftChanged, &Session::currentUserChanged, &Session::onlineIndicatorChanged,
          &Session::queuedOrdersChanged, &Session::refusedOrdersChanged, &Session::globalPrinterChanged})
        connect(&s, signal, this, &BackOfficeService::sessionChanged);
}

ClientBackOffice::~ClientBackOffice() = default;

std::optional<User> ClientBackOffice::currentUser() const {
    return c_.session().currentUser();
}

std::optional<Shop> ClientBackOffice::currentShop() const {
    return c_.session().currentShop();
}

std::optional<CashShift> ClientBackOffice::cashShift() const {
    return c_.session().currentCashShift();
}

bool ClientBackOffice::onlineIndicator() const {
    return c_.session().onlineIndicator();
}

bool ClientBackOffice::serviceChargeEnabled() const {
    return c_.session().serviceChargeEnabled();
}

std::vector<Area> ClientBackOffice::areas() const {
    return c_.session().globalAreas();
}

std::int64_t ClientBackOffice::nowMs() const {
    return c_.nowMs();
}

int ClientBackOffice::pendingOrders() const {
    return c_.session().queuedOrders() + c_.session().refusedOrders();
}

QCoro::Task<CashShift> ClientBackOffice::openShift(double startAmount) {
    const User u = c_.session().currentUser().value_or(User{});
    CashShift shift = CashShift::init(-1, startAmount, c_.session().shopId(), u.id);
    CashShift opened = co_await upsertCashShift(c_, shift);
    c_.session().setCurrentCashShift(opened);
    co_return opened;
}

QCoro::Task<void> ClientBackOffice::closeShift(CashShift closing) {
    const std::optional<CashShift> before = c_.session().currentCashShift();
    try {
        co_await upsertCashShift(c_, closing);
    } catch (const Error&) {
        // The server still has the shift open: so does this device, without the closing entry.
        c_.session().setCurrentCashShift(before);
        throw;
    }
    c_.session().setCurrentCashShift(std::nullopt);
}

QCoro::Task<void> ClientBackOffice::addTransaction(bool paidIn, double amount, QString note) {
    co_await pos::addTransaction(c_, paidIn, amount, note);
}

QCoro::Task<OrdersReport> ClientBackOffice::fetchReport(QString from, QString to, QString area) {
    co_return co_await fetchOrdersReport(c_, from, to, area);
}

QCoro::Task<std::vector<Order>> ClientBackOffice::fetchHistoryPage(QString area, QString from, int page,
                                                                   QString to) {
    co_return co_await fetchHistoryOrders(c_, area, from, page, to);
}

QCoro::Task<std::vector<Order>> ClientBackOffice::fetchHistoryOrder(std::int64_t orderId) {
    co_return co_await pos::fetchHistoryOrder(c_, orderId);
}

QCoro::Task<std::vector<PosNotification>> ClientBackOffice::fetchNotificationsPage(int page) {
    co_return co_await pos::fetchNotificationsPage(c_, page);
}

bool ClientBackOffice::hasPrinter() const {
    return !c_.session().globalPrinter().empty();
}

namespace {
// True when a printer took the job (a Bluetooth send reports nothing; its failures are shown by
// the transport).
QCoro::Task<bool> anyTook(PrintSends sends) {
    bool took = false;
    for (auto& send : sends) {
        const std::vector<bool> results = co_await std::move(send);
        if (results.empty()) took = true;
        for (bool ok : results) took = took || ok;
    }
    co_return took;
}
}  // namespace

QCoro::Task<bool> ClientBackOffice::printSummary(SummaryInput summary) {
    const SlipContext ctx = slipContext(c_.session(), c_.nowMs());
    PrintSends sends = pos::printSummary(*transport_, sessionPrinters(c_.session()), summary, ctx);
    co_return co_await anyTook(std::move(sends));
}

QCoro::Task<bool> ClientBackOffice::reprintReceipt(Order order) {
    const SlipContext ctx = slipContext(c_.session(), c_.nowMs());
    PrintSends sends;
    // Titled "สำเนา / COPY": a reprint is not a second tax invoice.
    ReceiptOptions reprint;
    reprint.copy = true;
    for (const PosPrinter& p : sessionPrinters(c_.session())) {
        if (!p.printReceipt) continue;
        Bytes bytes;
        try {
            bytes = orderReceipt(order, p, ctx, reprint);
        } catch (const Error& e) {
            qCWarning(lcBackOffice) << "reprint not built:" << e.what();
            continue;
        }
        sends.push_back(transport_->sendByte(p, std::move(bytes), 1));
    }
    co_return co_await anyTook(std::move(sends));
}

void ClientBackOffice::setInvoiceOrder(Order order) {
    c_.session().setCurrentOrder(std::move(order));
}

}  // namespace pos
