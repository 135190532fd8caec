/*
 * Loads past orders by page or by number, filters them by status and keeps the chosen one in the
 * detail controller. Requests pass through runLoad, which appends to loaded_; filterOrders then
 * selects the first order and may ask for another page, and rebuild makes the rows. A reload must
 * call clearLists before intiResource: the first raises generation_, which the new request
 * records, so that late answers to older requests are dropped.
 */
#include "app/back_office/order_history_controller.h"

#include <QLoggingCategory>

#include <qcoro/qcorotimer.h>

#include "core/format.h"

Q_LOGGING_CATEGORY(lcHistory, "qpos.history")

namespace pos {

namespace {
QString q(const std::string& s) {
    return QString::fromStdString(s);
}
}  // namespace

OrderHistoryController::OrderHistoryController(QObject* parent)
    : ScreenController(parent),
      rows_({QStringLiteral("index"), QStringLiteral("title"), QStringLiteral("total"),
             QStringLiteral("names"), QStringLiteral("active"), QStringLiteral("selected")}) {
    connect(&filter_, &OrdersFilter::changed, this, &OrderHistoryController::changed);
    // The status filter shows at once; range and area wait for save.
    connect(&filter_, &OrdersFilter::filterChanged, this, &OrderHistoryController::rebuild);
    // select restarts this timer, so after quick taps the loading picture ends 200 ms after the
    // last one. It is only a display delay: the detail already holds the order.
    detailDelay_.setSingleShot(true);
    detailDelay_.setInterval(200);
    connect(&detailDelay_, &QTimer::timeout, this, [this] {
        detailLoading_ = false;
        emit changed();
    });
}

void OrderHistoryController::setService(BackOfficeService* s) {
    if (service_ == s) return;
    if (service_) disconnect(service_, nullptr, this, nullptr);
    service_ = s;
    // The detail exposes its service only as a property without a setter, so it is set by name; a
    // renamed property would not be caught when compiling.
    detail_.setProperty("service", QVariant::fromValue(s));
    emit wiringChanged();
}

void OrderHistoryController::setSession(SessionState* session) {
    if (session_ == session) return;
    // Without this the former session would go on triggering changed here.
    if (session_) disconnect(session_, nullptr, this, nullptr);
    session_ = session;
    detail_.setProperty("session", QVariant::fromValue(session));
    if (session_)
        for (auto signal :
             {&SessionState::userChanged, &SessionState::shopChanged, &SessionState::onlineIndicatorChanged})
            connect(session_, signal, this, &OrderHistoryController::changed);
    emit wiringChanged();
}

void OrderHistoryController::setShell(AppShell* s) {
    shell_ = s;
    filter_.setShell(s);
    detail_.setProperty("shell", QVariant::fromValue(s));
    emit wiringChanged();
}

QString OrderHistoryController::say(const char* key) const {
    return shell_ ? shell_->tr(QString::fromLatin1(key)) : QString::fromLatin1(key);
}

QString OrderHistoryController::summary() const {
    const QString all = say("all");
    QString area = filter_.areaLabel();
    if (area.isEmpty()) area = all;
    return say("status") + QStringLiteral(" : ") + filter_.statusWords().value(filter_.statusIndex()) +
           QStringLiteral(", ") + say("area") + QStringLiteral(" : ") + area + QStringLiteral(", ") +
           say("date") + QStringLiteral(" : ") + filter_.rangeText();
}

// The filter is reset before loading because runLoad reads the range and area from it. A user who
// may not see the history still gets a filled filter, but no request is sent.
void OrderHistoryController::start() {
    ScreenController::start();
    if (!service_) return;
    filter_.reset(service_->nowMs());
    filter_.setAreas(service_->areas(), say("all"));
    if (!allowed()) return;
    intiResource();
}

// Asks for page 1 and leaves nextPage_ at 2 for the next request.
void OrderHistoryController::intiResource() {
    nextPage_ = 1;
    loadOrders(nextPage_++);
}

void OrderHistoryController::loadOrders(int page) {
    run(runLoad(page), "loading the order history");
}

// Runs one request and merges its answer. A failure is logged and leaves answer empty, so it ends
// paging just as an empty page does.
QCoro::Task<void> OrderHistoryController::runLoad(int page) {
    if (!service_) co_return;
    const Life life = this->life();
    QPointer<BackOfficeService> service = service_;
    hasMore_ = false;
    loading_ = true;
    ++running_;
    emit changed();
    // Mode and generation are recorded before the wait, since both members can change while the
    // answer is on its way.
    const bool search = searchMode_;
    const int generation = generation_;
    std::vector<Order> answer;
    try {
        if (search) {
            // Text that is not a number converts to 0, and the request is then made for order 0.
            const std::int64_t id = searchText_.toLongLong();
            requests_ << QStringLiteral("order ") + QString::number(id);
            answer = co_await service->fetchHistoryOrder(id);
        } else {
            requests_ << QStringLiteral("page ") + QString::number(page);
            const QString from = QString::number(filter_.from().toSecsSinceEpoch());
            const QString to = QString::number(filter_.to().toSecsSinceEpoch());
            answer = co_await service->fetchHistoryPage(filter_.areaText(), from, page, to);
        }
    } catch (const std::exception& e) {
        qCWarning(lcHistory) << "history page not loaded:" << e.what();
    }
    if (!life) co_return;
    // Counted down before the generation test, so dropped answers also let settle finish. A
    // dropped answer leaves loading_ and reloading_ alone, because they now belong to the newer
    // request.
    --running_;
    if (generation != generation_) co_return;
    setState(Ready);
    reloading_ = false;
    loading_ = false;
    if (!answer.empty()) {
        for (Order& o : answer) loaded_.push_back(std::move(o));
        // A number has one answer; asking again would only repeat it.
        hasMore_ = !search;
        // Comes after hasMore_ and loading_ are set: filterOrders reads the first, and may start a
        // request that sets loading_ again.
        filterOrders();
    } else {
        rebuild();
    }
    emit changed();
}

void OrderHistoryController::clearLists() {
    // A reload starts again: answers still on their way belong to the old list.
    ++generation_;
    // Must be false before filterOrders runs, or the empty list would at once ask for another page
    // with the old counter.
    hasMore_ = false;
    loaded_.clear();
    filterOrders();
}

void OrderHistoryController::filterOrders() {
    const int shown = int(loaded_.size());
    selectedIndex_ = shown > 0 ? 0 : -1;
    detail_.setOrder(shown > 0 ? std::optional<Order>(loaded_.front()) : std::nullopt);
    rebuild();
    // Counts loaded orders, not the rows that pass the status filter. With 7 orders after page 1,
    // page 2 is asked; if it brings 5, the 12 loaded orders end the automatic loading.
    if (hasMore_ && shown < 10) loadOrders(nextPage_++);
}

// Choice 2 takes every status other than "active", not just "close"; any index besides 1 and 2
// lets all orders through.
bool OrderHistoryController::passes(const Order& o) const {
    switch (filter_.statusIndex()) {
        case 1:
            return o.status == "active";
        case 2:
            return o.status != "active";
        default:
            return true;
    }
}

// index is the position in loaded_, not in the rows, so tap finds the right order while some are
// hidden. For active, close, active under the active filter, the rows carry 0 and 2.
void OrderHistoryController::rebuild() {
    const std::optional<Shop> shop = session_ ? session_->currentShop() : std::nullopt;
    const QString symbol = q(shop ? shop->currencySymbol : std::string());
    QList<QVariantMap> out;
    for (std::size_t i = 0; i < loaded_.size(); ++i) {
        const Order& o = loaded_[i];
        if (!passes(o)) continue;
        QStringList names;
        for (const CartItem& line : o.items) names << q(line.name);
        out << QVariantMap{{QStringLiteral("index"), int(i)},
                           {QStringLiteral("title"), QStringLiteral("#") + QString::number(o.id) +
                                                         QStringLiteral(", Table ") + q(o.table.name)},
                           {QStringLiteral("total"), symbol + q(numberFormat2Digit(o.pricing.total))},
                           {QStringLiteral("names"), names.join(QStringLiteral(", "))},
                           {QStringLiteral("active"), o.status == "active"},
                           {QStringLiteral("selected"), largeScreen_ && int(i) == selectedIndex_}};
    }
    rows_.setRows(std::move(out));
}

void OrderHistoryController::scrolled(double ratio) {
    if (searchMode_ || !hasMore_ || ratio < 0.75) return;
    loadOrders(nextPage_++);
}

// Only switches the mode; the list stays until a number of five characters is entered.
void OrderHistoryController::openSearch() {
    searchMode_ = true;
    emit changed();
}

// Typing "1234" is only stored, and the fifth character starts the search. Emptying the text
// leaves search mode before reloading, because runLoad picks pages or number by searchMode_.
void OrderHistoryController::setSearchText(const QString& text) {
    if (text == searchText_) return;
    searchText_ = text;
    if (text.isEmpty()) {
        searchMode_ = false;
        reloading_ = true;
        clearLists();
        intiResource();
    } else if (searchMode_ && text.size() == 5) {
        reloading_ = true;
        clearLists();
        intiResource();
    }
    emit changed();
}

void OrderHistoryController::closeSearch() {
    // Clearing the text already leaves the mode and reloads the pages. With no text the list needs
    // no reload, so only the mode changes.
    if (!searchText_.isEmpty()) {
        setSearchText(QString());
    } else {
        searchMode_ = false;
        emit changed();
    }
}

// A refused call does not restart the 500 ms: calls at 0, 300 and 600 ms give true, false, true.
// The first passes because the timer has not been started.
bool OrderHistoryController::requestFilter() {
    if (filterGuard_.isValid() && filterGuard_.elapsed() < 500) return false;
    filterGuard_.start();
    return true;
}

void OrderHistoryController::filterSaved() {
    reloading_ = true;
    clearLists();
    intiResource();
    emit changed();
}

void OrderHistoryController::tap(int index) {
    if (index < 0 || index >= int(loaded_.size())) return;
    // On a small screen a repeated tap on the same order must open the detail again, so the
    // unchanged-selection test below applies to large screens only. The order is set before the
    // signal, ready for the screen that opens.
    if (!largeScreen_) {
        selectedIndex_ = index;
        detail_.setOrder(loaded_[std::size_t(index)]);
        emit changed();
        emit detailRequested();
        return;
    }
    if (index == selectedIndex_) return;
    select(index);
}

// Expects an index already checked by tap. The rows are rebuilt because the selected mark is part
// of them.
void OrderHistoryController::select(int index) {
    selectedIndex_ = index;
    detail_.setOrder(loaded_[std::size_t(index)]);
    detailLoading_ = true;
    detailDelay_.start();
    rebuild();
    emit changed();
}

QCoro::Task<void> OrderHistoryController::settle() {
    const Life life = this->life();
    // life is tested first, as running_ is a member and must not be read once the controller is
    // gone. The 2 ms wait hands control back to the event loop, which the requests need to finish.
    while (life && running_ > 0) {
        QTimer t;
        t.setSingleShot(true);
        t.start(2);
        co_await t;
    }
}

}  // namespace pos
