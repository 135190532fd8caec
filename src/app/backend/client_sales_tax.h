#pragma once

// The output-tax report screen's service over libposclient.

#include <memory>

#include "app/back_office/sales_tax_service.h"
#include "client/printing/printer_transport.h"

namespace pos {

class Client;

class ClientSalesTax : public SalesTaxService {
public:
    ClientSalesTax(Client& client, PrinterMessage showError, QObject* parent = nullptr);
    ~ClientSalesTax() override;

    std::optional<User> currentUser() const override;
    std::optional<Shop> currentShop() const override;
    bool training() const override;
    std::int64_t nowMs() const override;
    QCoro::Task<SalesTaxReport> fetchReport(std::int64_t from, std::int64_t to) override;
    bool hasPrinter() const override;
    QCoro::Task<bool> print(SalesTaxReport report, QString period, int utcOffsetMinutes) override;
    QString documentsDir() const override;

private:
    struct Links;
    Client& c_;
    std::unique_ptr<Links> links_;
    std::unique_ptr<PrinterTransport> transport_;
};

}  // namespace pos
