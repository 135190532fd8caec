/*
 * Does the payment screen's work: closing bills, payment QR codes, tax invoices, and printing
 * through the shared desk. Closing is the longest path: the bill gets its number where this device
 * issues one, the changed keys are sent, an unpaid close cancels unfinished kitchen lines, and the
 * result is closed, kept or refused. Some failures are logged and turned into a plain result;
 * calls without a catch let the exception through to the screen.
 */
#include "app/backend/client_payment_service.h"

#include <QImage>
#include <QLoggingCategory>

#include "client/cash_shift_api.h"
#include "client/client.h"
#include "client/invoice_api.h"
#include "client/order_api.h"
#include "client/payment_api.h"
#include "client/printing/print_images.h"
#include "client/printing/printer_dispatch.h"
#include "client/shop_api.h"
#include "core/grey_image.h"
#include "core/slips.h"

Q_LOGGING_CATEGORY(lcPaymentService, "qpos.payment.service")

namespace pos {

ClientPaymentService::ClientPaymentService(Client& client, PrintDesk& desk, QObject* parent)
    : PaymentService(parent), c_(client), desk_(desk) {}

QCoro::Task<std::vector<Payment>> ClientPaymentService::payments() {
    co_return co_await fetchPayments(c_);
}

QCoro::Task<QStringList> ClientPaymentService::closeReasons() {
    QStringList texts;
    const std::vector<FeedBackReason> reasons = co_await fetchRemoveOrderReasons(c_);
    for (const FeedBackReason& r : reasons) texts << QString::fromStdString(r.reason);
    co_return texts;
}

QCoro::Task<CloseResult> ClientPaymentService::closeOrder(Order order, std::vector<std::string> keys,
                                                          QString title, QString message) {
    const PosNotification note =
        PosNotification::init(message.toStdString(), title.toStdString(), c_.nowMs(), 0);
    bool took = false;
    // Numbering is inside the try too: if it throws, the close is refused before the patch is
    // attempted.
    try {
        // A registered till numbers its paid close itself, on disk before anything prints.
        if (const auto number = issueTillNumber(c_, order)) {
            // Both steps must come before the patch: the number goes into the order, and its key
            // into the list, so that it is sent with the caller's keys. Without a number the keys
            // stay as passed.
            order.invoiceNo = *number;
            keys.push_back("invoice_no");
        }
        took = co_await patchOrderKeys(c_, order, keys, note);
    } catch (const std::exception& e) {
        qCWarning(lcPaymentService) << "closing the bill:" << e.what();
        co_return CloseResult::refused;
    }
    if (!took) co_return CloseResult::refused;
    // Runs only once the patch took, so a refused close does not stop the kitchen, and ahead of
    // the queue check, so a close that is merely kept still does.
    cancelTicket(order);
    // A close the server has not acknowledged is still in the queue.
    if (c_.store().queueEntryOf(order.id)) co_return CloseResult::kept;
    co_return CloseResult::closed;
}

// A bill closed without payment ("Customer cancelled", "Staff meal") cancels what the kitchen
// has and has not finished yet: a ticket tells the ticket printers to stop it.
void ClientPaymentService::cancelTicket(const Order& order) {
    // Looks at the first payment alone: a closepay of "Staff meal" counts as voided, while
    // "normal", an empty text or no payment at all does not.
    const bool voided = !order.payment.empty() && !order.payment.front().closepay.empty() &&
                        order.payment.front().closepay != "normal";
    if (!voided) return;
    const bool food = c_.session().printOrderTicket();
    std::vector<CartItem> lines;
    // A saved line with qty 2 and kdsFinisted 0 is listed with its full quantity; with kdsFinisted
    // 1 the whole line is left out. As with a move ticket, lines other than productType 1 also
    // need the food setting.
    for (const CartItem& line : order.items)
        if (line.status == kLineUpdate && line.qty > 0 && line.kdsFinisted == 0 &&
            (food || line.productType == 1))
            lines.push_back(line);
    if (lines.empty()) return;
    // closeOrder does not wait for this print, so the order and lines are copied into the
    // coroutine's frame. The desk is passed by reference and must outlive the ticket.
    c_.startDetached(
        [](PrintDesk& desk, Order o, std::vector<CartItem> l) -> QCoro::Task<void> {
            co_await desk.printTicket(std::move(o), std::move(l), kCancelTicketTitle);
        }(desk_, order, std::move(lines)),
        "cancel ticket");
}

QCoro::Task<bool> ClientPaymentService::saveBill(Order order) {
    // Named first: GCC 12 frees a temporary in a co_await call's arguments twice.
    const std::vector<std::string> keys{"pricing", "delivery_method"};
    // False stands for an order that was not taken as well as for a call that threw; only the
    // throw is logged.
    try {
        co_return co_await patchOrderKeys(c_, order, keys);
    } catch (const std::exception& e) {
        qCWarning(lcPaymentService) << "storing the bill's pricing:" << e.what();
        co_return false;
    }
}

void ClientPaymentService::openDrawers() {
    desk_.openDrawers();
}

void ClientPaymentService::creditCashSale(double total) {
    pos::creditCashSale(c_, total);
}

bool ClientPaymentService::hasPrinter() const {
    return desk_.hasPrinter();
}

bool ClientPaymentService::hasNarrowPrinter() const {
    return desk_.hasNarrowPrinter();
}

QCoro::Task<bool> ClientPaymentService::printReceipt(Order order, int copies) {
    const bool took = co_await desk_.printReceipt(std::move(order), copies);
    co_return took;
}

QCoro::Task<std::optional<QString>> ClientPaymentService::createPromptPayQr(QString amount,
                                                                            std::int64_t orderId) {
    const std::optional<SCBQrPayment> qr = co_await createSCBQR(c_, amount, orderId);
    // An answer without a picture counts as no QR at all, so a caller that gets a value has text
    // in it.
    if (!qr || qr->qrImage.empty()) co_return std::nullopt;
    co_return QString::fromStdString(qr->qrImage);
}

QCoro::Task<bool> ClientPaymentService::promptPayPaid(Order order) {
    // A missing token does not end the check here; the empty optional is handed on to callBackSCB.
    const std::optional<QString> token = co_await getToken(c_);
    co_return co_await callBackSCB(c_, order, token);
}

QCoro::Task<std::optional<QString>> ClientPaymentService::createWalletQr(QString amount, QString currency) {
    const std::optional<QVLWalletQR> qr = co_await createQvlWalletQR(c_, amount, currency);
    if (!qr || qr->qrCode.empty()) co_return std::nullopt;
    co_return QString::fromStdString(qr->qrCode);
}

bool ClientPaymentService::hasBankKeys() const {
    // Looked up for the session's current mode, so the answer can change when the mode does.
    const ScbSettings& s = c_.config().scb(c_.session().appMode());
    return !s.baseUrl.empty() && !s.apiKey.empty() && !s.apiSecret.empty();
}

QCoro::Task<QString> ClientPaymentService::invoiceNumberOf(std::int64_t orderId) {
    try {
        const Order stored = co_await fetchOrder(c_, orderId);
        // The empty text is ambiguous for the caller: a stored bill without a number gives it, and
        // so does a failed read, which is logged below.
        co_return QString::fromStdString(stored.invoiceNo);
    } catch (const std::exception& e) {
        qCWarning(lcPaymentService) << "reading the closed bill's invoice number:" << e.what();
        co_return QString();
    }
}

QString ClientPaymentService::promptPayId() const {
    return c_.prefs().loadText(QStringLiteral("promptPayId"));
}

QCoro::Task<bool> ClientPaymentService::printQrReceipt(Order order, QString qr, bool qrIsPicture) {
    ReceiptOptions options;
    options.displayQr = true;
    options.gateways = order.payment.empty() ? std::string() : order.payment.front().gateWay;
    // The picture arrives as base64 text. If it does not decode to an image, qrImage stays unset
    // and the receipt is printed all the same.
    const QImage picture = qrIsPicture ? QImage::fromData(QByteArray::fromBase64(qr.toLatin1())) : QImage();
    if (qrIsPicture && !picture.isNull()) options.qrImage = toGreyImage(picture);
    if (!qrIsPicture) {
        const QByteArray utf8 = qr.toUtf8();
        // The string_view does not own its bytes, so the UTF-8 text has a name of its own to stay
        // alive through the call.
        options.qrImage = renderQrImage(std::string_view(utf8.constData(), std::size_t(utf8.size())), 558);
        // A QR made on this device is printed where the bank's picture would be.
        options.gateways = std::string("scb_prompt_pay");
    }
    // The order is moved away here, which is why its gateway was read further up.
    const bool took = co_await desk_.printReceipt(std::move(order), 1, std::move(options));
    co_return took;
}

QCoro::Task<bool> ClientPaymentService::printQr(QString data, Order order) {
    const bool took = co_await desk_.printPaymentQr(data.toStdString(), std::move(order));
    co_return took;
}

QCoro::Task<FullTaxInvoice> ClientPaymentService::issueTaxInvoice(Order order, FullTaxInvoice invoice) {
    // Of the invoice passed in, just these four buyer fields are used; number, seller and issue
    // time come from the answer.
    InvoiceParty buyer;
    buyer.name = invoice.customer.name;
    buyer.address = invoice.customer.address;
    buyer.taxId = invoice.customer.taxId;
    buyer.branch = invoice.customer.branch;
    const IssuedTaxInvoice issued = co_await pos::issueTaxInvoice(c_, order.id, std::move(buyer));
    const auto party = [](const InvoiceParty& p) {
        return AddressDetail{p.name, p.address, p.taxId, p.branch};
    };
    // Built afresh from the answer, buyer included, so that what is shown or printed is the
    // invoice as issued and not as typed.
    FullTaxInvoice out;
    out.seller = party(issued.seller);
    out.customer = party(issued.buyer);
    out.number = issued.number;
    out.replaces = issued.replaces;
    out.copy = issued.copy;
    out.issuedAt = issued.issuedAt;
    co_return out;
}

QCoro::Task<bool> ClientPaymentService::printTaxInvoice(Order order, FullTaxInvoice invoice) {
    ReceiptOptions options;
    // This detail is the one thing that sets the print apart from printReceipt with a single copy.
    options.fullTaxInvoiceDetail = std::move(invoice);
    const bool took = co_await desk_.printReceipt(std::move(order), 1, std::move(options));
    co_return took;
}

QString ClientPaymentService::deviceSerial() const {
    return c_.session().deviceSerialNumber();
}

QStringList ClientPaymentService::knownCloseReasons() const {
    return c_.session().removeOrderReasons();
}

}  // namespace pos
