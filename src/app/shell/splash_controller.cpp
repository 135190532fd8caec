/*
 * Takes the application from the splash screen to its first working screen, and holds the free
 * functions with which the login controllers also finish a sign-in. start defers run to the event
 * loop; run checks for an update, then tries the saved token, and falls back to the login screen
 * when a step fails. If a cash shift is missing it emits cashShiftRequired and chooses no route
 * until cashShiftDialogClosed does.
 */
#include "app/shell/splash_controller.h"

#include <exception>

#include <QLoggingCategory>
#include <QTimer>

#include "core/error.h"

Q_LOGGING_CATEGORY(lcSplash, "qpos.splash")

namespace pos {

void openHomeScreen(const SessionState& session, AppShell& shell) {
    const auto user = session.currentUser();
    if (user && user->level == kKds)
        shell.routePushAndRemoveUntil(Screens::Kitchen);
    else
        shell.routePushAndRemoveUntil(Screens::FloorPlan);
}

void showSignInFailure(const std::exception& e, AppShell& shell) {
    // A UserFacingError shows its own text; other errors are reduced to a general message, and
    // their wording goes to the log of the calling sign-in.
    if (dynamic_cast<const UserFacingError*>(&e)) {
        shell.showScaffoldMessage(AppShell::red(), QString::fromUtf8(e.what()), 4000);
    } else if (dynamic_cast<const ServerUnreachableError*>(&e)) {
        shell.showScaffoldMessage(AppShell::red(), shell.tr(QStringLiteral("server_cannot_be_reached")),
                                  3000);
    } else {
        shell.showScaffoldMessage(
            AppShell::red(), shell.tr(QStringLiteral("some_error_might_occured_please_try_again")), 2000);
    }
}

bool needsCashShift(const SessionState& session) {
    const auto shop = session.currentShop();
    // Exactly 1 forces a shift; with no shop the answer is false and the sign-in goes on to the
    // home screen.
    return shop && shop->setting.force_cash_shift == 1 && !session.hasCashShift();
}

void SplashController::start() {
    if (started_ || !backend_ || !session_ || !shell_) return;
    // Set after the wiring check, so a call made too early does not use up the single run.
    started_ = true;
    // After the screen is in place: the start may replace it at once. The task reports its
    // own failures; nothing awaits it.
    QTimer::singleShot(
        0, this, [this] { [](SplashController* self) -> QCoro::Task<> { co_await self->run(); }(this); });
}

QCoro::Task<> SplashController::run() {
    QPointer<SplashController> self(this);
    Backend* backend = backend_;
    SessionState* session = session_;
    AppShell* shell = shell_;
    const auto toLogin = [shell] { shell->routePushAndRemoveUntil(Screens::Login); };

    QString token;
    try {
        if (co_await backend->checkNewVersion()) {
            if (!self) co_return;
            shell->routePushAndRemoveUntil(Screens::Update);
            qCDebug(lcSplash) << "Go to update screen";
            co_return;
        }
        token = backend->preference(QStringLiteral("apiToken"));
    } catch (const std::exception& e) {
        qCDebug(lcSplash) << "storeVersion: Error" << e.what();
        if (self) toLogin();
        co_return;
    }
    if (!self) co_return;
    // A time-out of 0 means offline, where ApiClient::request gives up at once, so the token is
    // not tried.
    if (token.isEmpty() || session->apiTimeoutSeconds() <= 0) {
        toLogin();
        co_return;
    }

    bool ok = false;
    try {
        ok = co_await backend->appInit(token, {}, {});
    } catch (const std::exception& e) {
        qCDebug(lcSplash) << "apiToken:" << e.what();
        if (self) toLogin();
        co_return;
    }
    if (!self) co_return;
    if (!ok) {
        toLogin();
        co_return;
    }
    if (needsCashShift(*session)) {
        emit cashShiftRequired();
        co_return;
    }
    openHomeScreen(*session, *shell);
}

}  // namespace pos

namespace pos {

void SplashController::cashShiftDialogClosed(bool opened) {
    if (!backend_ || !shell_) return;
    if (opened) {
        shell_->routePushAndRemoveUntil(Screens::FloorPlan);
        return;
    }
    backend_->dropSession();
    // Unlike the login controllers, which lift their loading state and stay, the splash has to
    // route onward.
    shell_->routePushAndRemoveUntil(Screens::Login);
}

}  // namespace pos
