// The ready notices on a waiter's screen: the banner, the count and the marked tiles.
#include <gtest/gtest.h>
#include <QSignalSpy>

#include "app/common/ready_board.h"

namespace pos::test {
namespace {

TEST(ReadyBoardTest, BannerCountAndMarksUntilTheTableIsOpened) {
    ReadyBoard board;
    QSignalSpy changed(&board, &ReadyBoard::changed);
    board.add(ReadyNotice{12, "A_3", "Pad Thai x2"});
    board.add(ReadyNotice{13, "G2", "Som Tam x1"});
    // The newest in the banner; the table written as its tile is (first "_" dropped).
    EXPECT_EQ(board.bannerTable(), QStringLiteral("G2"));
    EXPECT_EQ(board.bannerDishes(), QStringLiteral("Som Tam x1"));
    EXPECT_EQ(board.count(), 2);
    EXPECT_EQ(board.markedTables(), (QStringList{QStringLiteral("A3"), QStringLiteral("G2")}));

    // Opening a table clears its mark, and the banner when it names that table.
    board.tableOpened(QStringLiteral("G2"));
    EXPECT_EQ(board.markedTables(), QStringList{QStringLiteral("A3")});
    EXPECT_TRUE(board.bannerTable().isEmpty());
    EXPECT_EQ(board.count(), 2);  // the notice list still holds them as new
    board.seen();
    EXPECT_EQ(board.count(), 0);
    EXPECT_TRUE(board.isMarked(QStringLiteral("A3")));

    // A second notice of a marked table marks it once; tapping the banner hides it only.
    board.add(ReadyNotice{14, "A_3", "Rice x1"});
    EXPECT_EQ(board.markedTables(), QStringList{QStringLiteral("A3")});
    board.dismissBanner();
    EXPECT_TRUE(board.bannerDishes().isEmpty());
    EXPECT_TRUE(board.isMarked(QStringLiteral("A3")));
    const int before = int(changed.count());
    board.tableOpened(QStringLiteral("T9"));  // not marked: nothing changes
    EXPECT_EQ(changed.count(), before);
}

// A recall (the kitchen undid the finish) takes back exactly the notice it names.
TEST(ReadyBoardTest, ARecallTakesBackTheNoticeItNames) {
    struct Case {
        const char* what;
        ReadyNotice recalled;
        int count;
        QStringList marked;
        QString bannerDishes;
    };
    const QString a3 = QStringLiteral("A3"), t7 = QStringLiteral("T7"), b1 = QStringLiteral("B1"),
                  g2 = QStringLiteral("G2"), somTam = QStringLiteral("Som Tam x1");
    const Case cases[] = {
        {"the newest: its banner and mark go",
         ReadyNotice{13, "G2", "Som Tam x1"},
         1,
         {a3, t7, b1},
         QString()},
        {"an older one seen: its mark goes, the banner stays",
         ReadyNotice{12, "A_3", "Pad Thai x2"},
         2,
         {t7, b1, g2},
         somTam},
        {"one not seen yet: it leaves the count",
         ReadyNotice{16, "B_1", "Water x1"},
         1,
         {a3, t7, g2},
         somTam},
        {"one of two of a table: the table stays marked",
         ReadyNotice{14, "T7", "Rice x1"},
         2,
         {a3, t7, b1, g2},
         somTam},
        {"other dishes of the order: nothing held",
         ReadyNotice{13, "G2", "Larb x1"},
         2,
         {a3, t7, b1, g2},
         somTam},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReadyBoard board;
        board.add(ReadyNotice{12, "A_3", "Pad Thai x2"});
        board.add(ReadyNotice{14, "T7", "Rice x1"});
        board.add(ReadyNotice{15, "T7", "Larb x1"});
        board.seen();
        board.add(ReadyNotice{16, "B_1", "Water x1"});
        board.add(ReadyNotice{13, "G2", "Som Tam x1"});
        board.recall(c.recalled);
        EXPECT_EQ(board.count(), c.count);
        EXPECT_EQ(board.markedTables(), c.marked);
        EXPECT_EQ(board.bannerDishes(), c.bannerDishes);
    }
}

// What the board holds survives a restart: the count and the marks, not the banner; a recall
// reaches a notice restored so.
TEST(ReadyBoardTest, TheCountAndTheMarksAreKeptAsText) {
    ReadyBoard before;
    before.add(ReadyNotice{12, "A_3", "Pad Thai x2"});
    before.add(ReadyNotice{13, "G2", "Som Tam x1"});
    before.add(ReadyNotice{14, "T9", "Rice x1"});
    before.tableOpened(QStringLiteral("T9"));
    before.seen();  // T9's notice is now neither counted nor marked: not kept
    before.add(ReadyNotice{15, "G2", "Larb x1"});
    before.tableOpened(QStringLiteral("A3"));  // the same for A3's

    ReadyBoard after;
    QSignalSpy changed(&after, &ReadyBoard::changed);
    after.restore(before.saved());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(after.count(), before.count());
    EXPECT_EQ(after.count(), 1);
    EXPECT_EQ(after.markedTables(), QStringList{QStringLiteral("G2")});
    EXPECT_TRUE(after.bannerTable().isEmpty());
    after.recall(ReadyNotice{15, "G2", "Larb x1"});
    EXPECT_EQ(after.count(), 0);
    EXPECT_EQ(after.markedTables(), QStringList{QStringLiteral("G2")});  // order 13 still marks it
    after.recall(ReadyNotice{13, "G2", "Som Tam x1"});
    EXPECT_TRUE(after.markedTables().isEmpty());

    for (const char* text : {"", "not json", "{\"orderId\": 1}", "[1, \"x\"]"}) {
        SCOPED_TRACE(text);
        ReadyBoard board;
        board.add(ReadyNotice{1, "A1", "Rice x1"});
        board.restore(QString::fromUtf8(text));
        EXPECT_EQ(board.count(), 0);
        EXPECT_TRUE(board.markedTables().isEmpty());
    }
}

}  // namespace
}  // namespace pos::test
