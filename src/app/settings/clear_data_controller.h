#pragma once

// The clear-data dialog: five options (none checked at first), the size of what "all_cache"
// would remove, and the clearing itself. Orders waiting for upload, and the orders the server
// refused, are sales: removing them ("closed_order") first says how many there are and asks a
// second time; every other option keeps them. Each mode has its own orders on the device: the
// dialog says which mode's data it clears (the device's settings are shared by both).

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>

#include "app/common/app_shell.h"
#include "app/common/row_model.h"
#include "app/common/session_state.h"
#include "app/settings/settings_service.h"

namespace pos {

class ClearDataController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pos::SettingsService* service MEMBER service_ NOTIFY wiringChanged)
    Q_PROPERTY(pos::SessionState* session MEMBER session_ NOTIFY wiringChanged)
    Q_PROPERTY(pos::AppShell* shell MEMBER shell_ NOTIFY wiringChanged)
    // Rows: key, name and description (translated), ticked.
    Q_PROPERTY(QAbstractItemModel* options READ options CONSTANT)
    // "clear_cache" is offered only while some option is checked.
    Q_PROPERTY(bool canClear READ canClear NOTIFY changed)
    // The second question before queued or refused orders go; "" when none would.
    Q_PROPERTY(QString lossWarning READ lossWarning NOTIFY changed)
    // Whose data goes: the live or the training mode's, as the device runs now.
    Q_PROPERTY(QString modeNotice READ modeNotice NOTIFY changed)

public:
    explicit ClearDataController(QObject* parent = nullptr);

    QAbstractItemModel* options() { return &options_; }
    bool canClear() const;
    QString lossWarning() const { return lossWarning_; }
    QString modeNotice() const;
    bool checked(const QString& key) const;

    // The dialog opens: every option off, the size computed now.
    Q_INVOKABLE void open();
    // A tap on the line of option `row`.
    Q_INVOKABLE void toggle(int row);
    // "clear_cache": clears at once, unless orders waiting for upload (or refused ones) would
    // go; then lossWarning is set and confirmLoss() has to follow.
    Q_INVOKABLE void clear();
    // The second answer: true removes them too, false goes back to the options.
    Q_INVOKABLE void confirmLoss(bool remove);

    // The description of "all_cache" for a size estimate.
    QString allCacheDescription(double size) const;

signals:
    void wiringChanged();
    void changed();
    // The clearing ran; the dialog closes with success.
    void cleared();

private:
    void rebuild();
    void run();

    QPointer<SettingsService> service_;
    QPointer<SessionState> session_;
    QPointer<AppShell> shell_;
    RowModel options_;
    QList<bool> checked_;
    QString allCacheText_;
    QString lossWarning_;
};

}  // namespace pos
