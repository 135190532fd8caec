/*
 * Carries out the dialogs that open or close the cash shift and book a pay-in or pay-out. Each
 * checks its input, emits finished(true) and then starts a coroutine that calls the service, so
 * the dialog can go away before the server answers. The outcome follows in saveDone or addDone,
 * with a message on the shell if there is one. A close with pending orders stops at
 * pendingConfirmRequested and goes on only through confirmPending. Closing prints the shift
 * summary first and sends the closing record after it.
 */
#include "app/back_office/cash_shift_controller.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QRegularExpression>

#include "core/format.h"

Q_LOGGING_CATEGORY(lcCashShift, "qpos.cashshift")

namespace pos {

namespace {
QString q(const std::string& s) {
    return QString::fromStdString(s);
}
QString money(double v) {
    return q(numberFormat2Digit(v));
}
}  // namespace

// Gives nothing for text that is not a plain amount, so callers can tell that from a zero.
// "1,250.50" reads as 1250.5 and ".5" as 0.5, while "", "-5" and "1e3" are refused. Commas are
// dropped wherever they stand after the first digit.
std::optional<double> readAmount(const QString& text) {
    static const QRegularExpression shape(
        QStringLiteral("^\\s*[0-9][0-9,]*(\\.[0-9]*)?\\s*$|^\\s*\\.[0-9]+\\s*$"));
    if (!shape.match(text).hasMatch()) return std::nullopt;
    QString plain = text.trimmed();
    plain.remove(QLatin1Char(','));
    bool ok = false;
    const double v = plain.toDouble(&ok);
    if (!ok) return std::nullopt;
    return v;
}

// The clock only gets its interval here; it ticks between start() and stop().
CashShiftController::CashShiftController(QObject* parent) : QObject(parent) {
    clock_.setInterval(1000);
    connect(&clock_, &QTimer::timeout, this, &CashShiftController::clockChanged);
}

void CashShiftController::setService(BackOfficeService* s) {
    if (service_ == s) return;
    if (service_) disconnect(service_, nullptr, this, nullptr);
    service_ = s;
    emit changed();
}

void CashShiftController::setSession(SessionState* session) {
    if (session_ == session) return;
    // Without this the former session would go on triggering changed().
    if (session_) disconnect(session_, nullptr, this, nullptr);
    session_ = session;
    if (session_)
        for (auto signal :
             {&SessionState::userChanged, &SessionState::cashShiftChanged, &SessionState::queueChanged})
            connect(session_, signal, this, &CashShiftController::changed);
    emit changed();
}

// Without a shell the key itself is shown.
QString CashShiftController::say(const char* key) const {
    return shell_ ? shell_->tr(QString::fromLatin1(key)) : QString::fromLatin1(key);
}

QString CashShiftController::locale() const {
    const QString code = shell_ ? shell_->tr(QStringLiteral("material_code")) : QString();
    return code.isEmpty() ? QStringLiteral("en") : code;
}

QString CashShiftController::clock() const {
    const std::int64_t now = service_ ? service_->nowMs() : QDateTime::currentMSecsSinceEpoch();
    return q(formatDate(now, kDateFormat, locale().toStdString()));
}

// Empty without a session or a shift. The expected amount is the shift's own total, not a sum of
// the rows above it.
QVariantList CashShiftController::figures() const {
    if (!session_) return {};
    const std::optional<CashShift> shift = session_->cashShift();
    if (!shift) return {};
    const std::string loc = locale().toStdString();
    // The shift keeps seconds and the formatters take milliseconds.
    const std::int64_t openMs = shift->openTime * 1000;
    const QString opened =
        q(formatSkeleton(openMs, "yMMMEd", loc)) + QLatin1Char(' ') + q(formatSkeleton(openMs, "jm", loc));
    const auto row = [this](const char* key, const QString& value, const char* tone) {
        return QVariantMap{{QStringLiteral("label"), say(key)},
                           {QStringLiteral("value"), value},
                           {QStringLiteral("tone"), QString::fromLatin1(tone)}};
    };
    return {row("shift_beginning", opened, ""), row("starting_cash", money(shift->startAmount), ""),
            row("paid_in", money(PayLogs::paidIn(shift->payLogs) + ShiftLogs::total(shift->shiftLogs)), "in"),
            row("paid_out", money(PayLogs::paidOut(shift->payLogs)), "out"),
            row("expected_amount", money(shift->totalAmount), "total")};
}

void CashShiftController::start() {
    clock_.start();
    emit clockChanged();
}

void CashShiftController::stop() {
    clock_.stop();
}

double CashShiftController::amountValue() const {
    return readAmount(amount_).value_or(0);
}

void CashShiftController::save() {
    if (amount_.isEmpty() || !service_) return;
    if (closing_ && pending() > 0) {
        emit pendingConfirmRequested(pending());
        return;
    }
    emit finished(true);
    // The lambda captures nothing on purpose: it is gone after this statement, while parameters
    // are copied into the coroutine and live as long as it does. The QPointer tells afterwards
    // whether the controller still exists to emit.
    [](QPointer<CashShiftController> self) -> QCoro::Task<> {
        const bool ok = co_await self->runSave(false);
        if (self) emit self->saveDone(ok);
    }(this);
}

void CashShiftController::confirmPending() {
    if (amount_.isEmpty() || !service_) return;
    emit finished(true);
    [](QPointer<CashShiftController> self) -> QCoro::Task<> {
        const bool ok = co_await self->runSave(true);
        if (self) emit self->saveDone(ok);
    }(this);
}

QCoro::Task<bool> CashShiftController::runSave(bool missingPending) {
    QPointer<BackOfficeService> service = service_;
    QPointer<SessionState> session = session_;
    QPointer<AppShell> shell = shell_;
    // Amount and failure text are read before the first co_await, as the fields may change while
    // the server is awaited.
    const double amount = amountValue();
    const QString failed = say(closing_ ? "close_shift_failed" : "open_shift_failed");
    try {
        if (!closing_) {
            co_await service->openShift(amount);
            co_return true;
        }
        std::optional<CashShift> shift = session ? session->cashShift() : std::nullopt;
        // Ends in the catch below like a refusal by the server, with the same message and result.
        if (!shift) throw Error("no open cash shift");
        // A copy, so the session's shift stays open and unchanged if the server refuses the close.
        CashShift closing = *shift;
        closing.shiftStatus = 1;
        closing.closeAmount = amount;
        closing.note = comment_.toStdString();
        // Printed before the close is sent, so the paper comes out even when the server then
        // refuses. A failed report or print is only logged in there and does not hold up the
        // close.
        co_await printReport(closing, missingPending);
        co_await service->closeShift(closing);
        co_return true;
    } catch (const std::exception& e) {
        qCWarning(lcCashShift) << "cash shift not saved:" << e.what();
        if (shell) shell->showScaffoldMessage(AppShell::red(), failed, 3000);
    }
    co_return false;
}

// `closing` may be a reference because runSave holds the record and awaits this coroutine to its
// end.
QCoro::Task<void> CashShiftController::printReport(const CashShift& closing, bool missingPending) {
    QPointer<BackOfficeService> service = service_;
    QPointer<SessionState> session = session_;
    // Read once, so that the fetched range and the printed one end at the same moment.
    const std::int64_t now = service->nowMs();
    const QString from = QString::number(closing.openTime);
    const QString to = QString::number(now / 1000);
    // Stays in use when the fetch fails: the summary is then printed with the shift's figures and
    // an empty report.
    OrdersReport report = OrdersReport::initEmpty();
    try {
        report = co_await service->fetchReport(from, to, QStringLiteral("all"));
    } catch (const std::exception& e) {
        qCWarning(lcCashShift) << "shift report:" << e.what();
    }
    // The service may have been destroyed while the report was awaited.
    if (!service) co_return;
    SummaryInput input;
    input.areaText = "all";
    input.labels = {say("service_charge").toStdString(), say("vat").toStdString(),
                    say("discount").toStdString(), say("total").toStdString(),
                    say("total_order").toStdString()};
    input.from = closing.openTime * 1000;
    input.to = now;
    input.report = std::move(report);
    input.cashShiftBlock = true;
    input.itemsSoldBlock = false;
    CashShift printed = closing;
    if (missingPending) {
        // Only the paper says so; the shift's own note is what the cashier typed.
        const std::string miss = say("summary_misses_pending")
                                     .arg(session ? session->queuedOrders() + session->refusedOrders() : 0)
                                     .toStdString();
        // A note "ok" prints as "ok / " followed by the message; an empty note prints the message
        // alone.
        printed.note = printed.note.empty() ? miss : printed.note + " / " + miss;
    }
    input.cashShift = printed;
    try {
        co_await service->printSummary(input);
    } catch (const std::exception& e) {
        qCWarning(lcCashShift) << "shift summary not printed:" << e.what();
    }
}

void TransactionController::add(bool paidIn) {
    const std::optional<double> amount = readAmount(amount_);
    // Zero is refused as well as unreadable text. finished is not emitted here, so the dialog can
    // stay open and show the error.
    if (!amount || *amount <= 0) {
        error_ = shell_ ? shell_->tr(QStringLiteral("amount_must_be_positive"))
                        : QStringLiteral("amount_must_be_positive");
        emit changed();
        return;
    }
    // Clears the message of an earlier refused try.
    error_.clear();
    emit changed();
    emit finished(true);
    // Amount and note travel as parameters, so later edits of the fields do not reach the entry
    // being sent.
    [](QPointer<TransactionController> self, bool in, double value, QString note) -> QCoro::Task<> {
        const bool ok = co_await self->runAdd(in, value, note);
        if (self) emit self->addDone(ok);
    }(this, paidIn, *amount, comment_);
}

QCoro::Task<bool> TransactionController::runAdd(bool paidIn, double amount, QString note) {
    QPointer<AppShell> shell = shell_;
    QPointer<BackOfficeService> service = service_;
    if (!service) co_return false;
    // Translated before the wait, so the catch only has to show it.
    const QString failed = shell ? shell->tr(QStringLiteral("transaction_failed")) : QString();
    try {
        co_await service->addTransaction(paidIn, amount, note);
        if (shell)
            shell->showScaffoldMessage(AppShell::green(), shell->tr(QStringLiteral("success")) + " !", 1500);
        co_return true;
    } catch (const std::exception& e) {
        qCWarning(lcCashShift) << "error :" << e.what();
        if (shell) shell->showScaffoldMessage(AppShell::red(), failed, 3000);
    }
    co_return false;
}

}  // namespace pos
