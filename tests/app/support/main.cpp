// Test main: a GUI application on the offscreen platform with the Qpos QML module linked in.
#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QQuickStyle>
#include <QStandardPaths>
#include "app/shell/qml_modules.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QStandardPaths::setTestModeEnabled(true);
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
