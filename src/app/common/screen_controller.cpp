#include "app/common/screen_controller.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcScreen, "qpos.screen")

namespace pos {

ScreenController::ScreenController(QObject* parent) : QObject(parent) {}

ScreenController::~ScreenController() {
    *alive_ = false;
    // The waiting coroutines see their life ended and touch nothing of the controller.
    settleAll(false);
}

void ScreenController::start() {
    if (*alive_) return;
    alive_ = std::make_shared<bool>(true);
}

void ScreenController::stop() {
    *alive_ = false;
    settleAll(true);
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

bool ScreenController::Ask::await_ready() const noexcept {
    return !controller_->life();
}

void ScreenController::Ask::await_suspend(std::coroutine_handle<> waiting) {
    ScreenController* controller = controller_;
    const int id = controller->nextDialog_++;
    controller->waiting_[id] = {waiting, &reply_};
    // The answer may come within the signal and end the waiting coroutine, and this awaiter with
    // it: nothing of it is used after the emit.
    const Dialog dialog = dialog_;
    const QVariantMap args = std::move(args_);
    emit controller->dialogRequested(id, dialog, args);
}

void ScreenController::show(Dialog dialog, const QVariantMap& args) {
    emit dialogRequested(nextDialog_++, dialog, args);
}

void ScreenController::answer(int id, const QVariant& value) {
    settle(id, value);
}

void ScreenController::dismiss(int id) {
    settle(id, std::nullopt);
}

void ScreenController::settle(int id, Reply reply) {
    const auto it = waiting_.find(id);
    if (it == waiting_.end()) return;
    const Waiting w = it->second;
    waiting_.erase(it);
    *w.reply = std::move(reply);
    w.coroutine.resume();
}

void ScreenController::settleAll(bool closing) {
    while (!waiting_.empty()) {
        const int id = waiting_.begin()->first;
        if (closing) emit dialogClosed(id);
        settle(id, std::nullopt);
    }
}

bool ScreenController::lockFor(int ms) {
    if (lockClock_.isValid() && lockClock_.elapsed() < lockMs_) return false;
    lockMs_ = ms;
    lockClock_.start();
    return true;
}

}  // namespace pos
