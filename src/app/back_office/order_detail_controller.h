#pragma once

// One past order as the history shows it: title and status, the receipt block, the lines, the
// money, the payment and the status history; the reprint (through the order list preview)
// and the full tax invoice of a closed bill. Both actions need the connection dot on; without
// it they ask for the printer error dialog.

#include <optional>

#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>

#include "app/back_office/back_office_service.h"
#include "app/common/app_shell.h"
#include "app/common/row_model.h"
#include "app/common/session_state.h"
#include "core/order.h"

namespace pos {

class OrderDetailController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pos::BackOfficeService* service MEMBER service_ NOTIFY changed)
    Q_PROPERTY(pos::SessionState* session MEMBER session_ NOTIFY changed)
    Q_PROPERTY(pos::AppShell* shell MEMBER shell_ NOTIFY changed)
    Q_PROPERTY(bool hasOrder READ hasOrder NOTIFY changed)
    Q_PROPERTY(QString orderNumber READ orderNumber NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool closed READ closed NOTIFY changed)
    // A full tax invoice is for a paid sale: not for an open bill, nor one closed without
    // payment or voided.
    Q_PROPERTY(bool canTaxInvoice READ canTaxInvoice NOTIFY changed)
    Q_PROPERTY(bool online READ online NOTIFY changed)
    // {label, value} rows.
    Q_PROPERTY(QVariantList receiptRows READ receiptRows NOTIFY changed)
    // {name, qty, price, subtotal} per line of the order, not merged.
    Q_PROPERTY(QVariantList itemRows READ itemRows NOTIFY changed)
    // {label, value, bold}.
    Q_PROPERTY(QVariantList moneyRows READ moneyRows NOTIFY changed)
    // {label, value}; empty without a payment method.
    Q_PROPERTY(QVariantList paymentRows READ paymentRows NOTIFY changed)
    // {action, staff, time}.
    Q_PROPERTY(QVariantList logRows READ logRows NOTIFY changed)
    // The merged lines for the order list preview (name, qty, price) and its total.
    Q_PROPERTY(pos::RowModel* previewLines READ previewLines CONSTANT)
    Q_PROPERTY(QVariantMap previewReport READ previewReport NOTIFY changed)

public:
    explicit OrderDetailController(QObject* parent = nullptr);

    void setOrder(std::optional<Order> order);
    const std::optional<Order>& order() const { return order_; }
    bool hasOrder() const { return order_.has_value(); }
    QString orderNumber() const;
    QString title() const;
    bool closed() const { return order_ && order_->status == "close"; }
    bool canTaxInvoice() const;
    bool online() const { return session_ && session_->onlineIndicator(); }
    QVariantList receiptRows() const;
    QVariantList itemRows() const;
    QVariantList moneyRows() const;
    QVariantList paymentRows() const;
    QVariantList logRows() const;
    RowModel* previewLines() { return &preview_; }
    QVariantMap previewReport() const;

    // The print button: the order list preview, or the printer error dialog when offline.
    Q_INVOKABLE void print();
    // The preview's print: one receipt of the bill marked as a copy.
    Q_INVOKABLE void reprint();
    QCoro::Task<bool> runReprint();
    // "TAX INVOICE": the form for the merged bill, or the printer error dialog when offline.
    Q_INVOKABLE void taxInvoice();

    // A log or line time: fewer than 11 digits are seconds.
    static std::int64_t asMs(std::int64_t t);

signals:
    void changed();
    void orderListRequested();
    void printerErrorRequested();
    void reprinted(bool ok);

private:
    QString money(double v) const;
    QString symbol() const;
    QString say(const char* key) const;
    QString locale() const;
    QString when(std::int64_t t) const;

    QPointer<BackOfficeService> service_;
    QPointer<SessionState> session_;
    QPointer<AppShell> shell_;
    std::optional<Order> order_;
    RowModel preview_;
};

}  // namespace pos
