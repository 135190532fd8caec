// The base of the screens' controllers: a task's failure is logged, the life token ends with the
// controller or its stop, the state says each change once, and the tap lock.

#include <gtest/gtest.h>
#include <qcoro/qcorotimer.h>
#include <QSignalSpy>

#include <memory>
#include <stdexcept>

#include "app/common/screen_controller.h"
#include "support/wait.h"

namespace pos::test {
namespace {

QStringList* captured = nullptr;
void capture(QtMsgType, const QMessageLogContext&, const QString& text) {
    if (captured) captured->append(text);
}

class Probe : public ScreenController {
public:
    using ScreenController::lockFor;
    using ScreenController::run;
    using ScreenController::setState;

    // Waits, then writes `done` if the controller still lives.
    QCoro::Task<> later(std::shared_ptr<int> done) {
        const Life life = this->life();
        co_await QCoro::sleepFor(std::chrono::milliseconds(10));
        if (!life) co_return;
        *done = value;
    }
    int value = 7;
};

QCoro::Task<> failing() {
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    throw std::runtime_error("no server");
}

TEST(ScreenControllerTest, ATasksFailureIsLoggedWithWhatItWasDoing) {
    QStringList lines;
    captured = &lines;
    const auto previous = qInstallMessageHandler(capture);
    {
        Probe probe;
        probe.run(failing(), "loading the tables");
        spinUntil([&] { return !lines.filter(QStringLiteral("loading the tables")).isEmpty(); }, 2000);
    }
    qInstallMessageHandler(previous);
    captured = nullptr;
    EXPECT_EQ(lines.filter(QStringLiteral("loading the tables failed: no server")).size(), 1)
        << lines.join(QLatin1Char('|')).toStdString();
}

TEST(ScreenControllerTest, TheLifeTokenEndsWithStopAndWithTheControllerAndStartRenewsIt) {
    auto done = std::make_shared<int>(0);
    {
        Probe probe;
        probe.run(probe.later(done), "waiting");
        ASSERT_TRUE(spinUntil([&] { return *done == 7; }, 2000));
        *done = 0;
        probe.run(probe.later(done), "waiting");
        probe.stop();
        EXPECT_FALSE(probe.life());
        spinUntil([] { return false; }, 50);
        EXPECT_EQ(*done, 0);  // stopped before its wait ended: it touched nothing
        probe.start();
        EXPECT_TRUE(probe.life());
        probe.value = 8;
        probe.run(probe.later(done), "waiting");
    }
    spinUntil([] { return false; }, 50);
    EXPECT_EQ(*done, 0);  // the controller went first
}

TEST(ScreenControllerTest, TheStateSaysEachChangeOnce) {
    Probe probe;
    QSignalSpy changes(&probe, &ScreenController::stateChanged);
    EXPECT_EQ(probe.state(), ScreenController::Loading);
    probe.setState(ScreenController::Ready);
    probe.setState(ScreenController::Ready);
    probe.setState(ScreenController::Empty);
    EXPECT_EQ(probe.state(), ScreenController::Empty);
    EXPECT_EQ(changes.size(), 2);
    EXPECT_EQ(probe.property("state").toInt(), int(ScreenController::Empty));
}

TEST(ScreenControllerTest, TheTapLockRefusesUntilItEnds) {
    Probe probe;
    EXPECT_TRUE(probe.lockFor(3600 * 1000));
    EXPECT_FALSE(probe.lockFor(3600 * 1000));
    Probe other;
    EXPECT_TRUE(other.lockFor(0));
    EXPECT_TRUE(other.lockFor(0));  // a lock of no time is over at once
}

}  // namespace
}  // namespace pos::test
