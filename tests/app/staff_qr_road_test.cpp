// The staff QR road against a real qpos-server: a manager opens the staff QR screen (the real
// QML) on one device and shows a waiter's code; a second device signs in with the code read
// back from the picture on the screen by a QR reader; the manager signs the waiter out, and
// the waiter's next floor plan poll lands on the login screen.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "app/backend/client_floor_service.h"
#include "app/backend/client_session.h"
#include "app/backend/client_session_state.h"
#include "app/backend/client_settings_service.h"
#include "app/common/app_localizations.h"
#include "app/common/singletons.h"
#include "app/ordering/floor_plan_controller.h"
#include "app/settings/settings_service.h"
#include "app/settings/staff_qr_controller.h"
#include "app/shell/login_controller.h"
#include "app/shell/staff_login_controller.h"
#include "client/client.h"
#include "client/support/pos_server.h"
#include "client/support/run.h"
#include "support/fixture.h"
#include "support/wait.h"

namespace pos::test {
namespace {

// One device: a client over its own data folder, the application's services and a shell.
struct Device {
    Device(const std::string& apiBase, const QString& serial)
        : loc(QStringLiteral(QPOS_APP_SOURCE_DIR "/common/assets/lang")), shell(&loc), spies(shell) {
        loc.setlang(QStringLiteral("en"));
        ClientOptions o;
        o.dataDir = dir.path();
        o.config.liveApiHost = apiBase;
        o.config.trainingApiHost = apiBase;
        o.secrets = SecretBackend::file;
        client = std::make_unique<Client>(std::move(o));
        client->session().setDeviceSerialNumber(serial);
        backend = std::make_unique<ClientSession>(*client);
        state = std::make_unique<ClientSessionState>(*client);
        floorService = std::make_unique<ClientFloorService>(*client);
        settings = std::make_unique<ClientSettingsService>(*client);
    }

    QTemporaryDir dir;
    std::unique_ptr<Client> client;
    std::unique_ptr<ClientSession> backend;
    std::unique_ptr<ClientSessionState> state;
    std::unique_ptr<ClientFloorService> floorService;
    std::unique_ptr<ClientSettingsService> settings;
    AppLocalizations loc;
    AppShell shell;
    ShellSpies spies;
};

// The texts a QR reader finds in a picture, exactly as their bytes are.
QStringList readQr(const QImage& picture) {
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("qr.png"));
    if (!picture.save(png)) return {};
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"),
               {QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Sbinary"), png});
    if (!zbar.waitForFinished(20000)) return {};
    QStringList out;
    for (const QString& line : QString::fromUtf8(zbar.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty()) out << line.trimmed();
    return out;
}

TEST(StaffQrRoadTest, AWaiterSignsInByTheQrOnTheManagersScreenAndIsSignedOutFromThere) {
    if (!PosServer::available()) GTEST_SKIP() << "qpos-server is not built";
    if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
        GTEST_SKIP() << "zbarimg is missing";
    PosServer server;
    ASSERT_TRUE(server.start());
    Device manager(server.apiBase(), QStringLiteral("manager-tablet"));
    Device waiter(server.apiBase(), QStringLiteral("waiter-phone"));

    {
        LoginController login;
        wire(login, manager.backend.get(), manager.state.get(), &manager.shell);
        login.setProperty("email", QStringLiteral("manager@demo.quorvel.example"));
        login.setProperty("password", QString::fromLatin1(PosServer::kPassword));
        run(login.runSignIn());
        ASSERT_EQ(manager.spies.lastRoute(), QStringLiteral("FloorPlanScreen"));
    }

    // The manager's staff QR screen, as the application draws it.
    AppSingletons::set(manager.backend.get(), &manager.shell, &manager.loc);
    SessionState::set(manager.state.get());
    SettingsServices services(manager.settings.get());
    SettingsServices::set(&services);
    struct Restore {
        ~Restore() {
            AppSingletons::set(nullptr, nullptr, nullptr);
            SessionState::set(nullptr);
            SettingsServices::set(nullptr);
        }
    } restore;
    QQmlEngine engine;
    QQmlComponent component(&engine, AppShell::screenUrl(QStringLiteral("StaffQrScreen")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    QQuickWindow window;
    window.resize(720, 1000);
    std::unique_ptr<QObject> root(component.create());
    auto* page = qobject_cast<QQuickItem*>(root.get());
    ASSERT_TRUE(page);
    page->setParentItem(window.contentItem());
    page->setSize(QSizeF(window.width(), window.height()));
    window.show();
    auto* screen = page->findChild<StaffQrController*>(QStringLiteral("staffQrController"));
    ASSERT_TRUE(screen);
    ASSERT_TRUE(spinUntil([&] { return screen->loaded(); }, 10000));
    int waiterRow = -1;
    for (std::size_t i = 0; i < screen->users().size(); ++i)
        if (screen->users()[i].role == "staff") waiterRow = int(i);
    ASSERT_GE(waiterRow, 0);
    const std::int64_t waiterId = screen->users()[std::size_t(waiterRow)].id;
    EXPECT_EQ(screen->users()[std::size_t(waiterRow)].status, 0);
    screen->select(waiterRow);
    const int onlineBefore = screen->onlineCount();

    // The code as a reader gets it from the picture on the screen.
    auto* qr = page->findChild<QQuickItem*>(QStringLiteral("staffQr"));
    ASSERT_TRUE(qr);
    ASSERT_TRUE(spinUntil([&] { return qr->isVisible() && qr->width() > 100; }));
    spinUntil([] { return false; }, 300);
    const QImage shot = window.grabWindow();
    const QRectF area =
        qr->mapRectToScene(QRectF(0, 0, qr->width(), qr->height())).adjusted(-24, -24, 24, 24);
    const QStringList read = readQr(shot.copy(area.toRect()));
    ASSERT_EQ(read.size(), 1) << "no QR found in the staff screen's picture";
    const QString code = read.first();
    EXPECT_TRUE(screen->codeNote().startsWith(
        manager.loc.translate(QStringLiteral("login_code_valid_until")).left(4)));

    // The waiter's device signs in with it, as the scan page does.
    StaffLoginController scan;
    wire(scan, waiter.backend.get(), waiter.state.get(), &waiter.shell);
    run(scan.runSignIn(code));
    ASSERT_EQ(waiter.spies.lastRoute(), QStringLiteral("FloorPlanScreen"));
    ASSERT_TRUE(waiter.state->currentUser());
    EXPECT_EQ(waiter.state->currentUser()->id, waiterId);
    // The device keeps its own session, not the code: the code works once.
    EXPECT_NE(waiter.client->prefs().loadText(QStringLiteral("apiToken")), code);
    StaffLoginController again;
    Device third(server.apiBase(), QStringLiteral("third"));
    wire(again, third.backend.get(), third.state.get(), &third.shell);
    run(again.runSignIn(code));
    EXPECT_TRUE(third.spies.routes.isEmpty());
    EXPECT_FALSE(third.state->currentUser());

    // The manager sees the waiter online now, and signs them out.
    run(screen->load());
    EXPECT_EQ(screen->onlineCount(), onlineBefore + 1);
    EXPECT_EQ(screen->selectedIndex(), waiterRow);
    FloorPlanController floor;
    wire(floor, waiter.backend.get(), waiter.state.get(), waiter.floorService.get(), &waiter.shell);
    floor.setBusyMs(0);
    floor.setPollInterval(3600 * 1000);  // ticks are driven by the test
    floor.start();
    ASSERT_TRUE(spinUntil([&] { return floor.loaded(); }));
    run(screen->runLogOut());
    EXPECT_EQ(screen->onlineCount(), onlineBefore);
    EXPECT_EQ(screen->selectedIndex(), waiterRow);
    // The manager's own session is untouched.
    EXPECT_FALSE(manager.client->prefs().loadText(QStringLiteral("apiToken")).isEmpty());

    run(floor.pollTick());  // the server refuses the waiter's token
    run(floor.pollTick());  // the next tick signs out
    ASSERT_TRUE(spinUntil([&] { return waiter.spies.lastRoute() == QStringLiteral("LoginScreen"); }));
    EXPECT_FALSE(waiter.state->currentUser());
    floor.stop();
    screen->stop();
}

}  // namespace
}  // namespace pos::test
