/*
 * Answers the command line's info options, then sets up the Qt application and its runtime and
 * loads Main.qml from the resources.
 */
#include <QtQml/qqmlextensionplugin.h>
#include <QGuiApplication>
#include <QQmlApplicationEngine>

#include "app/runtime.h"

// A statically linked QML plugin has to be imported by name.
Q_IMPORT_QML_PLUGIN(QposPlugin)

int main(int argc, char* argv[]) {
    pos::AppRuntime::answerInfoOptions(argc, argv);
    QGuiApplication app(argc, argv);
    pos::AppRuntime runtime(app);
    QQmlApplicationEngine engine;
    runtime.prepare(engine);
    engine.load(QUrl(QStringLiteral("qrc:/Qpos/Main.qml")));
    return runtime.exec(engine);
}
