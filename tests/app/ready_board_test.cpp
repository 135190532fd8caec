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

}  // namespace
}  // namespace pos::test
