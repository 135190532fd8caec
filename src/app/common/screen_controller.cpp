#include "app/common/screen_controller.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcScreen, "qpos.screen")

namespace pos {

ScreenController::ScreenController(QObject* parent) : QObject(parent) {}

ScreenController::~ScreenController() {
    *alive_ = false;
}

void ScreenController::start() {
    if (*alive_) return;
    alive_ = std::make_shared<bool>(true);
}

void ScreenController::stop() {
    *alive_ = false;
}

void ScreenController::setState(State state) {
    if (state_ == state) return;
    state_ = state;
    emit stateChanged();
}

void ScreenController::run(QCoro::Task<>&& task, const char* what) {
    // Touches nothing of the controller: it may be gone when the task ends.
    [](QCoro::Task<> t, const char* name) -> QCoro::Task<> {
        try {
            co_await std::move(t);
        } catch (const std::exception& e) {
            qCWarning(lcScreen) << name << "failed:" << e.what();
        } catch (...) {
            qCWarning(lcScreen) << name << "failed";
        }
    }(std::move(task), what);
}

bool ScreenController::lockFor(int ms) {
    if (lockClock_.isValid() && lockClock_.elapsed() < lockMs_) return false;
    lockMs_ = ms;
    lockClock_.start();
    return true;
}

}  // namespace pos
