/*
 * Joins the seller from the session's shop and the typed buyer into a FullTaxInvoice, has the
 * service issue it, then prints what came back. runPrint() tests canPrint() itself before it
 * dereferences the session's order, so it does not depend on the button being disabled. busy_
 * admits one run at a time, error_ holds a message key, and issued_ lets invoice() switch from the
 * typed form to the issued one. Derived values are worked out on each read, so the single
 * changed() signal serves them all.
 */
#include "app/payment/tax_invoice_controller.h"

#include <QLoggingCategory>

#include "core/receipt_facts.h"

Q_DECLARE_LOGGING_CATEGORY(lcPayment)

namespace pos {

namespace {
const QString kHeadOffice = QStringLiteral("สำนักงานใหญ่");

// Accepts ASCII digits only; QChar::isDigit would also let Thai numerals through. Empty text is
// refused.
bool allDigits(const QString& s) {
    for (const QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return !s.isEmpty();
}
}  // namespace

bool validThaiTaxId(const QString& id) {
    if (id.size() != 13 || !allDigits(id)) return false;
    int sum = 0;
    // Weights run from 13 down to 2. For 1234567890121 the sum is 352, 352 % 11 is 0, and (11 - 0)
    // % 10 gives the check digit 1. The final % 10 folds the results 10 and 11 to 0 and 1.
    for (int i = 0; i < 12; ++i) sum += id[i].digitValue() * (13 - i);
    return (11 - sum % 11) % 10 == id[12].digitValue();
}

bool validBranch(const QString& branch) {
    return branch == kHeadOffice || (branch.size() == 5 && allDigits(branch));
}

void TaxInvoiceController::setSession(SessionState* s) {
    if (session_ == s) return;
    // Without this, changes in the previous session would still refresh the form.
    if (session_) disconnect(session_, nullptr, this, nullptr);
    session_ = s;
    if (session_) {
        for (auto signal : {&SessionState::shopChanged, &SessionState::currentOrderChanged,
                            &SessionState::modeChanged, &SessionState::userChanged})
            connect(session_, signal, this, &TaxInvoiceController::changed);
    }
    emit changed();
}

// The seller as registered with the Revenue Department; the shop's everyday name and address
// stand in for a shop that has not filled in its registered ones.
QString TaxInvoiceController::sellerName() const {
    const auto shop = session_ ? session_->currentShop() : std::nullopt;
    if (!shop) return {};
    return QString::fromStdString(shop->legalName.empty() ? shop->name : shop->legalName);
}

QString TaxInvoiceController::sellerAddress() const {
    const auto shop = session_ ? session_->currentShop() : std::nullopt;
    if (!shop) return {};
    return QString::fromStdString(shop->legalAddress.empty() ? shop->address : shop->legalAddress)
        .replace(QStringLiteral("\\n"), QStringLiteral(" "));
}

QString TaxInvoiceController::sellerBranch() const {
    const auto shop = session_ ? session_->currentShop() : std::nullopt;
    return QString::fromStdString(branchText(shop ? shop->branch : std::string()));
}

QString TaxInvoiceController::sellerTaxId() const {
    const auto shop = session_ ? session_->currentShop() : std::nullopt;
    return shop ? QString::fromStdString(shop->taxId) : QString();
}

bool TaxInvoiceController::branchValid() const {
    const QString b = customerBranch_.trimmed();
    return b.isEmpty() || validBranch(b);
}

// Empty and head office both become "00000", while "00012" stays as typed. Other text also passes
// through, so branchValid() has to hold before the result is issued.
QString TaxInvoiceController::branchNumber() const {
    const QString b = customerBranch_.trimmed();
    return b.isEmpty() || b == kHeadOffice ? QStringLiteral("00000") : b;
}

bool TaxInvoiceController::canPrint() const {
    const bool filled = !sellerName().isEmpty() && !sellerAddress().isEmpty() && !sellerTaxId().isEmpty() &&
                        !customerName_.trimmed().isEmpty() && !customerAddress_.trimmed().isEmpty() &&
                        !customerTaxId_.trimmed().isEmpty();
    // session_ is tested before currentOrder() is called, and runPrint() relies on this line when
    // it dereferences the order.
    return filled && taxIdValid() && branchValid() && session_ && session_->currentOrder().has_value();
}

FullTaxInvoice TaxInvoiceController::fullTaxInvoice() const {
    FullTaxInvoice f = FullTaxInvoice::fromData(
        sellerAddress().toStdString(), sellerName().toStdString(), sellerTaxId().toStdString(),
        customerAddress_.trimmed().toStdString(), customerName_.trimmed().toStdString(),
        customerTaxId_.trimmed().toStdString());
    const auto shop = session_ ? session_->currentShop() : std::nullopt;
    // The shop's branch goes in as recorded, not in the display wording sellerBranch() returns.
    f.seller.branch = shop ? shop->branch : std::string();
    f.customer.branch = branchNumber().toStdString();
    const auto order = session_ ? session_->currentOrder() : std::nullopt;
    if (order) f.replaces = order->invoiceNo;
    return f;
}

QVariantMap TaxInvoiceController::invoice() const {
    // Once issued, the invoice as the server stored it (with its number); before, as typed.
    const FullTaxInvoice typed = fullTaxInvoice();
    // Editing any of these buyer fields brings back the typed form, so the issued number is not
    // shown beside a buyer it was not issued to. Typing the old value again restores the issued
    // invoice.
    const bool same = issued_ && issued_->customer.name == typed.customer.name &&
                      issued_->customer.address == typed.customer.address &&
                      issued_->customer.taxId == typed.customer.taxId &&
                      issued_->customer.branch == typed.customer.branch;
    const FullTaxInvoice f = same ? *issued_ : typed;
    const auto q = [](const std::string& s) { return QString::fromStdString(s); };
    return {{QStringLiteral("sellerName"), q(f.seller.name)},
            {QStringLiteral("sellerAddress"), q(f.seller.address)},
            {QStringLiteral("sellerTaxId"), q(f.seller.taxId)},
            {QStringLiteral("sellerBranch"), q(f.seller.branch)},
            {QStringLiteral("customerName"), q(f.customer.name)},
            {QStringLiteral("customerAddress"), q(f.customer.address)},
            {QStringLiteral("customerTaxId"), q(f.customer.taxId)},
            {QStringLiteral("customerBranch"), q(f.customer.branch)},
            {QStringLiteral("number"), q(f.number)},
            {QStringLiteral("replaces"), q(f.replaces)},
            {QStringLiteral("copy"), f.copy}};
}

void TaxInvoiceController::print() {
    // self is a parameter because parameters are copied into the coroutine's frame; a captured
    // this would live in the temporary lambda, which is gone after the first suspension.
    [](TaxInvoiceController* self) -> QCoro::Task<> {
        try {
            co_await self->runPrint();
        } catch (const std::exception& e) {
            qCWarning(lcPayment) << "printing the tax invoice failed:" << e.what();
        }
    }(this);
}

QCoro::Task<bool> TaxInvoiceController::runPrint() {
    if (!canPrint() || !service_ || busy_) co_return false;
    // The form or the service can be destroyed while a co_await is suspended, so both are watched
    // through local pointers.
    QPointer<TaxInvoiceController> self(this);
    QPointer<PaymentService> service(service_);
    // Issuing and printing both use this copy, so a change of currentOrder in between cannot mix
    // two bills.
    const Order order = *session_->currentOrder();
    const FullTaxInvoice typed = fullTaxInvoice();
    busy_ = true;
    error_.clear();
    emit changed();
    std::optional<FullTaxInvoice> issued;
    QString failure;
    try {
        issued = co_await service->issueTaxInvoice(order, typed);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    // No member may be touched after the wait until this test has passed.
    if (!self) co_return false;
    if (!issued) {
        qCWarning(lcPayment) << "the tax invoice was not issued:" << failure;
        busy_ = false;
        // The server's words go to the log; the cashier reads a sentence in the screen's language.
        error_ = QStringLiteral("tax_invoice_not_issued");
        emit changed();
        co_return false;
    }
    // Set before printing so that the screen shows the issued number while the printers work, and
    // keeps it if none takes the invoice.
    issued_ = issued;
    emit changed();
    const bool onPaper = service ? co_await service->printTaxInvoice(order, *issued) : false;
    if (!self) co_return onPaper;
    busy_ = false;
    // Issued but not on paper: printing again gives the copy of the same invoice.
    if (!onPaper) error_ = QStringLiteral("tax_invoice_not_printed");
    emit changed();
    // Comes after busy_ is cleared and changed() is sent, because the form closes on it; the
    // return below needs only a local.
    if (onPaper) emit printed();
    co_return onPaper;
}

}  // namespace pos
