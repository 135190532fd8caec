/*
 * Answers the display-free options first, then builds the runtime before the engine, so the engine
 * is destroyed while the services still exist.
 */
#include <QGuiApplication>
#include <QQmlApplicationEngine>

#include "app/main/runtime.h"
#include "app/shell/qml_modules.h"

int main(int argc, char* argv[]) {
    pos::AppRuntime::answerInfoOptions(argc, argv);
    QGuiApplication app(argc, argv);
    pos::AppRuntime runtime(app);
    QQmlApplicationEngine engine;
    runtime.prepare(engine);
    engine.load(QUrl(QStringLiteral("qrc:/Qpos/Main.qml")));
    return runtime.exec(engine);
}
