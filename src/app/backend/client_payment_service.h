/*
 * Declares the adapter that lets the payment screens work against the PaymentService interface
 * while a Client and a PrintDesk do the work. Plain queries return at once. Work that may have to
 * wait, such as saving, closing, printing or creating a QR code, returns a QCoro task that the
 * caller awaits.
 */
#pragma once

// The payment screen's service over libposclient.

#include "app/payment/payment_services.h"
#include "client/printing/print_desk.h"

namespace pos {

class Client;

class ClientPaymentService : public PaymentService {
public:
    // Prints through the device's one print desk, which outlives the service.
    ClientPaymentService(Client& client, PrintDesk& desk, QObject* parent = nullptr);

    QCoro::Task<std::vector<Payment>> payments() override;
    QCoro::Task<QStringList> closeReasons() override;
    // The order comes by value, as do the other task parameters here, because a coroutine can
    // outlive the call that started it; a reference parameter could dangle after the first
    // suspension.
    QCoro::Task<bool> saveBill(Order order) override;
    QCoro::Task<CloseResult> closeOrder(Order order, std::vector<std::string> keys, QString title,
                                        QString message) override;
    void openDrawers() override;
    void creditCashSale(double total) override;
    bool hasPrinter() const override;
    bool hasNarrowPrinter() const override;
    QCoro::Task<bool> printReceipt(Order order, int copies) override;
    QStringList knownCloseReasons() const override;
    QString deviceSerial() const override;
    QCoro::Task<std::optional<QString>> createPromptPayQr(QString amount, std::int64_t orderId) override;
    QCoro::Task<bool> promptPayPaid(Order order) override;
    QCoro::Task<std::optional<QString>> createWalletQr(QString amount, QString currency) override;
    bool hasBankKeys() const override;
    QString promptPayId() const override;
    QCoro::Task<QString> invoiceNumberOf(std::int64_t orderId) override;
    QCoro::Task<bool> printQrReceipt(Order order, QString qr, bool qrIsPicture) override;
    QCoro::Task<bool> printQr(QString data, Order order) override;
    QCoro::Task<FullTaxInvoice> issueTaxInvoice(Order order, FullTaxInvoice invoice) override;
    QCoro::Task<bool> printTaxInvoice(Order order, FullTaxInvoice invoice) override;

private:
    void cancelTicket(const Order& order);

    // Held by reference and not owned, so the client has to outlive this service and any task
    // still running on it.
    Client& c_;
    PrintDesk& desk_;
};

}  // namespace pos
