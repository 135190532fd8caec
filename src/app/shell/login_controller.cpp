/*
 * Holds the login form's state and runs its sign-in against a Backend, a SessionState and an
 * AppShell wired in from outside. Backend and session may arrive in either order; remembered
 * values load once both are there. A press goes through signIn to runSignIn, which locks the
 * button, awaits appInit and ends in a message, a cash-shift request or the next screen. After a
 * cash-shift request the loading state stays on until cashShiftDialogClosed is called.
 */
#include "app/shell/login_controller.h"

#include <QLoggingCategory>

#include "app/shell/splash_controller.h"

Q_LOGGING_CATEGORY(lcLogin, "qpos.login")

namespace pos {

namespace {
// Keys in the backend's preferences; a renamed key no longer finds what a device has already
// saved.
const QString kRemember = QStringLiteral("remember");
const QString kEmail = QStringLiteral("email");
const QString kPass = QStringLiteral("pass");
}  // namespace

LoginController::LoginController(QObject* parent) : QObject(parent) {
    lock_.setSingleShot(true);
    lock_.setInterval(2000);
    connect(&lock_, &QTimer::timeout, this, [this] { setSignInEnabled(true); });
}

void LoginController::setBackend(Backend* backend) {
    if (backend_ == backend) return;
    backend_ = backend;
    emit wiringChanged();
    loadRemembered();
}

void LoginController::setSession(SessionState* session) {
    if (session_ == session) return;
    // Without this, mode changes of the replaced session would still reach the screen.
    if (session_) disconnect(session_, nullptr, this, nullptr);
    session_ = session;
    emit wiringChanged();
    if (session_) {
        connect(session_, &SessionState::modeChanged, this, &LoginController::modeChanged);
        // The offline property shares its notifier with training, so a connection change is
        // relayed as modeChanged.
        connect(session_, &SessionState::connectionChanged, this, &LoginController::modeChanged);
    }
    loadRemembered();
}

// Whether the password is kept depends on the shop, so both the backend and the session are
// needed, whichever QML sets first.
void LoginController::loadRemembered() {
    if (!backend_ || !session_) return;
    remember_ = backend_->preferenceFlag(kRemember);
    if (remember_) {
        email_ = backend_->preference(kEmail);
        if (rememberPassword()) password_ = backend_->preference(kPass);
    }
    emit rememberChanged();
    emit emailChanged();
    emit passwordChanged();
    emit modeChanged();
}

bool LoginController::rememberPassword() const {
    // With no shop known, or a setting of 0, the password may be kept; a setting of 1 keeps the
    // e-mail alone.
    const auto shop = session_ ? session_->currentShop() : std::nullopt;
    return !(shop && shop->setting.remember_only_username != 0);
}

void LoginController::storeCredentials() {
    backend_->setPreference(kEmail, email_);
    if (rememberPassword()) backend_->setPreference(kPass, password_);
}

void LoginController::setRememberChecked(bool on) {
    if (!backend_ || on == remember_) return;
    remember_ = on;
    backend_->setPreferenceFlag(kRemember, on);
    // Ticking saves the fields as they stand now; unticking blanks both saved values but leaves
    // the typed text in the form.
    if (on) {
        storeCredentials();
    } else {
        backend_->setPreference(kEmail, QString());
        backend_->setPreference(kPass, QString());
    }
    emit rememberChanged();
}

void LoginController::togglePasswordHidden() {
    passwordHidden_ = !passwordHidden_;
    emit passwordHiddenChanged();
}

void LoginController::setLoading(bool on) {
    if (loading_ == on) return;
    loading_ = on;
    emit loadingChanged();
}

void LoginController::setSignInEnabled(bool on) {
    if (signInEnabled_ == on) return;
    signInEnabled_ = on;
    emit signInEnabledChanged();
}

void LoginController::signIn() {
    if (!signInEnabled_ || !backend_ || !shell_) return;
    // self is a parameter because a capture would live in the temporary lambda, which is gone once
    // the coroutine first suspends; a parameter is copied into the coroutine frame.
    [](LoginController* self) -> QCoro::Task<> { co_await self->runSignIn(); }(this);
}

QCoro::Task<> LoginController::runSignIn() {
    if (!signInEnabled_ || !backend_ || !session_ || !shell_) co_return;
    // The lock runs on its own timer, apart from the request, so even an attempt with empty fields
    // holds the button for the full interval.
    setSignInEnabled(false);
    lock_.start();
    setLoading(true);
    QPointer<LoginController> self(this);
    Backend* backend = backend_;
    SessionState* session = session_;
    AppShell* shell = shell_;

    if (email_.isEmpty() || password_.isEmpty()) {
        setLoading(false);
        shell->showScaffoldMessage(AppShell::red(),
                                   shell->tr(QStringLiteral("The_email_address_or_password_is_incorrect")));
        co_return;
    }
    // Saved before the server answers, so a refused attempt is remembered too.
    if (remember_) storeCredentials();

    bool ok = false;
    try {
        ok = co_await backend->appInit({}, email_, password_);
    } catch (const std::exception& e) {
        qCDebug(lcLogin) << "sign-in failed:" << e.what();
        // The controller may have been destroyed during the wait; self is then null and no member
        // may be touched.
        if (!self) co_return;
        setLoading(false);
        showSignInFailure(e, *shell);
        co_return;
    }
    if (!self) co_return;
    if (!ok) {
        setLoading(false);
        shell->showScaffoldMessage(AppShell::red(), shell->tr(QStringLiteral("authentication_failed")), 2000);
        co_return;
    }
    if (needsCashShift(*session)) {
        emit cashShiftRequired();
        co_return;
    }
    openHomeScreen(*session, *shell);
}

void LoginController::cashShiftDialogClosed(bool opened) {
    if (!backend_ || !shell_) return;
    if (opened) {
        shell_->routePushAndRemoveUntil(Screens::FloorPlan);
        return;
    }
    // Declining the shift undoes the sign-in that had already succeeded, and the form becomes
    // usable again.
    backend_->dropSession();
    setLoading(false);
}

void LoginController::toggleMode() {
    if (!backend_ || !session_) return;
    // Orders waiting for upload belong to the server of the mode they were saved in: after a
    // switch the queue would send them to the other one (a sale into the training database, or
    // a training bill into the live sales).
    if (const int waiting = session_->queuedOrders(); waiting > 0) {
        // Without a shell the switch is still refused, just without a message.
        if (shell_)
            shell_->showScaffoldMessage(AppShell::red(),
                                        shell_->tr(QStringLiteral("mode_switch_waiting")).arg(waiting), 3000);
        return;
    }
    backend_->setAppMode(session_->training() ? AppMode::live : AppMode::develop);
    emit modeChanged();
}

void LoginController::openLink(const QString& address) {
    if (!shell_ || shell_->openUrl(address)) return;
    shell_->showScaffoldMessage(AppShell::red(), QStringLiteral("Could not launch ") + address, 2000);
}

void LoginController::openRegister() {
    if (backend_) openLink(backend_->registerLink());
}

void LoginController::openForgotPassword() {
    if (backend_) openLink(backend_->passwordResetLink());
}

void LoginController::staffLogin() {
    if (shell_) shell_->push(Screens::StaffScan);
}

void LoginController::languageChanged() {
    setLoading(true);
    QTimer::singleShot(200, this, [this] { setLoading(false); });
}

}  // namespace pos
