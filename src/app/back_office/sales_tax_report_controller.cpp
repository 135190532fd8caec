/*
 * Shows one calendar month of sales tax documents, with sums, and can print the list or save it as
 * CSV. Every change of month goes through changeMonth, which stores the month, renews the
 * suggested export path and reloads; load then moves state_ from loading to ready, empty or
 * failed, and rebuild turns report_ into rows. Printing and exporting work from that same report_
 * and depend on state_, so neither fetches again. Coroutines guard themselves with a QPointer,
 * since the screen may be destroyed while they wait.
 */
#include "app/back_office/sales_tax_report_controller.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>

#include "core/format.h"

Q_LOGGING_CATEGORY(lcSalesTax, "qpos.salestax")

namespace pos {

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace

// These role names must match the keys that rebuild puts into each row.
SalesTaxReportController::SalesTaxReportController(QObject* parent)
    : QObject(parent),
      rows_({QStringLiteral("number"), QStringLiteral("date"), QStringLiteral("buyer"),
             QStringLiteral("beforeVat"), QStringLiteral("vat"), QStringLiteral("total"),
             QStringLiteral("note"), QStringLiteral("counted")}) {}

void SalesTaxReportController::setService(SalesTaxService* s) {
    if (service_ == s) return;
    // The former service must be cut off first, or its printer changes would go on signalling this
    // screen.
    if (service_) disconnect(service_, nullptr, this, nullptr);
    service_ = s;
    if (service_)
        connect(service_, &SalesTaxService::printersChanged, this, &SalesTaxReportController::wiringChanged);
    emit wiringChanged();
}

void SalesTaxReportController::setSession(SessionState* session) {
    if (session_ == session) return;
    if (session_) disconnect(session_, nullptr, this, nullptr);
    session_ = session;
    if (session_)
        connect(session_, &SessionState::userChanged, this, &SalesTaxReportController::wiringChanged);
    emit wiringChanged();
}

void SalesTaxReportController::setShell(AppShell* s) {
    shell_ = s;
    emit wiringChanged();
}

bool SalesTaxReportController::allowed() const {
    const auto user = session_ ? session_->currentUser() : std::nullopt;
    // Lower numbers mean more rights: a user at kManager passes, a larger level does not, and with
    // no user signed in the answer is no.
    return user && user->level <= kManager;
}

QString SalesTaxReportController::word(const char* key) const {
    return shell_ ? shell_->tr(QString::fromLatin1(key)) : QString::fromLatin1(key);
}

QString SalesTaxReportController::money(double v) const {
    return q(numberFormat2Digit(v));
}

int SalesTaxReportController::utcOffsetMinutes() const {
    const std::int64_t now = service_ ? service_->nowMs() : QDateTime::currentMSecsSinceEpoch();
    // Qt gives the offset in seconds, so UTC+7 is 25200 / 60 = 420. Screen rows, print and CSV all
    // take their offset from here, which keeps their times in agreement.
    return QDateTime::fromMSecsSinceEpoch(now).offsetFromUtc() / 60;
}

void SalesTaxReportController::say(const QColor& colour, const QString& text, int ms) {
    if (shell_) shell_->showScaffoldMessage(colour, text, ms);
}

QString SalesTaxReportController::period() const {
    return month_.isValid() ? month_.toString(QStringLiteral("MM/yyyy")) : QString();
}

bool SalesTaxReportController::canGoNext() const {
    if (!service_ || !month_.isValid()) return false;
    const QDate today = QDateTime::fromMSecsSinceEpoch(service_->nowMs()).date();
    // month_ is always compared as the first of a month. On 15 May, April is before 1 May and may
    // go forward; May equals it and may not, so the arrow stops at the current month.
    return month_ < QDate(today.year(), today.month(), 1);
}

QString SalesTaxReportController::sumBeforeVat() const {
    return money(report_.beforeVat);
}
QString SalesTaxReportController::sumVat() const {
    return money(report_.vat);
}
QString SalesTaxReportController::sumTotal() const {
    return money(report_.total);
}

void SalesTaxReportController::setExportPath(const QString& p) {
    // Setting the same text again does not count as an edit, so a field that merely writes back
    // its value leaves the suggested name in force.
    if (p == exportPath_) return;
    exportPath_ = p;
    // From now on changeMonth leaves the path alone, until start clears the mark.
    pathEdited_ = true;
    emit exportPathChanged();
}

void SalesTaxReportController::start() {
    const std::int64_t now = service_ ? service_->nowMs() : QDateTime::currentMSecsSinceEpoch();
    const QDate today = QDateTime::fromMSecsSinceEpoch(now).date();
    // Has to come before changeMonth, which would otherwise keep a path typed during an earlier
    // visit.
    pathEdited_ = false;
    changeMonth(QDate(today.year(), today.month(), 1));
}

void SalesTaxReportController::previousMonth() {
    changeMonth(month_.addMonths(-1));
}

void SalesTaxReportController::nextMonth() {
    if (canGoNext()) changeMonth(month_.addMonths(1));
}

void SalesTaxReportController::setMonth(int year, int month) {
    const QDate first(year, month, 1);
    // A month such as 13 gives an invalid date and is ignored, leaving the shown month in place.
    if (!first.isValid()) return;
    changeMonth(first);
}

// Expects the first day of a month: load uses it as the start of the range, and canGoNext compares
// it with the first of the current month.
void SalesTaxReportController::changeMonth(QDate first) {
    month_ = first;
    // The suggested name follows the month, so May gives a file name ending in -05.csv.
    if (!pathEdited_) {
        const QString dir = service_ ? service_->documentsDir() : QString();
        exportPath_ = QDir(dir).filePath(
            QStringLiteral("sales-tax-%1.csv").arg(first.toString(QStringLiteral("yyyy-MM"))));
        emit exportPathChanged();
    }
    reload();
}

void SalesTaxReportController::reload() {
    // The pointer is passed as a parameter, not captured. Parameters are copied into the coroutine
    // and last as long as it does, while captures would die with the temporary lambda at the first
    // suspension.
    [](QPointer<SalesTaxReportController> self) -> QCoro::Task<> {
        if (self) co_await self->load();
    }(this);
}

QCoro::Task<void> SalesTaxReportController::load() {
    QPointer<SalesTaxReportController> self = this;
    // Numbers this load. If the month changes while load 1 waits, load 2 raises generation_ to 2,
    // and the late answer finds 1 against 2 and is dropped. The count rises even when access is
    // refused below, so that an older answer cannot overwrite the failed state.
    const int mine = ++generation_;
    // Cleared before the fetch so that the former month's sums and messages do not stand under the
    // new month's heading.
    report_ = SalesTaxReport{};
    error_.clear();
    exportedTo_.clear();
    if (!service_ || !allowed()) {
        state_ = QStringLiteral("failed");
        rebuild();
        co_return;
    }
    state_ = QStringLiteral("loading");
    // Publishes the loading state and the empty rows before the wait begins.
    rebuild();
    const std::int64_t from = QDateTime(month_, QTime(0, 0)).toSecsSinceEpoch();
    // The last second of the month in local time: midnight of the next month less one. For 30 days
    // without a clock change, to is from + 2,591,999.
    const std::int64_t to = QDateTime(month_.addMonths(1), QTime(0, 0)).toSecsSinceEpoch() - 1;
    SalesTaxReport got;
    QString failure;
    try {
        got = co_await service_->fetchReport(from, to);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    // A later month asked meanwhile wins; a screen gone drops the answer.
    if (!self || mine != generation_) co_return;
    if (!failure.isEmpty()) {
        qCWarning(lcSalesTax) << "sales tax report:" << failure;
        error_ = failure;
        state_ = QStringLiteral("failed");
    } else {
        report_ = std::move(got);
        state_ = report_.rows.empty() ? QStringLiteral("empty") : QStringLiteral("ready");
    }
    rebuild();
}

void SalesTaxReportController::rebuild() {
    QList<QVariantMap> rows;
    const int offset = utcOffsetMinutes();
    for (const auto& r : report_.rows) {
        QString buyer;
        // Only documents of kind "full" show a buyer, as name, tax id and branch in brackets. An
        // empty branch and "00000" both read as the head office.
        if (r.kind == "full")
            buyer = q(r.buyerName) + QStringLiteral(" (") + q(r.buyerTaxId) + QLatin1Char(' ') +
                    (r.buyerBranch.empty() || r.buyerBranch == "00000"
                         ? word("sales_tax_head_office")
                         : word("sales_tax_branch").arg(q(r.buyerBranch))) +
                    QLatin1Char(')');
        QString note;
        // The order decides which note wins: cancelled comes before replaced, and a document left
        // out of the sums without a replacement points to the one it replaces. A counted document
        // that is not cancelled has no note.
        if (r.cancelled)
            note = word("sales_tax_cancelled");
        else if (!r.counted && !r.replacedBy.empty())
            note = word("sales_tax_replaced_by").arg(q(r.replacedBy));
        else if (!r.counted)
            note = word("sales_tax_earlier_sale").arg(q(r.replaces));
        // Qt takes this offset in seconds, hence the 60: 420 minutes become 25200.
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(r.issuedAt, Qt::OffsetFromUTC, offset * 60);
        rows.push_back({{QStringLiteral("number"), q(r.number)},
                        {QStringLiteral("date"), at.toString(QStringLiteral("dd/MM/yyyy HH:mm"))},
                        {QStringLiteral("buyer"), buyer},
                        {QStringLiteral("beforeVat"), money(r.beforeVat)},
                        {QStringLiteral("vat"), money(r.vat)},
                        {QStringLiteral("total"), money(r.total)},
                        {QStringLiteral("note"), note},
                        {QStringLiteral("counted"), r.counted}});
    }
    rows_.setRows(std::move(rows));
    emit changed();
}

void SalesTaxReportController::print() {
    if (!service_ || !service_->hasPrinter()) {
        if (shell_) shell_->push(Screens::PrinterSetting);
        return;
    }
    [](QPointer<SalesTaxReportController> self) -> QCoro::Task<> {
        if (!self) co_return;
        const bool ok = co_await self->runPrint();
        // The screen may have closed during the print, so the pointer is tested again before the
        // signal. printed(false) also goes out when runPrint declines because no report is ready.
        if (self) emit self->printed(ok);
    }(this);
}

QCoro::Task<bool> SalesTaxReportController::runPrint() {
    // An empty month is not printed, though exportCsv does accept one.
    if (!service_ || state_ != QStringLiteral("ready")) co_return false;
    QPointer<SalesTaxReportController> self = this;
    bool ok = false;
    try {
        ok = co_await service_->print(report_, period(), utcOffsetMinutes());
    } catch (const std::exception& e) {
        qCWarning(lcSalesTax) << "printing the sales tax report:" << e.what();
    }
    // self is tested first because say and word use members of this object.
    if (self && !ok) say(AppShell::red(), word("sales_tax_print_failed"), 2000);
    co_return ok;
}

bool SalesTaxReportController::exportCsv() {
    if (state_ != QStringLiteral("ready") && state_ != QStringLiteral("empty")) return false;
    const QString path = exportPath_.trimmed();
    // The CSV is made from the stored report, so it holds the month on screen as it was fetched.
    const std::string csv = salesTaxCsv(report_, utcOffsetMinutes());
    QSaveFile file(path);
    bool ok =
        !path.isEmpty() && QDir().mkpath(QFileInfo(path).absolutePath()) && file.open(QIODevice::WriteOnly);
    // QSaveFile writes to a temporary file and puts it in place at commit, so a short write or a
    // full disk leaves an earlier export of the same name intact.
    if (ok) ok = file.write(csv.data(), qint64(csv.size())) == qint64(csv.size()) && file.commit();
    if (!ok) {
        qCWarning(lcSalesTax) << "export to" << path << "failed:" << file.errorString();
        say(AppShell::red(), word("sales_tax_export_failed").arg(path), 3000);
        return false;
    }
    // Stored as an absolute path so that the message shows where a relative one ended up; the next
    // load clears it.
    exportedTo_ = QFileInfo(path).absoluteFilePath();
    say(AppShell::green(), word("sales_tax_exported_to").arg(exportedTo_), 3000);
    emit changed();
    return true;
}

}  // namespace pos
