/*
 * Supplies the sales tax report screen with its clock, report data, printing and export folder. A
 * report is fetched for a time range, then handed back to print, which lays it out for the receipt
 * printer the desk supplies.
 */
#include "app/backend/client_sales_tax.h"

#include <QLoggingCategory>
#include <QStandardPaths>

#include "client/client.h"
#include "client/invoice_api.h"
#include "client/printing/printer_dispatch.h"
#include "core/sales_tax_slip.h"

namespace pos {

ClientSalesTax::ClientSalesTax(Client& client, PrintDesk& desk, QObject* parent)
    : SalesTaxService(parent), c_(client), desk_(desk) {
    // Passes a change of the session's printer list on to the screen, which can then ask
    // hasPrinter again.
    connect(&c_.session(), &Session::globalPrinterChanged, this, &SalesTaxService::printersChanged);
}

std::int64_t ClientSalesTax::nowMs() const {
    return c_.nowMs();
}

QCoro::Task<SalesTaxReport> ClientSalesTax::fetchReport(std::int64_t from, std::int64_t to) {
    co_return co_await fetchSalesTaxReport(c_, from, to);
}

bool ClientSalesTax::hasPrinter() const {
    return desk_.hasPrinter(PrinterRole::receipt);
}

QCoro::Task<bool> ClientSalesTax::print(SalesTaxReport report, QString period, int utcOffsetMinutes) {
    // With no current shop the slip is built from a default Shop instead of failing.
    const Shop shop = c_.session().currentShop().value_or(Shop{});
    const bool training = c_.session().training();
    const std::string periodText = period.toStdString();
    // The builder borrows this coroutine's parameters and locals by reference. They live as long
    // as the coroutine does, so the print has to be awaited here; returning earlier would leave
    // the references dangling.
    PrintDesk::Build build = [&](const PosPrinter& p, const SlipContext&) {
        return salesTaxSlip(report, shop, periodText, utcOffsetMinutes, training, p);
    };
    const bool took = co_await desk_.print(PrinterRole::receipt, std::move(build), 1, "sales tax report");
    co_return took;
}

QString ClientSalesTax::documentsDir() const {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

}  // namespace pos
