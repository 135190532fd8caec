#include "app/common/row_model.h"

#include <algorithm>

namespace pos {

RowModel::RowModel(QStringList roles, QObject* parent)
    : QAbstractListModel(parent), roles_(std::move(roles)) {}

int RowModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant RowModel::data(const QModelIndex& index, int role) const {
    const int r = index.row();
    const int k = role - Qt::UserRole;
    if (r < 0 || r >= rows_.size() || k < 0 || k >= roles_.size()) return {};
    return rows_[r].value(roles_[k]);
}

QHash<int, QByteArray> RowModel::roleNames() const {
    QHash<int, QByteArray> names;
    for (int i = 0; i < roles_.size(); ++i) names[Qt::UserRole + i] = roles_[i].toUtf8();
    return names;
}

void RowModel::setRows(QList<QVariantMap> rows) {
    const qsizetype oldSize = rows_.size(), newSize = rows.size();
    qsizetype head = 0;
    while (head < oldSize && head < newSize && rows_[head] == rows[head]) ++head;
    qsizetype tail = 0;
    while (tail < oldSize - head && tail < newSize - head &&
           rows_[oldSize - 1 - tail] == rows[newSize - 1 - tail])
        ++tail;
    if (head == oldSize && head == newSize) return;  // nothing changed
    if (head == 0 && tail == 0) {
        // A different list (another category, say): views start again from the top.
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
        if (oldSize != newSize) emit countChanged();
        return;
    }
    // Only the rows between the equal head and tail change: they are updated in place, and the
    // difference in number inserted or removed, so a view keeps its other delegates and its
    // position (a new cart line does not rebuild the other lines).
    const qsizetype oldMid = oldSize - head - tail, newMid = newSize - head - tail;
    const qsizetype same = std::min(oldMid, newMid);
    for (qsizetype i = 0; i < same; ++i) rows_[head + i] = rows[head + i];
    if (same > 0) emit dataChanged(index(int(head)), index(int(head + same - 1)));
    if (newMid > oldMid) {
        beginInsertRows({}, int(head + same), int(head + newMid - 1));
        for (qsizetype i = same; i < newMid; ++i) rows_.insert(head + i, rows[head + i]);
        endInsertRows();
    } else if (oldMid > newMid) {
        beginRemoveRows({}, int(head + same), int(head + oldMid - 1));
        rows_.remove(head + same, oldMid - same);
        endRemoveRows();
    }
    if (oldSize != newSize) emit countChanged();
}

QVariantMap RowModel::get(int row) const {
    return row >= 0 && row < rows_.size() ? rows_[row] : QVariantMap{};
}

}  // namespace pos
