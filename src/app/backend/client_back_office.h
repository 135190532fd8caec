#pragma once

// The back-office screens' service over libposclient.

#include <memory>

#include "app/back_office/back_office_service.h"
#include "client/printing/printer_transport.h"

namespace pos {

class Client;

class ClientBackOffice : public BackOfficeService {
public:
    // `showError` shows the transports' on-screen messages ("Printer Error", ...).
    ClientBackOffice(Client& client, PrinterMessage showError, QObject* parent = nullptr);
    ~ClientBackOffice() override;

    std::optional<User> currentUser() const override;
    std::optional<Shop> currentShop() const override;
    std::optional<CashShift> cashShift() const override;
    bool onlineIndicator() const override;
    bool serviceChargeEnabled() const override;
    std::vector<Area> areas() const override;
    std::int64_t nowMs() const override;
    int pendingOrders() const override;
    QCoro::Task<CashShift> openShift(double startAmount) override;
    QCoro::Task<void> closeShift(CashShift closing) override;
    QCoro::Task<void> addTransaction(bool paidIn, double amount, QString note) override;
    QCoro::Task<OrdersReport> fetchReport(QString from, QString to, QString area) override;
    QCoro::Task<std::vector<Order>> fetchHistoryPage(QString area, QString from, int page,
                                                     QString to) override;
    QCoro::Task<std::vector<Order>> fetchHistoryOrder(std::int64_t orderId) override;
    QCoro::Task<std::vector<PosNotification>> fetchNotificationsPage(int page) override;
    bool hasPrinter() const override;
    QCoro::Task<bool> printSummary(SummaryInput summary) override;
    QCoro::Task<bool> reprintReceipt(Order order) override;
    void setInvoiceOrder(Order order) override;

private:
    struct Links;
    Client& c_;
    std::unique_ptr<Links> links_;
    std::unique_ptr<PrinterTransport> transport_;
};

}  // namespace pos
