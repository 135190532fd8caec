#pragma once

// What every screen's controller repeats, once:
//   - run(task, what) starts a task nobody awaits and logs its failure with `what` (an exception
//     out of a task nobody awaits is otherwise lost).
//   - life() is a token that is true while the controller exists and is not stopped. A
//     coroutine of the controller takes it before its first co_await and checks it after each
//     one, before it touches a member:
//         const Life life = this->life();
//         auto rows = co_await service_->fetch();
//         if (!life) co_return;
//     The destructor and stop() end it; start() hands out a new one. It replaces the QPointer
//     `self` guards and `alive_` flags each controller kept.
//   - state: Loading, Ready, Failed or Empty, instead of unnamed ints and separate bools.
//     Loading = 0, Ready = 1 and Failed = 2 keep the numbers the older int states used.
//   - lockFor(ms): the tap lock. A tap handler starts with `if (!lockFor(500)) return;`, so a
//     second tap within 500 ms is ignored.

#include <memory>

#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>
#include <QElapsedTimer>
#include <QObject>

namespace pos {

class ScreenController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the base of the screens' controllers")
    Q_PROPERTY(pos::ScreenController::State state READ state NOTIFY stateChanged)

public:
    enum State { Loading = 0, Ready = 1, Failed = 2, Empty = 3 };
    Q_ENUM(State)

    // True while the controller that gave it exists and has not been stopped since.
    class Life {
    public:
        explicit operator bool() const { return alive_ && *alive_; }

    private:
        friend class ScreenController;
        explicit Life(std::shared_ptr<const bool> alive) : alive_(std::move(alive)) {}
        std::shared_ptr<const bool> alive_;
    };

    explicit ScreenController(QObject* parent = nullptr);
    ~ScreenController() override;

    State state() const { return state_; }

    // The screen is shown: a stopped controller lives again (tasks started before stay ended).
    Q_INVOKABLE virtual void start();
    // The screen goes: every task of the controller ends at its next check of life().
    Q_INVOKABLE virtual void stop();

    Life life() const { return Life(alive_); }

signals:
    void stateChanged();

protected:
    void setState(State state);

    // Runs `task` to its end; a failure is logged as "<what> failed: <reason>".
    void run(QCoro::Task<>&& task, const char* what);

    // Locks taps for `ms` milliseconds and returns true; returns false, changing nothing, while
    // an earlier lock still runs.
    bool lockFor(int ms);

private:
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    State state_ = Loading;
    QElapsedTimer lockClock_;
    int lockMs_ = 0;
};

}  // namespace pos
