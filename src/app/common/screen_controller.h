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
//   - ask(dialog, args): asks the screen for a dialog (common/dialogs.h) and resumes with its
//     answer, or with nothing when it is dismissed or the controller stops or goes away:
//         const Life life = this->life();
//         const Reply key = co_await ask(Dialog::Single, args);
//         if (!life || !key) co_return;
//     The screen's DialogHost opens the dialog on dialogRequested and answers with answer(id,
//     value) or dismiss(id); on stop() it closes, on dialogClosed(id), what is still open.
//     Name the arguments before the co_await (GCC 12 frees a braced temporary there twice).
// A controller derives from it as `public pos::ScreenController`, qualified: the QML tooling
// reads the base's name as written and, unqualified, does not find it in Qpos.Common (the
// controller's bindings are then not compiled to C++).

#include <map>
#include <memory>
#include <optional>

#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>  // and <coroutine>, which moc cannot read
#include <QElapsedTimer>
#include <QObject>
#include <QVariant>
#include <QVariantMap>

#include "app/common/dialogs.h"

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

    // What ask() resumes with: the answer, or nothing.
    using Reply = std::optional<QVariant>;

    // The awaitable of ask(); resumes at once, with nothing, when the controller is stopped.
    class Ask {
    public:
        bool await_ready() const noexcept;
        void await_suspend(std::coroutine_handle<> waiting);
        Reply await_resume() { return std::move(reply_); }

    private:
        friend class ScreenController;
        Ask(ScreenController* controller, Dialog dialog, QVariantMap args)
            : controller_(controller), dialog_(dialog), args_(std::move(args)) {}
        ScreenController* controller_;
        Dialog dialog_;
        QVariantMap args_;
        Reply reply_;
    };

    explicit ScreenController(QObject* parent = nullptr);
    ~ScreenController() override;

    State state() const { return state_; }

    // The screen is shown: a stopped controller lives again (tasks started before stay ended).
    Q_INVOKABLE virtual void start();
    // The screen goes: every task of the controller ends at its next check of life().
    Q_INVOKABLE virtual void stop();

    Life life() const { return Life(alive_); }

    // The screen's answers to a dialog asked for; an id that waits for nothing is ignored.
    Q_INVOKABLE void answer(int id, const QVariant& value);
    Q_INVOKABLE void dismiss(int id);

signals:
    void stateChanged();
    void dialogRequested(int id, pos::Dialogs::Dialog dialog, const QVariantMap& args);
    // A dialog asked for waits for no answer any more (the controller stopped): the screen closes it.
    void dialogClosed(int id);

protected:
    void setState(State state);

    // Runs `task` to its end; a failure is logged as "<what> failed: <reason>".
    void run(QCoro::Task<>&& task, const char* what);

    // Locks taps for `ms` milliseconds and returns true; returns false, changing nothing, while
    // an earlier lock still runs.
    bool lockFor(int ms);

    // Asks the screen for `dialog` (see the top of this file).
    [[nodiscard]] Ask ask(Dialog dialog, QVariantMap args = {}) { return Ask(this, dialog, std::move(args)); }
    // Opens `dialog` with nothing to wait for (a notice, or one that acts through the controller).
    void show(Dialog dialog, const QVariantMap& args = {});

private:
    struct Waiting {
        std::coroutine_handle<> coroutine;
        Reply* reply;
    };
    // Resumes the coroutine waiting for `id` with `reply`.
    void settle(int id, Reply reply);
    // Resumes every waiting coroutine with nothing; `closing` tells the screen to close the dialogs.
    void settleAll(bool closing);

    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    State state_ = Loading;
    QElapsedTimer lockClock_;
    int lockMs_ = 0;
    int nextDialog_ = 1;
    std::map<int, Waiting> waiting_;
};

}  // namespace pos
