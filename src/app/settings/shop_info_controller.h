#pragma once

// The shop information dialog (a read-only view of the current shop) and the contact dialog
// (the support addresses of the installation; a tap copies one).

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>

#include "app/common/app_shell.h"
#include "app/common/session_state.h"
#include "app/settings/settings_service.h"

namespace pos {

class ShopInfoController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pos::SettingsService* service READ service WRITE setService NOTIFY changed)
    Q_PROPERTY(pos::SessionState* session READ session WRITE setSession NOTIFY changed)
    Q_PROPERTY(pos::AppShell* shell MEMBER shell_ NOTIFY changed)
    // No user: the dialog shows the processing panel.
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    // The logo's address; "" when the shop has none (the fallback picture is shown).
    Q_PROPERTY(QString logo READ logo NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString phone READ phone NOTIFY changed)
    // On one line: stored "\n" sequences read as spaces.
    Q_PROPERTY(QString address READ address NOTIFY changed)
    Q_PROPERTY(QString description READ description NOTIFY changed)
    Q_PROPERTY(QString taxId READ taxId NOTIFY changed)
    Q_PROPERTY(QString managerOverride READ managerOverride NOTIFY changed)
    Q_PROPERTY(QString vat READ vat NOTIFY changed)
    Q_PROPERTY(QString serviceCharge READ serviceCharge NOTIFY changed)
    Q_PROPERTY(QString website READ website NOTIFY changed)
    Q_PROPERTY(QString email READ email NOTIFY changed)
    Q_PROPERTY(QString supportAddress READ supportAddress NOTIFY changed)

public:
    using QObject::QObject;

    SettingsService* service() const { return service_; }
    void setService(SettingsService* service);
    SessionState* session() const { return session_; }
    void setSession(SessionState* session);
    bool loading() const { return !session_ || !session_->currentUser(); }
    QString logo() const;
    QString name() const;
    QString phone() const;
    QString address() const;
    QString description() const;
    QString taxId() const;
    QString managerOverride() const;
    QString vat() const;
    QString serviceCharge() const;
    QString website() const;
    QString email() const;
    QString supportAddress() const;

    // Puts `text` on the clipboard and says "Copied".
    Q_INVOKABLE void copy(const QString& text);

signals:
    void changed();

private:
    std::optional<Shop> shop() const { return session_ ? session_->currentShop() : std::nullopt; }

    QPointer<SettingsService> service_;
    QPointer<SessionState> session_;
    QPointer<AppShell> shell_;
};

}  // namespace pos
