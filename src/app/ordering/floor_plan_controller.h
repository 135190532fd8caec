#pragma once

// The floor plan: areas, the tiles of the selected area, the 3-second status poll with the
// connection watch and the token check, and the road from a tap on a table to the order to
// edit (the table's open order, a choice among several, the kept local order or a new one).
// With currentOrder set it picks the table an order moves to. The floor's lists, orders and
// clock come from its FloorService; the session (current order, user, connection watch,
// preferences, the version check) from the Backend.

#include <optional>

#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include "app/common/app_shell.h"
#include "app/common/screen_controller.h"
#include "app/common/session.h"
#include "app/common/session_state.h"
#include "app/ordering/floor_service.h"
#include "app/ordering/table_tile_model.h"

namespace pos {

class FloorPlanController : public pos::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pos::Backend* backend MEMBER backend_ NOTIFY wiringChanged)
    Q_PROPERTY(pos::SessionState* session MEMBER session_ NOTIFY wiringChanged)
    Q_PROPERTY(pos::FloorService* service MEMBER service_ NOTIFY wiringChanged)
    Q_PROPERTY(pos::AppShell* shell MEMBER shell_ NOTIFY wiringChanged)
    Q_PROPERTY(QStringList areaNames READ areaNames NOTIFY areasChanged)
    Q_PROPERTY(int selectedArea READ selectedArea NOTIFY areasChanged)
    Q_PROPERTY(QAbstractItemModel* tiles READ tiles CONSTANT)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(bool fetching READ fetching NOTIFY stateChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY stateChanged)
    // False while no table list could be shown at all (loading view, then the error view).
    Q_PROPERTY(bool tableListShown READ tableListShown NOTIFY stateChanged)
    // An order is being moved: the area bar shows its current table.
    Q_PROPERTY(bool moving READ moving NOTIFY stateChanged)
    Q_PROPERTY(QString movingTableName READ movingTableName NOTIFY stateChanged)
    // The last status poll the server answered is older than two poll periods: the tiles may
    // be stale. tablesAsOf is the time of that poll ("HH:mm").
    Q_PROPERTY(bool serverUnreachable READ serverUnreachable NOTIFY bannerChanged)
    Q_PROPERTY(QString tablesAsOf READ tablesAsOf NOTIFY bannerChanged)

public:
    explicit FloorPlanController(QObject* parent = nullptr);
    ~FloorPlanController() override;

    static ShopTable quickBillTable();

    QStringList areaNames() const;
    int selectedArea() const { return selectedArea_; }
    QAbstractItemModel* tiles() { return &tiles_; }
    const std::vector<ShopTable>& shownTables() const { return shown_; }
    bool busy() const { return busy_; }
    bool fetching() const { return fetching_; }
    bool loaded() const { return loaded_; }
    bool tableListShown() const { return listShown_; }
    bool moving() const;
    QString movingTableName() const;
    bool serverUnreachable() const { return serverUnreachable_; }
    QString tablesAsOf() const;

    // The start sequence; starts the poll.
    void start() override;
    Q_INVOKABLE void selectArea(int index);
    Q_INVOKABLE void tapTable(int index);
    Q_INVOKABLE void longPressTable(int index);
    Q_INVOKABLE void tapQuickBill();
    Q_INVOKABLE void longPressQuickBill();
    Q_INVOKABLE void reload();
    // Back from the order page: the tiles are built again.
    Q_INVOKABLE void refreshTiles();
    // Answers to orderChoiceRequested: an index into its list, or a new order, or nothing.
    Q_INVOKABLE void chooseOrder(int index);
    Q_INVOKABLE void chooseNewOrder();
    Q_INVOKABLE void cancelChoice();
    // Answer to newBillConfirmRequested: true starts the new bill, false leaves the table.
    Q_INVOKABLE void confirmNewBill(bool start);
    // The screen is going away: the poll stops and the connection watch starts afresh.
    void stop() override;

    // The steps behind the taps, awaitable for tests.
    QCoro::Task<> openTable(ShopTable table);
    QCoro::Task<> runReload();
    QCoro::Task<> pollTick();
    void startNewOrder(const ShopTable& table);

    void setPollInterval(int ms) { poll_.setInterval(ms); }
    void setBusyMs(int ms) { busyMs_ = ms; }

signals:
    void wiringChanged();
    void areasChanged();
    void stateChanged();
    // Several open orders on the table: the screen shows the labels (highest id first) with
    // a "new_order" button under them.
    void orderChoiceRequested(const QStringList& labels);
    // The server cannot be reached, the floor plan last saw the table occupied and this device
    // holds no copy of its orders: a new bill could double one the server has.
    void newBillConfirmRequested(const QString& tableName);
    void bannerChanged();

private:
    // The server told that the tables of `areaId` changed (0: anything may have).
    void onTablesChanged(qint64 areaId);
    void setFlags(bool busy, bool fetching, bool loaded);
    void showArea();
    void rebuildTiles();
    void lockTaps();
    void openMenu();
    QString areaName() const;
    std::int64_t areaId() const;
    QCoro::Task<> openForOrder(ShopTable table);
    QCoro::Task<> moveOrder(ShopTable table);
    void updateBanner();

    bool wired() const { return backend_ && session_ && service_; }

    QPointer<Backend> backend_;
    QPointer<SessionState> session_;
    QPointer<FloorService> service_;
    QPointer<AppShell> shell_;
    TableTileModel tiles_;
    std::vector<Area> areas_;
    std::vector<ShopTable> shown_;
    std::vector<Order> choices_;
    ShopTable choiceTable_;
    std::optional<ShopTable> pendingNewBill_;
    std::int64_t lastServerPollMs_ = 0;
    // When the server last answered the status read itself (lastServerPollMs_ also moves while
    // a live push stream vouches for the tiles).
    std::int64_t lastStatusReadMs_ = 0;
    // The server told of a change of the shown area that no read has taken in yet.
    bool toldOfChange_ = false;
    bool serverUnreachable_ = false;
    int selectedArea_ = 0;
    bool busy_ = true;
    bool fetching_ = false;
    bool loaded_ = false;
    bool listShown_ = false;
    bool resourcesReady_ = false;
    bool polling_ = false;
    bool stopped_ = false;
    int busyMs_ = 2000;
    QTimer poll_;
};

}  // namespace pos
