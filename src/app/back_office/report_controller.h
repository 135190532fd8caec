#pragma once

// The sales report screen: the range and area panel, "create_a_report" (nothing is fetched
// before it), the report as rows, and the two prints (without and with the items sold; 21 or
// more item lines ask first). A failed fetch shows the empty report.
//
// Rows (roles kind, label, value, shown, open):
//   "note"       a line of text (label)
//   "header"     label | value in bold
//   "row"        label | value
//   "divider"
//   "itemsHeader" "items_sold" | "quantity"; open: the items sold are unfolded
//   "category"   a category of the items sold; shown while unfolded, open when its items show
//   "item"       name | quantity; shown while unfolded and its category is open
//   "itemsTotal" "total_items_sold" | the sum of the quantities, always shown

#include <set>

#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>
#include <QObject>
#include <QPointer>

#include "app/back_office/back_office_service.h"
#include "app/back_office/orders_filter.h"
#include "app/common/app_shell.h"
#include "app/common/row_model.h"
#include "app/common/screen_controller.h"
#include "app/common/session_state.h"

namespace pos {

class ReportController : public pos::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pos::BackOfficeService* service READ service WRITE setService NOTIFY wiringChanged)
    Q_PROPERTY(pos::SessionState* session READ session WRITE setSession NOTIFY wiringChanged)
    Q_PROPERTY(pos::AppShell* shell READ shell WRITE setShell NOTIFY wiringChanged)
    Q_PROPERTY(pos::OrdersFilter* filter READ filter CONSTANT)
    Q_PROPERTY(pos::RowModel* rows READ rows CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool allowed READ allowed NOTIFY wiringChanged)
    Q_PROPERTY(bool online READ online NOTIFY changed)
    Q_PROPERTY(bool itemsSoldOpen READ itemsSoldOpen NOTIFY changed)

public:
    explicit ReportController(QObject* parent = nullptr);

    SessionState* session() const { return session_; }
    void setSession(SessionState* session);

    BackOfficeService* service() const { return service_; }
    void setService(BackOfficeService* s);
    AppShell* shell() const { return shell_; }
    void setShell(AppShell* s);
    OrdersFilter* filter() { return &filter_; }
    RowModel* rows() { return &rows_; }
    bool loading() const { return loading_; }
    bool allowed() const;
    bool online() const { return session_ && session_->onlineIndicator(); }
    bool itemsSoldOpen() const { return itemsSoldOpen_; }
    const OrdersReport& report() const { return report_; }
    const std::set<std::string>& openCategories() const { return openCategories_; }

    // Opening: today's range, all areas, the empty report.
    void start() override;
    Q_INVOKABLE void createReport();
    QCoro::Task<void> runCreateReport();
    // A tap on the items-sold header folds or unfolds them.
    Q_INVOKABLE void toggleItemsSold();
    // A double tap or long press there: unfolds, then closes every category when one is open,
    // else opens them all.
    Q_INVOKABLE void toggleAllCategories();
    Q_INVOKABLE void toggleCategory(const QString& name);
    // The print button (items sold off) and "print_items_sold".
    Q_INVOKABLE void print();
    Q_INVOKABLE void printItemsSold();
    // The answer to confirmRequested("items_sold_msg").
    Q_INVOKABLE void confirmPrintItems();
    QCoro::Task<bool> runPrint(bool itemsSold);

signals:
    void wiringChanged();
    void changed();
    void confirmRequested(const QString& key);
    void printed(bool ok);

private:
    // runPrint for run(), which takes tasks of no value.
    QCoro::Task<> printing(bool itemsSold);
    void rebuild();
    bool canPrint();
    QString money(double v) const;
    QString say(const char* key) const;

    QPointer<BackOfficeService> service_;
    QPointer<SessionState> session_;
    QPointer<AppShell> shell_;
    OrdersFilter filter_;
    RowModel rows_;
    OrdersReport report_;
    bool loading_ = false;
    bool itemsSoldOpen_ = false;
    std::set<std::string> openCategories_;
    QString lastArea_ = QStringLiteral("all");
};

}  // namespace pos
