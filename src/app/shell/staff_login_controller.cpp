/*
 * Signs a staff member in from a text code and reports the outcome as a message, a cash-shift
 * signal or a new route. runSignIn turns away malformed codes and an offline session before it
 * sets loading_, which then blocks a second code while the attempt runs. After a success the flag
 * stays set, since the screen is being replaced or the shift dialog is due.
 */
#include "app/shell/staff_login_controller.h"

#include <QLoggingCategory>
#include <QRegularExpression>

#include "app/shell/splash_controller.h"

Q_LOGGING_CATEGORY(lcStaffLogin, "qpos.login.staff")

namespace pos {

void StaffLoginController::setLoading(bool on) {
    if (loading_ == on) return;
    loading_ = on;
    emit loadingChanged();
}

void StaffLoginController::signIn(const QString& code) {
    if (loading_) return;
    // The code is copied into the coroutine's own frame, because the caller's string may be gone
    // after the first suspension.
    [](StaffLoginController* self, QString c) -> QCoro::Task<> { co_await self->runSignIn(c); }(this, code);
}

QCoro::Task<> StaffLoginController::runSignIn(QString code) {
    if (loading_ || !backend_ || !session_ || !shell_) co_return;
    AppShell* shell = shell_;
    Backend* backend = backend_;
    SessionState* session = session_;
    // A scanner may add a line end; a code is one word of letters and digits.
    code = code.trimmed();
    // For example staff_01, with 8 characters, passes, while abc-123, with 7, is refused without a
    // request.
    static const QRegularExpression word(QStringLiteral("^[A-Za-z0-9_-]{8,256}$"));
    if (!word.match(code).hasMatch()) {
        shell->showScaffoldMessage(AppShell::red(), shell->tr(QStringLiteral("login_code_unreadable")), 3000);
        co_return;
    }
    // A code is checked by the server only; offline there is nothing to compare it with.
    if (!session->online()) {
        shell->showScaffoldMessage(AppShell::red(), shell->tr(QStringLiteral("server_cannot_be_reached")),
                                   3000);
        co_return;
    }
    setLoading(true);
    QPointer<StaffLoginController> self(this);
    bool ok = false;
    try {
        // The code goes where the splash passes its saved token; e-mail and password stay empty.
        ok = co_await backend->appInit(code, {}, {});
    } catch (const std::exception& e) {
        qCDebug(lcStaffLogin) << "staff sign-in failed:" << e.what();
        if (!self) co_return;
        setLoading(false);
        showSignInFailure(e, *shell);
        co_return;
    }
    if (!self) co_return;
    if (!ok) {
        setLoading(false);
        shell->showScaffoldMessage(AppShell::red(), shell->tr(QStringLiteral("login_code_refused")), 3000);
        co_return;
    }
    if (needsCashShift(*session)) {
        emit cashShiftRequired();
        co_return;
    }
    openHomeScreen(*session, *shell);
}

void StaffLoginController::cashShiftDialogClosed(bool opened) {
    if (!backend_ || !shell_) return;
    if (opened) {
        shell_->routePushAndRemoveUntil(Screens::FloorPlan);
        return;
    }
    backend_->dropSession();
    // Clearing the flag is what lets signIn accept the next code.
    setLoading(false);
}

}  // namespace pos
