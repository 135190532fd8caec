/*
 * Declares the adapter through which screens written against the abstract BackOfficeService reach
 * a real Client and PrintDesk. It keeps no data of its own: areas, the cash shift and the current
 * order live in the client's session.
 */
#pragma once

// The back-office screens' service over libposclient.

#include "app/back_office/back_office_service.h"
#include "client/printing/print_desk.h"

namespace pos {

class Client;

class ClientBackOffice : public BackOfficeService {
public:
    // Prints through the device's one print desk, which outlives the service.
    ClientBackOffice(Client& client, PrintDesk& desk, QObject* parent = nullptr);

    std::vector<Area> areas() const override;
    std::int64_t nowMs() const override;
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
    // Not owned: the Client must outlive this service, and the service must outlive its suspended
    // calls, since closeShift, for one, reads c_ again after it resumes.
    Client& c_;
    PrintDesk& desk_;
};

}  // namespace pos
