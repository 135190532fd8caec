/*
 * Runs the start-up controller against a scripted backend and checks what it asks the shell for.
 * Each table row sets the backend's answers, waits for one run to finish, then reads two signal
 * spies: a row expects either a route replacement or a request for the cash-shift dialog. A second
 * test skips the run and answers that dialog directly, first refusing it and then accepting it.
 */
#include <gtest/gtest.h>
#include <QSignalSpy>

#include "app/common/app_localizations.h"
#include "app/shell/splash_controller.h"
#include "support/fake_backend.h"
#include "support/wait.h"

namespace pos::test {
namespace {

// Rows fill these fields by position, so a field added or moved here means editing each row of the
// table.
struct SplashCase {
    const char* name;
    bool newVersion;
    bool versionThrows;
    int timeout;
    QString token;
    bool initResult;
    // Level 3 is expected to end on the floor plan and level 4 on the kitchen screen, unless
    // forceShift asks for the dialog first.
    int level;
    bool forceShift;
    QString expectedScreen;  // "" when the cash-shift dialog is asked for
    int expectedRoute;
};

class SplashTest : public ::testing::TestWithParam<SplashCase> {};

TEST_P(SplashTest, ChoosesTheFirstScreen) {
    const SplashCase& c = GetParam();
    SCOPED_TRACE(c.name);
    FakeBackend backend;
    AppShell shell(nullptr);
    backend.newVersion = c.newVersion;
    backend.versionThrows = c.versionThrows;
    backend.timeout = c.timeout;
    if (!c.token.isEmpty()) backend.prefs[QStringLiteral("apiToken")] = c.token;
    // User and shop are filled in even when the result is false. In the "token refused" row a user
    // therefore exists, yet the login screen is still expected.
    backend.onAppInit = [&](const QString&, const QString&, const QString&) {
        backend.user = makeUser(c.level);
        backend.shop = makeShop();
        backend.shop->setting.force_cash_shift = c.forceShift ? 1 : 0;
        return c.initResult;
    };
    SplashController splash;
    splash.setProperty("backend", QVariant::fromValue(&backend));
    splash.setProperty("session", QVariant::fromValue<SessionState*>(&backend.state));
    splash.setProperty("shell", QVariant::fromValue(&shell));
    // A spy records only what is emitted after it is built, so both must exist before the run
    // starts.
    QSignalSpy routes(&shell, &AppShell::replaceAllRequested);
    QSignalSpy shift(&splash, &SplashController::cashShiftRequired);

    runTask(splash.run());

    if (c.expectedScreen.isEmpty()) {
        EXPECT_EQ(routes.count(), 0);
        EXPECT_EQ(shift.count(), 1);
    } else {
        ASSERT_EQ(routes.count(), 1);
        EXPECT_EQ(routes[0][0].toString(), c.expectedScreen);
        EXPECT_EQ(routes[0][1].toString(), QStringLiteral("/%1").arg(c.expectedRoute));
    }
    const bool initCalled = backend.calls.filter(QStringLiteral("appInit")).size() == 1;
    // The server sign-in is expected only when nothing earlier ended the start. The "offline" row
    // has a token, but its timeout of 0 means no appInit call.
    EXPECT_EQ(initCalled, !c.newVersion && !c.versionThrows && !c.token.isEmpty() && c.timeout > 0);
}

INSTANTIATE_TEST_SUITE_P(
    Start, SplashTest,
    ::testing::Values(
        SplashCase{"newer build", true, false, 10, "tok", true, 3, false, "UpdateScreen",
                   RouteBook::updateApp},
        SplashCase{"check fails", false, true, 10, "tok", true, 3, false, "LoginScreen", RouteBook::login},
        SplashCase{"no token", false, false, 10, "", true, 3, false, "LoginScreen", RouteBook::login},
        SplashCase{"offline", false, false, 0, "tok", true, 3, false, "LoginScreen", RouteBook::login},
        SplashCase{"token refused", false, false, 10, "tok", false, 3, false, "LoginScreen",
                   RouteBook::login},
        SplashCase{"waiter", false, false, 10, "tok", true, 3, false, "FloorPlanScreen",
                   RouteBook::floorPlan},
        SplashCase{"kitchen", false, false, 10, "tok", true, 4, false, "KitchenScreen", RouteBook::kitchen},
        SplashCase{"forced shift, even kds", false, false, 10, "tok", true, 4, true, "", 0}));

TEST(SplashTest, CancelledCashShiftEndsTheSession) {
    FakeBackend backend;
    AppShell shell(nullptr);
    backend.user = makeUser(3);
    backend.prefs[QStringLiteral("apiToken")] = QStringLiteral("tok");
    SplashController splash;
    splash.setProperty("backend", QVariant::fromValue(&backend));
    splash.setProperty("session", QVariant::fromValue<SessionState*>(&backend.state));
    splash.setProperty("shell", QVariant::fromValue(&shell));
    QSignalSpy routes(&shell, &AppShell::replaceAllRequested);
    // A refused dialog has to remove the stored token as well as the user, since a token left
    // behind would sign in again at the next start.
    splash.cashShiftDialogClosed(false);
    EXPECT_FALSE(backend.user);
    EXPECT_EQ(backend.preference(QStringLiteral("apiToken")), QString());
    ASSERT_EQ(routes.count(), 1);
    EXPECT_EQ(routes[0][0].toString(), QStringLiteral("LoginScreen"));
    splash.cashShiftDialogClosed(true);
    EXPECT_EQ(routes[1][0].toString(), QStringLiteral("FloorPlanScreen"));
}

}  // namespace
}  // namespace pos::test
