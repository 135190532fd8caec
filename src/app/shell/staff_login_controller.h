#pragma once

// The staff login of the scan page. This device has no camera, so the code of a staff QR
// comes as text: a handheld scanner types it (and Enter), or it is typed or pasted. The code
// signs in once, as the login screen's sign-in does, and leads to the same first screen.

#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>
#include <QObject>
#include <QPointer>

#include "app/common/app_shell.h"
#include "app/common/session.h"
#include "app/common/session_state.h"

namespace pos {

class StaffLoginController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pos::Backend* backend MEMBER backend_ NOTIFY wiringChanged)
    Q_PROPERTY(pos::SessionState* session MEMBER session_ NOTIFY wiringChanged)
    Q_PROPERTY(pos::AppShell* shell MEMBER shell_ NOTIFY wiringChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)

public:
    using QObject::QObject;

    bool loading() const { return loading_; }

    // Signs in with the code read from a staff QR; ignored while a sign-in runs.
    Q_INVOKABLE void signIn(const QString& code);
    QCoro::Task<> runSignIn(QString code);
    // The forced cash-shift dialog closed; `opened` when the shift was opened.
    Q_INVOKABLE void cashShiftDialogClosed(bool opened);

signals:
    void wiringChanged();
    void loadingChanged();
    void cashShiftRequired();

private:
    void setLoading(bool on);

    QPointer<Backend> backend_;
    QPointer<SessionState> session_;
    QPointer<AppShell> shell_;
    bool loading_ = false;
};

}  // namespace pos
