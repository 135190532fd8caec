/*
 * Drives a KitchenController against a FakeKitchen whose clock, answers and failures the tests set
 * by hand. The fake's kitchenAnswer reaches the controller through initResource or pollTick,
 * becomes its record, and shows as cards of the active or the finished view. Taps and undos change
 * that record and write it back, and the fake keeps the writes and notices for the checks. A test
 * has to load the record before it taps, because taps address orders by their position in it.
 * runTask waits for one operation to end; plain tap calls leave the write running.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <functional>

#include "app/kitchen/kitchen_controller.h"
#include "support/fake_kitchen.h"
#include "support/fixture.h"
#include "support/wait.h"

namespace pos::test {
namespace {

// The orders with ids 11 to 16 sit at positions 0 to 5, so an id can't pass for a position in a
// check. As loaded, the active view shows positions 0 and 5, the finished view position 1. In
// makeKitchenItem the number after the name is the type and the next one the status: Coke is type
// 1, Som Tam is type 0 and already done.
class KitchenTest : public ::testing::Test {
protected:
    KitchenTest() : shell(nullptr) {
        service.user = makeUser(kKds);
        service.shop = makeShop();
        Kitchen k;
        k.id = 1;
        k.shopId = 1;
        k.orders = {
            makeKitchenOrder(11, 0, {makeKitchenItem(1, "Pad Thai"), makeKitchenItem(2, "Coke", 1)}),
            makeKitchenOrder(12, 1, {makeKitchenItem(3, "Som Tam", 0, 1)}),
            makeKitchenOrder(13, 0, {makeKitchenItem(4, "Water", 1)}),  // products only: no card
            makeKitchenOrder(14, 0, {}),                                // no items: no card
            makeKitchenOrder(15, 2, {makeKitchenItem(5, "Tom Yum")}),   // neither view
            makeKitchenOrder(
                16, 0, {makeKitchenItem(6, "Larb", 2, 0, "  "), makeKitchenItem(7, "Rice", 3, 0, "no salt")},
                1, "x"),
        };
        k.orders[5].items[1].options = {"Sticky rice", "Extra egg"};
        service.kitchenAnswer = k;
        wire(kitchen, &service, &shell);
    }

    QStringList cardTables() const {
        QStringList out;
        for (const KitchenCard& c : kitchen.cardList()) out << c.tableLine;
        return out;
    }
    // Positions in kitchen().orders, listed in the order the cards are shown, so one comparison
    // checks both which orders have a card and how they are sorted.
    std::vector<int> cardPositions() const {
        std::vector<int> out;
        for (const KitchenCard& c : kitchen.cardList()) out.push_back(c.position);
        return out;
    }

    // kitchen is declared last and so destroyed first: it is wired to the addresses of service and
    // shell, which must outlive it.
    FakeKitchen service;
    AppShell shell;
    KitchenController kitchen;
};

TEST_F(KitchenTest, CardsOfTheActiveView) {
    runTask(kitchen.initResource());
    EXPECT_EQ(cardPositions(), (std::vector<int>{0, 5}));
    const auto& cards = kitchen.cardList();
    EXPECT_EQ(cards[0].tableLine, QStringLiteral("Main hall - T5"));
    EXPECT_EQ(cards[1].tableLine, QStringLiteral(" T1"));  // the quick-bill table: no area
    // Formatted in local time like the card, so the expected hour follows the time zone of the
    // machine.
    const QString hm = QDateTime::fromMSecsSinceEpoch(1765800000000).toString(QStringLiteral("HH:mm"));
    EXPECT_EQ(cards[1].timeLine, hm + QStringLiteral("  x"));  // one character: no dash
    // only food lines (types 0, 2, 3); the product line of order 11 gets no entry
    ASSERT_EQ(cards[0].items.size(), 1);
    EXPECT_EQ(cards[0].items[0].toMap()[QStringLiteral("text")].toString(), QStringLiteral("x2 Pad Thai"));
    ASSERT_EQ(cards[1].items.size(), 2);
    EXPECT_EQ(cards[1].items[0].toMap()[QStringLiteral("note")].toString(), QString());  // blank note
    EXPECT_EQ(cards[1].items[1].toMap()[QStringLiteral("note")].toString(), QStringLiteral("» no salt"));
    EXPECT_EQ(cards[1].items[1].toMap()[QStringLiteral("index")].toInt(), 1);
    // every chosen option, each on its own line under the dish
    EXPECT_EQ(cards[1].items[1].toMap()[QStringLiteral("options")].toStringList(),
              (QStringList{QStringLiteral("+ Sticky rice"), QStringLiteral("+ Extra egg")}));
    EXPECT_TRUE(cards[1].items[0].toMap()[QStringLiteral("options")].toStringList().isEmpty());
}

TEST_F(KitchenTest, ACommentOfTwoCharactersGetsADash) {
    // Replaced before initResource, since that call reads the answer. VIP is joined with a dash,
    // where the single x in the test above follows two blanks.
    service.kitchenAnswer.orders = {makeKitchenOrder(1, 0, {makeKitchenItem(1, "Pad Thai")}, 5, "VIP")};
    runTask(kitchen.initResource());
    EXPECT_TRUE(kitchen.cardList()[0].timeLine.endsWith(QStringLiteral(" - VIP")));
}

TEST_F(KitchenTest, TheViewSwitchShowsTheFinishedOrders) {
    runTask(kitchen.initResource());
    kitchen.toggleView();
    EXPECT_TRUE(kitchen.showFinished());
    EXPECT_EQ(cardPositions(), std::vector<int>{1});
    EXPECT_TRUE(kitchen.cardList()[0].items[0].toMap()[QStringLiteral("done")].toBool());
}

TEST_F(KitchenTest, FinishingAnOrderMovesItToTheEndOfTheFinishedView) {
    runTask(kitchen.initResource());
    service.clockMs += 60000;
    runTask(kitchen.runTapOrder(0));
    EXPECT_EQ(cardPositions(), std::vector<int>{5});
    const KitchenOrder& o = kitchen.kitchen().orders[0];
    EXPECT_EQ(o.status, 1);
    // The loop covers the Coke too: finishing an order marks its product lines done, although they
    // appear neither on the card nor in the notice.
    for (const KitchenItem& i : o.items) {
        EXPECT_EQ(i.status, 1);
        EXPECT_EQ(i.updateTS, service.clockMs);
    }
    ASSERT_EQ(service.upserts.size(), 1u);
    EXPECT_EQ(service.upserts[0].orders[0].status, 1);
    ASSERT_EQ(service.notifications.size(), 1u);
    // the table and the food dishes (the Coke is no kitchen dish)
    EXPECT_EQ(service.notifications[0].first, QStringLiteral("Order #11 - T5 is ready"));
    EXPECT_EQ(service.notifications[0].second, QStringLiteral("Pad Thai x2"));
    kitchen.toggleView();
    // The finished view doesn't follow the record, which would give 0 then 1: the order just
    // finished goes last.
    EXPECT_EQ(cardPositions(), (std::vector<int>{1, 0}));
}

TEST_F(KitchenTest, AFinishIsAnnouncedOnceHoweverOftenItIsPosted) {
    runTask(kitchen.initResource());
    // finish, restore (from the finished view), finish again: the waiters hear of it once
    runTask(kitchen.runTapOrder(0));
    kitchen.toggleView();
    // The argument is the order's position in the record, wherever its card stands in the finished
    // view.
    runTask(kitchen.runTapOrder(0));
    EXPECT_EQ(kitchen.kitchen().orders[0].status, 0);
    kitchen.toggleView();
    runTask(kitchen.runTapOrder(0));
    EXPECT_EQ(kitchen.kitchen().orders[0].status, 1);
    EXPECT_EQ(service.upserts.size(), 3u);
    ASSERT_EQ(service.notifications.size(), 1u);
    EXPECT_EQ(service.notifications[0].first, QStringLiteral("Order #11 - T5 is ready"));

    // Another order is news of its own.
    runTask(kitchen.runTapOrder(5));
    ASSERT_EQ(service.notifications.size(), 2u);
    EXPECT_EQ(service.notifications[1].first, QStringLiteral("Order #16 - T1 is ready"));
    EXPECT_EQ(service.notifications[1].second, QStringLiteral("Larb x2, Rice x2"));
}

TEST_F(KitchenTest, TogglingALineOfAFinishedOrderReopensIt) {
    runTask(kitchen.initResource());
    kitchen.toggleView();
    // The arguments are the card's index, the order's position and the line's index: the only
    // finished card, order 12 at position 1, its line Som Tam.
    runTask(kitchen.runTapOrderItem(0, 1, 0));
    EXPECT_TRUE(kitchen.cardList().empty());
    EXPECT_EQ(kitchen.kitchen().orders[1].status, 0);
    EXPECT_EQ(kitchen.kitchen().orders[1].items[0].status, 0);
    EXPECT_TRUE(service.notifications.empty());  // reopening is no news for the waiters
    kitchen.toggleView();
    // The reopened order goes to the end of the active view, not between 0 and 5 where its
    // position would place it.
    EXPECT_EQ(cardPositions(), (std::vector<int>{0, 5, 1}));
}

TEST_F(KitchenTest, TogglingALineInTheActiveViewRedrawsOnlyItsCard) {
    runTask(kitchen.initResource());
    runTask(kitchen.runTapOrderItem(1, 5, 1));
    EXPECT_EQ(cardPositions(), (std::vector<int>{0, 5}));
    EXPECT_TRUE(kitchen.cardList()[1].items[1].toMap()[QStringLiteral("done")].toBool());
    runTask(kitchen.runTapOrderItem(1, 5, 1));
    EXPECT_FALSE(kitchen.cardList()[1].items[1].toMap()[QStringLiteral("done")].toBool());
    runTask(kitchen.runTapOrderItem(1, 5, 1));
    EXPECT_EQ(service.upserts.size(), 3u);
    // done, undone, done: one announcement, naming the line, the order and its table
    ASSERT_EQ(service.notifications.size(), 1u);
    EXPECT_EQ(service.notifications[0].first, QStringLiteral("Order #16 - T1 is ready"));
    EXPECT_EQ(service.notifications[0].second, QStringLiteral("Rice x2"));
}

// A finish taken back within the undo time puts the order and its lines back as they were.
TEST_F(KitchenTest, UndoOfAFinishedOrderAndOfALine) {
    runTask(kitchen.initResource());
    runTask(kitchen.runTapOrderItem(1, 5, 0));  // Larb done first
    // Ends the undo offered for Larb, so the one checked below can only come from finishing the
    // whole order.
    kitchen.undoExpired();
    EXPECT_FALSE(kitchen.undoShown());
    runTask(kitchen.runTapOrder(5));
    ASSERT_TRUE(kitchen.undoShown());
    EXPECT_EQ(kitchen.undoText(), QStringLiteral("T1"));
    EXPECT_EQ(cardPositions(), std::vector<int>{0});
    service.clockMs += 2000;
    runTask(kitchen.runUndo());
    EXPECT_FALSE(kitchen.undoShown());
    const KitchenOrder& o = kitchen.kitchen().orders[5];
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.items[0].status, 1);  // done before the finish: stays done
    EXPECT_EQ(o.items[1].status, 0);
    EXPECT_EQ(o.updateTS, service.clockMs);
    // One write each for Larb, the order and the undo: taking back a finish is saved like a tap.
    ASSERT_EQ(service.upserts.size(), 3u);
    EXPECT_EQ(service.upserts.back().orders[5].status, 0);
    EXPECT_EQ(cardPositions(), (std::vector<int>{0, 5}));

    // A line: the undo brings it back to cook. Past the undo time nothing is left to take back.
    runTask(kitchen.runTapOrderItem(1, 5, 1));
    EXPECT_EQ(kitchen.undoText(), QStringLiteral("Rice"));
    runTask(kitchen.runUndo());
    EXPECT_EQ(kitchen.kitchen().orders[5].items[1].status, 0);
    runTask(kitchen.runTapOrderItem(1, 5, 1));
    kitchen.undoExpired();
    // With the undo time over this call changes nothing, so Rice keeps status 1.
    runTask(kitchen.runUndo());
    EXPECT_EQ(kitchen.kitchen().orders[5].items[1].status, 1);
}

// The waiters were told; an undo tells them the finish is taken back, for exactly the notices
// of the undone tap (a line finished before stays announced), and a later finish is news again.
TEST_F(KitchenTest, AnUndoRecallsTheNoticesOfTheFinishItTakesBack) {
    runTask(kitchen.initResource());
    const auto titles = [&] {
        QStringList out;
        for (const auto& [title, message] : service.notifications)
            out << title + QStringLiteral(": ") + message;
        return out;
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        QStringList added;
    };
    // The steps share one kitchen and run in this order, each starting from what the last one
    // left. Larb, finished first, stays done through the undo of the whole order, so the later
    // steps tap only Rice. Moving or dropping a step changes what the next ones must expect.
    const Step steps[] = {
        {"a line finished",
         [&] { runTask(kitchen.runTapOrderItem(1, 5, 0)); },
         {QStringLiteral("Order #16 - T1 is ready: Larb x2")}},
        {"the whole order finished",
         [&] { runTask(kitchen.runTapOrder(5)); },
         {QStringLiteral("Order #16 - T1 is ready: Larb x2, Rice x2")}},
        {"the order's finish undone",
         [&] { runTask(kitchen.runUndo()); },
         {QStringLiteral("Order #16 - T1 is no longer ready: Larb x2, Rice x2")}},
        {"a line finished",
         [&] { runTask(kitchen.runTapOrderItem(1, 5, 1)); },
         {QStringLiteral("Order #16 - T1 is ready: Rice x2")}},
        {"the line's finish undone",
         [&] { runTask(kitchen.runUndo()); },
         {QStringLiteral("Order #16 - T1 is no longer ready: Rice x2")}},
        {"finished again: news again",
         [&] { runTask(kitchen.runTapOrderItem(1, 5, 1)); },
         {QStringLiteral("Order #16 - T1 is ready: Rice x2")}},
        {"past the undo time nothing is recalled",
         [&] {
             kitchen.undoExpired();
             runTask(kitchen.runUndo());
         },
         {}},
        {"another order's finish undone recalls only its own notice",
         [&] {
             runTask(kitchen.runTapOrder(0));
             runTask(kitchen.runUndo());
         },
         {QStringLiteral("Order #11 - T5 is ready: Pad Thai x2"),
          QStringLiteral("Order #11 - T5 is no longer ready: Pad Thai x2")}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const QStringList before = titles();
        step.act();
        // Compares only what this step added: with two notices before and three after, mid(2)
        // leaves the new one. An empty list means the step must stay silent.
        EXPECT_EQ(titles().mid(before.size()), step.added);
    }
}

// Minutes since the kitchen got the order, late past the threshold.
TEST_F(KitchenTest, MinutesWaited) {
    runTask(kitchen.initResource());
    EXPECT_EQ(kitchen.cardList()[0].waited, 0);
    // The extra 30 seconds must not count: waited holds whole minutes, rounded down, and the order
    // is already late when waited equals the threshold. The cast makes the product 64-bit.
    service.clockMs += qint64(KitchenController::kLateMinutes) * 60000 + 30000;
    kitchen.clockTick();
    EXPECT_EQ(kitchen.cardList()[0].waited, KitchenController::kLateMinutes);
    EXPECT_TRUE(kitchen.cardList()[0].late);
}

TEST_F(KitchenTest, AFailedWriteSendsNothingAndRestoresPolling) {
    runTask(kitchen.initResource());
    service.upsertResult = false;
    // The record changes locally before the write fails. Notices depend on a successful write, but
    // polling has to be enabled again either way, or the screen would get no more updates.
    runTask(kitchen.runTapOrder(0));
    EXPECT_TRUE(service.notifications.empty());
    EXPECT_TRUE(kitchen.refreshEnabled());
    EXPECT_EQ(cardPositions(), std::vector<int>{5});  // the local change stays on screen
}

TEST_F(KitchenTest, OnlyKitchenUsersAndManagersChangeStatuses) {
    for (int level : {kOwner, kManager, kCashier, kStaff, kKds}) {
        SCOPED_TRACE(level);
        FakeKitchen b;
        b.user = makeUser(level);
        b.kitchenAnswer = service.kitchenAnswer;
        KitchenController k;
        wire(k, &b, &shell);
        runTask(k.initResource());
        const bool allowed = level == kKds || level <= kManager;
        EXPECT_EQ(k.canTap(), allowed);
        EXPECT_EQ(k.canGoBack(), level < kKds);
        k.tapOrder(0);
        k.tapOrderItem(0, 0, 0);
        // The taps can return while their writes still run, so the counts are read once polling is
        // enabled again. Two taps give two writes for an allowed user and none for the others.
        ASSERT_TRUE(spinUntil([&] { return k.refreshEnabled(); }));
        EXPECT_EQ(b.upserts.size(), allowed ? 2u : 0u);
        EXPECT_EQ(k.kitchen().orders[0].status, allowed ? 1 : 0);
    }
}

TEST_F(KitchenTest, APollAnswerArrivingDuringAWriteIsDropped) {
    runTask(kitchen.initResource());
    const Kitchen stale = service.kitchenAnswer;  // still shows order 0 active
    service.holdUpsert = true;
    kitchen.tapOrder(0);  // write in flight
    EXPECT_FALSE(kitchen.refreshEnabled());
    runTask(kitchen.pollTick());  // fetches nothing while the write is in flight
    EXPECT_EQ(service.calls.filter(QStringLiteral("fetchKitchen")).size(), 1);
    service.releaseUpsert();
    ASSERT_TRUE(spinUntil([&] { return kitchen.refreshEnabled(); }));
    EXPECT_EQ(kitchen.kitchen().orders[0].status, 1);

    // A poll that left before a write and answers after the write ended is stale as well.
    service.holdFetch = true;
    service.kitchenAnswer = stale;
    auto late = kitchen.pollTick();
    // Order 11 is finished and gone from the active view, so position 5 is now card 0.
    kitchen.tapOrderItem(0, 5, 0);
    service.releaseUpsert();
    ASSERT_TRUE(spinUntil([&] { return kitchen.refreshEnabled(); }));
    service.releaseFetch();
    // Lets the held poll end before the check. Otherwise the stale answer might not have arrived
    // yet, and the check would prove nothing.
    runTask(std::move(late));
    EXPECT_EQ(kitchen.kitchen().orders[0].status, 1);

    // An ordinary poll afterwards is taken.
    service.holdFetch = false;
    runTask(kitchen.pollTick());
    // The same stale record is accepted now, so it was refused before for its timing and not for
    // its content.
    EXPECT_EQ(kitchen.kitchen().orders[0].status, 0);
}

// While the server pushes its changes the 3-second poll asks nothing: the record is read when
// the server tells it changed, and every few minutes as a safety net.
TEST_F(KitchenTest, WhileTheServerPushesTheRecordIsReadWhenToldAndAsASafetyNet) {
    runTask(kitchen.initResource());
    service.pushing = true;
    auto reads = [&] { return service.calls.filter(QStringLiteral("fetchKitchen")).size(); };
    const auto first = reads();
    // Five polls over 15 seconds, short of kSafetyReadMs, must add no read.
    for (int tick = 1; tick <= 5; ++tick) {
        service.clockMs += 3000;
        runTask(kitchen.pollTick());
    }
    EXPECT_EQ(reads(), first);
    service.kitchenAnswer.orders.push_back(makeKitchenOrder(17, 0, {makeKitchenItem(8, "Khao Soi")}));
    // The signal gives no task to wait for, so the test watches the read counter instead.
    emit service.kitchenChanged();
    ASSERT_TRUE(spinUntil([&] { return reads() == first + 1; }));
    EXPECT_TRUE(cardTables().size() == 3) << cardTables().join(QLatin1Char('|')).toStdString();
    service.clockMs += kSafetyReadMs;
    runTask(kitchen.pollTick());
    EXPECT_EQ(reads(), first + 2);
    service.pushing = false;
    service.clockMs += 3000;
    runTask(kitchen.pollTick());
    EXPECT_EQ(reads(), first + 3);
}

TEST_F(KitchenTest, CardWidth) {
    // The first three results fit a fifth of the width, held between 200 and 400: 1280 gives 256,
    // 800 would give 160 and is raised to 200, 2560 would give 512 and is lowered to 400. With
    // false another rule applies, as 400 gives 360.
    EXPECT_EQ(KitchenController::cardWidthFor(1280, true), 256);
    EXPECT_EQ(KitchenController::cardWidthFor(800, true), 200);
    EXPECT_EQ(KitchenController::cardWidthFor(2560, true), 400);
    EXPECT_EQ(KitchenController::cardWidthFor(400, false), 360);
}

TEST_F(KitchenTest, ClockAndAFailedFirstLoad) {
    // Built and shown in local time, so the text is the same in any time zone. An afternoon hour
    // is needed to tell 24-hour from 12-hour form.
    service.clockMs = QDateTime(QDate(2026, 12, 15), QTime(15, 7)).toMSecsSinceEpoch();
    kitchen.clockTick();
    EXPECT_EQ(kitchen.clockText(), QStringLiteral("15:07"));  // 24-hour, as the cards

    KitchenController broken;
    FakeKitchen b;
    b.user = makeUser(kKds);
    b.kitchenThrows = true;
    wire(broken, &b, &shell);
    runTask(broken.initResource());
    EXPECT_TRUE(broken.cardList().empty());
}

TEST_F(KitchenTest, BackFromSettingsEmptiesTheScreenUntilTheNextPoll) {
    runTask(kitchen.initResource());
    kitchen.clearKitchen();
    EXPECT_TRUE(kitchen.cardList().empty());
    // Only the content is dropped: the shop id stays, and the next poll brings both cards back.
    EXPECT_EQ(kitchen.kitchen().shopId, 1);
    runTask(kitchen.pollTick());
    EXPECT_EQ(kitchen.cardList().size(), 2u);
}

}  // namespace
}  // namespace pos::test
