#pragma once

// The staff notification list: page by page from the server, the next page when the list is
// scrolled to 75 %, refresh (grey while loading) of the page the counter holds. Each entry
// shows its title and message; its type (staff or kitchen) picks the mark beside it. New
// notifications are announced by the poll (sound, and the badge of the screens that show it).
//
// Rows (roles): title, message, kitchen (type 1), time.

#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>
#include <QObject>
#include <QPointer>

#include "app/back_office/back_office_service.h"
#include "app/common/app_shell.h"
#include "app/common/row_model.h"
#include "app/common/screen_controller.h"

namespace pos {

class NotificationController : public pos::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pos::BackOfficeService* service MEMBER service_ NOTIFY changed)
    Q_PROPERTY(pos::AppShell* shell MEMBER shell_ NOTIFY changed)
    Q_PROPERTY(pos::RowModel* rows READ rows CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(int page READ page NOTIFY changed)

public:
    explicit NotificationController(QObject* parent = nullptr);

    RowModel* rows() { return &rows_; }
    bool loading() const { return loading_; }
    int page() const { return page_; }
    const std::vector<PosNotification>& list() const { return list_; }

    void start() override {
        ScreenController::start();
        fetchNoti();
    }
    // Replaces the list with the page the counter holds.
    Q_INVOKABLE void fetchNoti();
    // The list's scroll position (0..1 of its extent).
    Q_INVOKABLE void scrolled(double ratio);
    QCoro::Task<void> runFetch(bool more);

signals:
    void changed();

private:
    void rebuild();

    QPointer<BackOfficeService> service_;
    QPointer<AppShell> shell_;
    RowModel rows_;
    std::vector<PosNotification> list_;
    bool loading_ = false;
    int page_ = 0;
};

}  // namespace pos
