/*
 * Drives a FloorPlanController against a fake session backend, a fake floor service and a real
 * AppShell whose spies record routes, pushes, alerts and messages. A test first sets what the
 * fakes will answer, then calls start(), then taps, polls or reloads. The outcome is read from
 * three places: the order left in backend.order, the tiles, and what the spies recorded. An open
 * order already in the session changes what a tap means, from opening a table to moving that
 * order, so tests that open several tables in a row reset it in between.
 */
#include <gtest/gtest.h>

#include <QDateTime>

#include "app/common/app_localizations.h"
#include "app/ordering/floor_plan_controller.h"
#include "support/fake_floor.h"
#include "support/fixture.h"
#include "support/wait.h"

namespace pos::test {
namespace {

// Supplies two areas and a wired but not yet started controller, so that a test can still change
// preferences, tables or the poll interval before it calls start().
class FloorPlanTest : public ::testing::Test {
protected:
    FloorPlanTest()
        : loc(QStringLiteral(QPOS_APP_SOURCE_DIR "/common/assets/lang")), shell(&loc), spies(shell) {
        // The tests compare messages with their English texts, so the language must not depend on
        // the machine.
        loc.setlang(QStringLiteral("en"));
        backend.user = makeUser(kStaff);
        backend.shop = makeShop();
        service.areaList = {Area{10, "Main hall"}, Area{20, "Garden"}};
        // The four tables differ in why they count as in use: 101 has no reason of its own, 102 is
        // occupied, 103 has a comment made of spaces, and 104 has a real comment.
        service.tables[10] = {makeTable(101, "T10"), makeTable(102, "T_2", 1), makeTable(103, "T1", 0, "   "),
                              makeTable(104, "T3", 0, "birthday")};
        service.tables[20] = {makeTable(201, "G1")};
        // Both fakes work on one session order, so a change made through the floor service shows
        // up in backend.order.
        service.sessionOrder = &backend.order;
        wire(floor, &backend, &service, &shell);
        // With no busy time a test can tap again at once; otherwise the second tap would be
        // ignored, as the test with 60000 ms shows.
        floor.setBusyMs(0);
    }

    // The controller hands out its tiles as a general model, hence the downcast; the const_cast
    // lets this helper stay const although the controller's accessor is not.
    std::vector<TableTile> tiles() const {
        auto* model = static_cast<TableTileModel*>(const_cast<FloorPlanController&>(floor).tiles());
        return model->tiles();
    }
    QStringList labels() const {
        QStringList out;
        for (const TableTile& t : tiles()) out << t.label;
        return out;
    }
    // Gives the position of a table among the shown ones, which the tests use for shownTables(),
    // for tiles() and for the tap methods alike, so these must keep the same order. A table that
    // is not shown gives -1, and callers index without checking: ask for tables of the selected
    // area.
    int indexOf(std::int64_t tableId) const {
        const auto& shown = floor.shownTables();
        for (std::size_t i = 0; i < shown.size(); ++i)
            if (shown[i].id == tableId) return int(i);
        return -1;
    }

    // Order matters here: the shell is built from loc and the spies from the shell. The controller
    // comes last, so it is destroyed first, while the fakes and the shell it is wired to still
    // exist.
    FakeBackend backend;
    FakeFloor service;
    AppLocalizations loc;
    AppShell shell;
    ShellSpies spies;
    FloorPlanController floor;
};

TEST_F(FloorPlanTest, StartShowsTheStoredAreaSortedNaturally) {
    // The preference holds the area's position in the list, not its id: "0" stands for Main hall,
    // whose id is 10.
    backend.prefs[QStringLiteral("selArea")] = QStringLiteral("0");
    floor.start();
    EXPECT_EQ(floor.areaNames(), (QStringList{"Main hall", "Garden"}));
    // sorted by name: "T_2" comes after "T10", and shows as "T2"
    EXPECT_EQ(labels(), (QStringList{"T1", "T3", "T10", "T2"}));
    EXPECT_FALSE(floor.busy());
    EXPECT_TRUE(floor.loaded());
    EXPECT_TRUE(floor.tableListShown());
}

TEST_F(FloorPlanTest, TheStoredAreaIsClamped) {
    struct Case {
        const char* stored;
        int expected;
    };
    // With two areas the valid positions are 0 and 1, so 7 becomes 1 and -3 becomes 0. Text that
    // is not a number gives 0.
    for (const Case& c : {Case{"7", 1}, Case{"-3", 0}, Case{"abc", 0}, Case{"1", 1}}) {
        SCOPED_TRACE(c.stored);
        // Each case needs its own controller, with the preference written before start() reads it.
        FloorPlanController f;
        wire(f, &backend, &service, &shell);
        backend.prefs[QStringLiteral("selArea")] = QString::fromLatin1(c.stored);
        f.start();
        EXPECT_EQ(f.selectedArea(), c.expected);
    }
}

TEST_F(FloorPlanTest, TileColoursAndCommentBands) {
    // An order kept on the device is the one thing that makes 101 in use. Table 103 is in use
    // through its comment of spaces, yet its band stays empty.
    service.unsaved[101] = {makeOrder(-1, makeTable(101, "T10"))};
    floor.start();
    struct Expect {
        std::int64_t id;
        bool inUse;
        const char* band;
    };
    for (const Expect& e : {Expect{101, true, ""}, Expect{102, true, ""}, Expect{103, true, ""},
                            Expect{104, true, "birthday"}}) {
        SCOPED_TRACE(e.id);
        const TableTile& t = tiles()[std::size_t(indexOf(e.id))];
        EXPECT_EQ(t.inUse, e.inUse);
        EXPECT_EQ(t.comment, QString::fromLatin1(e.band));
    }
    // Once the kept order is gone nothing else holds 101, so rebuilding the tiles must show it as
    // free again.
    service.unsaved.clear();
    floor.refreshTiles();
    EXPECT_FALSE(tiles()[std::size_t(indexOf(101))].inUse);
}

// Runs of digits compare by value, so 2 comes before 10 although "1" sorts before "2" as text. In
// "T1" and "T01a" the numbers are equal and the one with text left over comes later. Equal names
// must give false both ways, as a sort's comparison has to be strict.
TEST_F(FloorPlanTest, NaturalOrder) {
    EXPECT_TRUE(naturalLess("A2", "A10"));
    EXPECT_FALSE(naturalLess("A10", "A2"));
    EXPECT_TRUE(naturalLess("2", "10"));
    EXPECT_TRUE(naturalLess("A", "B1"));
    EXPECT_TRUE(naturalLess("T1", "T01a"));
    EXPECT_FALSE(naturalLess("T7", "T7"));
}

TEST_F(FloorPlanTest, ChangingAreaStoresItAndShowsItsTables) {
    floor.start();
    floor.selectArea(1);
    EXPECT_EQ(backend.preference(QStringLiteral("selArea")), QStringLiteral("1"));
    EXPECT_EQ(labels(), QStringList{"G1"});
    // The area keeps an entry with an empty list, which still counts as a table list. Selecting
    // the other area and coming back makes the controller show the changed list.
    service.tables[20].clear();
    floor.selectArea(0);
    floor.selectArea(1);
    EXPECT_TRUE(floor.tableListShown());
    EXPECT_TRUE(labels().isEmpty());  // the "empty" text
}

TEST_F(FloorPlanTest, NoTableListAtAllShowsTheErrorViewOnceLoaded) {
    // Unlike an area with an empty list, here no area has a list at all. The controller must still
    // report itself as loaded, so that the error view appears and not an endless wait.
    service.tables.clear();
    floor.start();
    EXPECT_FALSE(floor.tableListShown());
    EXPECT_TRUE(floor.loaded());
}

TEST_F(FloorPlanTest, OneServerOrderOpensIt) {
    floor.start();
    const ShopTable t = floor.shownTables()[std::size_t(indexOf(102))];
    // A single order leaves nothing to choose, so it goes straight into the session and the order
    // menu is pushed.
    service.serverTableOrders[102] = {makeOrder(55, t)};
    runTask(floor.openTable(t));
    ASSERT_TRUE(backend.order);
    EXPECT_EQ(backend.order->id, 55);
    EXPECT_EQ(spies.lastPush(), QStringLiteral("OrderMenuScreen"));
    EXPECT_FALSE(floor.fetching());
}

TEST_F(FloorPlanTest, SeveralServerOrdersAskWhichHighestFirst) {
    floor.start();
    ShopTable t = floor.shownTables()[std::size_t(indexOf(104))];
    Order a = makeOrder(3, t), b = makeOrder(9, t);
    b.notebill = "no ice";
    // The service answers with 3 before 9, while the choice must list 9 first.
    service.serverTableOrders[104] = {a, b};
    QSignalSpy choice(&floor, &FloorPlanController::orderChoiceRequested);
    runTask(floor.openTable(t));
    ASSERT_EQ(choice.count(), 1);
    // A row is the order id, a tab, a colon, a tab, then the table's comment and the bill's note,
    // each followed by a space. Order 3 has no note, which leaves two spaces after "birthday".
    EXPECT_EQ(choice[0][0].toStringList(), (QStringList{"9\t:\tbirthday no ice ", "3\t:\tbirthday  "}));
    EXPECT_FALSE(backend.order);
    // The argument is the row in the offered list, not an order id or a position in the service's
    // answer: row 0 is order 9.
    floor.chooseOrder(0);
    ASSERT_TRUE(backend.order);
    EXPECT_EQ(backend.order->id, 9);

    // Without this reset the next openTable() would treat order 9 as an order to be moved.
    backend.order.reset();
    runTask(floor.openTable(t));
    // Set after the table was opened and before the choice is made: the new id is worked out at
    // the choice, as one below the smallest local id, so -4 gives -5.
    service.smallestLocalId = -4;
    floor.chooseNewOrder();
    EXPECT_EQ(backend.order->id, -5);

    backend.order.reset();
    // Cancelling must leave the session without an order and push no screen, so the count is taken
    // before the table is opened.
    const int pushes = spies.pushes.count();
    runTask(floor.openTable(t));
    floor.cancelChoice();
    EXPECT_FALSE(backend.order);
    EXPECT_EQ(spies.pushes.count(), pushes);
    EXPECT_TRUE(floor.loaded());
}

TEST_F(FloorPlanTest, AKeptLocalOrderOpensWithEveryLineMarkedChanged) {
    floor.start();
    const ShopTable t = floor.shownTables()[std::size_t(indexOf(101))];
    // The negative id marks an order that has not reached the server. On opening, its line goes
    // from "update" to "change" and is flagged as cached.
    Order local = makeOrder(-2, t);
    CartItem line;
    line.name = "Pad Thai";
    line.qty = 1;
    line.status = "update";
    local.items = {line};
    service.unsaved[101] = {local};
    runTask(floor.openTable(t));
    ASSERT_TRUE(backend.order);
    EXPECT_EQ(backend.order->id, -2);
    EXPECT_EQ(backend.order->items.at(0).status, "change");
    EXPECT_TRUE(backend.order->items.at(0).isCache);
}

TEST_F(FloorPlanTest, AKeptOrderClosedOnTheServerIsDeletedAndNotOffered) {
    floor.start();
    const ShopTable t = floor.shownTables()[std::size_t(indexOf(101))];
    // Both ids are positive, so these are kept copies of orders the server knows, and each is
    // checked there before it is offered. The server reports 70 as closed and has no answer for
    // 71, which leaves nothing to open.
    service.unsaved[101] = {makeOrder(70, t), makeOrder(71, t)};
    service.serverOrders[70] = makeOrder(70, t, "close");
    // 71 cannot be fetched: left out, not deleted
    service.smallestLocalId = 0;
    runTask(floor.openTable(t));
    EXPECT_TRUE(service.calls.contains(QStringLiteral("deleteUnsaved 101/70")));
    EXPECT_FALSE(service.calls.contains(QStringLiteral("deleteUnsaved 101/71")));
    ASSERT_TRUE(backend.order);
    EXPECT_EQ(backend.order->id, -1);  // a new order
    // The new order's copy of the table is already marked occupied, although the shown table 101
    // was free; the area name comes from the selected area.
    EXPECT_EQ(backend.order->table.status, 1);
    EXPECT_EQ(backend.order->areaName, "Main hall");
}

TEST_F(FloorPlanTest, AFailedServerRequestOpensNothing) {
    floor.start();
    // The exception must end inside openTable(): no order, no pushed screen, and the fetching
    // state switched off again, or the screen would keep waiting.
    service.tableOrdersThrow = true;
    runTask(floor.openTable(floor.shownTables()[0]));
    EXPECT_FALSE(backend.order);
    EXPECT_EQ(spies.pushes.count(), 0);
    EXPECT_FALSE(floor.fetching());
}

TEST_F(FloorPlanTest, AStaffTapMarksTheConnectionAsOnline) {
    floor.start();
    backend.wasOnline = false;
    runTask(floor.openTable(floor.shownTables()[0]));
    EXPECT_TRUE(backend.wasOnline);

    backend.user = makeUser(kCashier);
    // The first tap left an order in the session; it has to go so that the cashier's tap opens a
    // table as the waiter's did, and the role is the one difference.
    backend.order.reset();
    backend.wasOnline = false;
    runTask(floor.openTable(floor.shownTables()[0]));
    EXPECT_FALSE(backend.wasOnline);
}

TEST_F(FloorPlanTest, TapsAreIgnoredWhileBusyAndLongPressStartsAnotherOrder) {
    // A busy time of one minute outlasts the test, so the lock set by the first tap is still on
    // when the later taps arrive.
    floor.setBusyMs(60000);
    floor.start();
    const int occupied = indexOf(102);
    service.serverTableOrders[102] = {makeOrder(55, floor.shownTables()[std::size_t(occupied)])};
    floor.tapTable(occupied);
    EXPECT_TRUE(floor.busy());
    // tapTable() returns before the table is open, so the test waits for the order; the busy
    // state, by contrast, is set at once.
    ASSERT_TRUE(spinUntil([&] { return backend.order.has_value(); }));
    backend.order.reset();
    // Counting the calls of both fakes shows that an ignored tap or long press does not even ask
    // the service, and the cleared order shows that it opens nothing.
    const auto calls = backend.calls.size() + service.calls.size();
    floor.tapTable(occupied);
    floor.longPressTable(occupied);
    EXPECT_EQ(backend.calls.size() + service.calls.size(), calls);
    EXPECT_FALSE(backend.order);
}

TEST_F(FloorPlanTest, LongPressOnAnOccupiedTableStartsASecondOrder) {
    floor.start();
    service.smallestLocalId = -1;
    // A long press skips the question of what is already on the table: it makes a new order at
    // once, here -1 - 1 = -2, without fetching the table's orders.
    floor.longPressTable(indexOf(102));
    ASSERT_TRUE(backend.order);
    EXPECT_EQ(backend.order->id, -2);
    EXPECT_EQ(backend.order->table.id, 102);
    EXPECT_TRUE(service.calls.filter(QStringLiteral("fetchTableOrders")).isEmpty());
}

TEST_F(FloorPlanTest, MovingAnOrder) {
    floor.start();
    const ShopTable own = floor.shownTables()[std::size_t(indexOf(101))];
    // An open order in the session is what puts the floor plan into moving mode; no separate
    // switch is set.
    backend.order = makeOrder(40, own);
    EXPECT_TRUE(floor.moving());
    EXPECT_EQ(floor.movingTableName(), QStringLiteral("T10"));

    // its own table: back to the menu, no server call
    runTask(floor.openTable(own));
    EXPECT_EQ(spies.lastPush(), QStringLiteral("OrderMenuScreen"));
    EXPECT_TRUE(backend.calls.isEmpty());
    EXPECT_TRUE(service.calls.isEmpty());

    // an occupied table
    runTask(floor.openTable(floor.shownTables()[std::size_t(indexOf(102))]));
    EXPECT_EQ(spies.lastMessage(), QStringLiteral("This table is occupied"));

    // the server refuses
    service.selectTableResult = false;
    runTask(floor.openTable(floor.shownTables()[std::size_t(indexOf(103))]));
    EXPECT_EQ(spies.lastMessage(), QStringLiteral("Something went wrong. Please try again."));

    // An accepted move changes the table of the session's order and pushes exactly one more
    // screen.
    service.selectTableResult = true;
    const int pushes = spies.pushes.count();
    runTask(floor.openTable(floor.shownTables()[std::size_t(indexOf(103))]));
    EXPECT_EQ(backend.order->table.id, 103);
    EXPECT_EQ(spies.pushes.count(), pushes + 1);
}

TEST_F(FloorPlanTest, AClosedBillLeftInTheSessionIsNeverMoved) {
    floor.start();
    const ShopTable own = floor.shownTables()[std::size_t(indexOf(101))];
    // The status "close" is the one difference from the order in the test above, and it is enough
    // to switch moving mode off.
    backend.order = makeOrder(40, own, "close");  // as the back office's tax invoice form leaves it
    EXPECT_FALSE(floor.moving());

    // A tap on a free table opens that table; the closed bill stays where it was.
    runTask(floor.openTable(floor.shownTables()[std::size_t(indexOf(103))]));
    EXPECT_TRUE(service.calls.filter(QStringLiteral("selectTable")).isEmpty());
    // The empty case is tested first because reading the id needs an order; the check accepts no
    // order or any order other than 40.
    EXPECT_TRUE(!backend.order || backend.order->id != 40);
}

TEST_F(FloorPlanTest, QuickBillOpensTheFixedTable) {
    floor.start();
    // The quick bill uses table 1, which belongs to neither area, but its orders are fetched like
    // those of other tables. The tap returns early, hence the wait.
    floor.tapQuickBill();
    ASSERT_TRUE(spinUntil([&] { return backend.order.has_value(); }));
    EXPECT_EQ(backend.order->table.id, 1);
    EXPECT_EQ(backend.order->table.name, "Quick Bill");
    EXPECT_EQ(backend.order->table.comment, " ");
    EXPECT_TRUE(service.calls.contains(QStringLiteral("fetchTableOrders 1")));
}

TEST_F(FloorPlanTest, PollRefreshesTilesWhileOnline) {
    floor.start();
    std::vector<ShopTable> updated = floor.shownTables();
    for (auto& t : updated)
        if (t.id == 101) t.status = 1;
    // Answers are stored by area id. The tile must stay free until a poll has fetched the new
    // status, which the checks before and after pollTick() show.
    service.statusAnswers[10] = updated;
    EXPECT_FALSE(tiles()[std::size_t(indexOf(101))].inUse);
    runTask(floor.pollTick());
    EXPECT_TRUE(tiles()[std::size_t(indexOf(101))].inUse);
    EXPECT_EQ(spies.alerts.count(), 0);
    EXPECT_EQ(spies.messages.count(), 0);  // online from the start: nothing to announce
}

TEST_F(FloorPlanTest, ConnectionLossIsAnnouncedOnceAndItsReturnToo) {
    floor.start();
    // A timeout of 0 makes the session count as offline, 10 as online. The second offline tick
    // must not raise a second alert, and neither tick may ask the service for the table status.
    backend.timeout = 0;
    runTask(floor.pollTick());
    runTask(floor.pollTick());
    ASSERT_EQ(spies.alerts.count(), 1);
    EXPECT_EQ(spies.alerts[0][2].toString(), QStringLiteral("Cannot connect to the internet"));
    EXPECT_EQ(spies.alerts[0][1].toString(), QStringLiteral("Please check your internet connection"));
    EXPECT_TRUE(service.calls.filter(QStringLiteral("fetchTableStatus")).isEmpty());
    EXPECT_FALSE(backend.indicator);

    // Argument 0 of a recorded alert is its id. Closing the alert through the shell has to clear
    // the session's note that one is open.
    shell.closeAlert(spies.alerts[0][0].toInt());
    EXPECT_FALSE(backend.alertOpen);

    // The return is announced at the first online tick; the second one finds nothing changed and
    // stays silent.
    backend.timeout = 10;
    runTask(floor.pollTick());
    runTask(floor.pollTick());
    EXPECT_EQ(spies.messages.count(), 1);
    EXPECT_EQ(spies.lastMessage(), QStringLiteral("You are back online"));
}

TEST_F(FloorPlanTest, ARejectedTokenSignsOutAtTheNextOnlineTick) {
    floor.start();
    backend.rejected = true;
    backend.timeout = 0;
    runTask(floor.pollTick());
    EXPECT_TRUE(backend.user);  // offline: acted on once the connection is back
    backend.timeout = 10;
    // The token is stored just before the tick that signs out, so that its absence afterwards
    // shows that the sign-out removed it.
    backend.prefs[QStringLiteral("apiToken")] = QStringLiteral("tok");
    runTask(floor.pollTick());
    EXPECT_FALSE(backend.user);
    EXPECT_EQ(backend.preference(QStringLiteral("apiToken")), QString());
    EXPECT_EQ(spies.lastRoute(), QStringLiteral("LoginScreen"));
}

TEST_F(FloorPlanTest, ReloadFetchesTheAreaOrGoesToTheUpdateScreen) {
    floor.start();
    // A fifth table is added behind the controller's back; the reload must fetch area 10 and show
    // all five.
    service.tables[10].push_back(makeTable(105, "T4"));
    runTask(floor.runReload());
    EXPECT_TRUE(service.calls.contains(QStringLiteral("fetchTables 10")));
    EXPECT_EQ(labels().size(), 5);
    EXPECT_FALSE(floor.fetching());

    // A new version takes precedence over showing the tables: the reload ends on the update
    // screen.
    backend.newVersion = true;
    runTask(floor.runReload());
    EXPECT_EQ(spies.lastRoute(), QStringLiteral("UpdateScreen"));
}

// Without the server an empty answer means nothing: an occupied table must not become a free
// new bill. What this device kept is shown, or the waiter is asked first.
TEST_F(FloorPlanTest, AnUnreachableServerNeverOpensAnOccupiedTableAsANewBill) {
    enum Result { opensStored, opensKept, asks, newBill };
    struct Case {
        const char* name;
        std::int64_t table;  // 1: the quick bill
        bool storedCopy;
        bool keptCopy;
        Result result;
    };
    const Case cases[] = {
        {"occupied, copy stored", 102, true, false, opensStored},
        {"occupied, unsaved copy kept", 102, false, true, opensKept},
        {"occupied, nothing on the device", 102, false, false, asks},
        {"in use by its comment, nothing on the device", 104, false, false, asks},
        {"free, nothing on the device", 101, false, false, newBill},
        {"quick bill, nothing on the device", 1, false, false, newBill},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New fakes for each case keep orders and local ids from leaking into the next one. The
        // shell and its spies are shared, so messages are counted from a baseline.
        FakeBackend b;
        FakeFloor fs;
        fs.sessionOrder = &b.order;
        b.user = makeUser(kStaff);
        fs.areaList = service.areaList;
        fs.tables = service.tables;
        fs.unreachable = true;
        fs.smallestLocalId = -3;
        FloorPlanController f;
        wire(f, &b, &fs, &shell);
        f.start();
        // Table 1 is not among the shown tables, so the loop leaves the quick bill in place for
        // that case and replaces it for the others.
        ShopTable t = FloorPlanController::quickBillTable();
        for (const ShopTable& shown : f.shownTables())
            if (shown.id == c.table) t = shown;
        // Different ids tell the two sources apart: 55 can come from the stored server copy alone,
        // 56 from the unsaved copy alone.
        if (c.storedCopy) fs.storedOrders[t.id] = {makeOrder(55, t)};
        if (c.keptCopy) fs.unsaved[t.id] = {makeOrder(56, t)};
        QSignalSpy question(&f, &FloorPlanController::newBillConfirmRequested);
        const qsizetype messages = spies.messages.size();
        runTask(f.openTable(t));
        // a kept copy of a server order cannot be checked against the server now
        EXPECT_TRUE(fs.calls.filter(QStringLiteral("fetchOrder")).isEmpty());
        EXPECT_FALSE(f.fetching());
        switch (c.result) {
            case opensStored:
            case opensKept:
                ASSERT_TRUE(b.order);
                EXPECT_EQ(b.order->id, c.result == opensStored ? 55 : 56);
                EXPECT_EQ(question.count(), 0);
                ASSERT_EQ(spies.messages.size(), messages + 1);
                EXPECT_EQ(spies.lastMessage(), QStringLiteral("The server cannot be reached"));
                break;
            case asks:
                // Until the question is answered no order may exist. Saying no leaves it that way,
                // and opening the table again asks again; saying yes then creates -3 - 1 = -4.
                EXPECT_FALSE(b.order);
                ASSERT_EQ(question.count(), 1);
                EXPECT_EQ(question[0][0].toString(), QString::fromStdString(t.name));
                f.confirmNewBill(false);
                EXPECT_FALSE(b.order);
                runTask(f.openTable(t));
                f.confirmNewBill(true);
                ASSERT_TRUE(b.order);
                EXPECT_EQ(b.order->id, -4);
                EXPECT_EQ(b.order->table.id, t.id);
                f.confirmNewBill(true);  // answered once: a stray second answer starts nothing
                EXPECT_EQ(b.order->id, -4);
                break;
            case newBill:
                // A free table and the quick bill carry no risk of hiding an existing bill, so the
                // new order starts without a question.
                ASSERT_TRUE(b.order);
                EXPECT_EQ(b.order->id, -4);
                EXPECT_EQ(question.count(), 0);
                break;
        }
        f.stop();
    }
}

TEST_F(FloorPlanTest, TheBannerShowsOnceTheLastAnsweredPollIsTwoPeriodsOld) {
    // Two periods make 6000 ms, the limit the steps below test from both sides.
    floor.setPollInterval(3000);
    floor.start();
    const std::int64_t start = service.clockMs;
    // Formatted the same way as the expected banner time, in local time, so the result does not
    // depend on the machine's time zone.
    const QString asOf = QDateTime::fromMSecsSinceEpoch(start).toString(QStringLiteral("HH:mm"));
    QSignalSpy banner(&floor, &FloorPlanController::bannerChanged);
    // This poll is answered, so the age of the tables counts from the clock value in start.
    runTask(floor.pollTick());
    EXPECT_FALSE(floor.serverUnreachable());

    // The server stops answering the status poll; the session has not noticed yet.
    service.unreachable = true;
    struct Step {
        std::int64_t afterMs;
        int timeout;
        bool banner;
    };
    // The age must exceed two periods: at 6000 ms there is no banner, at 6001 ms there is. In the
    // last step the session goes offline as well, which must neither hide the banner nor signal it
    // again.
    for (const Step& step :
         {Step{3000, 10, false}, Step{6000, 10, false}, Step{6001, 10, true}, Step{9000, 0, true}}) {
        SCOPED_TRACE(step.afterMs);
        service.clockMs = start + step.afterMs;
        backend.timeout = step.timeout;
        runTask(floor.pollTick());
        EXPECT_EQ(floor.serverUnreachable(), step.banner);
    }
    // Failed polls do not move the time shown: it stays that of the last answer.
    EXPECT_EQ(floor.tablesAsOf(), asOf);
    EXPECT_EQ(banner.count(), 1);  // shown once, not at every tick

    // The server answers again: the first answered poll takes the banner away.
    service.unreachable = false;
    backend.timeout = 10;
    service.clockMs = start + 12000;
    runTask(floor.pollTick());
    EXPECT_FALSE(floor.serverUnreachable());
    EXPECT_EQ(floor.tablesAsOf(),
              QDateTime::fromMSecsSinceEpoch(start + 12000).toString(QStringLiteral("HH:mm")));
    EXPECT_EQ(banner.count(), 2);
}

// While the server pushes its changes the 3-second tick keeps watching the connection but asks
// the server nothing: the shown area is read when the server tells of its change (another area's
// notice reads nothing) and every few minutes as a safety net; the banner stays away meanwhile.
TEST_F(FloorPlanTest, WhileTheServerPushesTheAreaIsReadWhenToldAndAsASafetyNet) {
    floor.start();
    service.pushing = true;
    const std::int64_t start = service.clockMs;
    // Counts all status reads since the test began, so the expected numbers below add up from 0 to
    // 4.
    auto reads = [&] { return service.calls.filter(QStringLiteral("fetchTableStatus")).size(); };
    // Five ticks move the clock on by 15 seconds, well past two poll periods, yet without a read
    // the banner must stay away.
    for (int tick = 1; tick <= 5; ++tick) {
        service.clockMs = start + tick * 3000;
        runTask(floor.pollTick());
    }
    EXPECT_EQ(reads(), 0);
    EXPECT_FALSE(floor.serverUnreachable());

    std::vector<ShopTable> updated = floor.shownTables();
    for (auto& t : updated)
        if (t.id == 101) t.status = 1;
    service.statusAnswers[10] = updated;
    emit service.tablesChanged(20);  // the garden: not shown
    // The result is ignored on purpose: the wait gives an unwanted read 200 ms to happen before
    // the count is checked.
    spinUntil([&] { return reads() > 0; }, 200);
    EXPECT_EQ(reads(), 0);
    emit service.tablesChanged(10);
    ASSERT_TRUE(spinUntil([&] { return reads() == 1; }));
    EXPECT_TRUE(tiles()[std::size_t(indexOf(101))].inUse);
    // Area 0 is no real area but means any of them, so the shown one is read again.
    emit service.tablesChanged(0);  // anything may have changed
    ASSERT_TRUE(spinUntil([&] { return reads() == 2; }));

    // A safety period after the last read the tick reads again by itself.
    service.clockMs += kSafetyReadMs;
    runTask(floor.pollTick());
    EXPECT_EQ(reads(), 3);
    // The stream drops: the tick polls at its period again.
    service.pushing = false;
    service.clockMs += 3000;
    runTask(floor.pollTick());
    EXPECT_EQ(reads(), 4);
}

// QML hands the floor its service as a singleton that may be missing (a screen loaded without
// it): the session alone must not be enough to start, tap or poll, and nothing may crash.
TEST_F(FloorPlanTest, WithoutItsServiceTheFloorDoesNothing) {
    FloorPlanController f;
    // The cast gives the null pointer its service type, which a bare nullptr does not carry.
    wire(f, &backend, static_cast<FloorService*>(nullptr), &shell);
    f.setBusyMs(0);
    f.start();
    f.tapQuickBill();
    f.longPressQuickBill();
    f.selectArea(1);
    runTask(f.pollTick());
    runTask(f.openTable(makeTable(101, "T10")));
    f.reload();
    // Never having loaded, the controller must also have left the session alone: no order, no
    // backend call, no pushed screen.
    EXPECT_FALSE(f.loaded());
    EXPECT_FALSE(backend.order);
    EXPECT_TRUE(backend.calls.isEmpty());
    EXPECT_EQ(spies.pushes.count(), 0);
    f.stop();
}

TEST_F(FloorPlanTest, LeavingResetsTheConnectionWatch) {
    floor.start();
    // Both flags are set as after a lost connection; stop() must put them back to online, so that
    // the next visit does not start from an old outage.
    backend.indicator = false;
    backend.wasOnline = false;
    floor.stop();
    EXPECT_TRUE(backend.indicator);
    EXPECT_TRUE(backend.wasOnline);
    EXPECT_FALSE(floor.busy());
}

}  // namespace
}  // namespace pos::test
