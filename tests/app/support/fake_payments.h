#pragma once

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include <qcoro/qcorotimer.h>
#include <QStringList>
#include <QTimer>

#include "app/payment/payment_services.h"
#include "core/error.h"

namespace pos::test {

// A scripted payment service: answers are members, every call is recorded.
class FakePayments : public PaymentService {
public:
    std::vector<Payment> list = Payment::builtIn();
    bool paymentsThrow = false;
    int loads = 0;
    QStringList reasons{QStringLiteral("customer left"), QStringLiteral("staff meal")};
    CloseResult result = CloseResult::closed;
    // A close waits on this while it returns true, so a test can tap again during it.
    std::function<bool()> holdClose;
    struct Close {
        Order order;
        std::vector<std::string> keys;
        QString title, message;
    };
    std::vector<Close> closes;
    int drawers = 0;
    std::vector<double> credits;
    bool saved = true;
    bool narrow = false;
    std::vector<int> receipts;  // copies of each print

    std::int64_t clock = 1767225600000;  // the till's clock, ms
    std::int64_t nowMs() const override { return clock; }
    QString deviceSerial() const override { return QStringLiteral("till-T"); }

    QCoro::Task<std::vector<Payment>> payments() override {
        ++loads;
        if (paymentsThrow) throw Error("Failed to load payments 500");
        std::vector<Payment> copy = list;  // co_return moves from what it names
        co_return copy;
    }
    QCoro::Task<QStringList> closeReasons() override {
        QStringList copy = reasons;  // co_return moves from what it names
        co_return copy;
    }
    QCoro::Task<CloseResult> closeOrder(Order order, std::vector<std::string> keys, QString title,
                                        QString message) override {
        closes.push_back({order, keys, title, message});
        while (holdClose && holdClose()) {
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(5);
            co_await timer;
        }
        co_return result;
    }
    void openDrawers() override { ++drawers; }
    void creditCashSale(double total) override { credits.push_back(total); }
    bool hasPrinter() const override { return saved; }
    bool hasNarrowPrinter() const override { return narrow; }
    QCoro::Task<bool> printReceipt(Order, int copies) override {
        receipts.push_back(copies);
        co_return true;
    }

    // QR payments: what the bank and the wallet answer, and what was asked.
    std::optional<QString> bankQr = QStringLiteral("iVBORw0KGgo=");
    bool bankThrows = false;
    std::vector<std::pair<QString, std::int64_t>> bankAsked;
    int paidAfterChecks = -1;  // the check answers true from this many checks on; -1 never
    int checks = 0;
    std::optional<QString> walletQr = QStringLiteral("qvlwallet://pay?amount=250");
    std::vector<std::pair<QString, QString>> walletAsked;
    bool bankKeys = true;
    QString ppId;
    std::vector<std::pair<QString, bool>> qrReceipts;
    QStringList qrPrints;

    QCoro::Task<std::optional<QString>> createPromptPayQr(QString amount, std::int64_t orderId) override {
        bankAsked.emplace_back(amount, orderId);
        if (bankThrows) throw Error("Cannot CreateQr : 500 : down");
        std::optional<QString> copy = bankQr;
        co_return copy;
    }
    QCoro::Task<bool> promptPayPaid(Order) override {
        ++checks;
        co_return paidAfterChecks >= 0 && checks >= paidAfterChecks;
    }
    QCoro::Task<std::optional<QString>> createWalletQr(QString amount, QString currency) override {
        walletAsked.emplace_back(amount, currency);
        std::optional<QString> copy = walletQr;
        co_return copy;
    }
    bool hasBankKeys() const override { return bankKeys; }
    QString promptPayId() const override { return ppId; }
    QCoro::Task<bool> printQrReceipt(Order, QString qr, bool picture) override {
        qrReceipts.emplace_back(qr, picture);
        co_return true;
    }
    // Issued full tax invoices by order id; the next issue refuses with this text when set.
    std::map<std::int64_t, FullTaxInvoice> issued;
    std::optional<std::string> issueRefusal;
    QCoro::Task<FullTaxInvoice> issueTaxInvoice(Order order, FullTaxInvoice invoice) override {
        if (issueRefusal) throw Error(*issueRefusal);
        if (auto it = issued.find(order.id); it != issued.end()) {
            FullTaxInvoice again = it->second;
            again.copy = true;
            co_return again;
        }
        invoice.number = "F1-" + std::to_string(issued.size() + 1);
        invoice.replaces = order.invoiceNo;
        issued[order.id] = invoice;
        co_return invoice;
    }
    std::vector<std::pair<Order, FullTaxInvoice>> taxInvoices;
    bool taxInvoicePrints = true;  // false: no printer took it
    QCoro::Task<bool> printTaxInvoice(Order order, FullTaxInvoice invoice) override {
        taxInvoices.emplace_back(order, invoice);
        co_return taxInvoicePrints;
    }
    // While it answers true, a QR printout has not come back from the printer.
    std::function<bool()> holdQrPrint;
    std::vector<Order> qrPrintOrders;
    QCoro::Task<bool> printQr(QString data, Order order) override {
        qrPrints << data;
        qrPrintOrders.push_back(order);
        while (holdQrPrint && holdQrPrint()) {
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(5);
            co_await timer;
        }
        co_return true;
    }
};

}  // namespace pos::test
