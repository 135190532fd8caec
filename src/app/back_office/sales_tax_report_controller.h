#pragma once

// The output-tax report screen (รายงานภาษีขาย): a month, the invoices of that month from the
// server with the month's sums, the print on the receipt printers and the CSV export. Managers
// and owners only. The month starts as the current one and the report loads at start() and at
// each change of month; the month and dates are the device's local time.
//
// Rows (roles number, date, buyer, beforeVat, vat, total, note, counted): one per invoice in
// number order; `note` says why a row is not in the sums ("replaced by ...", "cancelled", a
// full invoice of an earlier month's sale).
//
// state: "loading", "ready" (rows shown), "empty" (no invoice in the month), "failed" (the
// server could not be asked; `error` holds why).

#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>
#include <QDate>
#include <QObject>
#include <QPointer>

#include "app/back_office/sales_tax_service.h"
#include "app/common/app_shell.h"
#include "app/common/row_model.h"
#include "app/common/session_state.h"

namespace pos {

class SalesTaxReportController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pos::SalesTaxService* service READ service WRITE setService NOTIFY wiringChanged)
    Q_PROPERTY(pos::SessionState* session READ session WRITE setSession NOTIFY wiringChanged)
    Q_PROPERTY(pos::AppShell* shell READ shell WRITE setShell NOTIFY wiringChanged)
    Q_PROPERTY(pos::RowModel* rows READ rows CONSTANT)
    Q_PROPERTY(bool allowed READ allowed NOTIFY wiringChanged)
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(int year READ year NOTIFY changed)
    Q_PROPERTY(int month READ month NOTIFY changed)
    Q_PROPERTY(QString period READ period NOTIFY changed)
    Q_PROPERTY(bool canGoNext READ canGoNext NOTIFY changed)
    Q_PROPERTY(QString sumBeforeVat READ sumBeforeVat NOTIFY changed)
    Q_PROPERTY(QString sumVat READ sumVat NOTIFY changed)
    Q_PROPERTY(QString sumTotal READ sumTotal NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(QString exportPath READ exportPath WRITE setExportPath NOTIFY exportPathChanged)
    Q_PROPERTY(QString exportedTo READ exportedTo NOTIFY changed)

public:
    explicit SalesTaxReportController(QObject* parent = nullptr);

    SessionState* session() const { return session_; }
    void setSession(SessionState* session);

    SalesTaxService* service() const { return service_; }
    void setService(SalesTaxService* s);
    AppShell* shell() const { return shell_; }
    void setShell(AppShell* s);
    RowModel* rows() { return &rows_; }
    bool allowed() const;
    QString state() const { return state_; }
    QString error() const { return error_; }
    int year() const { return month_.year(); }
    int month() const { return month_.month(); }
    // "MM/yyyy".
    QString period() const;
    // No month after the current one.
    bool canGoNext() const;
    QString sumBeforeVat() const;
    QString sumVat() const;
    QString sumTotal() const;
    int count() const { return int(report_.count); }
    const SalesTaxReport& report() const { return report_; }
    // The file an export writes: the documents folder's "sales-tax-YYYY-MM.csv" until the user
    // types another.
    QString exportPath() const { return exportPath_; }
    void setExportPath(const QString& p);
    // Where the last export went ("" before one).
    QString exportedTo() const { return exportedTo_; }

    // The current month, loaded.
    Q_INVOKABLE void start();
    Q_INVOKABLE void previousMonth();
    Q_INVOKABLE void nextMonth();
    Q_INVOKABLE void setMonth(int year, int month);
    Q_INVOKABLE void reload();
    QCoro::Task<void> load();
    // Prints the report shown; without a printer, opens the printer settings.
    Q_INVOKABLE void print();
    QCoro::Task<bool> runPrint();
    // Writes the report shown as CSV to exportPath; true when written. Says so on screen.
    Q_INVOKABLE bool exportCsv();

signals:
    void wiringChanged();
    void changed();
    void exportPathChanged();
    void printed(bool ok);

private:
    void changeMonth(QDate first);
    void rebuild();
    QString word(const char* key) const;
    QString money(double v) const;
    int utcOffsetMinutes() const;
    void say(const QColor& colour, const QString& text, int ms);

    QPointer<SalesTaxService> service_;
    QPointer<SessionState> session_;
    QPointer<AppShell> shell_;
    RowModel rows_;
    SalesTaxReport report_;
    QDate month_;  // the first day of the month shown
    QString state_ = QStringLiteral("loading");
    QString error_;
    QString exportPath_;
    bool pathEdited_ = false;
    QString exportedTo_;
    int generation_ = 0;  // the load whose answer is still wanted
};

}  // namespace pos
