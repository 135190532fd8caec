/*
 * Drives the sales report screen: the range and area from the filter go to the service, the answer
 * is kept in report_, and rebuild flattens it into rows for the view. The fold state is kept
 * beside the report, so folding redraws from stored data without another fetch. Fetching and
 * printing are coroutines that can outlast the screen, so they take a life token before waiting
 * and test it before touching members again. Changing the filter fetches nothing until
 * createReport is called.
 */
#include "app/back_office/report_controller.h"

#include <QLoggingCategory>

#include "core/format.h"

Q_LOGGING_CATEGORY(lcReport, "qpos.report")

namespace pos {

namespace {
QString q(const std::string& s) {
    return QString::fromStdString(s);
}
// The keys must match the role names given to rows_ in the constructor. Rows that are folded away
// stay in the list with shown set to false.
QVariantMap row(const char* kind, QString label = {}, QString value = {}, bool shown = true,
                bool open = false) {
    return {{QStringLiteral("kind"), QString::fromLatin1(kind)},
            {QStringLiteral("label"), label},
            {QStringLiteral("value"), value},
            {QStringLiteral("shown"), shown},
            {QStringLiteral("open"), open}};
}
}  // namespace

ReportController::ReportController(QObject* parent)
    : ScreenController(parent),
      rows_({QStringLiteral("kind"), QStringLiteral("label"), QStringLiteral("value"),
             QStringLiteral("shown"), QStringLiteral("open")}) {
    // Passes the panel's changes on, so that bindings to this controller are read again as well.
    connect(&filter_, &OrdersFilter::changed, this, &ReportController::changed);
}

void ReportController::setService(BackOfficeService* s) {
    if (service_ == s) return;
    // Drops the old service's connections before the pointer is replaced; otherwise its printer
    // changes would still reach this screen.
    if (service_) disconnect(service_, nullptr, this, nullptr);
    service_ = s;
    if (service_) connect(service_, &BackOfficeService::printersChanged, this, &ReportController::changed);
    emit wiringChanged();
}

void ReportController::setSession(SessionState* session) {
    if (session_ == session) return;
    if (session_) disconnect(session_, nullptr, this, nullptr);
    session_ = session;
    if (session_)
        for (auto signal :
             {&SessionState::userChanged, &SessionState::shopChanged, &SessionState::onlineIndicatorChanged})
            connect(session_, signal, this, &ReportController::changed);
    emit wiringChanged();
}

void ReportController::setShell(AppShell* s) {
    shell_ = s;
    // The filter needs the shell too, as it takes its date language from there.
    filter_.setShell(s);
    emit wiringChanged();
}

bool ReportController::allowed() const {
    return session_ && BackOfficeAccess::canSeeReport(session_->currentUser(), session_->currentShop());
}

QString ReportController::say(const char* key) const {
    // Without a shell the key itself is shown, so labels are never blank for want of a translator.
    return shell_ ? shell_->tr(QString::fromLatin1(key)) : QString::fromLatin1(key);
}

QString ReportController::money(double v) const {
    const std::optional<Shop> shop = session_ ? session_->currentShop() : std::nullopt;
    // With no session or shop the symbol is empty, and the text is the amount followed by a space.
    return q(numberFormat2Digit(v)) + QLatin1Char(' ') + q(shop ? shop->currencySymbol : std::string());
}

void ReportController::start() {
    ScreenController::start();
    if (service_) {
        // The range is built from the service's clock rather than the system's. reset also puts
        // the area choice back to all before the new list arrives.
        filter_.reset(service_->nowMs());
        filter_.setAreas(service_->areas(), say("all"));
    }
    report_ = OrdersReport::initEmpty();
    itemsSoldOpen_ = false;
    openCategories_.clear();
    rebuild();
}

void ReportController::createReport() {
    run(runCreateReport(), "loading the report");
}

QCoro::Task<void> ReportController::runCreateReport() {
    // One fetch at a time: a second request while loading is dropped, not queued.
    if (!service_ || loading_) co_return;
    const Life life = this->life();
    loading_ = true;
    emit changed();
    // The filter is read before the wait, so later changes in the panel affect neither this
    // request nor the area recorded with its answer.
    const QString area = filter_.areaText();
    const QString from = QString::number(filter_.from().toSecsSinceEpoch());
    const QString to = QString::number(filter_.to().toSecsSinceEpoch());
    // Starts as the empty report, so a failed fetch replaces the former figures instead of leaving
    // them on screen.
    OrdersReport report = OrdersReport::initEmpty();
    try {
        report = co_await service_->fetchReport(from, to, area);
    } catch (const std::exception& e) {
        qCWarning(lcReport) << "report not loaded:" << e.what();
    }
    // Nothing of this object may be touched once the screen has gone, so this test comes before
    // the first member write.
    if (!life) co_return;
    // Kept apart from the filter's choice so that a print names the area the report was fetched
    // for, even if another has been picked since.
    lastArea_ = area;
    report_ = std::move(report);
    loading_ = false;
    rebuild();
    emit changed();
}

// Builds the whole list anew from report_ and the fold state, so anything that changes either must
// call this afterwards. Sections with no entries are left out along with their dividers; the
// summary block is there even for an empty report.
void ReportController::rebuild() {
    QList<QVariantMap> out;
    const OrdersReport& r = report_;
    out << row("note", QStringLiteral("* Vat Included"));
    if (!r.summary.empty()) {
        out << row("header", say("paymentmethod"), say("total"));
        for (const PaymentMethod& m : r.summary) out << row("row", q(m.methodName), money(m.price));
        out << row("divider");
    }
    out << row("header", say("summary"), say("total"));
    out << row("row", say("service_charge"), money(r.totalServiceCharge));
    out << row("row", say("vat"), money(r.totalVat));
    out << row("row", say("discount"), money(r.discount));
    out << row("row", say("total"), money(r.total));
    out << row("row", say("total_order"), QString::number(r.orderItem));
    if (!r.notPaid.empty()) {
        out << row("divider");
        out << row("note", QStringLiteral("* Vat & ServiceCharge Not Included"));
        out << row("header", say("close_without_payment"), say("total"));
        for (const PaymentMethodClosePay& m : r.notPaid)
            out << row("row", q(m.closepay) + QLatin1Char(' ') + q(m.methodName), money(m.price));
    }
    if (!r.itemsSold.empty()) {
        out << row("divider");
        out << row("itemsHeader", say("items_sold"), say("quantity"), true, itemsSoldOpen_);
        const std::string* previous = nullptr;
        for (const ItemsSold& item : r.itemsSold) {
            const bool open = openCategories_.count(item.categoryName) > 0;
            // A category row is written where the name differs from the item before, so items of
            // one category need to be adjacent. Items in A, A, B give a heading, two items, a
            // heading and one item.
            if (!previous || *previous != item.categoryName)
                out << row("category", q(item.categoryName), {}, itemsSoldOpen_, open);
            previous = &item.categoryName;
            // An item needs both the section and its category open. Closing the section keeps
            // openCategories_, so the same categories are open when it unfolds again.
            out << row("item", q(item.name), QString::number(item.qty), itemsSoldOpen_ && open, open);
        }
        out << row("itemsTotal", say("total_items_sold"), QString::number(r.totalItemsSold()));
    }
    rows_.setRows(std::move(out));
}

void ReportController::toggleItemsSold() {
    itemsSoldOpen_ = !itemsSoldOpen_;
    rebuild();
    emit changed();
}

void ReportController::toggleAllCategories() {
    itemsSoldOpen_ = true;
    // With one of three categories open, the first call closes that one and the next opens all
    // three.
    if (!openCategories_.empty()) {
        openCategories_.clear();
    } else {
        for (const ItemsSold& item : report_.itemsSold) openCategories_.insert(item.categoryName);
    }
    rebuild();
    emit changed();
}

void ReportController::toggleCategory(const QString& name) {
    const std::string key = name.toStdString();
    // erase returns 0 when the name was not in the set, which means the category was closed and
    // has to be opened.
    if (!openCategories_.erase(key)) openCategories_.insert(key);
    rebuild();
    emit changed();
}

// More than a test: when a service, session, connection or printer is lacking, it also sends the
// user to the printer settings.
bool ReportController::canPrint() {
    if (service_ && session_ && session_->onlineIndicator() && service_->hasPrinter()) return true;
    if (shell_) shell_->push(Screens::PrinterSetting);
    return false;
}

void ReportController::print() {
    if (!canPrint()) return;
    run(printing(false), "printing the report");
}

void ReportController::printItemsSold() {
    if (!canPrint()) return;
    // Twenty item lines print at once; from 21 on, the print waits for confirmPrintItems.
    if (report_.itemsSold.size() >= 21) {
        emit confirmRequested(QStringLiteral("items_sold_msg"));
        return;
    }
    run(printing(true), "printing the items sold");
}

void ReportController::confirmPrintItems() {
    // The question is raised only after canPrint has passed, so the answer goes straight to the
    // print.
    run(printing(true), "printing the items sold");
}

QCoro::Task<bool> ReportController::runPrint(bool itemsSold) {
    if (!service_) co_return false;
    const Life life = this->life();
    SummaryInput input;
    input.areaText = lastArea_.toStdString();
    input.labels = {say("service_charge").toStdString(), say("vat").toStdString(),
                    say("discount").toStdString(), say("total").toStdString(),
                    say("total_order").toStdString()};
    // Milliseconds here, whereas fetchReport is given seconds.
    input.from = filter_.from().toMSecsSinceEpoch();
    input.to = filter_.to().toMSecsSinceEpoch();
    input.report = report_;
    input.cashShiftBlock = false;
    input.itemsSoldBlock = itemsSold;
    bool ok = false;
    try {
        // input belongs to the coroutine, so it stays alive and unchanged through the wait while
        // the screen's own report may be replaced.
        ok = co_await service_->printSummary(input);
    } catch (const std::exception& e) {
        qCWarning(lcReport) << "report not printed:" << e.what();
    }
    // A print that throws leaves ok false and is reported like one the service refused.
    if (life) emit printed(ok);
    co_return ok;
}

QCoro::Task<> ReportController::printing(bool itemsSold) {
    // The result can be dropped here because runPrint has already announced it through printed.
    co_await runPrint(itemsSold);
}

}  // namespace pos
