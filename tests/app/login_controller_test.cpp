/*
 * Signs a LoginController in against a fake backend and checks where that leads: the route or
 * message that the spies on the AppShell saw, a cash shift request, or stored preferences. The
 * fixture's onAppInit callback plays the server. It reads level and forceShift when it is called,
 * so a test sets these before signing in, and preferences before calling open. runTask runs a
 * sign-in to its end, while signIn only starts one. Two further tests check the AppShell alone,
 * for screen scale and route names.
 */
#include <gtest/gtest.h>

#include "app/common/app_localizations.h"
#include "app/shell/login_controller.h"
#include "support/fixture.h"
#include "support/wait.h"

namespace pos::test {
namespace {

class LoginTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so loc exists before shell takes its address, and
    // shell before spies attaches to it. Reordering the fields below would break this.
    LoginTest() : loc(QStringLiteral(QPOS_APP_SOURCE_DIR "/common/assets/lang")), shell(&loc), spies(shell) {
        loc.setlang(QStringLiteral("en"));
        // Accepts one pair of credentials. User and shop are filled in on success only, so a
        // refused sign-in leaves them as they were.
        backend.onAppInit = [this](const QString&, const QString& email, const QString& password) {
            if (email != QLatin1String("waiter@demo") || password != QLatin1String("secret")) return false;
            backend.user = makeUser(level);
            backend.shop = makeShop();
            backend.shop->setting.force_cash_shift = forceShift;
            return true;
        };
    }

    // Has to run after backend.prefs and backend.shop are set up, because the tests expect the
    // fields to be filled as soon as it returns.
    void open(LoginController& login) {
        login.setProperty("shell", QVariant::fromValue(&shell));
        login.setSession(&backend.state);
        login.setBackend(&backend);
    }

    FakeBackend backend;
    AppLocalizations loc;
    AppShell shell;
    ShellSpies spies;
    int level = kStaff;
    int forceShift = 0;
};

TEST_F(LoginTest, RememberedCredentialsFillTheFields) {
    backend.prefs = {{"remember", "true"}, {"email", "waiter@demo"}, {"pass", "secret"}};
    LoginController login;
    open(login);
    EXPECT_TRUE(login.remember());
    EXPECT_EQ(login.property("email").toString(), QStringLiteral("waiter@demo"));
    EXPECT_EQ(login.property("password").toString(), QStringLiteral("secret"));

    backend.shop = makeShop();
    // The stored password is still there, but this shop setting keeps it out of the field; only
    // the email comes back.
    backend.shop->setting.remember_only_username = 1;
    LoginController onlyName;
    open(onlyName);
    EXPECT_EQ(onlyName.property("email").toString(), QStringLiteral("waiter@demo"));
    EXPECT_EQ(onlyName.property("password").toString(), QString());

    backend.prefs[QStringLiteral("remember")] = QStringLiteral("false");
    LoginController forgotten;
    open(forgotten);
    EXPECT_EQ(forgotten.property("email").toString(), QString());
}

TEST_F(LoginTest, RememberMeStoresAndClears) {
    LoginController login;
    open(login);
    login.setProperty("email", QStringLiteral("waiter@demo"));
    login.setProperty("password", QStringLiteral("secret"));
    login.setRememberChecked(true);
    EXPECT_EQ(backend.preference(QStringLiteral("remember")), QStringLiteral("true"));
    EXPECT_EQ(backend.preference(QStringLiteral("email")), QStringLiteral("waiter@demo"));
    EXPECT_EQ(backend.preference(QStringLiteral("pass")), QStringLiteral("secret"));
    login.setRememberChecked(false);
    EXPECT_EQ(backend.preference(QStringLiteral("email")), QString());
    EXPECT_EQ(backend.preference(QStringLiteral("pass")), QString());

    backend.shop = makeShop();
    backend.shop->setting.remember_only_username = 1;
    // The same tick under the username-only setting: the email is written, and the password stays
    // empty after the clearing above.
    login.setRememberChecked(true);
    EXPECT_EQ(backend.preference(QStringLiteral("email")), QStringLiteral("waiter@demo"));
    EXPECT_EQ(backend.preference(QStringLiteral("pass")), QString());
}

struct SignInCase {
    const char* name;
    const char* email;
    const char* password;
    int level;
    int forceShift;
    const char* route;    // "" when none
    const char* message;  // "" when none
    bool shiftDialog;
};

class SignInTest : public LoginTest, public ::testing::WithParamInterface<SignInCase> {};

TEST_P(SignInTest, WhereASignInLeads) {
    const SignInCase& c = GetParam();
    SCOPED_TRACE(c.name);
    level = c.level;
    forceShift = c.forceShift;
    LoginController login;
    open(login);
    QSignalSpy shift(&login, &LoginController::cashShiftRequired);
    login.setProperty("email", QString::fromUtf8(c.email));
    login.setProperty("password", QString::fromUtf8(c.password));
    runTask(login.runSignIn());
    EXPECT_EQ(spies.lastRoute(), QString::fromUtf8(c.route));
    EXPECT_EQ(spies.lastMessage(), QString::fromUtf8(c.message));
    EXPECT_EQ(shift.count(), c.shiftDialog ? 1 : 0);
    // Loading stays on when the sign-in leads somewhere, to a route or the shift dialog, and is
    // off after a failure. *c.route != 0 means the string is not empty.
    EXPECT_EQ(login.loading(), c.shiftDialog || *c.route != 0);
    const bool asked = !backend.calls.filter(QStringLiteral("appInit")).isEmpty();
    // An empty field is refused before the backend is asked: the empty password case expects no
    // appInit call, the wrong password case expects one.
    EXPECT_EQ(asked, *c.email && *c.password);
}

// The kitchen and forced shift rows differ only in forceShift. Level 4 goes to KitchenScreen with
// 0, but with 1 no route is taken and the shift dialog is requested instead.
INSTANTIATE_TEST_SUITE_P(
    Login, SignInTest,
    ::testing::Values(SignInCase{"empty password", "waiter@demo", "", 3, 0, "",
                                 "The email address or password is incorrect", false},
                      SignInCase{"wrong password", "waiter@demo", "nope", 3, 0, "", "Sign-in failed", false},
                      SignInCase{"waiter", "waiter@demo", "secret", 3, 0, "FloorPlanScreen", "", false},
                      SignInCase{"kitchen", "waiter@demo", "secret", 4, 0, "KitchenScreen", "", false},
                      SignInCase{"forced shift", "waiter@demo", "secret", 4, 1, "", "", true}));

TEST_F(LoginTest, TwoPressesWithinTheLockStartOneLogin) {
    LoginController login;
    open(login);
    login.setLockMs(150);
    login.setProperty("email", QStringLiteral("x@y"));
    login.setProperty("password", QStringLiteral("wrong"));
    login.signIn();
    login.signIn();
    EXPECT_FALSE(login.signInEnabled());
    // The second press falls within the 150 ms lock. Counting only after the button is enabled
    // again also catches a second login that starts late.
    ASSERT_TRUE(spinUntil([&] { return login.signInEnabled(); }));
    EXPECT_EQ(backend.calls.filter(QStringLiteral("appInit")).size(), 1);
    // The count is read with no wait, so signIn must reach the backend before it returns.
    login.signIn();
    EXPECT_EQ(backend.calls.filter(QStringLiteral("appInit")).size(), 2);
}

TEST_F(LoginTest, ErrorsShowTheirMessage) {
    LoginController login;
    open(login);
    login.setProperty("email", QStringLiteral("a@b"));
    login.setProperty("password", QStringLiteral("c"));
    backend.onAppInit = [](const QString&, const QString&, const QString&) -> bool {
        // The text of a plain Error is kept from the user, who gets a general message; a
        // UserFacingError, thrown further down, is shown word for word.
        throw Error("Failed to load areas 500");
    };
    runTask(login.runSignIn());
    EXPECT_EQ(spies.lastMessage(), QStringLiteral("Something went wrong. Please try again."));
    EXPECT_FALSE(login.loading());

    login.setLockMs(0);
    spinUntil([&] { return login.signInEnabled(); });
    backend.onAppInit = [](const QString&, const QString&, const QString&) -> bool {
        throw UserFacingError("3 orders of the previous shop are waiting for upload");
    };
    runTask(login.runSignIn());
    EXPECT_EQ(spies.lastMessage(), QStringLiteral("3 orders of the previous shop are waiting for upload"));
}

TEST_F(LoginTest, CancellingTheForcedShiftKeepsTheUserOnTheLoginScreen) {
    forceShift = 1;
    // onAppInit stores no token, so one is planted here to show that cancelling removes it along
    // with the user.
    backend.prefs[QStringLiteral("apiToken")] = QStringLiteral("tok");
    LoginController login;
    open(login);
    login.setProperty("email", QStringLiteral("waiter@demo"));
    login.setProperty("password", QStringLiteral("secret"));
    runTask(login.runSignIn());
    // false stands for a cancelled dialog. The sign-in has already set backend.user by now, so
    // cancelling has to take it back.
    login.cashShiftDialogClosed(false);
    EXPECT_FALSE(backend.user);
    EXPECT_EQ(backend.preference(QStringLiteral("apiToken")), QString());
    EXPECT_FALSE(login.loading());
    EXPECT_EQ(spies.routes.count(), 0);
}

TEST_F(LoginTest, ModeSwitchAndLinks) {
    LoginController login;
    open(login);
    EXPECT_FALSE(login.training());
    login.toggleMode();
    EXPECT_TRUE(login.training());
    EXPECT_EQ(backend.mode, AppMode::develop);
    login.toggleMode();
    EXPECT_EQ(backend.mode, AppMode::live);
    // Orders waiting for upload keep the mode: they must reach the server they were saved for.
    backend.queued = 2;
    login.toggleMode();
    EXPECT_EQ(backend.mode, AppMode::live);
    EXPECT_FALSE(login.training());
    EXPECT_TRUE(spies.lastMessage().contains(QStringLiteral("server: 2.")))
        << spies.lastMessage().toStdString();
    backend.queued = 0;
    login.toggleMode();
    EXPECT_EQ(backend.mode, AppMode::develop);

    QStringList opened;
    shell.setUrlLauncher([&](const QString& a) {
        opened << a;
        return true;
    });
    backend.registerAddress = QStringLiteral("http://127.0.0.1/register");
    login.openRegister();
    login.openForgotPassword();  // empty: nothing to open
    EXPECT_EQ(opened, QStringList{"http://127.0.0.1/register"});
    // The empty address never reaches the launcher; it shows up as nothing after the message's
    // last space.
    EXPECT_EQ(spies.lastMessage(), QStringLiteral("Could not launch "));

    login.staffLogin();
    EXPECT_EQ(spies.lastPush(), QStringLiteral("ScanPage"));
}

TEST(ShellTest, ScreenScale) {
    struct Case {
        double w, h;
        bool large;
        double base, big;
    };
    AppShell shell(nullptr);
    // The large font goes with the large-screen flag in these rows, 30 against 24, while the base
    // size rises from 16 to 18 only in the 2400 wide one.
    for (const Case& c :
         {Case{1000, 600, true, 16, 30}, Case{800, 700, false, 16, 24}, Case{2400, 1350, true, 18, 30}}) {
        SCOPED_TRACE(c.w);
        shell.setScreenSize(c.w, c.h);
        EXPECT_EQ(shell.isLargeScreen(), c.large);
        EXPECT_EQ(shell.baseFontSize(), c.base);
        EXPECT_EQ(shell.largeFontSize(), c.big);
    }
}

TEST(ShellTest, RouteNames) {
    AppShell shell(nullptr);
    ShellSpies spies(shell);
    shell.routePushAndRemoveUntil(Screens::Kitchen);
    // The signal's second argument is "/1" for this call; the pop signal below carries "/0" when
    // no name is given.
    EXPECT_EQ(spies.routes.last().at(1).toString(), QStringLiteral("/1"));
    QSignalSpy popUntil(&shell, &AppShell::popUntilRequested);
    shell.routePopUntil();
    EXPECT_EQ(popUntil.last().at(0).toString(), QStringLiteral("/0"));
}

}  // namespace
}  // namespace pos::test
