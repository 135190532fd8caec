#pragma once

// The tax invoice form for a closed bill (currentOrder): the seller's registered details from
// the shop record, read only; the buyer's name, address, tax id and branch typed by the cashier. Print is
// offered once every field is filled in and the tax id and branch are well formed.

#include <optional>

#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include "app/common/session_state.h"
#include "app/payment/payment_services.h"
#include "core/tax_invoice.h"

namespace pos {

// A Thai tax id: 13 digits, the last the check digit of the first twelve.
bool validThaiTaxId(const QString& id);
// "สำนักงานใหญ่" (head office) or a branch number of 5 digits.
bool validBranch(const QString& branch);

class TaxInvoiceController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pos::SessionState* session READ session WRITE setSession NOTIFY changed)
    Q_PROPERTY(pos::PaymentService* service MEMBER service_ NOTIFY changed)
    Q_PROPERTY(QString sellerName READ sellerName NOTIFY changed)
    Q_PROPERTY(QString sellerAddress READ sellerAddress NOTIFY changed)
    Q_PROPERTY(QString sellerTaxId READ sellerTaxId NOTIFY changed)
    // "สำนักงานใหญ่" or "สาขาที่ " + the shop's branch number.
    Q_PROPERTY(QString sellerBranch READ sellerBranch NOTIFY changed)
    Q_PROPERTY(QString customerName MEMBER customerName_ NOTIFY changed)
    Q_PROPERTY(QString customerAddress MEMBER customerAddress_ NOTIFY changed)
    Q_PROPERTY(QString customerTaxId MEMBER customerTaxId_ NOTIFY changed)
    // Empty is read as the head office.
    Q_PROPERTY(QString customerBranch MEMBER customerBranch_ NOTIFY changed)
    Q_PROPERTY(bool taxIdValid READ taxIdValid NOTIFY changed)
    Q_PROPERTY(bool branchValid READ branchValid NOTIFY changed)
    Q_PROPERTY(bool canPrint READ canPrint NOTIFY changed)
    // Why the last print did not happen (the server refused or did not answer); "" otherwise.
    Q_PROPERTY(QString error READ error NOTIFY changed)
    // True while the invoice is being issued and printed.
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    // The invoice as the on-screen receipt takes it (see OrderReceiptModel::taxInvoice).
    Q_PROPERTY(QVariantMap invoice READ invoice NOTIFY changed)

public:
    using QObject::QObject;

    SessionState* session() const { return session_; }
    void setSession(SessionState* s);
    QString sellerName() const;
    QString sellerAddress() const;
    QString sellerTaxId() const;
    QString sellerBranch() const;
    bool taxIdValid() const { return validThaiTaxId(customerTaxId_.trimmed()); }
    bool branchValid() const;
    bool canPrint() const;
    QVariantMap invoice() const;
    FullTaxInvoice fullTaxInvoice() const;

    QString error() const { return error_; }
    bool busy() const { return busy_; }

    // Issues the full tax invoice of currentOrder on the server (a second time: the same
    // invoice, marked as a copy), then prints what the server stored on the receipt printers.
    // Nothing is printed when the server does not issue it: an invoice without its number would
    // not count. Emits printed() once a printer took it (the form then closes); a refusal or a
    // print no printer took leaves the form open with error() saying why.
    Q_INVOKABLE void print();
    QCoro::Task<bool> runPrint();

signals:
    void changed();
    void printed();

private:
    // The buyer's branch as stored: "00000" for the head office.
    QString branchNumber() const;

    QPointer<SessionState> session_;
    QPointer<PaymentService> service_;
    QString customerName_, customerAddress_, customerTaxId_, customerBranch_;
    QString error_;
    bool busy_ = false;
    std::optional<FullTaxInvoice> issued_;  // as the server last issued it
};

}  // namespace pos
