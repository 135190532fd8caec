#pragma once

// The login screen's decisions: remembered credentials, the 2-second sign-in lock, the mode
// switch, the links, and where a successful sign-in leads.

#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include "app/common/app_shell.h"
#include "app/common/session.h"
#include "app/common/session_state.h"

namespace pos {

class LoginController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pos::Backend* backend READ backend WRITE setBackend NOTIFY wiringChanged)
    Q_PROPERTY(pos::SessionState* session READ session WRITE setSession NOTIFY wiringChanged)
    Q_PROPERTY(pos::AppShell* shell MEMBER shell_ NOTIFY wiringChanged)
    Q_PROPERTY(QString email MEMBER email_ NOTIFY emailChanged)
    Q_PROPERTY(QString password MEMBER password_ NOTIFY passwordChanged)
    Q_PROPERTY(bool remember READ remember NOTIFY rememberChanged)
    Q_PROPERTY(bool passwordHidden READ passwordHidden NOTIFY passwordHiddenChanged)
    // The whole screen shows the processing panel while true.
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool signInEnabled READ signInEnabled NOTIFY signInEnabledChanged)
    Q_PROPERTY(bool training READ training NOTIFY modeChanged)
    Q_PROPERTY(bool offline READ offline NOTIFY modeChanged)

public:
    explicit LoginController(QObject* parent = nullptr);

    Backend* backend() const { return backend_; }
    // Reads the remembered e-mail and password once the backend is known.
    void setBackend(Backend* backend);
    SessionState* session() const { return session_; }
    void setSession(SessionState* session);
    bool remember() const { return remember_; }
    bool passwordHidden() const { return passwordHidden_; }
    bool loading() const { return loading_; }
    bool signInEnabled() const { return signInEnabled_; }
    bool training() const { return session_ && session_->training(); }
    bool offline() const { return session_ && !session_->online(); }

    Q_INVOKABLE void setRememberChecked(bool on);
    Q_INVOKABLE void togglePasswordHidden();
    // Ignored while the button is locked; the lock lifts 2 seconds after the press.
    Q_INVOKABLE void signIn();
    QCoro::Task<> runSignIn();
    Q_INVOKABLE void toggleMode();
    Q_INVOKABLE void openRegister();
    Q_INVOKABLE void openForgotPassword();
    Q_INVOKABLE void staffLogin();
    // After a new language was chosen: a short loading state, then the screen in the new texts.
    Q_INVOKABLE void languageChanged();
    // The forced cash-shift dialog closed; `opened` when the shift was opened.
    Q_INVOKABLE void cashShiftDialogClosed(bool opened);

    // The lock's length; tests shorten it.
    void setLockMs(int ms) { lock_.setInterval(ms); }

signals:
    void wiringChanged();
    void emailChanged();
    void passwordChanged();
    void rememberChanged();
    void passwordHiddenChanged();
    void loadingChanged();
    void signInEnabledChanged();
    void modeChanged();
    void cashShiftRequired();

private:
    void setLoading(bool on);
    void setSignInEnabled(bool on);
    bool rememberPassword() const;
    void loadRemembered();
    void storeCredentials();
    void openLink(const QString& address);

    QPointer<Backend> backend_;
    QPointer<SessionState> session_;
    QPointer<AppShell> shell_;
    QString email_, password_;
    bool remember_ = false;
    bool passwordHidden_ = true;
    bool loading_ = false;
    bool signInEnabled_ = true;
    QTimer lock_;
};

}  // namespace pos
