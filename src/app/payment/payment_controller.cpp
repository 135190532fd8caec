/*
 * Runs the payment screen's logic: it takes the session's current order, loads the payment methods
 * and keeps the received amount, order type and print switches as the user changes them. A change
 * of method or order type recalculates the total and writes the order back to the session. Closing
 * passes through an optional printer question, then sends the bill to the service, and an accepted
 * or queued close is printed before the screen is left. QR payments open a page that ends in a
 * manual mark as paid or in a completion from the bank. The coroutines share the saving_ and
 * creatingQr_ flags and test a life token after a wait before touching members again.
 */
#include "app/payment/payment_controller.h"

#include <cmath>

#include <QLoggingCategory>
#include <QRegularExpression>

#include "app/common/connection_watch.h"
#include "app/common/money_row_list.h"
#include "core/bill_close.h"
#include "core/change_suggestion.h"
#include "core/format.h"
#include "core/money_rows.h"
#include "core/promptpay.h"

Q_LOGGING_CATEGORY(lcPayment, "qpos.payment")

namespace pos {

namespace {
QString qs(const std::string& s) {
    return QString::fromStdString(s);
}
QString twoDecimals(double v) {
    return QString::number(v, 'f', 2);
}
// Accepts text that is still being typed, so "12." passes while "", ".5" and "1.2.3" do not. The
// keypad relies on this to refuse a second decimal point.
bool readsAsNumber(const QString& text) {
    static const QRegularExpression number(QStringLiteral("^[0-9]+(\\.[0-9]*)?$"));
    return number.match(text).hasMatch();
}
// Counts the characters behind the point: "12.50" has its point at index 2 and size 5, so 5 - 2 -
// 1 = 2 gives true. "12.5" gives 1 and "12" has no point, so both still take a digit.
bool hasTwoDecimals(const QString& text) {
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    return dot >= 0 && text.size() - dot - 1 >= 2;
}
bool isCash(const std::string& method) {
    return method == "cash" || method == "Cash";
}
// Rounds to two decimals so that amounts which differ by floating-point noise compare equal:
// 30.000000000000004 becomes 3000 / 100 = 30.
double cents(double v) {
    return std::round(v * 100) / 100;
}
}  // namespace

// Sets up two timers that end themselves. The warning timer clears the refused-keypad warning
// after one second. The watch timer checks the connection every three seconds and stops on the
// first tick that finds the screen inactive, which is why the closing paths need only reset
// active_.
PaymentController::PaymentController(QObject* parent) : ScreenController(parent) {
    warningTimer_.setInterval(1000);
    connect(&warningTimer_, &QTimer::timeout, this, [this] {
        warning_ = false;
        warningTimer_.stop();
        qCDebug(lcPayment) << "#HTT is Stop";
        emit changed();
    });
    watch_.setInterval(3000);
    connect(&watch_, &QTimer::timeout, this, [this] {
        if (!active_) {
            qCDebug(lcPayment) << "#PT is Stop";
            watch_.stop();
            return;
        }
        if (backend_ && shell_)
            watchConnection(*backend_, *shell_, QStringLiteral("cannot_connect_to_api_server"),
                            QStringLiteral("please_check_your_wifi_connection"));
    });
}

PaymentController::~PaymentController() = default;

QString PaymentController::word(const char* key) const {
    return shell_ ? shell_->tr(QString::fromLatin1(key)) : QString::fromLatin1(key);
}

// Without a session or a current shop this returns default settings, so callers can calculate
// without a null check of their own.
ShopSetting PaymentController::shopSetting() const {
    const auto shop = session_ ? session_->currentShop() : std::nullopt;
    return shop ? shop->setting : ShopSetting{};
}

std::string PaymentController::symbol() const {
    const auto shop = session_ ? session_->currentShop() : std::nullopt;
    return shop ? shop->currencySymbol : std::string();
}

// The translation table itself names the language through the "material_code" entry; without a
// shell, or with an empty entry, English is used.
QString PaymentController::language() const {
    const QString code = shell_ ? shell_->tr(QStringLiteral("material_code")) : QString();
    return code.isEmpty() ? QStringLiteral("en") : code;
}

// The one money text of the screens and slips ("1,234.50 ฿").
QString PaymentController::money(double value) const {
    return qs(moneyText(value, symbol()));
}

void PaymentController::message(const QColor& color, const QString& text, int ms) {
    if (shell_) shell_->showScaffoldMessage(color, text, ms);
}

// Opening ----------------------------------------------------------------------------------

void PaymentController::start() {
    // A second start while the screen is active would overwrite the edited order with the
    // session's copy and load the methods again, so it is ignored.
    if (active_) return;
    ScreenController::start();
    active_ = true;
    closed_ = false;
    // order_ is a working copy. Later edits reach the session when recompute() stores it back, and
    // the copy held here is the one that gets closed.
    if (session_)
        if (const auto current = session_->currentOrder()) order_ = *current;
    if (backend_) {
        // The switch keeps its last position; it is on until it was first turned off.
        const QString kept = backend_->preference(QStringLiteral("printPayReceipt"));
        printPayReceipt_ =
            kept.isEmpty() ? true : backend_->preferenceFlag(QStringLiteral("printPayReceipt"));
    }
    emit changed();
    run(load(), "loading the payment methods");
    watch_.start();
}

// Resetting active_ also ends the connection watch, at its next tick. Clearing the methods means
// an index from a dialog still open no longer matches an entry, which applyMethod() checks.
void PaymentController::stop() {
    active_ = false;
    payments_.clear();
    warningTimer_.stop();
    ScreenController::stop();
}

void PaymentController::retry() {
    payments_.clear();
    setState(Loading);
    emit changed();
    run(load(), "loading the payment methods");
}

// Fetches the methods, then prepares the amounts from the order's total. A thrown error leads to
// the Failed state, from which retry() can run this again. The token is tested after the wait on
// both the success and the error path, before a member is written.
QCoro::Task<> PaymentController::load() {
    if (!service_) co_return;
    const Life life = this->life();
    std::vector<Payment> list;
    try {
        list = co_await service_->payments();
    } catch (const std::exception& e) {
        if (!life) co_return;
        qCWarning(lcPayment) << "payment methods:" << e.what();
        setState(Failed);
        emit changed();
        co_return;
    }
    if (!life) co_return;
    payments_ = std::move(list);
    suggestions_ = changeSuggestion(order_.pricing.total);
    // The first suggestion is preselected as the received amount; with no suggestions the exact
    // total is used, so the field starts with a usable number either way.
    received_ = twoDecimals(suggestions_.empty() ? order_.pricing.total : suggestions_.front());
    setState(Ready);
    emit changed();
}

// Amounts ------------------------------------------------------------------------------------

double PaymentController::remaining() const {
    return order_.pricing.total - (received_.isEmpty() ? 0.0 : received_.toDouble());
}

// True from one whole unit missing: 1.00 gives floor 1, while 0.75 gives 0. This is the same limit
// at which closeWithPayment() declines to close.
bool PaymentController::faded() const {
    return std::floor(remaining()) > 0;
}

// Builds the texts the screen shows from one moneyRows() result, so the single fields and the row
// list agree. The subtotal, discount, service charge and VAT come from those rows; total, change
// and remaining come from the order and the received text.
QVariantMap PaymentController::amounts() const {
    const bool charge = session_ && session_->serviceChargeEnabled();
    const bool dineIn = order_.delivery_method == kDineIn;
    const ShopSetting setting = shopSetting();
    const double left = remaining();
    const double recv = received_.isEmpty() ? 0.0 : received_.toDouble();
    // The bill's rows as its slip prints them: the subtotal is the lines' sum whatever the method
    // or the order type, the discount on the same basis, the VAT and a rounding row where there is one.
    const MoneyRows rows = moneyRows(order_, setting, charge);
    // A row kind the bill does not have is shown as zero money instead of leaving its key out of
    // the map.
    const auto row = [&](MoneyRowKind k) {
        const MoneyRow* r = rows.find(k);
        return r ? money(fromSatang(r->satang)) : money(0);
    };
    QVariantMap m;
    m[QStringLiteral("rows")] = moneyRowList(rows, order_.coupon, language(), symbol());
    m[QStringLiteral("subtotal")] = row(MoneyRowKind::subtotal);
    m[QStringLiteral("discount")] = row(MoneyRowKind::discount);
    m[QStringLiteral("showServiceCharge")] = charge && dineIn;
    m[QStringLiteral("serviceCharge")] = row(MoneyRowKind::serviceCharge);
    m[QStringLiteral("showVat")] = setting.vat_exclude == 1;
    m[QStringLiteral("vat")] =
        row(rows.find(MoneyRowKind::vat) ? MoneyRowKind::vat : MoneyRowKind::vatIncluded);
    m[QStringLiteral("total")] = money(order_.pricing.total);
    // Change and remaining are the two signs of the same difference, so at most one is above zero.
    // For a total of 350 and 500 received, left is -150: change is 150 and remaining 0.
    m[QStringLiteral("change")] = money(left < 0 ? -left : 0);
    m[QStringLiteral("remaining")] = money(left > 0 ? left : 0);
    // Compared in rounded cents, because the received value is parsed from two-decimal text while
    // the total is a calculated double that may carry a tiny fraction more.
    m[QStringLiteral("enough")] = cents(recv) >= cents(order_.pricing.total);
    return m;
}

// Covers the half-open range from..to, cut off at the end of the list, so a caller may ask for
// more than there is. The amount already received is skipped, which can make the row shorter than
// the range.
QVariantList PaymentController::suggestionRow(int from, int to, bool whole) const {
    QVariantList row;
    const double recv = received_.isEmpty() ? 0.0 : received_.toDouble();
    for (int i = from; i < to && i < int(suggestions_.size()); ++i) {
        const double v = suggestions_[std::size_t(i)];
        if (cents(v) == cents(recv)) continue;
        // The label may be rounded to a whole number, but the value stays exact: 99.5 can read as
        // 100 while choosing it still sets 99.50.
        const QString label = whole ? qs(numberFormat(std::round(v))) : qs(numberFormat(v));
        row.append(QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("value"), v}});
    }
    return row;
}

// Call this after changing anything that affects the price. The order matters: the total is
// updated first, the suggestions are derived from it, and the session then receives the finished
// order. It leaves the received amount alone, so callers that want it to follow the total set it
// afterwards.
void PaymentController::recompute() {
    order_.updateTotal(shopSetting());
    suggestions_ = changeSuggestion(order_.pricing.total);
    if (session_) session_->setCurrentOrder(order_);
}

void PaymentController::setReceivedAmount(double value) {
    received_ = twoDecimals(value);
}

QString PaymentController::title() const {
    return word("receipt") + QStringLiteral(" #") + QString::number(order_.id);
}

QString PaymentController::subtitle() const {
    return word("table") + QLatin1Char(' ') + qs(order_.table.name) + QStringLiteral(" | ") +
           qs(order_.table.comment);
}

// Keypad -----------------------------------------------------------------------------------

void PaymentController::flashWarning() {
    warning_ = true;
    warningTimer_.start();
    emit changed();
}

// The selected method decides whether the amount may be typed. The amount-changing entries ask
// here first and return on true, by which time the warning has already been raised.
bool PaymentController::keypadRefused() {
    if (selected_.keypadEnable) return false;
    flashWarning();
    return true;
}

// Edits a copy of the received text and stores it only if the result is acceptable, so a refused
// press changes nothing. Unknown keys are ignored.
void PaymentController::key(const QString& k) {
    if (keypadRefused()) return;
    QString text = received_;
    if (k == QLatin1String("del")) {
        text.chop(1);
        // Deleting the last digit leaves "0" and not an empty text: "5" becomes "" and then "0".
        if (text.isEmpty()) text = QStringLiteral("0");
        if (!readsAsNumber(text)) return;
    } else if (k == QLatin1String(".")) {
        text += k;
        if (!readsAsNumber(text)) return;
    } else if (k == QLatin1String("0")) {
        // A lone "0" takes no further zero, which prevents "00", but "0." still accepts one and
        // becomes "0.0".
        if (hasTwoDecimals(text) || text == QLatin1String("0")) return;
        text += k;
    } else if (k.size() == 1 && k[0] >= QLatin1Char('1') && k[0] <= QLatin1Char('9')) {
        if (hasTwoDecimals(text)) return;
        // A lone zero is replaced by the digit, so "0" and then 7 gives "7" and not "07"; "12" and
        // then 7 gives "127".
        text = text == QLatin1String("0") ? k : text + k;
    } else {
        return;
    }
    received_ = text;
    emit changed();
}

void PaymentController::clearReceived() {
    if (keypadRefused()) return;
    received_ = QStringLiteral("0");
    emit changed();
}

void PaymentController::chooseSuggestion(double value) {
    if (keypadRefused()) return;
    setReceivedAmount(value);
    keypadOpen_ = false;
    emit changed();
}

void PaymentController::openKeypad() {
    if (landscape_ || keypadOpen_) return;
    keypadOpen_ = true;
    emit changed();
}

void PaymentController::closeKeypad() {
    if (!keypadOpen_) return;
    keypadOpen_ = false;
    emit changed();
}

void PaymentController::setLandscape(bool on) {
    if (landscape_ == on) return;
    landscape_ = on;
    // The keypad's open state belongs to portrait: turning to landscape clears it, and
    // openKeypad() does nothing while landscape is on.
    if (on) keypadOpen_ = false;
    emit changed();
}

// Method and order type ------------------------------------------------------------------

void PaymentController::chooseMethod() {
    // The dialog counts as open for a second, so a double tap opens it once.
    if (lastSelect_.isValid() && lastSelect_.elapsed() < selectLockMs_) return;
    lastSelect_.start();
    run(runChooseMethod(), "choosing the payment method");
}

QCoro::Task<> PaymentController::runChooseMethod() {
    const Life life = this->life();
    QStringList labels, keys;
    for (std::size_t i = 0; i < payments_.size(); ++i) {
        // The dialog's keys are positions in payments_, so two methods with the same name remain
        // distinct. The reply is parsed back to a position.
        keys << QString::number(i);
        labels << qs(payments_[i].name);
    }
    const QVariantMap args = choiceArgs(word("paymentmethod"), labels, keys);
    const Reply key = co_await ask(Dialog::Single, args);
    if (!life || !key) co_return;
    bool ok = false;
    const int i = key->toString().toInt(&ok);
    if (ok) applyMethod(i);
}

void PaymentController::applyMethod(int index) {
    // The list may have been cleared or reloaded while the dialog was open, so the position is
    // checked against its present size.
    if (index < 0 || index >= int(payments_.size())) return;
    selected_ = payments_[std::size_t(index)];
    if (!order_.payment.empty()) order_.payment.front().gateWay = selected_.gateway;
    // A delivery-app method forces that order type. Changing from it to another method takes over
    // that method's own type, since the order would otherwise remain a delivery-app one. In the
    // remaining case the type the user picked is kept.
    if (selected_.deliveryMethod == kDeliveryApp)
        order_.delivery_method = kDeliveryApp;
    else if (order_.delivery_method == kDeliveryApp)
        order_.delivery_method = selected_.deliveryMethod;
    recompute();
    // Must follow recompute(), because a new order type can change the total; the received amount
    // then starts as exactly the new total.
    setReceivedAmount(order_.pricing.total);
    emit changed();
}

void PaymentController::setOrderType(int type) {
    // Relies on the order types being consecutive numbers from kDeliveryApp up to kDineIn;
    // cycleOrderType() steps through the same range.
    if (type < kDeliveryApp || type > kDineIn) return;
    order_.delivery_method = type;
    recompute();
    setReceivedAmount(order_.pricing.total);
    emit changed();
}

void PaymentController::cycleOrderType() {
    // With the keypad open, the tap closes it and leaves the order type as it was.
    if (keypadOpen_) {
        closeKeypad();
        return;
    }
    // Steps to the next type and wraps from kDineIn back to kDeliveryApp.
    order_.delivery_method =
        order_.delivery_method >= kDineIn ? std::int64_t(kDeliveryApp) : order_.delivery_method + 1;
    recompute();
    emit changed();
}

void PaymentController::setPrintReceipt(bool on) {
    if (printReceipt_ == on) return;
    printReceipt_ = on;
    emit changed();
}

void PaymentController::setPrintPayReceipt(bool on) {
    if (printPayReceipt_ == on) return;
    printPayReceipt_ = on;
    if (backend_) backend_->setPreferenceFlag(QStringLiteral("printPayReceipt"), on);
    emit changed();
}

// Closing ----------------------------------------------------------------------------------

QCoro::Task<bool> PaymentController::goOnWithoutPrinter() {
    const Life life = this->life();
    const QVariantMap args{{QStringLiteral("buttonKey"), QStringLiteral("close_without_print")}};
    const Reply goOn = co_await ask(Dialog::NoPrinter, args);
    if (!life || !goOn) co_return false;
    if (goOn->toBool()) co_return true;
    if (shell_) shell_->push(Screens::PrinterSetting);
    co_return false;
}

bool PaymentController::needsPrinterAnswer() const {
    const bool wantsPrint = printReceipt_ || printPayReceipt_;
    return service_ && !service_->hasPrinter() && wantsPrint;
}

void PaymentController::markAsPaid() {
    // In landscape a missing method opens the chooser instead of closing. The close does not
    // resume after the choice: the user has to mark the bill as paid again.
    if (landscape_ && !methodChosen()) {
        chooseMethod();
        return;
    }
    closeWithPayment(remaining());
}

// Closes when less than one whole unit is missing: 0.75 has floor 0 and passes, 1.00 does not, and
// overpayment is negative and passes. The amount is a parameter so that a QR page can hand back
// what was missing when it was requested.
void PaymentController::closeWithPayment(double remaining) {
    if (std::floor(remaining) >= 1) return;
    run(runCloseWithPayment(remaining), "closing the bill");
}

QCoro::Task<> PaymentController::runCloseWithPayment(double remaining) {
    if (std::floor(remaining) >= 1) co_return;
    const Life life = this->life();
    if (needsPrinterAnswer()) {
        const bool goOn = co_await goOnWithoutPrinter();
        if (!life || !goOn) co_return;
    }
    co_await saveBill();
}

// Sends the paid close and acts on the three results. Refused restores the payments and unlocks
// the screen; accepted and kept both finish the bill, with saving_ left set. The lock is taken
// before the first wait, so a second tap returns at once.
QCoro::Task<> PaymentController::saveBill() {
    if (saving_ || !service_) co_return;
    if (!methodChosen()) {
        message(AppShell::red(), QStringLiteral("Please Select Payment Method"), 2000);
        co_return;
    }
    const Life life = this->life();
    saving_ = true;
    emit changed();
    // Kept for the refused case: order_ takes the new payment list before the request, and without
    // this copy a retry would start from payments that were not accepted.
    const std::vector<OrderPayment> before = order_.payment;
    const double received = received_.isEmpty() ? 0.0 : received_.toDouble();
    BillClose close = pos::closeWithPayment(order_, selected_, received, closeBy());
    order_.payment = close.closing.payment;
    Order closing = close.closing;
    // Needs at least one payment in the closing order; the last one is taken as the payment just
    // made.
    const OrderPayment paid = closing.payment.back();
    // Named first: GCC 12 frees a temporary in a co_await call's arguments twice.
    const std::vector<std::string> keys = close.keys;
    const QString title = qs(close.title);
    const QString text = qs(close.message);
    const CloseResult result = co_await service_->closeOrder(closing, keys, title, text);
    if (!life) co_return;
    if (result == CloseResult::refused) {
        message(AppShell::red(),
                word("some_error_might_occured_please_try_again") + QStringLiteral(": ") +
                    word("bill_not_closed"),
                2000);
        order_.payment = before;
        saving_ = false;
        emit changed();
        co_return;
    }
    // Unanswered, the close waits in the device's order queue under its idempotency key and goes
    // up by itself: the bill is safe, so it is finished here as a closed one. Saving stays set,
    // so no second close is ever sent from this screen.
    if (result == CloseResult::kept) sayKept();
    // The tax invoice number the server gave this paid close reached the session's order with
    // the answer; the receipt prints it (a close still queued has none yet).
    if (const auto current = session_ ? session_->currentOrder() : std::nullopt;
        current && current->id == closing.id)
        closing.invoiceNo = current->invoiceNo;
    order_ = closing;
    const auto user = session_ ? session_->currentUser() : std::nullopt;
    // The drawer opens for a cash payment when a user is signed in with a level number of at most
    // kCashier. Crediting the cash sale below does not depend on the user.
    if (user && user->level <= kCashier && isCash(paid.method)) service_->openDrawers();
    if (isCash(selected_.method)) service_->creditCashSale(closing.pricing.total);
    co_await afterClose(closing);
}

CloseBy PaymentController::closeBy() const {
    CloseBy by;
    if (const auto user = session_ ? session_->currentUser() : std::nullopt) by.staff = *user;
    if (service_) {
        by.now = service_->nowMs();
        by.device = service_->deviceSerial().toStdString();
    }
    return by;
}

void PaymentController::sayKept() {
    message(AppShell::orange(), word("bill_close_waiting"), 4000);
    emit changed();
}

// The common end of the closing paths. Without a printer it goes straight to the floor plan;
// otherwise it prints as many copies as there are switches on, from 0 to 2, and waits for them
// before leaving.
QCoro::Task<> PaymentController::afterClose(Order closed) {
    const Life life = this->life();
    if (service_ && service_->hasPrinter()) {
        const int copies = int(printReceipt_) + int(printPayReceipt_);
        if (copies > 0) co_await service_->printReceipt(closed, copies);
        if (!life) co_return;
        // Two copies on a narrow printer lead to the confirmation page. This path does not clear
        // the session's current order, as leaveToFloorPlan() does.
        if (copies == 2 && service_ && service_->hasNarrowPrinter()) {
            closed_ = true;
            active_ = false;
            emit confirmationRequested();
            if (shell_) shell_->routePushAndRemoveUntil(Screens::ConfirmPage);
            co_return;
        }
    }
    leaveToFloorPlan();
}

void PaymentController::leaveToFloorPlan() {
    closed_ = true;
    active_ = false;
    // The order is cleared before the navigation, so the floor plan opens without a current order.
    if (session_) session_->setCurrentOrder(std::nullopt);
    if (shell_) shell_->routePushAndRemoveUntil(Screens::FloorPlan);
}

void PaymentController::closeWithoutPayment() {
    run(runCloseWithoutPaymentTap(), "closing without payment");
}

QCoro::Task<> PaymentController::runCloseWithoutPaymentTap() {
    const Life life = this->life();
    if (needsPrinterAnswer()) {
        const bool goOn = co_await goOnWithoutPrinter();
        if (!life || !goOn) co_return;
    }
    co_await runCloseWithoutPayment();
}

// Loads the shop's reasons and asks for one. If they cannot be loaded, or the dialog is dismissed,
// the bill stays open and nothing is sent.
QCoro::Task<> PaymentController::runCloseWithoutPayment() {
    if (!service_) co_return;
    const Life life = this->life();
    QStringList reasons;
    try {
        reasons = co_await service_->closeReasons();
    } catch (const std::exception& e) {
        if (!life) co_return;
        message(AppShell::red(), word("some_error_might_occured_please_try_again"), 2000);
        qCWarning(lcPayment) << "close reasons:" << e.what();
        co_return;
    }
    if (!life) co_return;
    const QVariantMap args{{QStringLiteral("titleKey"), QStringLiteral("close_without_payment")},
                           {QStringLiteral("reasons"), reasons}};
    const Reply reason = co_await ask(Dialog::Reason, args);
    if (!life || !reason) co_return;
    co_await closeWithReason(reason->toString());
}

// Follows the same steps as saveBill(): lock, keep the old payments, send, and restore on refusal.
// It needs no chosen method and neither opens the drawer nor credits a cash sale.
QCoro::Task<> PaymentController::closeWithReason(QString reason) {
    if (saving_ || !service_) co_return;
    const Life life = this->life();
    saving_ = true;
    emit changed();
    const std::vector<OrderPayment> before = order_.payment;
    BillClose close = pos::closeWithoutPayment(order_, selected_, reason.toStdString(), closeBy());
    order_.payment = close.closing.payment;
    Order closing = close.closing;
    // Named first: GCC 12 frees a temporary in a co_await call's arguments twice.
    const std::vector<std::string> keys = close.keys;
    const QString title = qs(close.title);
    const QString text = qs(close.message);
    const CloseResult result = co_await service_->closeOrder(closing, keys, title, text);
    if (!life) co_return;
    if (result == CloseResult::refused) {
        message(AppShell::red(), word("some_error_might_occured_please_try_again"), 2000);
        order_.payment = before;
        saving_ = false;
        emit changed();
        co_return;
    }
    if (result == CloseResult::kept) sayKept();
    order_ = closing;
    co_await afterClose(closing);
}

void PaymentController::printBill() {
    // Without a session or while it shows offline, the printer error appears in place of the
    // preview.
    if (!session_ || !session_->onlineIndicator()) {
        show(Dialog::PrinterError);
        return;
    }
    run(runPreview(), "printing the bill");
}

QCoro::Task<> PaymentController::runPreview() {
    const Life life = this->life();
    const Reply print = co_await ask(Dialog::Preview);
    if (!life || !print || !print->toBool() || !service_) co_return;
    PaymentService* service = service_;
    // Printed from a copy, so a change to order_ while the printer works does not alter the slip.
    const Order order = order_;
    co_await service->printReceipt(order, 1);
}

void PaymentController::refreshSuggestions() {
    suggestions_ = changeSuggestion(order_.pricing.total);
    emit changed();
}

// QR payments -------------------------------------------------------------------------------

bool PaymentController::thaiQrShown() const {
    return selected_.gateway == "scb_prompt_pay" && order_.pricing.total >= 1;
}

// Offered for totals above zero, although runWallet() asks for at least 20: at 15 the wallet is
// shown, and starting it brings up the minimum alert.
bool PaymentController::walletShown() const {
    return selected_.gateway == "qvl_wallet_qr" && order_.pricing.total > 0;
}

void PaymentController::qrAlert(const char* messageKey) {
    const auto shop = session_ ? session_->currentShop() : std::nullopt;
    const QString symbol = shop ? qs(shop->currencySymbol) : QString();
    if (shell_) shell_->alertError(word(messageKey).arg(symbol), word("unable_to_create_qr"), word("OK"));
}

void PaymentController::startPromptPay() {
    if (creatingQr_) return;
    run(runPromptPay(), "creating the PromptPay QR");
}

// Creates the QR in one of two ways. Without bank keys the payload is built on the device; with
// them the bill is stored first and the service returns a picture. On success creatingQr_ stays
// set until qrPageClosed(), so no second QR can be started meanwhile.
QCoro::Task<> PaymentController::runPromptPay() {
    if (creatingQr_ || !service_) co_return;
    const Life life = this->life();
    const double total = order_.pricing.total;
    // Read before the waits, so the page carries the shortfall that belonged to this total even if
    // the received amount changes later.
    const double remainingThen = remaining();
    creatingQr_ = true;
    emit changed();
    if (total < 1) {
        qrAlert("minimun_amount_1");
        creatingQr_ = false;
        emit changed();
        co_return;
    }
    QVariantMap page{{QStringLiteral("showMarkAsPaid"), true},
                     {QStringLiteral("receiptMode"), true},
                     {QStringLiteral("remaining"), remainingThen}};
    if (!service_->hasBankKeys()) {
        // No bank: a PromptPay QR for the exact amount, made here and confirmed by hand.
        const QString id = service_->promptPayId();
        std::string payload;
        try {
            if (!id.isEmpty()) payload = promptPayPayload(id.toStdString(), total);
        } catch (const std::exception& e) {
            qCWarning(lcPayment) << "PromptPay QR:" << e.what();
        }
        if (payload.empty()) {
            qrAlert("minimun_amount_1");
            creatingQr_ = false;
            emit changed();
            co_return;
        }
        page[QStringLiteral("data")] = qs(payload);
        page[QStringLiteral("picture")] = false;
        page[QStringLiteral("checkMode")] = -1;
        emit qrPageRequested(page);
        co_return;
    }
    // At least one decimal, as the bank reads amounts: 120 -> "120.0", 99.5 -> "99.5".
    QString amount = QString::number(total, 'f', 2);
    while (amount.endsWith(QLatin1Char('0')) && !amount.endsWith(QStringLiteral(".0"))) amount.chop(1);
    std::optional<QString> image;
    // Tells two empty results apart: a thrown error is logged, while a call that returned without
    // an image raises the alert.
    bool failed = false;
    try {
        // The bank's callback closes the bill on the server with the pricing stored there:
        // the total asked for here (after an order type change) is stored first.
        const Order toStore = order_;
        const bool stored = co_await service_->saveBill(toStore);
        if (!stored) qCWarning(lcPayment) << "the bill's pricing was not stored";
        if (!life) co_return;
        image = co_await service_->createPromptPayQr(amount, order_.id);
    } catch (const std::exception& e) {
        qCWarning(lcPayment) << "error" << e.what();
        failed = true;
    }
    if (!life) co_return;
    if (!image) {
        if (!failed) qrAlert("minimun_amount_1");
        creatingQr_ = false;
        emit changed();
        co_return;
    }
    page[QStringLiteral("data")] = *image;
    page[QStringLiteral("picture")] = true;
    page[QStringLiteral("checkMode")] = 0;
    emit qrPageRequested(page);
}

void PaymentController::startWallet() {
    if (creatingQr_) return;
    run(runWallet(), "creating the wallet QR");
}

QCoro::Task<> PaymentController::runWallet() {
    if (creatingQr_ || !service_) co_return;
    const Life life = this->life();
    const double total = order_.pricing.total;
    const double remainingThen = remaining();
    creatingQr_ = true;
    emit changed();
    if (total < 20) {
        qrAlert("minimun_amount_20");
        creatingQr_ = false;
        emit changed();
        co_return;
    }
    const auto shop = session_ ? session_->currentShop() : std::nullopt;
    const QString currency = shop ? qs(shop->currency) : QString();
    // The wallet amount is sent in whole units, rounded down: 59.75 becomes "59".
    const QString amount = QString::number(std::int64_t(std::floor(total)));
    std::optional<QString> text;
    try {
        text = co_await service_->createWalletQr(amount, currency);
    } catch (const std::exception& e) {
        qCWarning(lcPayment) << "error" << e.what();
    }
    if (!life) co_return;
    // Unlocked before the page is requested, unlike the PromptPay path, so qrPageClosed() then
    // finds nothing to reset.
    creatingQr_ = false;
    emit changed();
    if (!text) {
        message(AppShell::orange(), word("api_error"), 1000);
        co_return;
    }
    emit qrPageRequested({{QStringLiteral("data"), *text},
                          {QStringLiteral("picture"), false},
                          {QStringLiteral("showMarkAsPaid"), true},
                          {QStringLiteral("receiptMode"), true},
                          {QStringLiteral("checkMode"), -1},
                          {QStringLiteral("remaining"), remainingThen}});
}

void PaymentController::qrMarkedPaid(double remainingThen) {
    closeWithPayment(remainingThen);
}

// Records one payment for the full total with no change, whatever the received text says. Setting
// saving_ here makes a repeated completion return at the guard and keeps saveBill() from sending a
// close for the same bill.
void PaymentController::qrCompleted() {
    // The bank told the server, which closed the bill: print and leave, nothing is sent.
    if (saving_ || closed_) return;
    saving_ = true;
    Order closed = order_;
    closed.payment = {paymentBy(selected_, order_.pricing.total)};
    closed.change = 0;
    closed.status = "close";
    order_ = closed;
    emit changed();
    run(finishQrClose(closed), "printing the paid bill");
}

QCoro::Task<> PaymentController::finishQrClose(Order closed) {
    // The server numbered the bill when it closed it; the receipt prints that number.
    const Life life = this->life();
    const QString number = co_await service_->invoiceNumberOf(closed.id);
    if (!life) co_return;
    closed.invoiceNo = number.toStdString();
    order_ = closed;
    co_await afterClose(closed);
}

void PaymentController::qrPageClosed() {
    // Also reached when the lock was already released, as after a wallet page; returning early
    // avoids a needless change signal.
    if (!creatingQr_) return;
    creatingQr_ = false;
    emit changed();
}

void PaymentController::back() {
    stop();
    if (shell_) shell_->pop();
}

}  // namespace pos
