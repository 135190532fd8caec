/*
 * Replaces one list of rows in a RowModel with another and measures the signals that come out.
 * Strings stand in for lists, one character to a row, so a case reads as a before and an after
 * text. Each case gets a new model with Qt's model tester attached, is filled once, and is counted
 * by signal spies only over the second setRows. The final content is read back through the model's
 * own data call.
 */
#include "app/common/row_model.h"

#include <gtest/gtest.h>
#include <QAbstractItemModelTester>
#include <QSignalSpy>

namespace pos::test {
namespace {

QList<QVariantMap> rowsOf(const QString& labels) {
    QList<QVariantMap> rows;
    for (const QChar c : labels) rows.push_back({{QStringLiteral("label"), QString(c)}});
    return rows;
}

// Reads at Qt::UserRole, the role that the model's only field, label, is expected to answer to.
QString labelsOf(const RowModel& m) {
    QString s;
    for (int i = 0; i < m.rowCount(); ++i) s += m.data(m.index(i), Qt::UserRole).toString();
    return s;
}

// Each change tells the view only what it must redraw; the model always ends with the new rows,
// and the model tester checks every step is consistent with what it announced.
TEST(RowModelTest, TellsViewsOnlyWhatChanged) {
    struct Case {
        const char* name;
        QString before, after;
        int resets, inserted, removed, changed;
    };
    // Matching ends are expected to stay: from abcd to axyzd, a and d are kept, b and c are
    // overwritten and one row is inserted. From abc to xyz nothing matches, so a single reset is
    // expected.
    const Case cases[] = {
        {"same rows", "abc", "abc", 0, 0, 0, 0},
        {"a line added at the end", "abc", "abcd", 0, 1, 0, 0},
        {"a line added in the middle", "abc", "abxc", 0, 1, 0, 0},
        {"one line changed", "abc", "axc", 0, 0, 0, 1},
        {"a line removed", "abcd", "abd", 0, 0, 1, 0},
        {"two changed and one more", "abcd", "axyzd", 0, 1, 0, 2},
        {"from none", "", "ab", 0, 0, 0, 0},
        {"to none", "ab", "", 0, 0, 0, 0},
        {"another list", "abc", "xyz", 1, 0, 0, 0},
        {"another longer list", "ab", "xyz", 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RowModel m({QStringLiteral("label")});
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Fatal);
        m.setRows(rowsOf(c.before));
        // The spies start after the first fill, so its signals are not counted.
        QSignalSpy resets(&m, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&m, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
        QSignalSpy count(&m, &RowModel::countChanged);
        m.setRows(rowsOf(c.after));
        EXPECT_EQ(labelsOf(m), c.after);
        // Checked before the empty cases leave the loop: countChanged fires once when the length
        // differs, and not at all for an equal length.
        EXPECT_EQ(count.size(), c.before.size() == c.after.size() ? 0 : 1);
        // From or to an empty list is a reset or a plain insert/remove: either is sound.
        if (c.before.isEmpty() || c.after.isEmpty()) continue;
        EXPECT_EQ(resets.size(), c.resets);
        int rowsIn = 0, rowsOut = 0, rowsChanged = 0;
        // Signals carry inclusive first and last rows, so rows 1 to 2 count as 2. Adding up rows
        // rather than signals accepts one wide range or several narrow ones.
        for (const auto& s : inserted) rowsIn += s.at(2).toInt() - s.at(1).toInt() + 1;
        for (const auto& s : removed) rowsOut += s.at(2).toInt() - s.at(1).toInt() + 1;
        for (const auto& s : changed)
            rowsChanged += s.at(1).value<QModelIndex>().row() - s.at(0).value<QModelIndex>().row() + 1;
        EXPECT_EQ(rowsIn, c.inserted);
        EXPECT_EQ(rowsOut, c.removed);
        EXPECT_EQ(rowsChanged, c.changed);
    }
}

}  // namespace
}  // namespace pos::test
