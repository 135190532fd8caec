// The floor for `qpos --self-test`: a bare Qt Quick Controls window in the Material style with
// one label, shown for the same 1.5 s, then closed. Timed side by side with the self-test as
// whole processes (CPU time, peak memory), it says what the application adds over Qt itself.
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QTimer>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QQmlApplicationEngine engine;
    engine.loadData(R"(
import QtQuick
import QtQuick.Controls
ApplicationWindow {
    width: 1280; height: 800; visible: true
    Label { anchors.centerIn: parent; text: "Quorvel" }
}
)");
    if (engine.rootObjects().isEmpty()) return 1;
    QTimer::singleShot(1500, &app, [] { QCoreApplication::exit(0); });
    return QGuiApplication::exec();
}
