#pragma once

// Everything main() builds before the QML engine loads the UI: the client services, the
// connectivity tick, the translations, the shell and the backend the screens use.
//
// Options (each also as an environment variable):
//   --config PATH     QPOS_CONFIG     the AppConfig JSON (server addresses, ...)
//   --data-dir DIR    QPOS_DATA_DIR   the local store's folder
//   --windowed        QPOS_WINDOWED=1 no full screen (development)
//   --self-test                       load the UI, run it briefly, exit 0 when no QML warning
//   --help, --version                 answered without a display
//
// The developer log is quiet (warnings only) unless QT_LOGGING_RULES switches categories on,
// for example QT_LOGGING_RULES="pos.*.debug=true;qpos.*.debug=true".

#include <memory>

class QGuiApplication;
class QQmlApplicationEngine;

namespace pos {

class AppRuntime {
public:
    // Answers --help and --version on standard output and exits, before anything needs a
    // display; returns when neither was asked for. Call it before the QGuiApplication exists.
    static void answerInfoOptions(int argc, char* argv[]);

    explicit AppRuntime(QGuiApplication& app);
    ~AppRuntime();

    // Gives the engine what it needs before it loads Main.qml (the picture cache).
    void prepare(QQmlApplicationEngine& engine);
    // Runs the application once `engine` has loaded Main.qml.
    int exec(QQmlApplicationEngine& engine);

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace pos
