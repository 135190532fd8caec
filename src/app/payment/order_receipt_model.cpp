/*
 * Builds an order's receipt as a flat list of rows, each a map of kind, left and right text.
 * rows() collects the inputs from the session, the service and the tax invoice map, and
 * receiptRows() lays them out from top to bottom: heading, facts, invoice parties, items, sums, QR
 * codes and address. Prices and sums share one basis, chosen from the kind of receipt, so the item
 * lines and the totals are worked out the same way. The model watches its session and emits
 * inputChanged when a watched value changes.
 */
#include "app/payment/order_receipt_model.h"

#include <cmath>

#include "core/cart_item.h"
#include "core/format.h"
#include "core/money_rows.h"
#include "core/receipt_facts.h"
#include "core/slip_util.h"

namespace pos {

namespace {
QString qs(const std::string& s) {
    return QString::fromStdString(s);
}
// The right text stays empty for rows of a single text, such as notes, and both texts are empty
// for a divider.
QVariantMap row(const char* kind, const QString& left, const QString& right = {}) {
    return {{QStringLiteral("kind"), QString::fromLatin1(kind)},
            {QStringLiteral("left"), left},
            {QStringLiteral("right"), right}};
}
}  // namespace

QVariantList receiptRows(const Order& source, const std::optional<Shop>& maybeShop, const ReceiptFacts& facts,
                         const std::optional<FullTaxInvoice>& invoice) {
    // Without a shop a default one stands in, so the rows are still built; parts that test for an
    // empty name, social link or QR text are then left out according to its defaults.
    const Shop shop = maybeShop.value_or(Shop{});
    const ShopSetting& set = shop.setting;
    Order order = source;
    // Grouping works on the copy, and both the item rows and the sums below are made from the
    // grouped items. The caller's order stays as it was.
    order.items = CartItemToJson::groupCartItems(source.items);
    const QString symbol = qs(shop.currencySymbol);
    const auto money = [&](double v) { return qs(moneyText(v, shop.currencySymbol)); };
    QVariantList rows;

    if (!shop.name.empty()) rows << row("title", qs(shop.name));
    const bool paid = isPaid(order);
    const ReceiptKind kind = receiptKind(order, facts.training, invoice.has_value());
    // A copy, so the override below reaches the sums and line prices only; the titles still read
    // the shop's own setting through set.
    ShopSetting basis = set;
    if (!maybeShop) basis.vat_exclude = 1;  // without a shop the stored subtotal is shown as it is
    const PriceBasis prices = priceBasis(kind);
    const MoneyRows sums = moneyRows(order, basis, facts.serviceChargeEnabled, prices);
    for (const auto& title : receiptTitles(kind, set.vat_exclude == 0 || prices == PriceBasis::vatInclusive,
                                           invoice && invoice->copy)) {
        const char* kindOfRow = title.large ? "large" : "title";
        rows << row(kindOfRow, qs(title.thai));
        rows << row(kindOfRow, qs(title.english));
    }
    if (kind == ReceiptKind::abbreviated)
        rows << row("info", QStringLiteral("Inv No#"), qs(invoiceNumberText(order.invoiceNo)));
    // The invoice is read without a test here, which relies on receiptKind() giving this kind only
    // when it was told that an invoice exists.
    if (kind == ReceiptKind::fullTaxInvoice) {
        rows << row("info", QStringLiteral("Inv No#"), qs(invoiceNumberText(invoice->number)));
        // The reference is the invoice being replaced or, when none is named, the order's own
        // invoice number. With both empty the row is left out.
        const std::string& abb = invoice->replaces.empty() ? order.invoiceNo : invoice->replaces;
        if (!abb.empty()) rows << row("info", QStringLiteral("Ref#"), qs(abb));
    }
    if (kind == ReceiptKind::preBill || kind == ReceiptKind::abbreviated)
        rows << row("info", QStringLiteral("TAX ID#"), qs(shop.taxId));
    if (!facts.posId.isEmpty()) rows << row("info", QStringLiteral("POS ID#"), facts.posId);
    if (order.id > 0) rows << row("info", QStringLiteral("Order"), QString::number(order.id));
    // A table with id 1 gets no table row; every other id prints the area and table name.
    if (order.table.id != 1)
        rows << row("info", QStringLiteral("Table"), qs(order.areaName + " - " + order.table.name));
    // Screens show the date of a closed bill only.
    if (!order.logs.empty() && order.logs.back().note == "closed")
        rows << row("info", QStringLiteral("Date"), qs(formatDate(order.logs.back().timeStamp, kDateFormat)));
    if (!slip::trim(order.table.comment).empty())
        rows << row("info", QStringLiteral("Waiter"), qs(order.table.comment));
    if (paid) {
        // front() and back() need at least one payment, so this block relies on isPaid() being
        // true only then. A first payment with closepay "normal" shows its method; otherwise the
        // closepay of the last payment is shown.
        const auto& first = order.payment.front();
        rows << row("info", QStringLiteral("Method"),
                    qs(first.closepay == "normal" ? first.method : order.payment.back().closepay));
    }
    if (invoice) {
        // Seller and customer share this layout. An empty address is skipped, but the tax id and
        // branch row is always written.
        const auto party = [&](const AddressDetail& p) {
            if (!p.address.empty()) rows << row("note", qs(p.address));
            rows << row("note", QStringLiteral("Tax Id: ") + qs(p.taxId) + QLatin1Char(' ') +
                                    qs(branchText(p.branch)));
        };
        rows << row("divider", {});
        rows << row("center", qs(invoice->seller.name));
        party(invoice->seller);
        rows << row("center", QStringLiteral("Customer"));
        rows << row("note", qs(invoice->customer.name));
        party(invoice->customer);
    }

    rows << row("divider", {});
    int n = 0;
    for (const CartItem& item : order.items) {
        const double lineTotal = fromSatang(linePrice(item, basis, prices));
        // Scales the price of one piece to the basis of the line total. If getTotalPrice() is 200,
        // the price per piece 100 and the line total 214, factor is 1.07 and the row shows 107
        // each. A total of 0 would mean dividing by zero, so the factor is then 1.
        const double factor = item.getTotalPrice() != 0 ? lineTotal / item.getTotalPrice() : 1.0;
        const QString name =
            QStringLiteral("%1. ").arg(++n) + qs(item.labelname.empty() ? item.name : item.labelname);
        // A single piece fits on one row with its amount. Any other quantity takes two: the name,
        // then the quantity, the price of one and the line total.
        if (item.qty == 1) {
            rows << row("line", name, qs(numberFormat(lineTotal)));
        } else {
            rows << row("line", name);
            rows << row("sub",
                        QStringLiteral("  QTY %1 x %2 Each")
                            .arg(item.qty)
                            .arg(qs(numberFormat(item.getTotalPricePerEach() * factor))),
                        qs(numberFormat(lineTotal)));
        }
        for (const auto& option : item.optionNames())
            rows << row("note", QStringLiteral("    + ") + qs(option));
        // Trimming first means that a note of spaces alone adds no row.
        const std::string note = slip::trim(item.note);
        if (!note.empty()) rows << row("note", QStringLiteral("    - ") + qs(note));
    }

    rows << row("divider", {});
    const auto label = [&](MoneyRowKind k) {
        const MoneyRowLabel l = moneyRowLabel(k, sums, order.coupon);
        return qs(l.thai + " " + l.english);
    };
    // Set once the divider is drawn, so it appears only before the first beforeVat row, even if
    // several follow.
    bool ruled = false;
    for (const MoneyRow& r : sums.rows) {
        if (r.kind == MoneyRowKind::beforeVat && !ruled) {
            rows << row("divider", {});
            ruled = true;
        }
        rows << row(r.kind == MoneyRowKind::total ? "total" : "line", label(r.kind),
                    money(fromSatang(r.satang)));
    }
    // The built-in cash method is spelled "Cash"; both spellings are cash, as for the drawer.
    if (!order.payment.empty() &&
        (order.payment.front().method == "cash" || order.payment.front().method == "Cash"))
        rows << row("line", qs(kReceivedLabel.thai + " " + kReceivedLabel.english),
                    money(order.payment.front().recvAmount));
    // The change is shown whatever the payment method, unlike the received amount above, which
    // needs cash.
    if (!order.payment.empty() && order.change != 0)
        rows << row("line", qs(kChangeLabel.thai + " " + kChangeLabel.english), money(order.change));

    if (facts.showQr) {
        // Both codes can appear on one receipt, the shop's fixed one first.
        if (!set.static_qr_data.empty()) rows << row("qr", qs(set.static_qr_data));
        if (!facts.qrText.isEmpty()) rows << row("qr", facts.qrText);
    }
    if (!shop.urlSocial.empty()) {
        rows << row("center", QStringLiteral("-------- Follow us --------"));
        rows << row("center", QStringLiteral("Social QR"));
        rows << row("qr", qs(shop.urlSocial));
    }
    const auto lines = slip::addressLines(shop.address);
    // At most three address lines are printed; further ones are dropped.
    for (std::size_t i = 0; i < lines.size() && i < 3; ++i) rows << row("center", qs(lines[i]));
    rows << row("center", QStringLiteral("Tel: ") + qs(shop.phone));
    return rows;
}

OrderReceiptModel::OrderReceiptModel(QObject* parent) : QObject(parent) {
    // Runs on every inputChanged, including those passed on from the session, and wires the model
    // to whichever session is set now. The old connections must go first: otherwise each run would
    // add five more, and one session change would emit inputChanged several times. Without a
    // session nothing is watched.
    connect(this, &OrderReceiptModel::inputChanged, this, [this] {
        for (const auto& c : watched_) disconnect(c);
        watched_.clear();
        if (!session_) return;
        for (auto signal :
             {&SessionState::currentOrderChanged, &SessionState::shopChanged, &SessionState::modeChanged,
              &SessionState::posIdChanged, &SessionState::serviceChargeChanged})
            watched_.push_back(connect(session_, signal, this, &OrderReceiptModel::inputChanged));
    });
}

QVariantList OrderReceiptModel::rows() const {
    const auto order = session_ ? session_->currentOrder() : std::nullopt;
    // Without a session or a current order the list is empty. Past this test session_ is known to
    // be set, so it is used below without another check.
    if (!order) return {};
    ReceiptFacts facts;
    facts.showQr = showQr_;
    facts.qrText = qrText_;
    facts.serviceChargeEnabled = session_->serviceChargeEnabled();
    facts.posId = session_->receiptPosId();
    facts.training = session_->training();
    if (service_) facts.closeReasons = service_->knownCloseReasons();
    std::optional<FullTaxInvoice> invoice;
    // An empty map means no tax invoice, and receiptRows() then gets an empty optional. In a
    // filled map a missing key reads as an empty string, so a missing "replaces" makes the
    // reference row fall back to the order's invoice number.
    if (!taxInvoice_.isEmpty()) {
        const auto t = [&](const char* k) {
            return taxInvoice_.value(QString::fromLatin1(k)).toString().toStdString();
        };
        invoice = FullTaxInvoice::fromData(t("sellerAddress"), t("sellerName"), t("sellerTaxId"),
                                           t("customerAddress"), t("customerName"), t("customerTaxId"));
        // fromData() is given only the names, addresses and tax ids, so the branches, number,
        // replaced invoice and copy mark are filled in afterwards.
        invoice->seller.branch = t("sellerBranch");
        invoice->customer.branch = t("customerBranch");
        invoice->number = t("number");
        invoice->replaces = t("replaces");
        invoice->copy = taxInvoice_.value(QStringLiteral("copy")).toBool();
    }
    return receiptRows(*order, session_->currentShop(), facts, invoice);
}

}  // namespace pos
