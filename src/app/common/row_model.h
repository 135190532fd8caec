#pragma once

// A list model of plain rows for the views: each row is a map whose keys are the roles. The
// rows are given as a whole; a view is told only what changed (rows updated, inserted or
// removed between the unchanged first and last rows), or reset when no row stayed.

#include <QAbstractListModel>
#include <QList>
#include <QVariantMap>

namespace pos {

class RowModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    explicit RowModel(QStringList roles, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setRows(QList<QVariantMap> rows);
    const QList<QVariantMap>& rows() const { return rows_; }
    const QStringList& roles() const { return roles_; }
    Q_INVOKABLE QVariantMap get(int row) const;

signals:
    void countChanged();

private:
    QStringList roles_;
    QList<QVariantMap> rows_;
};

}  // namespace pos
