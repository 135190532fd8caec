// The screen table against the build: every screen's file is in its module, names and routes
// are each used once, and the floor plan is the route routePopUntil() returns to.

#include <gtest/gtest.h>

#include <memory>

#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSet>
#include <QSignalSpy>

#include "app/common/app_shell.h"
#include "app/common/screens.h"

namespace pos::test {
namespace {

// The assertion before the loop keeps an empty table from passing unnoticed. A row is then checked
// from three sides: its url names a file in the build's resources, the shell finds the same url by
// the row's name, and screenInfo() finds the row by its enum value.
TEST(ScreenTableTest, EveryScreenFileIsInItsModule) {
    ASSERT_FALSE(screenTable().empty());
    for (const ScreenInfo& screen : screenTable()) {
        SCOPED_TRACE(screen.name);
        const QUrl url = screen.url();
        EXPECT_EQ(url.scheme(), QStringLiteral("qrc"));
        // QFile reads resources by a path with a leading colon, not by a qrc url, so qrc:/a/B.qml
        // is looked up as :/a/B.qml.
        EXPECT_TRUE(QFile::exists(QLatin1Char(':') + url.path())) << url.toString().toStdString();
        EXPECT_EQ(AppShell::screenUrl(screen.nameText()), url);
        // Addresses are compared, not contents: screenInfo() has to return a reference into the
        // table itself, so a copy or a neighbouring row fails.
        EXPECT_EQ(&screenInfo(screen.screen), &screen);
    }
    EXPECT_EQ(AppShell::screenUrl(QStringLiteral("NoSuchScreen")), QUrl());
}

TEST(ScreenTableTest, NamesAndRoutesAreEachUsedOnce) {
    QSet<QString> names;
    QSet<int> routes;
    for (const ScreenInfo& screen : screenTable()) {
        SCOPED_TRACE(screen.name);
        EXPECT_FALSE(names.contains(screen.nameText()));
        names.insert(screen.nameText());
        // A screen may have no route. The skip comes after the name check, so such a screen still
        // needs a name of its own.
        if (!screen.route) continue;
        EXPECT_FALSE(routes.contains(int(*screen.route)));
        routes.insert(int(*screen.route));
    }
    EXPECT_EQ(screenInfo(Screens::FloorPlan).route, RouteBook::floorPlan);
}

TEST(ScreenTableTest, NavigationCarriesTheTablesNamesAndRoutes) {
    AppShell shell(nullptr);
    QSignalSpy roots(&shell, &AppShell::replaceAllRequested);
    QSignalSpy pushes(&shell, &AppShell::pushRequested);
    QSignalSpy popUntil(&shell, &AppShell::popUntilRequested);
    shell.routePushAndRemoveUntil(Screens::Kitchen, {{QStringLiteral("a"), 1}});
    shell.push(Screens::OrderMenu);
    shell.routePopUntil();
    ASSERT_EQ(roots.size(), 1);
    EXPECT_EQ(roots[0][0].toString(), QStringLiteral("KitchenScreen"));
    // A route travels as text, a slash followed by the enum's number.
    EXPECT_EQ(roots[0][1].toString(), QStringLiteral("/%1").arg(int(RouteBook::kitchen)));
    EXPECT_EQ(roots[0][2].toMap().value(QStringLiteral("a")).toInt(), 1);
    ASSERT_EQ(pushes.size(), 1);
    EXPECT_EQ(pushes[0][0].toString(), QStringLiteral("OrderMenuScreen"));
    ASSERT_EQ(popUntil.size(), 1);
    EXPECT_EQ(popUntil[0][0].toString(), QStringLiteral("/0"));
}

// The screens' QML opens screens by the enum's values: each must be readable there.
TEST(ScreenTableTest, QmlReadsEveryScreenValue) {
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(
        "import QtQml\nimport Qpos.Common\nQtObject { property var values: [Screens.Splash, "
        "Screens.OrderMenu, "
        "Screens.PrinterSetting] }",
        QUrl(QStringLiteral("qrc:/screen_table_test.qml")));
    std::unique_ptr<QObject> object(component.create());
    ASSERT_TRUE(object) << component.errorString().toStdString();
    // QML reads an unknown enum key as undefined without failing, so a created object proves
    // little; comparing the list with the C++ values is what catches a missing screen.
    EXPECT_EQ(object->property("values").toList(),
              (QVariantList{int(Screens::Splash), int(Screens::OrderMenu), int(Screens::PrinterSetting)}));
}

}  // namespace
}  // namespace pos::test
