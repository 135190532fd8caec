/*
 * Serves a list of maps to QML views, numbering each role by its place in the list of names given
 * to the constructor.
 */
#include "app/row_model.h"

namespace pos {

RowModel::RowModel(QStringList roles, QObject* parent)
    : QAbstractListModel(parent), roles_(std::move(roles)) {}

int RowModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant RowModel::data(const QModelIndex& index, int role) const {
    const int r = index.row();
    const int k = role - Qt::UserRole;
    // A key missing from a row also yields an invalid QVariant.
    if (r < 0 || r >= rows_.size() || k < 0 || k >= roles_.size()) return {};
    return rows_[r].value(roles_[k]);
}

QHash<int, QByteArray> RowModel::roleNames() const {
    QHash<int, QByteArray> names;
    for (int i = 0; i < roles_.size(); ++i) names[Qt::UserRole + i] = roles_[i].toUtf8();
    return names;
}

void RowModel::setRows(QList<QVariantMap> rows) {
    const bool sizeChanged = rows.size() != rows_.size();
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
    // The length is compared before the move above, so a reset with as many rows as before stays
    // silent here.
    if (sizeChanged) emit countChanged();
}

QVariantMap RowModel::get(int row) const {
    return row >= 0 && row < rows_.size() ? rows_[row] : QVariantMap{};
}

}  // namespace pos
