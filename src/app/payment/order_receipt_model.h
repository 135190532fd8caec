#pragma once

// The on-screen receipt: what the printed receipt holds, as rows for a screen. Shown beside
// QR codes, in the bill's preview and on the tax invoice form.
//
// Each row is a map {kind, left, right}; kinds: "title" (centred, bold), "large" (a title in
// large type: not a tax invoice, copy), "center", "info"
// (label and value), "line" (item or amount, value on the right), "sub" (an item's quantity
// row), "note", "total" (large), "divider", "qr" (left holds the text to draw as a QR).

#include <optional>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include "app/common/session_state.h"
#include "app/payment/payment_services.h"
#include "core/order.h"
#include "core/shop.h"
#include "core/tax_invoice.h"

namespace pos {

// What the receipt takes besides the order and the shop.
struct ReceiptFacts {
    bool serviceChargeEnabled = false;
    QString posId;
    QStringList closeReasons;  // the shop's remove-order reasons: such a close shows no VAT
    bool training = false;     // training mode: no slip is a tax invoice
    bool showQr = false;
    QString qrText;
};

QVariantList receiptRows(const Order& order, const std::optional<Shop>& shop, const ReceiptFacts& facts,
                         const std::optional<FullTaxInvoice>& invoice = std::nullopt);

class OrderReceiptModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pos::SessionState* session MEMBER session_ NOTIFY inputChanged)
    Q_PROPERTY(pos::PaymentService* service MEMBER service_ NOTIFY inputChanged)
    Q_PROPERTY(bool showQr MEMBER showQr_ NOTIFY inputChanged)
    Q_PROPERTY(QString qrText MEMBER qrText_ NOTIFY inputChanged)
    // Keys sellerName, sellerAddress, sellerTaxId, sellerBranch, customerName, customerAddress,
    // customerTaxId, customerBranch, number, replaces, copy; empty for an abbreviated receipt.
    Q_PROPERTY(QVariantMap taxInvoice MEMBER taxInvoice_ NOTIFY inputChanged)
    // currentOrder's rows, recomputed when an input or the session changes.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY inputChanged)

public:
    explicit OrderReceiptModel(QObject* parent = nullptr);
    QVariantList rows() const;

signals:
    void inputChanged();

private:
    QPointer<SessionState> session_;
    QPointer<PaymentService> service_;
    bool showQr_ = false;
    QString qrText_;
    QVariantMap taxInvoice_;
    std::vector<QMetaObject::Connection> watched_;
};

}  // namespace pos
