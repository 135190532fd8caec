/*
 * Turns shop tables into floor plan tiles, sorts tables by name and serves the tiles to a list
 * view. makeTile() derives a tile from a table, sortTables() applies naturalLess() to the raw
 * names rather than the labels, and setTiles() replaces the model's content. setTiles() compares
 * old and new tiles by position, so rows stay untouched only when callers pass the tiles in a
 * steady order.
 */
#include "app/ordering/table_tile_model.h"

#include <algorithm>
#include <cctype>

namespace pos {

TableTile makeTile(const ShopTable& table, bool keptLocally) {
    TableTile tile;
    tile.tableId = table.id;
    std::string label = table.name;
    if (auto p = label.find('_'); p != std::string::npos) label.erase(p, 1);
    tile.label = QString::fromStdString(label);
    tile.comment = QString::fromStdString(table.comment).trimmed();
    // The untrimmed comment counts here, so a comment of spaces alone marks the table in use
    // although the tile's own comment is empty.
    tile.inUse = table.status == 1 || !table.comment.empty() || keptLocally;
    return tile;
}

bool naturalLess(const std::string& a, const std::string& b) {
    const auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (digit(a[i]) && digit(b[j])) {
            std::size_t ie = i, je = j;
            while (ie < a.size() && digit(a[ie])) ++ie;
            while (je < b.size() && digit(b[je])) ++je;
            // Compare the runs as numbers without converting: strip leading zeros, then
            // the longer run is larger, then the digits decide.
            std::size_t is = i, js = j;
            while (is + 1 < ie && a[is] == '0') ++is;
            while (js + 1 < je && b[js] == '0') ++js;
            // "A2" against "A10" gives run lengths 1 and 2, so A2 comes first. "000" keeps its
            // last zero and compares as 0.
            if (ie - is != je - js) return ie - is < je - js;
            if (int c = a.compare(is, ie - is, b, js, je - js); c != 0) return c < 0;
            i = ie;
            j = je;
        } else {
            if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
            ++i;
            ++j;
        }
    }
    // One name is used up, and the one with less left sorts first: "A" before "A1". "A01" and "A1"
    // both have nothing left, so neither is less and the stable sort keeps their incoming order.
    return a.size() - i < b.size() - j;
}

void sortTables(std::vector<ShopTable>& tables) {
    std::stable_sort(tables.begin(), tables.end(),
                     [](const ShopTable& x, const ShopTable& y) { return naturalLess(x.name, y.name); });
}

int TableTileModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(tiles_.size());
}

QVariant TableTileModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(tiles_.size())) return {};
    const TableTile& t = tiles_[std::size_t(index.row())];
    switch (role) {
        case LabelRole:
            return t.label;
        case CommentRole:
            return t.comment;
        case InUseRole:
            return t.inUse;
        case TableIdRole:
            return qint64(t.tableId);
        default:
            return {};
    }
}

QHash<int, QByteArray> TableTileModel::roleNames() const {
    return {{LabelRole, "label"}, {CommentRole, "comment"}, {InUseRole, "inUse"}, {TableIdRole, "tableId"}};
}

void TableTileModel::setTiles(std::vector<TableTile> tiles) {
    // Rows can be matched by position only while the count is the same; any other count resets the
    // model.
    if (tiles.size() != tiles_.size()) {
        beginResetModel();
        tiles_ = std::move(tiles);
        endResetModel();
        return;
    }
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        if (tiles[i] == tiles_[i]) continue;
        tiles_[i] = std::move(tiles[i]);
        emit dataChanged(index(int(i)), index(int(i)));
    }
}

}  // namespace pos
