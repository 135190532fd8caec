#include "app/backend/client_sales_tax.h"

#include <QLoggingCategory>
#include <QStandardPaths>

#include "client/client.h"
#include "client/invoice_api.h"
#include "client/printing/device_channels.h"
#include "client/printing/printer_dispatch.h"
#include "core/sales_tax_slip.h"

Q_LOGGING_CATEGORY(lcClientSalesTax, "qpos.salestax.client")

namespace pos {

struct ClientSalesTax::Links {
    UnsupportedNativeChannel channel;
    RfcommPrinterLink bluetooth;
    std::unique_ptr<RawSpooler> spooler = systemRawSpooler();
};

ClientSalesTax::ClientSalesTax(Client& client, PrinterMessage showError, QObject* parent)
    : SalesTaxService(parent), c_(client), links_(std::make_unique<Links>()) {
    transport_ = std::make_unique<PrinterTransport>(&links_->channel, &links_->bluetooth,
                                                    links_->spooler.get(), std::move(showError));
    Session& s = c_.session();
    for (auto signal :
         {&Session::currentUserChanged, &Session::globalPrinterChanged, &Session::appModeChanged})
        connect(&s, signal, this, &SalesTaxService::sessionChanged);
}

ClientSalesTax::~ClientSalesTax() = default;

std::optional<User> ClientSalesTax::currentUser() const {
    return c_.session().currentUser();
}

std::optional<Shop> ClientSalesTax::currentShop() const {
    return c_.session().currentShop();
}

bool ClientSalesTax::training() const {
    return c_.session().training();
}

std::int64_t ClientSalesTax::nowMs() const {
    return c_.nowMs();
}

QCoro::Task<SalesTaxReport> ClientSalesTax::fetchReport(std::int64_t from, std::int64_t to) {
    co_return co_await fetchSalesTaxReport(c_, from, to);
}

bool ClientSalesTax::hasPrinter() const {
    for (const PosPrinter& p : sessionPrinters(c_.session()))
        if (p.printReceipt) return true;
    return false;
}

QCoro::Task<bool> ClientSalesTax::print(SalesTaxReport report, QString period, int utcOffsetMinutes) {
    const Shop shop = c_.session().currentShop().value_or(Shop{});
    const bool training = c_.session().training();
    std::vector<QCoro::Task<std::vector<bool>>> sends;
    for (const PosPrinter& p : sessionPrinters(c_.session())) {
        if (!p.printReceipt) continue;
        Bytes bytes;
        try {
            bytes = salesTaxSlip(report, shop, period.toStdString(), utcOffsetMinutes, training, p);
        } catch (const Error& e) {
            qCWarning(lcClientSalesTax) << "sales tax report not built:" << e.what();
            continue;
        }
        sends.push_back(transport_->sendByte(p, std::move(bytes), 1));
    }
    // A Bluetooth send reports nothing: it counts as taken (its failures show on screen).
    bool took = false;
    for (auto& send : sends) {
        const std::vector<bool> results = co_await std::move(send);
        if (results.empty()) took = true;
        for (bool ok : results) took = took || ok;
    }
    co_return took;
}

QString ClientSalesTax::documentsDir() const {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

}  // namespace pos
