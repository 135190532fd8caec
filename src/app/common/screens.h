#pragma once

// The application's screens, in one table: each screen's enum value, its name (the QML file of
// its family's module, and what AppShell's navigation signals carry) and whether it is a root
// screen. A root screen replaces the whole stack and names its page "/" + its route, which
// routePopUntil() looks for ("/0", the floor plan); the others are pushed. The navigator, the
// settings hub, the smoke test and the file test all read this table: a navigation call names
// a screen by its value, never by a string.

#include <optional>
#include <span>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QUrl>

namespace pos {

// The root screens' routes.
namespace RouteBook {
Q_NAMESPACE
QML_ELEMENT
enum Route { floorPlan = 0, kitchen, login, updateApp, confirmPage, splash };
Q_ENUM_NS(Route)
}  // namespace RouteBook

// Every screen; in QML `Screens.OrderMenu` (QML reads only enum values that begin in upper case).
namespace Screens {
Q_NAMESPACE
QML_ELEMENT
enum Screen {
    Splash,
    Login,
    Update,
    StaffScan,
    FloorPlan,
    OrderMenu,
    Payment,
    ConfirmPage,
    TaxInvoice,
    Kitchen,
    Report,
    OrderHistory,
    OrderDetail,
    Notifications,
    SalesTaxReport,
    Settings,
    AdvancedSettings,
    StaffQr,
    PrinterSetting,
};
Q_ENUM_NS(Screen)
}  // namespace Screens

struct ScreenInfo {
    Screens::Screen screen;
    // The QML module's folder under its resource prefix ("Qpos", "Qpos/Ordering").
    const char* module;
    // The QML file's name without ".qml" ("OrderMenuScreen").
    const char* name;
    // Set for a root screen.
    std::optional<RouteBook::Route> route;

    QString nameText() const { return QString::fromLatin1(name); }
    // qrc:/Qpos/LoginScreen.qml, qrc:/qt-project.org/imports/Qpos/Ordering/OrderMenuScreen.qml
    QUrl url() const;
};

// Every screen, in the order of the enum.
std::span<const ScreenInfo> screenTable();
const ScreenInfo& screenInfo(Screens::Screen screen);
// The screen of that name, nullptr when there is none.
const ScreenInfo* screenNamed(const QString& name);

}  // namespace pos
