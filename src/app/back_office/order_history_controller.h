#pragma once

// The order history: the shop's orders of a range and area, 15 a page, or one order found by
// its 5-digit number; a status filter (All, Active, Close) over what was loaded; the detail of
// the chosen order beside the list on a large screen, or on a screen of its own.
//
// Paging: one request at a time (hasMore is false while it runs); a non-empty page allows the
// next, an empty or failed one stops paging until the next reload. When fewer than 10 orders
// are loaded and more may come, the next page is asked at once; otherwise scrolling to 75 %
// asks for it. A number search answers once: it never pages.
//
// Rows (roles): index (into the loaded orders), title, total, names, active, selected.

#include <vector>

#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include "app/back_office/back_office_service.h"
#include "app/back_office/order_detail_controller.h"
#include "app/back_office/orders_filter.h"
#include "app/common/app_shell.h"
#include "app/common/row_model.h"
#include "app/common/screen_controller.h"
#include "app/common/session_state.h"

namespace pos {

class OrderHistoryController : public pos::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pos::BackOfficeService* service READ service WRITE setService NOTIFY wiringChanged)
    Q_PROPERTY(pos::SessionState* session READ session WRITE setSession NOTIFY wiringChanged)
    Q_PROPERTY(pos::AppShell* shell READ shell WRITE setShell NOTIFY wiringChanged)
    Q_PROPERTY(pos::OrdersFilter* filter READ filter CONSTANT)
    Q_PROPERTY(pos::RowModel* rows READ rows CONSTANT)
    Q_PROPERTY(pos::OrderDetailController* detail READ detail CONSTANT)
    Q_PROPERTY(bool allowed READ allowed NOTIFY wiringChanged)
    // The first answer has arrived.
    Q_PROPERTY(bool ready READ ready NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool reloading READ reloading NOTIFY changed)
    Q_PROPERTY(bool searchMode READ searchMode NOTIFY changed)
    Q_PROPERTY(QString searchText READ searchText NOTIFY changed)
    // The detail pane shows the loading picture for a moment after a new selection.
    Q_PROPERTY(bool detailLoading READ detailLoading NOTIFY changed)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY changed)
    // width + height above 1500: list and detail side by side. Set by the screen.
    Q_PROPERTY(bool largeScreen MEMBER largeScreen_ NOTIFY changed)
    // "status : word, area : label, date : from - to".
    Q_PROPERTY(QString summary READ summary NOTIFY changed)

public:
    explicit OrderHistoryController(QObject* parent = nullptr);

    SessionState* session() const { return session_; }
    void setSession(SessionState* session);

    BackOfficeService* service() const { return service_; }
    void setService(BackOfficeService* s);
    AppShell* shell() const { return shell_; }
    void setShell(AppShell* s);
    OrdersFilter* filter() { return &filter_; }
    RowModel* rows() { return &rows_; }
    OrderDetailController* detail() { return &detail_; }
    bool allowed() const { return session_ && BackOfficeAccess::canSeeHistory(session_->currentUser()); }
    // The first answer came (state is no longer Loading).
    bool ready() const { return state() != Loading; }
    bool loading() const { return loading_; }
    bool reloading() const { return reloading_; }
    bool searchMode() const { return searchMode_; }
    QString searchText() const { return searchText_; }
    bool detailLoading() const { return detailLoading_; }
    int selectedIndex() const { return selectedIndex_; }
    bool hasMore() const { return hasMore_; }
    int nextPage() const { return nextPage_; }
    QString summary() const;
    const std::vector<Order>& loaded() const { return loaded_; }
    // The pages and numbers asked so far ("page N" or "order N"), for tests and the log.
    const QStringList& requests() const { return requests_; }

    void start() override;
    // The list's scroll position (0..1 of its extent).
    Q_INVOKABLE void scrolled(double ratio);
    Q_INVOKABLE void openSearch();
    Q_INVOKABLE void setSearchText(const QString& text);
    Q_INVOKABLE void closeSearch();
    // The filter dialog; false while one is already opening.
    Q_INVOKABLE bool requestFilter();
    Q_INVOKABLE void filterSaved();
    Q_INVOKABLE void filterCancelled() {}
    Q_INVOKABLE void tap(int index);
    // Waits until no page request runs (tests).
    QCoro::Task<void> settle();

signals:
    void wiringChanged();
    void changed();
    // On a phone: open the detail screen for the chosen order.
    void detailRequested();

private:
    void intiResource();
    void loadOrders(int page);
    QCoro::Task<void> runLoad(int page);
    void clearLists();
    void filterOrders();
    void rebuild();
    void select(int index);
    bool passes(const Order& o) const;
    QString say(const char* key) const;

    QPointer<BackOfficeService> service_;
    QPointer<SessionState> session_;
    QPointer<AppShell> shell_;
    OrdersFilter filter_;
    RowModel rows_;
    OrderDetailController detail_;
    std::vector<Order> loaded_;
    bool loading_ = false;
    bool reloading_ = false;
    bool searchMode_ = false;
    bool hasMore_ = true;
    bool detailLoading_ = false;
    bool largeScreen_ = true;
    int nextPage_ = 1;
    int selectedIndex_ = -1;
    int running_ = 0;
    int generation_ = 0;
    QString searchText_;
    QStringList requests_;
    QElapsedTimer filterGuard_;
    QTimer detailDelay_;
};

}  // namespace pos
