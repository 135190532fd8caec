#pragma once

// The settings hub: which buttons each section shows for the signed-in user's level (and the
// shop's report level, and whether a cash shift is open), and what a tap on each does. Taps
// that open a screen push it through the shell; taps that open a dialog ask the view with
// dialogRequested(kind); the back-office screens are asked for by name with
// backOfficeRequested.

#include <optional>

#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include "app/common/app_shell.h"
#include "app/common/row_model.h"
#include "app/common/session_state.h"
#include "app/printers/printer_setup_service.h"
#include "app/settings/settings_service.h"

namespace pos {

class SettingsController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pos::SettingsService* service READ service WRITE setService NOTIFY wiringChanged)
    Q_PROPERTY(pos::SessionState* session MEMBER session_ NOTIFY wiringChanged)
    Q_PROPERTY(pos::AppShell* shell MEMBER shell_ NOTIFY wiringChanged)
    // Opens the cash drawers of the saved printers.
    Q_PROPERTY(pos::PrinterSetupService* printers MEMBER printers_ NOTIFY wiringChanged)
    Q_PROPERTY(bool largeScreen MEMBER largeScreen_ NOTIFY changed)
    // The heading of the first section: shop name, with the user and role on a large screen.
    Q_PROPERTY(QString heading READ heading NOTIFY changed)
    // One model per section; a row holds key, label (translated), icon, color and name (the
    // button's objectName).
    Q_PROPERTY(QAbstractItemModel* shopButtons READ shopButtons CONSTANT)
    Q_PROPERTY(QAbstractItemModel* cashButtons READ cashButtons CONSTANT)
    Q_PROPERTY(QAbstractItemModel* generalButtons READ generalButtons CONSTANT)
    Q_PROPERTY(QAbstractItemModel* otherButtons READ otherButtons CONSTANT)
    Q_PROPERTY(bool cashShiftOpen READ cashShiftOpen NOTIFY changed)
    // The whole screen shows the processing panel while a data operation runs.
    Q_PROPERTY(bool loading READ loading NOTIFY changed)

public:
    explicit SettingsController(QObject* parent = nullptr);

    SettingsService* service() const { return service_; }
    void setService(SettingsService* service);
    QString heading() const;
    QAbstractItemModel* shopButtons() { return &shop_; }
    QAbstractItemModel* cashButtons() { return &cash_; }
    QAbstractItemModel* generalButtons() { return &general_; }
    QAbstractItemModel* otherButtons() { return &other_; }
    bool cashShiftOpen() const { return cashShiftOpen_; }
    bool loading() const { return loading_; }

    // Notes whether a cash shift is open and builds the sections.
    Q_INVOKABLE void start();
    // Builds the sections again (after a language change, or a return from a screen).
    Q_INVOKABLE void refresh();
    // The keys of the buttons shown, section by section.
    QStringList shownKeys() const;

    // A tap on the button `key`.
    Q_INVOKABLE void tap(const QString& key);
    // The cash-shift dialog reported success: the shift is now open (closed).
    Q_INVOKABLE void cashShiftChanged();
    // The pay-in/pay-out dialog reported success.
    Q_INVOKABLE void transactionAdded();
    // The clear-data dialog closed; `cleared` when it removed something.
    Q_INVOKABLE void clearDataClosed(bool cleared);

    QCoro::Task<> runSignOut();
    QCoro::Task<> runOpenDrawers();

    // The screen a button opens (none for a dialog or an action).
    static std::optional<Screens::Screen> screenOf(const QString& key);

signals:
    void wiringChanged();
    void changed();
    // The view opens a dialog: "shopInfo", "language", "clearData", "contact".
    void dialogRequested(const QString& kind, const QVariantMap& args);
    // The view opens a back-office screen or dialog: "CashShift" (for closing when the
    // shift is open), "Transaction", "Report", "History", "Notifications".
    void backOfficeRequested(const QString& screen, bool closing);
    // The view opens the address in the device's browser (the server's web back office).
    void openUrlRequested(const QString& url);

private:
    void build();
    void setLoading(bool on);
    QVariantMap row(const QString& key, const QString& label, const QString& icon,
                    const QString& color) const;

    QPointer<SettingsService> service_;
    QPointer<SessionState> session_;
    QPointer<AppShell> shell_;
    QPointer<PrinterSetupService> printers_;
    bool largeScreen_ = false;
    bool cashShiftOpen_ = false;
    bool loading_ = false;
    bool busy_ = false;
    RowModel shop_, cash_, general_, other_;
};

}  // namespace pos
