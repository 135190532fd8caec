#pragma once

// The splash screen's start: update check, then the saved token's login or the login screen.

#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>
#include <QObject>
#include <QPointer>

#include "app/common/app_shell.h"
#include "app/common/session.h"
#include "app/common/session_state.h"

namespace pos {

class SplashController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pos::Backend* backend MEMBER backend_ NOTIFY wiringChanged)
    Q_PROPERTY(pos::SessionState* session MEMBER session_ NOTIFY wiringChanged)
    Q_PROPERTY(pos::AppShell* shell MEMBER shell_ NOTIFY wiringChanged)

public:
    using QObject::QObject;

    // Runs the start sequence once; the returned task ends when a route has been chosen.
    Q_INVOKABLE void start();
    QCoro::Task<> run();
    // The forced cash-shift dialog closed; `opened` when it reports the shift opened.
    Q_INVOKABLE void cashShiftDialogClosed(bool opened);

signals:
    void wiringChanged();
    // The shop forces a cash shift and none is open: the caller opens the shift dialog.
    void cashShiftRequired();

private:
    QPointer<Backend> backend_;
    QPointer<SessionState> session_;
    QPointer<AppShell> shell_;
    bool started_ = false;
};

// Where a session goes once appInit succeeded: the kitchen display for kds users, the
// floor plan for everybody else. Shared by the splash and the login screens.
void openHomeScreen(const SessionState& session, AppShell& shell);
// True when the shop forces a cash shift and none is open.
bool needsCashShift(const SessionState& session);
// The red message of a sign-in that threw (appInit's errors), shown for its time.
void showSignInFailure(const std::exception& e, AppShell& shell);

}  // namespace pos
