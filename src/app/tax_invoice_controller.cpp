/*
 * Builds a full Thai tax invoice from the current shop as seller and the typed customer fields as
 * buyer, and sends it to the printer service. canPrint gates the printing, and both invoice and
 * runPrint take their data from fullTaxInvoice, so they carry the same trimmed values. Seller data
 * is read from the backend on demand, so a session change has to be announced through changed.
 */
#include "app/tax_invoice_controller.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcPayment)

namespace pos {

namespace {
const QString kHeadOffice = QStringLiteral("สำนักงานใหญ่");

// Accepts ASCII digits alone, so Thai numerals fail, and so does an empty string.
bool allDigits(const QString& s) {
    for (const QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return !s.isEmpty();
}
}  // namespace

bool validThaiTaxId(const QString& id) {
    if (id.size() != 13 || !allDigits(id)) return false;
    int sum = 0;
    for (int i = 0; i < 12; ++i) sum += id[i].digitValue() * (13 - i);
    // The first 12 digits are weighted 13 down to 2. For 1234567890121 the sum is 352, 352 % 11 is
    // 0, and (11 - 0) % 10 gives 1, which matches the last digit. The outer % 10 folds 10 and 11
    // into the single digits 0 and 1.
    return (11 - sum % 11) % 10 == id[12].digitValue();
}

bool validBranch(const QString& branch) {
    // A branch number needs its leading zeros: 00001 passes, 1 does not.
    return branch == kHeadOffice || (branch.size() == 5 && allDigits(branch));
}

void TaxInvoiceController::setBackend(Backend* b) {
    if (backend_ == b) return;
    if (backend_) disconnect(backend_, nullptr, this, nullptr);
    backend_ = b;
    if (backend_) connect(backend_, &Backend::sessionChanged, this, &TaxInvoiceController::changed);
    emit changed();
}

QString TaxInvoiceController::sellerName() const {
    const auto shop = backend_ ? backend_->currentShop() : std::nullopt;
    return shop ? QString::fromStdString(shop->name) : QString();
}

QString TaxInvoiceController::sellerAddress() const {
    const auto shop = backend_ ? backend_->currentShop() : std::nullopt;
    // Replaces the two characters backslash and n, as stored in the address text, with a space;
    // real line breaks are left as they are.
    return shop ? QString::fromStdString(shop->address).replace(QStringLiteral("\\n"), QStringLiteral(" "))
                : QString();
}

QString TaxInvoiceController::sellerTaxId() const {
    const auto shop = backend_ ? backend_->currentShop() : std::nullopt;
    return shop ? QString::fromStdString(shop->taxId) : QString();
}

bool TaxInvoiceController::branchValid() const {
    const QString b = customerBranch_.trimmed();
    // A blank branch is valid because branchText prints it as the head office.
    return b.isEmpty() || validBranch(b);
}

QString TaxInvoiceController::branchText() const {
    const QString b = customerBranch_.trimmed();
    if (b.isEmpty() || b == kHeadOffice) return kHeadOffice;
    return QStringLiteral("สาขาที่ ") + b;
}

bool TaxInvoiceController::canPrint() const {
    const bool filled = !sellerName().isEmpty() && !sellerAddress().isEmpty() && !sellerTaxId().isEmpty() &&
                        !customerName_.trimmed().isEmpty() && !customerAddress_.trimmed().isEmpty() &&
                        !customerTaxId_.trimmed().isEmpty();
    return filled && taxIdValid() && branchValid() && backend_ && backend_->currentOrder().has_value();
}

FullTaxInvoice TaxInvoiceController::fullTaxInvoice() const {
    // The branch goes with the buyer's address, as a Thai tax invoice shows it.
    const QString address =
        customerAddress_.trimmed() + QStringLiteral(" (") + branchText() + QLatin1Char(')');
    // The address comes before the name for both parties, and all six arguments are strings, so a
    // swapped pair would still compile.
    return FullTaxInvoice::fromData(
        sellerAddress().toStdString(), sellerName().toStdString(), sellerTaxId().toStdString(),
        address.toStdString(), customerName_.trimmed().toStdString(), customerTaxId_.trimmed().toStdString());
}

QVariantMap TaxInvoiceController::invoice() const {
    const FullTaxInvoice f = fullTaxInvoice();
    const auto q = [](const std::string& s) { return QString::fromStdString(s); };
    return {{QStringLiteral("sellerName"), q(f.seller.name)},
            {QStringLiteral("sellerAddress"), q(f.seller.address)},
            {QStringLiteral("sellerTaxId"), q(f.seller.taxId)},
            {QStringLiteral("customerName"), q(f.customer.name)},
            {QStringLiteral("customerAddress"), q(f.customer.address)},
            {QStringLiteral("customerTaxId"), q(f.customer.taxId)}};
}

void TaxInvoiceController::print() {
    [](TaxInvoiceController* self) -> QCoro::Task<> {
        // Nothing awaits this task, so a failure has to be caught and logged here; a false result
        // from runPrint is dropped.
        try {
            co_await self->runPrint();
        } catch (const std::exception& e) {
            qCWarning(lcPayment) << "printing the tax invoice failed:" << e.what();
        }
    }(this);
}

QCoro::Task<bool> TaxInvoiceController::runPrint() {
    if (!canPrint() || !service_) co_return false;
    // canPrint has just confirmed the backend and the order, which makes this dereference valid.
    // Order and invoice are local copies, so edits to the form during printing do not alter them.
    const Order order = *backend_->currentOrder();
    const FullTaxInvoice invoice = fullTaxInvoice();
    co_return co_await service_->printTaxInvoice(order, invoice);
}

}  // namespace pos
