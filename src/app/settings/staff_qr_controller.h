#pragma once

// The staff QR screen: the shop's staff with their online status, and for the selected member
// the QR of a one-time login code. Scanning it on another device signs that member in there.
// A code works once and only for a few minutes: the screen says until when, and a refresh
// asks the server for fresh codes. "log_out" signs the member out on every device.

#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include "app/common/app_shell.h"
#include "app/common/row_model.h"
#include "app/common/screen_controller.h"
#include "app/settings/settings_service.h"

namespace pos {

class StaffQrController : public pos::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pos::SettingsService* service MEMBER service_ NOTIFY wiringChanged)
    Q_PROPERTY(pos::AppShell* shell MEMBER shell_ NOTIFY wiringChanged)
    // Rows: name, status (the translated status word), online, selected.
    Q_PROPERTY(QAbstractItemModel* staff READ staff CONSTANT)
    // state (ScreenController): Loading until the first list arrived (the screen shows the
    // processing panel), then Ready, or Empty for a shop without staff; loaded is "not Loading".
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(int onlineCount READ onlineCount NOTIFY changed)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY changed)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    Q_PROPERTY(QString selectedName READ selectedName NOTIFY changed)
    Q_PROPERTY(QString selectedId READ selectedId NOTIFY changed)
    Q_PROPERTY(QString selectedRole READ selectedRole NOTIFY changed)
    // The selected member's one-time login code ("" when the server gave none).
    Q_PROPERTY(QString code READ code NOTIFY changed)
    Q_PROPERTY(bool expired READ expired NOTIFY changed)
    // "valid until 14:05", "expired", or why there is no code.
    Q_PROPERTY(QString codeNote READ codeNote NOTIFY changed)

public:
    explicit StaffQrController(QObject* parent = nullptr);

    QAbstractItemModel* staff() { return &rows_; }
    bool loaded() const { return state() != Loading; }
    bool busy() const { return busy_; }
    int onlineCount() const;
    int selectedIndex() const { return selected_; }
    bool empty() const { return users_.empty(); }
    QString selectedName() const;
    QString selectedId() const;
    QString selectedRole() const;
    QString code() const;
    bool expired() const;
    QString codeNote() const;
    const std::vector<User>& users() const { return users_; }

    // Loads the list and starts the expiry clock.
    void start() override;
    void stop() override;
    Q_INVOKABLE void select(int index);
    // Fresh codes: the list again.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void logOut();
    QCoro::Task<> load();
    QCoro::Task<> runLogOut();

signals:
    void wiringChanged();
    void changed();

private:
    void rebuild();

    QPointer<SettingsService> service_;
    QPointer<AppShell> shell_;
    RowModel rows_;
    std::vector<User> users_;
    int selected_ = 0;
    bool busy_ = false;
    QTimer clock_;
};

}  // namespace pos
