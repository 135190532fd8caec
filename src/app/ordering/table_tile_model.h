#pragma once

// The tiles of the floor plan. A rebuild with the same tables changes only the rows whose
// look changed, so the grid keeps its delegates and a poll never makes it flicker.

#include <QAbstractListModel>
#include <QString>
#include <vector>

#include "core/catalog.h"

namespace pos {

struct TableTile {
    std::int64_t tableId = 0;
    QString label;    // the name without its first "_"
    QString comment;  // the trimmed comment shown in the band; "" hides the band
    bool inUse = false;

    bool operator==(const TableTile&) const = default;
};

// The tile of a table: in use when occupied, when it has any comment (untrimmed) or when this
// device keeps an unsaved order for it.
TableTile makeTile(const ShopTable& table, bool keptLocally);

// Orders tables by name with digit runs compared as numbers ("A2" before "A10").
bool naturalLess(const std::string& a, const std::string& b);
void sortTables(std::vector<ShopTable>& tables);

class TableTileModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { LabelRole = Qt::UserRole + 1, CommentRole, InUseRole, TableIdRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setTiles(std::vector<TableTile> tiles);
    const std::vector<TableTile>& tiles() const { return tiles_; }

private:
    std::vector<TableTile> tiles_;
};

}  // namespace pos
