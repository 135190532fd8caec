#include "app/common/ready_board.h"

#include <QCoreApplication>
#include <QPointer>

namespace pos {

namespace {
QPointer<ReadyBoard> g_board;
}

void ReadyBoard::set(ReadyBoard* board) {
    g_board = board;
}

ReadyBoard* ReadyBoard::instance() {
    // QML asks even where nothing feeds the board (a kitchen display, a test): an empty one.
    if (!g_board) g_board = new ReadyBoard(qApp);
    return g_board.data();
}

void ReadyBoard::add(const ReadyNotice& notice) {
    // As the floor plan's tiles write a table's name.
    std::string label = notice.table;
    if (const auto p = label.find('_'); p != std::string::npos) label.erase(p, 1);
    bannerTable_ = QString::fromStdString(label);
    bannerDishes_ = QString::fromStdString(notice.dishes);
    ++count_;
    if (!bannerTable_.isEmpty() && !marked_.contains(bannerTable_)) marked_ << bannerTable_;
    emit changed();
}

void ReadyBoard::dismissBanner() {
    if (bannerTable_.isEmpty() && bannerDishes_.isEmpty()) return;
    bannerTable_.clear();
    bannerDishes_.clear();
    emit changed();
}

void ReadyBoard::seen() {
    if (count_ == 0) return;
    count_ = 0;
    emit changed();
}

void ReadyBoard::tableOpened(const QString& tableName) {
    if (!marked_.removeAll(tableName)) return;
    if (bannerTable_ == tableName) {
        bannerTable_.clear();
        bannerDishes_.clear();
    }
    emit changed();
}

}  // namespace pos
