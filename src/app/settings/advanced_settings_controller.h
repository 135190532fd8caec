#pragma once

// The advanced settings: the live/training switch, the three session switches, the device's
// serial number and POS id, the version, the shop's public menu QR, and for owners the
// shop's PromptPay id and its static QR. Managers and owners also keep the device's POS
// registration number here; while the shop is VAT-registered, the device is live and the
// number is empty, the screen warns that receipts cannot serve as tax invoices.

#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>
#include <QObject>
#include <QPointer>

#include "app/common/app_shell.h"
#include "app/common/row_model.h"
#include "app/common/session_state.h"
#include "app/settings/settings_service.h"

namespace pos {

class AdvancedSettingsController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pos::SettingsService* service READ service WRITE setService NOTIFY wiringChanged)
    Q_PROPERTY(pos::SessionState* session READ session WRITE setSession NOTIFY wiringChanged)
    Q_PROPERTY(pos::AppShell* shell READ shell WRITE setShell NOTIFY wiringChanged)
    // Rows: key, label, value, iconName, tint (a theme colour's name), hasSwitch, switchOn,
    // hasEdit, hasCopy, hasRefresh (which controls the row has), warning ("" or the text under
    // the row).
    Q_PROPERTY(QAbstractItemModel* rows READ rows CONSTANT)
    // No user: the page shows the processing panel.
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)

public:
    explicit AdvancedSettingsController(QObject* parent = nullptr);

    SettingsService* service() const { return service_; }
    void setService(SettingsService* service);
    SessionState* session() const { return session_; }
    void setSession(SessionState* session);
    AppShell* shell() const { return shell_; }
    void setShell(AppShell* shell);
    QAbstractItemModel* rows() { return &rows_; }
    bool loading() const { return !session_ || !session_->currentUser(); }
    bool refreshing() const { return refreshing_; }
    QStringList shownKeys() const;
    QVariantMap rowOf(const QString& key) const;

    // A tap on a row or its switch (or its edit icon).
    Q_INVOKABLE void tap(const QString& key);
    // The copy icon: the row's value to the clipboard.
    Q_INVOKABLE void copy(const QString& key);
    // The refresh icon of the POS id.
    Q_INVOKABLE void refreshPosId();
    QCoro::Task<> runRefreshPosId();
    // The text entered for an editable row ("serial", "promptPayId", "revenuePosId").
    Q_INVOKABLE void setText(const QString& key, const QString& text);

    // The text a static PromptPay QR carries: the shop's static QR text, else one made from
    // the PromptPay id of this device; "" when there is neither.
    QString staticQrData() const;

signals:
    void wiringChanged();
    void changed();
    // "text" (key, title, text: an input filled with the current value), "qr" (data: the
    // text to show as a QR), "staticQr" (data, or "" when there is nothing to show).
    void dialogRequested(const QString& kind, const QVariantMap& args);
    // The system bars: hidden (immersive) or shown.
    void systemUiRequested(bool immersive);

private:
    void build();
    QString word(const char* key) const;

    QPointer<SettingsService> service_;
    QPointer<SessionState> session_;
    QPointer<AppShell> shell_;
    RowModel rows_;
    bool refreshing_ = false;
};

}  // namespace pos
