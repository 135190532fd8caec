/*
 * Shows the kitchen record as order cards and writes taps back to it. The record is kept whole;
 * two lists hold positions in it, one for open and one for finished orders, and the cards are
 * rendered from whichever list is in view. The first load, the poll and pushed notices all end in
 * setKitchen(), which rebuilds both lists. A tap changes the record at once, holds polling back,
 * writes the whole record and lets polling go on after the answer. Code that resumes after a wait
 * checks `life` before it touches the controller again.
 */
#include "app/kitchen/kitchen_controller.h"

#include <algorithm>
#include <utility>

#include <QDateTime>
#include <QLoggingCategory>

#include "core/config.h"

Q_LOGGING_CATEGORY(lcKitchen, "qpos.kitchen")

namespace pos {

namespace {
// The wall clock of the app bar: 24-hour, as the cards' times are.
QString clockOf(std::int64_t ms) {
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("HH:mm"));
}

// When an order reached the kitchen: 24-hour hours and minutes.
QString timeOf(std::int64_t ms) {
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("HH:mm"));
}

// Decides both which lines a card lists and which dishes a notice names, so the two stay in step.
bool shownOnCard(std::int64_t productType) {
    return productType == 0 || productType == 2 || productType == 3;
}
}  // namespace

int KitchenCardModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(cards_.size());
}

QVariant KitchenCardModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(cards_.size())) return {};
    const KitchenCard& c = cards_[std::size_t(index.row())];
    switch (role) {
        case PositionRole:
            return c.position;
        case TableLineRole:
            return c.tableLine;
        case TimeLineRole:
            return c.timeLine;
        case ItemsRole:
            return c.items;
        case WaitedRole:
            return c.waited;
        case LateRole:
            return c.late;
        default:
            return {};
    }
}

QHash<int, QByteArray> KitchenCardModel::roleNames() const {
    return {{PositionRole, "position"}, {TableLineRole, "tableLine"}, {TimeLineRole, "timeLine"},
            {ItemsRole, "items"},       {WaitedRole, "waited"},       {LateRole, "late"}};
}

// A different number of cards resets the whole model. With the same number only the rows that
// differ are announced: of five cards with one changed, QML updates one and keeps the other four
// as they are.
void KitchenCardModel::setCards(std::vector<KitchenCard> cards) {
    if (cards.size() != cards_.size()) {
        beginResetModel();
        cards_ = std::move(cards);
        endResetModel();
        return;
    }
    for (std::size_t i = 0; i < cards.size(); ++i)
        if (!(cards[i] == cards_[i])) setCard(int(i), std::move(cards[i]));
}

void KitchenCardModel::setCard(int row, KitchenCard card) {
    // The row comes from QML and may be out of date by now, so one outside the list is ignored.
    if (row < 0 || row >= int(cards_.size())) return;
    cards_[std::size_t(row)] = std::move(card);
    emit dataChanged(index(row), index(row));
}

// The timers are only prepared here. The poll and the clock start after the first successful load,
// the undo timer with each finishing tap.
KitchenController::KitchenController(QObject* parent) : ScreenController(parent) {
    poll_.setInterval(3000);
    clock_.setInterval(1000);
    connect(&poll_, &QTimer::timeout, this, [this] { run(pollTick(), "the kitchen poll"); });
    connect(&clock_, &QTimer::timeout, this, &KitchenController::clockTick);
    undoTimer_.setSingleShot(true);
    undoTimer_.setInterval(kUndoMs);
    connect(&undoTimer_, &QTimer::timeout, this, &KitchenController::undoExpired);
    clockText_ = clockOf(QDateTime::currentMSecsSinceEpoch());
}

// In a destructor the call resolves to this class's own stop(), not to an override further down.
KitchenController::~KitchenController() {
    stop();
}

// On a large screen 1920 gives 384, 900 gives 180 and is raised to 200, and 2400 gives 480 and is
// cut to 400. On a small one 360 gives 320.
double KitchenController::cardWidthFor(double screenWidth, bool largeScreen) {
    return largeScreen ? std::clamp(screenWidth / 5, 200.0, 400.0) : screenWidth - 40;
}

bool KitchenController::canTap() const {
    // Without a session or a signed-in user nobody may tap.
    const auto user = session_ ? session_->currentUser() : std::nullopt;
    return user && (user->level == kKds || user->level <= kManager);
}

bool KitchenController::canGoBack() const {
    const auto user = session_ ? session_->currentUser() : std::nullopt;
    return user && user->level < kKds;
}

void KitchenController::start() {
    // A call without a service leaves started_ false, so start() can still be called once the
    // service is set.
    if (started_ || !service_) return;
    started_ = true;
    clockText_ = clockOf(service_->nowMs());
    emit clockChanged();
    run(initResource(), "loading the kitchen");
}

QCoro::Task<> KitchenController::initResource() {
    const Life life = this->life();
    try {
        // A unique connection keeps a repeated load from handling each notice twice.
        connect(service_, &KitchenService::kitchenChanged, this, &KitchenController::onKitchenChanged,
                Qt::UniqueConnection);
        lastReadMs_ = service_->nowMs();
        Kitchen k = co_await service_->fetchKitchen();
        if (!life) co_return;
        setKitchen(std::move(k));
        poll_.start();
        clock_.start();
    } catch (const std::exception& e) {
        qCDebug(lcKitchen) << "from kitchen init" << e.what();
    }
}

void KitchenController::onKitchenChanged() {
    // The poll timer runs only after the first load, so a notice that comes earlier starts no
    // second read beside it.
    if (!running_ || !poll_.isActive()) return;
    toldOfChange_ = true;
    run(pollTick(), "the kitchen read on a notice");
}

QCoro::Task<> KitchenController::pollTick() {
    if (!running_) {
        qCDebug(lcKitchen) << "#KT is Stop";
        poll_.stop();
        co_return;
    }
    // This return comes before toldOfChange_ is cleared, so a notice that arrives during a write
    // is kept for the first tick after it.
    if (!refreshEnabled_ || !service_) co_return;
    // While the server pushes its changes the record is read when it changed, and as a safety
    // net every few minutes.
    const bool told = std::exchange(toldOfChange_, false);
    // Without a live push each tick reads. With one, a tick reads only after a notice or when
    // kSafetyReadMs has passed since the last read began.
    if (!told && service_->pushLive() && service_->nowMs() - lastReadMs_ < kSafetyReadMs) co_return;
    lastReadMs_ = service_->nowMs();
    const Life life = this->life();
    // If a tap comes while the read is under way, writes_ goes from, say, 4 to 5, and the older
    // answer is dropped below instead of wiping out the tap.
    const int writes = writes_;
    try {
        Kitchen k = co_await service_->fetchKitchen();
        if (!life || !running_ || !refreshEnabled_ || writes != writes_) co_return;
        setKitchen(std::move(k));
    } catch (const std::exception& e) {
        // A failed read leaves the record and the cards as they were.
        qCDebug(lcKitchen) << e.what();
    }
}

void KitchenController::clockTick() {
    if (!running_) {
        clock_.stop();
        return;
    }
    const std::int64_t now = service_ ? service_->nowMs() : QDateTime::currentMSecsSinceEpoch();
    clockText_ = clockOf(now);
    emit clockChanged();
    // The minutes on the cards move on with the clock.
    if (now / 60000 != lastMinute_) {
        // lastMinute_ starts at -1, so the first tick also redraws; after that the cards are
        // rendered once a minute, not each second.
        lastMinute_ = now / 60000;
        showCards();
    }
}

void KitchenController::setKitchen(Kitchen kitchen) {
    kitchen_ = std::move(kitchen);
    // The lists hold positions in kitchen_.orders, so they must be rebuilt whenever the record is
    // replaced.
    kitchenFilter();
}

void KitchenController::kitchenFilter() {
    activeOrders_.clear();
    finishedOrders_.clear();
    // Statuses 0, 1, 0 give the active positions 0 and 2 and the finished position 1. An order
    // with another status is in neither list and gets no card.
    for (std::size_t i = 0; i < kitchen_.orders.size(); ++i) {
        if (kitchen_.orders[i].status == 0)
            activeOrders_.push_back(i);
        else if (kitchen_.orders[i].status == 1)
            finishedOrders_.push_back(i);
    }
    showCards();
}

void KitchenController::showCards() {
    cards_.setCards(renderKitchenOrders(showFinished_ ? finishedOrders_ : activeOrders_));
}

std::vector<KitchenCard> KitchenController::renderKitchenOrders(
    const std::vector<std::size_t>& positions) const {
    // Orders without a card are left out, so a card's row can differ from its order's position;
    // that is why taps pass the position.
    std::vector<KitchenCard> cards;
    for (std::size_t p : positions)
        if (auto card = renderKitchenOrder(p)) cards.push_back(std::move(*card));
    return cards;
}

std::optional<KitchenCard> KitchenController::renderKitchenOrder(std::size_t position) const {
    const KitchenOrder& order = kitchen_.orders[position];
    // Orders made only of products (type 1) are nothing for the kitchen; neither are empty ones.
    if (getKitchenItemsIndexByType(order.items, {1}).size() == order.items.size()) return std::nullopt;

    KitchenCard card;
    card.position = int(position);
    const QString tableName = QString::fromStdString(order.table.name);
    card.tableLine = order.table.id == 1
                         ? QStringLiteral(" ") + tableName
                         : QString::fromStdString(order.areaName) + QStringLiteral(" - ") + tableName;
    const QString comment = QString::fromStdString(order.table.comment);
    // The dash appears from two characters on, counted as whole code points: "12:30 - no salt",
    // but a one-character comment follows two spaces without a dash.
    card.timeLine = timeOf(order.createTS) + QLatin1Char(' ') +
                    (comment.toUcs4().size() >= 2 ? QStringLiteral("-") : QString()) + QLatin1Char(' ') +
                    comment;
    if (service_ && order.createTS > 0) {
        // An order stamped ahead of this clock counts as 0 minutes. Whole minutes are compared:
        // 899,999 ms is 14 and not late, 900,000 ms is 15 and late. Finished orders are never
        // late.
        card.waited = int(std::max<std::int64_t>(0, (service_->nowMs() - order.createTS) / 60000));
        card.late = order.status == 0 && card.waited >= kLateMinutes;
    }
    for (std::size_t i = 0; i < order.items.size(); ++i) {
        const KitchenItem& item = order.items[i];
        // Hidden lines are skipped but still counted, so "index" stays the line's place in
        // order.items, which tapOrderItem() expects back.
        if (!shownOnCard(item.productType)) continue;
        const QString note = QString::fromStdString(item.note).trimmed();
        QStringList options;
        for (const auto& o : item.options) options << QStringLiteral("+ ") + QString::fromStdString(o);
        // The note stands behind its own marker, below the options: never read as a dish.
        card.items.append(QVariantMap{
            {QStringLiteral("index"), int(i)},
            {QStringLiteral("text"),
             QStringLiteral("x%1 %2").arg(item.qty).arg(QString::fromStdString(item.name))},
            {QStringLiteral("options"), options},
            {QStringLiteral("note"), note.isEmpty() ? QString() : QStringLiteral("» ") + note},
            {QStringLiteral("done"), item.status != 0},
        });
    }
    return card;
}

void KitchenController::toggleView() {
    showFinished_ = !showFinished_;
    showCards();
    emit viewChanged();
}

void KitchenController::setRefreshEnabled(bool on) {
    refreshEnabled_ = on;
    emit viewChanged();
}

void KitchenController::moveTo(std::vector<std::size_t>& from, std::vector<std::size_t>& to,
                               std::size_t position) {
    // Erasing from both lists first keeps a position from being listed twice. It is added at the
    // end, so finishing order 1 with 0 and 2 finished gives 0, 2, 1 until kitchenFilter() restores
    // the record's order.
    std::erase(from, position);
    std::erase(to, position);
    to.push_back(position);
}

void KitchenController::tapOrder(int position) {
    if (!canTap()) return;
    run(runTapOrder(position), "finishing the order");
}

void KitchenController::tapOrderItem(int cardNumber, int position, int itemIndex) {
    if (!canTap()) return;
    run(runTapOrderItem(cardNumber, position, itemIndex), "finishing the line");
}

QCoro::Task<> KitchenController::runTapOrder(int position) {
    if (!canTap() || position < 0 || position >= int(kitchen_.orders.size())) co_return;
    // The new count voids reads already under way, and switching refresh off keeps ticks from
    // starting new ones during the write.
    ++writes_;
    setRefreshEnabled(false);
    const auto p = std::size_t(position);
    KitchenOrder& order = kitchen_.orders[p];
    // Copied before any change, since undo needs the old state of the order and its lines.
    const KitchenOrder before = order;
    const std::int64_t now = service_->nowMs();
    if (order.status == 0) offerUndo(before, QString::fromStdString(order.table.name));
    // Reopening changes only the order's own status; its lines stay done.
    if (order.status == 1) {
        moveTo(finishedOrders_, activeOrders_, p);
        order.setStatus(0, now);
        showCards();
    } else if (order.status == 0) {
        // Finishing the order marks all its lines, including those that no card shows.
        for (KitchenItem& item : order.items) item.setStatus(1, now);
        order.setStatus(1, now);
        moveTo(activeOrders_, finishedOrders_, p);
        showCards();
    }

    const Life life = this->life();
    const bool accepted = co_await service_->upsertKitchen(kitchen_);
    if (!life) co_return;
    if (accepted) sendNotification(p);
    // Polling goes on whether or not the write was accepted.
    setRefreshEnabled(true);
}

QCoro::Task<> KitchenController::runTapOrderItem(int cardNumber, int position, int itemIndex) {
    if (!canTap() || position < 0 || position >= int(kitchen_.orders.size())) co_return;
    const auto p = std::size_t(position);
    KitchenOrder& order = kitchen_.orders[p];
    if (itemIndex < 0 || itemIndex >= int(order.items.size())) co_return;
    ++writes_;
    setRefreshEnabled(false);
    const std::int64_t now = service_->nowMs();
    const KitchenOrder before = order;
    KitchenItem& item = order.items[std::size_t(itemIndex)];
    // Only the lowest bit counts and the others are dropped: 0 and 2 become 1, 1 and 3 become 0.
    item.setStatus((item.status & 1) ^ 1, now);
    if (item.status == 1) offerUndo(before, QString::fromStdString(item.name));
    // A line tapped in the finished view reopens its order, whose card then leaves that view. In
    // the active view only the tapped card is redrawn, and finishing the last line does not finish
    // the order.
    if (showFinished_) {
        moveTo(finishedOrders_, activeOrders_, p);
        order.setStatus(0, now);
        showCards();
    } else if (auto card = renderKitchenOrder(p)) {
        cards_.setCard(cardNumber, std::move(*card));
    }

    const Life life = this->life();
    const bool accepted = co_await service_->upsertKitchen(kitchen_);
    if (!life) co_return;
    if (accepted) sendNotification(p, itemIndex);
    setRefreshEnabled(true);
}

void KitchenController::sendNotification(std::size_t position, int itemIndex) {
    // The record may have been replaced during the write, so the position is checked again.
    if (!service_ || position >= kitchen_.orders.size()) return;
    const KitchenOrder& order = kitchen_.orders[position];
    // Waiters find an order by its number and its table, not by where its card stood, and
    // learn which dishes to carry.
    ReadyNotice notice{order.id, order.table.name, {}};
    const auto dish = [](const KitchenItem& item) { return item.name + " x" + std::to_string(item.qty); };
    // Only a finish is news, and only once: a restore and a second finish of the same order
    // (or line) would send waiters to pick up food twice.
    if (itemIndex >= int(order.items.size()) || announced_.count({order.id, itemIndex})) return;
    if (itemIndex < 0) {
        // A reopened order has status 0 here and is not announced.
        if (order.status != 1) return;
        for (const KitchenItem& item : order.items)
            if (shownOnCard(item.productType))
                notice.dishes += (notice.dishes.empty() ? "" : ", ") + dish(item);
    } else {
        const KitchenItem& item = order.items[std::size_t(itemIndex)];
        if ((item.status & 1) == 0) return;
        notice.dishes = dish(item);
    }
    // The whole notice is kept, because a recall is built from it. An order and each of its lines
    // have separate keys, so both a line and later its order can be announced.
    announced_.emplace(std::pair{order.id, itemIndex}, notice);
    const PosNotification n = notice.toNotification(service_->nowMs());
    service_->postNotification(QString::fromStdString(n.title), QString::fromStdString(n.message));
}

QString KitchenController::undoText() const {
    return undo_ ? undo_->what : QString();
}

void KitchenController::offerUndo(const KitchenOrder& before, QString what) {
    // There is one undo at a time: a new finish replaces the earlier offer and restarts the full
    // time.
    undo_ = Undo{before.id, before, std::move(what)};
    undoTimer_.start();
    emit undoChanged();
}

void KitchenController::undoExpired() {
    if (!undo_) return;
    undo_.reset();
    undoTimer_.stop();
    emit undoChanged();
}

void KitchenController::undo() {
    if (!undo_ || !canTap()) return;
    run(runUndo(), "undoing the last tap");
}

QCoro::Task<> KitchenController::runUndo() {
    if (!undo_ || !service_) co_return;
    // Copied first, because undoExpired() clears undo_ while taking the bar down.
    const Undo u = *undo_;
    undoExpired();
    // Found by id: a poll since the tap may have moved the order in the record.
    auto it = std::find_if(kitchen_.orders.begin(), kitchen_.orders.end(),
                           [&](const KitchenOrder& o) { return o.id == u.orderId; });
    if (it == kitchen_.orders.end()) co_return;
    ++writes_;
    setRefreshEnabled(false);
    const std::int64_t now = service_->nowMs();
    // The old statuses need a fresh stamp on the order and on every line; with their old stamps
    // the server would keep the finish.
    KitchenOrder restored = u.before;
    // The server takes each line's and the order's state from the newer stamp.
    restored.updateTS = now;
    for (auto& item : restored.items) item.updateTS = now;
    *it = std::move(restored);
    recallUndone(*it);
    // The restored order may belong in the other list now, so both are built again.
    kitchenFilter();

    const Life life = this->life();
    co_await service_->upsertKitchen(kitchen_);
    if (!life) co_return;
    setRefreshEnabled(true);
}

void KitchenController::recallUndone(const KitchenOrder& restored) {
    // A finish taken back was no finish: the waiters are told so, and a real one later is news
    // again. Lines finished before the undone tap stay announced.
    for (auto a = announced_.begin(); a != announced_.end();) {
        const auto [orderId, itemIndex] = a->first;
        const bool undone = orderId == restored.id &&
                            (itemIndex < 0 ? restored.status != 1
                                           : itemIndex >= int(restored.items.size()) ||
                                                 (restored.items[std::size_t(itemIndex)].status & 1) == 0);
        if (!undone) {
            ++a;
            continue;
        }
        const PosNotification n = a->second.toRecall(service_->nowMs());
        service_->postNotification(QString::fromStdString(n.title), QString::fromStdString(n.message));
        // Erasing gives the next entry, so the loop moves on here without its own increment.
        a = announced_.erase(a);
    }
}

void KitchenController::clearKitchen() {
    const auto shop = session_ ? session_->currentShop() : std::nullopt;
    setKitchen(Kitchen::init(shop ? std::optional<std::int64_t>(shop->id) : std::nullopt));
}

void KitchenController::stop() {
    ScreenController::stop();
    // A read still under way sees this when its answer arrives and drops it, so the emptied cards
    // are not filled again.
    running_ = false;
    poll_.stop();
    clock_.stop();
    cards_.setCards({});
    activeOrders_.clear();
    finishedOrders_.clear();
}

}  // namespace pos
