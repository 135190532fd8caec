#pragma once

// The output-tax report screen's service over libposclient.

#include "app/back_office/sales_tax_service.h"
#include "client/printing/print_desk.h"

namespace pos {

class Client;

class ClientSalesTax : public SalesTaxService {
public:
    // Prints through the device's one print desk, which outlives the service.
    ClientSalesTax(Client& client, PrintDesk& desk, QObject* parent = nullptr);

    std::int64_t nowMs() const override;
    QCoro::Task<SalesTaxReport> fetchReport(std::int64_t from, std::int64_t to) override;
    bool hasPrinter() const override;
    QCoro::Task<bool> print(SalesTaxReport report, QString period, int utcOffsetMinutes) override;
    QString documentsDir() const override;

private:
    Client& c_;
    PrintDesk& desk_;
};

}  // namespace pos
