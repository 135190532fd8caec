/*
 * Ties a ready board to the client: what was saved is restored, changes are saved, and the poll's
 * notices go to the board.
 */
#include "app/backend/ready_feed.h"

#include "app/common/ready_board.h"
#include "client/client.h"
#include "client/notification_api.h"

namespace pos {

namespace {
const QString kReadyKey = QStringLiteral("readyNotices");
}

void feedReadyBoard(Client& c, ReadyBoard& board) {
    // Restored before the save is connected, so a change signalled by the restore is not written
    // straight back.
    board.restore(c.prefs().loadText(kReadyKey));
    QObject::connect(&board, &ReadyBoard::changed, &board,
                     [&c, &board] { c.prefs().saveToPref(kReadyKey, board.saved()); });
    QObject::connect(&c.notifications(), &NotificationPoller::readyNotice, &board,
                     [&board](const ReadyNotice& n) { board.add(n); });
    QObject::connect(&c.notifications(), &NotificationPoller::readyRecalled, &board,
                     [&board](const ReadyNotice& n) { board.recall(n); });
}

}  // namespace pos
