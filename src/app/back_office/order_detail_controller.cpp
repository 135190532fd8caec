/*
 * Presents one past order as label and value rows and starts its reprint or tax invoice. setOrder
 * is the only way in: it stores the order, fills the preview model and emits changed, after which
 * the views call the row builders again. Those builders cache nothing and derive their rows from
 * order_, the session's shop and the shell's words at each call. Without an order they return
 * empty results, and the actions do nothing.
 */
#include "app/back_office/order_detail_controller.h"

#include <QLoggingCategory>

#include "app/common/money_row_list.h"
#include "core/format.h"
#include "core/money_rows.h"
#include "core/receipt_facts.h"

Q_LOGGING_CATEGORY(lcOrderDetail, "qpos.history.detail")

namespace pos {

namespace {
QString q(const std::string& s) {
    return QString::fromStdString(s);
}
QVariantMap pair(const QString& label, const QString& value) {
    return {{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
}
// Text of spaces alone counts as blank, so it does not produce a row with nothing visible in it.
bool blank(const std::string& s) {
    return QString::fromStdString(s).trimmed().isEmpty();
}
}  // namespace

OrderDetailController::OrderDetailController(QObject* parent)
    : QObject(parent), preview_({QStringLiteral("name"), QStringLiteral("qty"), QStringLiteral("price")}) {}

// The preview holds merged lines from groupItems, while order_ keeps the lines as they came.
// Passing nullopt empties the preview as well, so no lines of the former order stay behind.
void OrderDetailController::setOrder(std::optional<Order> order) {
    order_ = std::move(order);
    QList<QVariantMap> lines;
    if (order_) {
        for (const CartItem& line : order_->groupItems().items)
            lines << QVariantMap{{QStringLiteral("name"), q(line.name)},
                                 {QStringLiteral("qty"), int(line.qty)},
                                 {QStringLiteral("price"), q(numberFormat2Digit(line.getTotalPrice()))}};
    }
    preview_.setRows(std::move(lines));
    emit changed();
}

// Without a shell the key itself is shown, so a label is never lost.
QString OrderDetailController::say(const char* key) const {
    return shell_ ? shell_->tr(QString::fromLatin1(key)) : QString::fromLatin1(key);
}

// The language code is itself a translated word, "material_code"; a missing shell or an empty word
// falls back to "en".
QString OrderDetailController::locale() const {
    const QString code = shell_ ? shell_->tr(QStringLiteral("material_code")) : QString();
    return code.isEmpty() ? QStringLiteral("en") : code;
}

QString OrderDetailController::symbol() const {
    const std::optional<Shop> shop = session_ ? session_->currentShop() : std::nullopt;
    return q(shop ? shop->currencySymbol : std::string());
}

QString OrderDetailController::money(double v) const {
    return q(moneyText(v, symbol().toStdString()));
}

// Decides by the length of the decimal text: 1700000000 has 10 digits and becomes 1700000000000,
// while 1700000000000 has 13 and is kept. 0 stays 0.
std::int64_t OrderDetailController::asMs(std::int64_t t) {
    return QString::number(t).size() < 11 ? t * 1000 : t;
}

QString OrderDetailController::when(std::int64_t t) const {
    const std::string loc = locale().toStdString();
    const std::int64_t ms = asMs(t);
    return q(formatSkeleton(ms, "yMMMd", loc)) + QLatin1Char(' ') + q(formatSkeleton(ms, "Hm", loc));
}

QString OrderDetailController::orderNumber() const {
    return order_ ? QStringLiteral("#") + QString::number(order_->id) : QString();
}

QString OrderDetailController::title() const {
    if (!order_) return {};
    return say("receipt") + QStringLiteral(" #") + QString::number(order_->id) + QStringLiteral(" : ") +
           q(order_->status);
}

// Builds the receipt block from the log where it can, and from the line times where the log has
// none. Row order is the order of the add calls, and add drops a row whose value is empty.
QVariantList OrderDetailController::receiptRows() const {
    QVariantList out;
    if (!order_) return out;
    const Order& o = *order_;
    const auto add = [&](const char* key, const QString& value) {
        if (!value.isEmpty()) out << pair(say(key), value);
    };
    // The log must be non-empty before back() is read. The note is compared in lower case, so
    // "Closed" counts too.
    const bool closeLogged =
        !o.logs.empty() && QString::fromStdString(o.logs.back().note).toLower() == QLatin1String("closed");
    // The cashier is who closed the bill; a bill closed before closes were logged names whoever
    // made its first entry.
    const OrderLog* cashier = closeLogged ? &o.logs.back() : o.logs.empty() ? nullptr : &o.logs.front();
    add("cashier", cashier ? q(cashier->staff.name) : QString());
    // The table's comment is shown as the waiter only if a first payment exists and its closepay
    // is empty.
    const bool unpaidClose = !o.payment.empty() && o.payment.front().closepay.empty();
    if (unpaidClose && !blank(o.table.comment)) add("waiter", q(o.table.comment));
    // The close's own entry is not the opening.
    const bool onlyTheClose = closeLogged && o.logs.size() == 1;
    // With a single "closed" entry this is 0, so the opening time comes from the earliest line
    // instead; with "open" then "closed" it is the time of the first entry.
    const std::int64_t firstLog = o.logs.empty() || onlyTheClose ? 0 : o.logs.front().timeStamp;
    const std::int64_t opened = firstLog != 0     ? firstLog
                                : o.items.empty() ? 0
                                                  : CartItemToJson::getMinTimestampt(o.items);
    if (opened != 0) add("open_time", when(opened));
    // An order without a logged close gets no closing row. A logged close with time 0 takes the
    // latest line time, and if there are no lines either, the row is left out.
    if (closeLogged) {
        const std::int64_t lastLog = o.logs.back().timeStamp;
        const std::int64_t closedAt = lastLog != 0      ? lastLog
                                      : o.items.empty() ? 0
                                                        : CartItemToJson::getMaxTimestampt(o.items);
        if (closedAt != 0) add("closing_time", when(closedAt));
    }
    add("table", q(o.table.name));
    add("area", q(o.areaName));
    if (!blank(o.notebill)) add("comment", q(o.notebill));
    return out;
}

// Uses the stored lines and not groupItems, so equal dishes ordered separately stay separate here
// although the preview merges them.
QVariantList OrderDetailController::itemRows() const {
    QVariantList out;
    if (!order_) return out;
    for (const CartItem& line : order_->items)
        out << QVariantMap{{QStringLiteral("name"), q(line.name)},
                           {QStringLiteral("qty"), QString::number(line.qty)},
                           {QStringLiteral("price"), q(numberFormat2Digit(line.getTotalPricePerEach()))},
                           {QStringLiteral("subtotal"), q(numberFormat2Digit(line.getTotalPrice()))}};
    return out;
}

// The amounts come from the shared receipt calculation, not from sums made here. Without a session
// there is neither a shop nor a service charge, and the currency symbol is empty.
QVariantList OrderDetailController::moneyRows() const {
    QVariantList out;
    if (!order_) return out;
    const Order& o = *order_;
    const std::optional<Shop> shop = session_ ? session_->currentShop() : std::nullopt;
    const bool charge = session_ && session_->serviceChargeEnabled();
    // The rows of the receipt the customer was given, so that screen and slip agree.
    ShopSetting basis = shop ? shop->setting : ShopSetting{};
    if (!shop) basis.vat_exclude = 1;  // without a shop the stored subtotal is shown as it is
    const PriceBasis prices = priceBasis(receiptKind(o, false, false));
    const MoneyRows rows = pos::moneyRows(o, basis, charge, prices);
    for (QVariant& v : moneyRowList(rows, o.coupon, locale(), shop ? shop->currencySymbol : std::string())) {
        // The list marks its total row with "total"; the view expects that flag as "bold".
        QVariantMap m = v.toMap();
        out << QVariantMap{{QStringLiteral("label"), m.value(QStringLiteral("label"))},
                           {QStringLiteral("value"), m.value(QStringLiteral("value"))},
                           {QStringLiteral("bold"), m.value(QStringLiteral("total"))}};
    }
    return out;
}

// Only the first payment entry is shown. The emptiness test has to come before front(), which
// needs at least one element.
QVariantList OrderDetailController::paymentRows() const {
    QVariantList out;
    if (!order_ || order_->payment.empty() || order_->payment.front().method.empty()) return out;
    const Order& o = *order_;
    const OrderPayment& p = o.payment.front();
    out << pair(say("method"), q(p.method));
    out << pair(say("order_status"), q(p.closepay));
    out << pair(say("received_amount"), QString::number(p.recvAmount) + QLatin1Char(' ') + symbol());
    // A non-zero distype means a percentage: a value of 10 reads "CODE (10 %)", and with distype 0
    // the shop's symbol stands in place of the percent sign.
    if (!o.coupon.code.empty())
        out << pair(say("coupon"), q(o.coupon.code) + QStringLiteral(" (") + QString::number(o.coupon.value) +
                                       QLatin1Char(' ') +
                                       (o.coupon.distype != 0 ? QStringLiteral("%") : symbol()) +
                                       QLatin1Char(')'));
    return out;
}

QVariantList OrderDetailController::logRows() const {
    QVariantList out;
    if (!order_) return out;
    const std::string loc = locale().toStdString();
    for (const OrderLog& log : order_->logs)
        out << QVariantMap{{QStringLiteral("action"), say("action") + QStringLiteral(" : ") + q(log.note)},
                           {QStringLiteral("staff"), q(log.staff.name)},
                           {QStringLiteral("time"), q(formatDate(log.timeStamp, kDateFormat, loc))}};
    return out;
}

QVariantMap OrderDetailController::previewReport() const {
    if (!order_) return {};
    return {{QStringLiteral("total"), money(order_->pricing.total)}};
}

// Prints nothing itself: it asks the view for the preview, whose own button calls reprint.
void OrderDetailController::print() {
    if (!order_) return;
    if (!online()) {
        emit printerErrorRequested();
        return;
    }
    emit orderListRequested();
}

// The pointer is a parameter, not a capture, because the coroutine frame keeps parameters, while
// captures would end with the temporary lambda. It is tested again after the wait, since the
// controller may be gone by then.
void OrderDetailController::reprint() {
    [](QPointer<OrderDetailController> self) -> QCoro::Task<> {
        const bool ok = co_await self->runReprint();
        if (self) emit self->reprinted(ok);
    }(this);
}

// Returns false without an order or a service and also when the service throws, so the caller has
// one failure answer. bill is a merged copy owned by this coroutine; choosing another order during
// the wait does not change what is being printed.
QCoro::Task<bool> OrderDetailController::runReprint() {
    if (!order_ || !service_) co_return false;
    const Order bill = order_->groupItems();
    try {
        co_return co_await service_->reprintReceipt(bill);
    } catch (const std::exception& e) {
        qCWarning(lcOrderDetail) << "reprint failed:" << e.what();
    }
    co_return false;
}

// closed() is false without an order, so order_ is dereferenced only when it holds one.
bool OrderDetailController::canTaxInvoice() const {
    return closed() && isSale(*order_);
}

// Repeats the button's condition, because a call can arrive without the button being active. The
// merged order is given to the service before the screen is pushed, so it is already in place when
// the form opens.
void OrderDetailController::taxInvoice() {
    if (!canTaxInvoice() || !service_) return;
    if (!online()) {
        emit printerErrorRequested();
        return;
    }
    service_->setInvoiceOrder(order_->groupItems());
    if (shell_) shell_->push(Screens::TaxInvoice);
}

}  // namespace pos
