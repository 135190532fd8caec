/*
 * Runs the floor plan screen: shows the selected area's tables as tiles, opens, starts or moves an
 * order when a tile is tapped, and keeps the tiles current. start() loads the areas and starts a
 * timer; its ticks, and notices about the selected area, go through pollTick(), which replaces
 * shown_ and rebuilds the tiles. Tile indexes are positions in shown_, so both lists must change
 * together. Work that waits for the server runs in coroutines, which check a life token after a
 * wait before touching members again.
 */
#include "app/ordering/floor_plan_controller.h"

#include <algorithm>
#include <utility>

#include <QDateTime>
#include <QLoggingCategory>

#include "app/common/connection_watch.h"
#include "core/config.h"

Q_LOGGING_CATEGORY(lcFloor, "qpos.floorplan")

namespace pos {

namespace {
const QString kSelArea = QStringLiteral("selArea");

}  // namespace

FloorPlanController::FloorPlanController(QObject* parent) : ScreenController(parent) {
    poll_.setInterval(3000);
    connect(&poll_, &QTimer::timeout, this, [this] { run(pollTick(), "the floor plan poll"); });
}

FloorPlanController::~FloorPlanController() {
    stop();
}

// A table made in code with the fixed id 1 and status 0. The status lets moveOrder() accept it as
// a target, and openForOrder() compares the id so that the quick bill never raises the in-use
// question.
ShopTable FloorPlanController::quickBillTable() {
    ShopTable t;
    t.id = 1;
    t.name = "Quick Bill";
    t.status = 0;
    t.comment = " ";
    t.w = 120;
    t.h = 120;
    return t;
}

QStringList FloorPlanController::areaNames() const {
    QStringList names;
    for (const Area& a : areas_) names << QString::fromStdString(a.name);
    return names;
}

bool FloorPlanController::moving() const {
    // Only an open bill moves: a closed one left in the session (the back office's tax
    // invoice form reads a closed bill through it) must never land on the tapped table.
    if (!session_) return false;
    const auto order = session_->currentOrder();
    return order && order->status == "active";
}

QString FloorPlanController::movingTableName() const {
    if (!session_) return {};
    const auto order = session_->currentOrder();
    return order ? QString::fromStdString(order->table.name) : QString();
}

QString FloorPlanController::tablesAsOf() const {
    return QDateTime::fromMSecsSinceEpoch(lastServerPollMs_).toString(QStringLiteral("HH:mm"));
}

void FloorPlanController::updateBanner() {
    if (!service_) return;
    // Two periods: one missed answer is a hiccup, two mean the tiles can no longer be trusted.
    const bool stale = service_->nowMs() - lastServerPollMs_ > 2 * std::int64_t(poll_.interval());
    // With the 3000 ms interval an age of 6000 ms still counts as current and 6001 ms as stale.
    // The signal goes out only when the state flips, not on each tick.
    if (stale == serverUnreachable_) return;
    serverUnreachable_ = stale;
    if (stale) qCWarning(lcFloor) << "tables not refreshed since" << tablesAsOf();
    emit bannerChanged();
}

QString FloorPlanController::areaName() const {
    return selectedArea_ < int(areas_.size())
               ? QString::fromStdString(areas_[std::size_t(selectedArea_)].name)
               : QString();
}

std::int64_t FloorPlanController::areaId() const {
    return selectedArea_ < int(areas_.size()) ? areas_[std::size_t(selectedArea_)].id : 0;
}

// Callers pass the current member for a flag they leave alone, as in setFlags(busy_, false, true).
// One signal covers the three flags, and none goes out when nothing changes.
void FloorPlanController::setFlags(bool busy, bool fetching, bool loaded) {
    if (busy == busy_ && fetching == fetching_ && loaded == loaded_) return;
    busy_ = busy;
    fetching_ = fetching;
    loaded_ = loaded;
    emit stateChanged();
}

void FloorPlanController::start() {
    // A successful load sets resourcesReady_, which ends later calls here. After a failed load it
    // stays false, so start() can be called again, and the unique connection below keeps the
    // notice from being connected twice.
    if (!wired() || !shell_ || resourcesReady_) return;
    // The tables were loaded with the sign-in just before.
    lastServerPollMs_ = lastStatusReadMs_ = service_->nowMs();
    connect(service_, &FloorService::tablesChanged, this, &FloorPlanController::onTablesChanged,
            Qt::UniqueConnection);
    try {
        areas_ = service_->areas();
        bool ok = false;
        const int stored = backend_->preference(kSelArea).toInt(&ok);
        // Bounds a stored index that no longer fits: with three areas "7" gives 2, and text that
        // is no number gives 0. The empty list is handled first because std::clamp needs an upper
        // bound not below the lower one.
        selectedArea_ = areas_.empty() ? 0 : std::clamp(ok ? stored : 0, 0, int(areas_.size()) - 1);
        emit areasChanged();
        showArea();
        resourcesReady_ = true;
    } catch (const std::exception& e) {
        qCDebug(lcFloor) << "from table init" << e.what();
        shown_.clear();
        rebuildTiles();
    }
    setFlags(false, false, true);
    poll_.start();
}

void FloorPlanController::showArea() {
    shown_.clear();
    // Stays false when the service has no list for the area, which tells that case from an area
    // whose list is empty.
    listShown_ = false;
    if (!areas_.empty()) {
        if (auto tables = service_->tablesOf(areaId())) {
            shown_ = std::move(*tables);
            listShown_ = true;
        }
    }
    sortTables(shown_);
    rebuildTiles();
}

// Makes one tile per entry of shown_ in the same order, because taps look up shown_ by the tile's
// index. Call it after shown_ is replaced or sorted.
void FloorPlanController::rebuildTiles() {
    std::vector<TableTile> tiles;
    tiles.reserve(shown_.size());
    for (const ShopTable& t : shown_)
        tiles.push_back(makeTile(t, service_ && service_->hasUnsavedOrder(t.id)));
    tiles_.setTiles(std::move(tiles));
    emit stateChanged();
}

void FloorPlanController::refreshTiles() {
    if (wired()) rebuildTiles();
}

void FloorPlanController::selectArea(int index) {
    // Refused while fetching_ is up, so the user cannot switch areas during a reload or while a
    // table is being opened.
    if (!wired() || fetching_ || index == selectedArea_ || index < 0 || index >= int(areas_.size())) return;
    setFlags(busy_, true, loaded_);
    selectedArea_ = index;
    backend_->setPreference(kSelArea, QString::number(index));
    emit areasChanged();
    showArea();
    setFlags(busy_, false, true);
}

// Two locks with different ends: busy_ refuses taps and long presses until the timer lowers it
// after busyMs_, whatever the server does, while fetching_ refuses an area change and is lowered
// by the opening coroutine.
void FloorPlanController::lockTaps() {
    setFlags(true, true, loaded_);
    // Not called once the controller is gone (the timer's context).
    QTimer::singleShot(busyMs_, this, [this] { setFlags(false, fetching_, loaded_); });
}

void FloorPlanController::tapTable(int index) {
    if (busy_ || !wired() || index < 0 || index >= int(shown_.size())) return;
    lockTaps();
    run(openTable(shown_[std::size_t(index)]), "opening the table");
}

void FloorPlanController::longPressTable(int index) {
    if (busy_ || !wired() || index < 0 || index >= int(shown_.size())) return;
    startNewOrder(shown_[std::size_t(index)]);
}

void FloorPlanController::tapQuickBill() {
    if (busy_ || !wired()) return;
    lockTaps();
    run(openTable(quickBillTable()), "opening the quick bill");
}

void FloorPlanController::longPressQuickBill() {
    if (busy_ || !wired()) return;
    startNewOrder(quickBillTable());
}

void FloorPlanController::openMenu() {
    const auto order = session_->currentOrder();
    const QString comment = order ? QString::fromStdString(order->table.comment) : QString();
    shell_->push(Screens::OrderMenu, {{QStringLiteral("tableComment"), comment}});
    emit stateChanged();
}

void FloorPlanController::startNewOrder(const ShopTable& table) {
    if (!wired() || !shell_) return;
    ShopTable copy = table;
    copy.status = 1;
    session_->setCurrentOrder(Order::init(service_->nextLocalOrderId(), copy, areaName().toStdString()));
    openMenu();
}

// Takes the table by value: a poll can replace shown_ while the coroutine waits, and a reference
// into it would dangle.
QCoro::Task<> FloorPlanController::openTable(ShopTable table) {
    if (!wired() || !shell_) co_return;
    // A bill that is no longer active is let go first, so the tap opens the table instead of
    // treating that bill as one to move.
    if (const auto current = session_->currentOrder(); current && current->status != "active")
        session_->setCurrentOrder(std::nullopt);
    if (moving())
        co_await moveOrder(std::move(table));
    else
        co_await openForOrder(std::move(table));
}

// Relies on openTable() having checked moving(): the order is read without testing that there is
// one.
QCoro::Task<> FloorPlanController::moveOrder(ShopTable table) {
    // Copied before the wait, since after it the controller may be gone and its members
    // unreadable; life tells whether it still exists.
    const Life life = this->life();
    FloorService* service = service_;
    AppShell* shell = shell_;
    const auto order = session_->currentOrder();
    if (order->table.id == table.id) {
        openMenu();
    } else if (table.status != 0) {
        shell->showScaffoldMessage(AppShell::red(), shell->tr(QStringLiteral("tableisnotempty")));
    } else {
        // Stays false both when the service answers no and when it throws, so either case shows
        // the same message.
        bool moved = false;
        try {
            moved = co_await service->selectTable(table, areaName());
        } catch (const std::exception& e) {
            qCDebug(lcFloor) << e.what();
        }
        if (!life) co_return;
        if (moved)
            openMenu();
        else
            shell->showScaffoldMessage(
                AppShell::red(), shell->tr(QStringLiteral("some_error_might_occured_please_try_again")));
    }
    setFlags(busy_, false, true);
}

// Looks for an order in a fixed sequence: a single order from the server opens, several ask the
// user to choose, none falls back to the unsaved copies on this device, and after that a new bill
// starts. When the server cannot be reached, the stored copies take the place of its answer, and a
// table shown as in use needs a confirmation first.
QCoro::Task<> FloorPlanController::openForOrder(ShopTable table) {
    const Life life = this->life();
    Backend* backend = backend_;
    SessionState* session = session_;
    FloorService* service = service_;
    const auto user = session->currentUser();
    if (user && user->level == kStaff) backend->setConnectionWasOnline(true);

    std::vector<Order> server;
    bool reached = true;
    try {
        server = co_await service->fetchTableOrders(table.id);
    } catch (const ServerUnreachableError&) {
        // Only an unreachable server leads to the local copies; any other error ends the opening
        // and leaves the current order as it was.
        reached = false;
    } catch (const std::exception& e) {
        qCDebug(lcFloor) << e.what();
        if (life) setFlags(busy_, false, loaded_);
        co_return;
    }
    if (!life) co_return;
    // Without the server the table's orders are the copies this device kept; an empty answer
    // would otherwise open an occupied table as a new bill.
    if (!reached) server = service->storedTableOrders(table.id);

    std::vector<Order> kept;
    try {
        for (Order& local : service->unsavedOrders(table.id)) {
            // Whether a kept copy was closed elsewhere can only be asked of the server.
            if (local.id < 1 || !reached) {
                // An id below 1 belongs to an order the server does not know yet, so there is
                // nothing to fetch.
                kept.push_back(std::move(local));
                continue;
            }
            try {
                const Order remote = co_await service->fetchOrder(local.id);
                if (!life) co_return;
                if (remote.status == "close")
                    service->deleteUnsavedOrder(table.id, local.id);
                else
                    kept.push_back(std::move(local));
            } catch (const std::exception& e) {
                qCDebug(lcFloor) << e.what();
            }
        }
    } catch (const std::exception& e) {
        qCDebug(lcFloor) << "#1999" << e.what();
    }
    if (!life) co_return;

    if (!reached && (!server.empty() || !kept.empty()) && shell_)
        shell_->showScaffoldMessage(AppShell::orange(),
                                    shell_->tr(QStringLiteral("server_cannot_be_reached")), 2000);
    if (server.size() == 1) {
        session->setCurrentOrder(std::move(server.front()));
        openMenu();
    } else if (server.size() > 1) {
        // Highest id first. choices_ keeps this order, so the index the user picks matches the
        // label at the same position.
        std::sort(server.begin(), server.end(), [](const Order& a, const Order& b) { return a.id > b.id; });
        QStringList labels;
        for (const Order& o : server)
            labels << QStringLiteral("%1\t:\t%2 %3 ")
                          .arg(o.id)
                          .arg(QString::fromStdString(table.comment), QString::fromStdString(o.notebill));
        choices_ = std::move(server);
        choiceTable_ = table;
        setFlags(busy_, false, loaded_);
        emit orderChoiceRequested(labels);
        co_return;
    } else if (!kept.empty()) {
        Order order = std::move(kept.front());
        CartItemToJson::setAllStatus(order.items);
        CartItemToJson::setAllCache(order.items);
        session->setCurrentOrder(std::move(order));
        openMenu();
    } else if (!reached && table.id != quickBillTable().id && makeTile(table, false).inUse) {
        // Reached only when the server is silent, this device has no copy and the tile says in
        // use: the table may hold orders that cannot be seen from here. The table waits in
        // pendingNewBill_ until confirmNewBill() brings the answer.
        pendingNewBill_ = table;
        setFlags(busy_, false, true);
        emit newBillConfirmRequested(QString::fromStdString(table.name));
        co_return;
    } else {
        startNewOrder(table);
    }
    setFlags(busy_, false, true);
}

void FloorPlanController::confirmNewBill(bool start) {
    if (!pendingNewBill_) return;
    const ShopTable table = *pendingNewBill_;
    // Cleared on a refusal too, and before the new bill starts, so a second answer finds nothing
    // to act on.
    pendingNewBill_.reset();
    if (start) startNewOrder(table);
}

void FloorPlanController::chooseOrder(int index) {
    if (!session_ || index < 0 || index >= int(choices_.size())) return;
    session_->setCurrentOrder(choices_[std::size_t(index)]);
    choices_.clear();
    setFlags(busy_, false, true);
    openMenu();
}

void FloorPlanController::chooseNewOrder() {
    choices_.clear();
    setFlags(busy_, false, true);
    startNewOrder(choiceTable_);
}

void FloorPlanController::cancelChoice() {
    choices_.clear();
    setFlags(busy_, false, true);
}

void FloorPlanController::reload() {
    if (!wired() || !shell_) return;
    run(runReload(), "reloading the tables");
}

QCoro::Task<> FloorPlanController::runReload() {
    const Life life = this->life();
    Backend* backend = backend_;
    FloorService* service = service_;
    AppShell* shell = shell_;
    qCDebug(lcFloor) << "isfetching";
    // Raises fetching_, which makes selectArea() refuse a change while the tables are read.
    setFlags(busy_, true, loaded_);
    try {
        if (co_await backend->checkNewVersion()) {
            if (!life) co_return;
            shell->routePushAndRemoveUntil(Screens::Update);
            qCDebug(lcFloor) << "Go to update screen";
            co_return;
        }
    } catch (const std::exception& e) {
        qCDebug(lcFloor) << "storeVersion: Error" << e.what();
        if (life) shell->routePushAndRemoveUntil(Screens::Login);
        co_return;
    }
    if (!life) co_return;
    if (areas_.empty()) areas_ = service->areas();
    if (areas_.empty()) {
        setFlags(busy_, false, true);
        co_return;
    }
    try {
        const std::int64_t id = areaId();
        std::vector<ShopTable> tables = co_await service->fetchTables(id);
        if (!life) co_return;
        // The service gets the list before it is moved into shown_, which leaves the local one
        // empty.
        service->setTables(id, tables);
        shown_ = std::move(tables);
        listShown_ = true;
        sortTables(shown_);
        rebuildTiles();
        emit areasChanged();
        setFlags(busy_, false, loaded_);
    } catch (const std::exception& e) {
        qCDebug(lcFloor) << e.what();
        if (life) setFlags(busy_, false, true);
    }
}

// One tick, from the timer or a notice. It leaves early when offline, when the token was rejected,
// without areas, while push keeps the tiles current or while another read runs; otherwise it reads
// the status of the area's tables. lastServerPollMs_ drives the banner, lastStatusReadMs_ the
// safety read.
QCoro::Task<> FloorPlanController::pollTick() {
    if (stopped_ || !wired() || !shell_) co_return;
    const Life life = this->life();
    Backend* backend = backend_;
    SessionState* session = session_;
    FloorService* service = service_;
    AppShell* shell = shell_;
    const auto watch = [&] {
        watchConnection(*backend, *shell, QStringLiteral("cannot_connect_to_internet"),
                        QStringLiteral("please_check_your_internet_connection"));
    };

    // lastServerPollMs_ is left alone on this path, so its age grows while offline and the banner
    // appears.
    if (!session->online()) {
        qCDebug(lcFloor) << "#CHT is Stop";
        watch();
        updateBanner();
        co_return;
    }
    if (session->tokenRejected()) {
        if (session->currentUser()) backend->dropSession();
        // Stopped before the route changes, so no later tick drops the session or opens the login
        // again.
        stop();
        shell->routePushAndRemoveUntil(Screens::Login);
        co_return;
    }
    watch();
    if (!resourcesReady_ || areas_.empty()) {
        // Nothing to poll, so nothing can be stale.
        lastServerPollMs_ = service->nowMs();
        updateBanner();
        co_return;
    }
    // While the server pushes its changes the tiles are current without asking: they are read
    // when it tells of a change of this area, and as a safety net now and then.
    const bool told = std::exchange(toldOfChange_, false);
    if (!told && service->pushLive() && service->nowMs() - lastStatusReadMs_ < kSafetyReadMs) {
        // Only the banner's clock moves here; advancing lastStatusReadMs_ as well would keep
        // postponing the safety read.
        lastServerPollMs_ = service->nowMs();
        updateBanner();
        co_return;
    }
    if (polling_) {
        // Told while a read is on its way: read once more after it, it may predate the change.
        toldOfChange_ = toldOfChange_ || told;
        updateBanner();
        co_return;
    }
    // Prevents two reads at once, as the timer goes on while an answer is awaited. It is lowered
    // after success and failure alike; the early return needs no reset because the controller is
    // gone.
    polling_ = true;
    try {
        const std::int64_t id = areaId();
        std::vector<ShopTable> updated = co_await service->fetchTableStatus(shown_, id);
        if (!life) co_return;
        // An answer advances both clocks even when the area has changed meanwhile, since it shows
        // that the server is there. A failed read advances neither.
        lastServerPollMs_ = lastStatusReadMs_ = service->nowMs();
        // An area change while the answer was on its way makes it stale.
        if (id == areaId() && !stopped_) {
            shown_ = std::move(updated);
            sortTables(shown_);
            rebuildTiles();
        }
    } catch (const std::exception& e) {
        qCDebug(lcFloor) << e.what();
    }
    if (!life) co_return;
    polling_ = false;
    updateBanner();
    // The new tick takes the flag with std::exchange, so without another notice no further read
    // follows.
    if (toldOfChange_ && !stopped_) run(pollTick(), "the floor plan's read after a notice");
}

void FloorPlanController::onTablesChanged(qint64 areaId) {
    // Area 0 matches whichever area is selected. With area 4 selected, notices for 0 and 4 lead to
    // a read and one for 7 is ignored.
    if (stopped_ || !resourcesReady_ || (areaId != 0 && areaId != this->areaId())) return;
    // Set before the tick so that it skips the push shortcut. If the tick leaves early for being
    // offline, the flag stays up and a later tick that gets that far does the read.
    toldOfChange_ = true;
    run(pollTick(), "the floor plan's read on a notice");
}

void FloorPlanController::stop() {
    if (stopped_) return;
    stopped_ = true;
    ScreenController::stop();
    poll_.stop();
    // Written directly rather than through setFlags(), so no stateChanged goes out when the
    // destructor is the caller.
    busy_ = false;
    if (backend_) backend_->resetConnectionWatch();
}

}  // namespace pos
