// The base of the screens' controllers: a task's failure is logged, the life token ends with the
// controller or its stop, the state says each change once, the tap lock, and ask(): a dialog's
// answer resumes the asking task once, a dismissal, a stop or the controller's end with nothing.

#include <gtest/gtest.h>
#include <qcoro/qcorotimer.h>
#include <QMetaEnum>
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

    // Asks for `dialog` and writes down what it resumed with and whether the controller lived.
    struct Outcome {
        bool resumed = false;
        bool alive = false;
        ScreenController::Reply reply;
    };
    QCoro::Task<> asking(Dialog dialog, std::shared_ptr<Outcome> out) {
        const Life life = this->life();
        const QVariantMap args{{QStringLiteral("key"), QStringLiteral("clearMsg")}};
        const Reply reply = co_await ask(dialog, args);
        out->resumed = true;
        out->alive = bool(life);
        out->reply = reply;
        if (life) ++answers;
    }
    // Two dialogs one after the other, as adding a dish asks its spicy level, then its options.
    QCoro::Task<> askingTwice(std::shared_ptr<QStringList> got) {
        const Life life = this->life();
        const QVariantMap args;
        const Reply first = co_await ask(Dialog::Single, args);
        if (!life || !first) co_return;
        got->append(first->toString());
        const Reply second = co_await ask(Dialog::Multi, args);
        if (!life || !second) co_return;
        got->append(second->toStringList());
    }
    using ScreenController::show;
    int answers = 0;
};

// Every dialog asked for, as the screen's host sees it.
struct Requests {
    explicit Requests(ScreenController& c) {
        QObject::connect(&c, &ScreenController::dialogRequested,
                         [this](int id, Dialog dialog, const QVariantMap& args) {
                             ids.push_back(id);
                             dialogs.push_back(dialog);
                             keys.push_back(args.value(QStringLiteral("key")).toString());
                         });
        QObject::connect(&c, &ScreenController::dialogClosed, [this](int id) { closed.push_back(id); });
    }
    std::vector<int> ids;
    std::vector<Dialog> dialogs;
    QStringList keys;
    std::vector<int> closed;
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

TEST(ScreenControllerTest, AnAskResumesOnceWithTheAnswerAndWithNothingWhenDismissed) {
    struct Case {
        const char* name;
        bool dismiss;
        QVariant value;
    };
    const Case cases[] = {{"answered with a key", false, QStringLiteral("2")},
                          {"answered with false", false, false},
                          {"dismissed", true, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Probe probe;
        Requests requests(probe);
        auto out = std::make_shared<Probe::Outcome>();
        probe.run(probe.asking(Dialog::Confirm, out), "asking");
        ASSERT_EQ(requests.ids.size(), 1u);
        EXPECT_EQ(requests.dialogs[0], Dialog::Confirm);
        EXPECT_EQ(requests.keys[0], QStringLiteral("clearMsg"));
        EXPECT_FALSE(out->resumed) << "it waits for the screen";
        if (c.dismiss)
            probe.dismiss(requests.ids[0]);
        else
            probe.answer(requests.ids[0], c.value);
        ASSERT_TRUE(out->resumed);
        EXPECT_TRUE(out->alive);
        EXPECT_EQ(out->reply.has_value(), !c.dismiss);
        if (!c.dismiss) {
            EXPECT_EQ(*out->reply, c.value);
        }
        // A second answer, a late dismissal and an id nobody asked for change nothing.
        probe.answer(requests.ids[0], QStringLiteral("again"));
        probe.dismiss(requests.ids[0]);
        probe.answer(requests.ids[0] + 100, QStringLiteral("stranger"));
        EXPECT_EQ(probe.answers, 1);
        EXPECT_TRUE(requests.closed.empty());
    }
}

TEST(ScreenControllerTest, AnAskEndsWithNothingWhenTheControllerStopsOrGoes) {
    // Stopped: the screen is told to close the dialog, the task resumes with its life over.
    {
        Probe probe;
        Requests requests(probe);
        auto out = std::make_shared<Probe::Outcome>();
        probe.run(probe.asking(Dialog::Reason, out), "asking");
        ASSERT_EQ(requests.ids.size(), 1u);
        probe.stop();
        ASSERT_TRUE(out->resumed);
        EXPECT_FALSE(out->alive);
        EXPECT_FALSE(out->reply.has_value());
        EXPECT_EQ(requests.closed, std::vector<int>{requests.ids[0]});
        probe.answer(requests.ids[0], QStringLiteral("late"));
        EXPECT_EQ(probe.answers, 0);

        // Asked while stopped: nothing is shown and it resumes at once.
        auto early = std::make_shared<Probe::Outcome>();
        probe.run(probe.asking(Dialog::Single, early), "asking");
        EXPECT_EQ(requests.ids.size(), 1u);
        EXPECT_TRUE(early->resumed);
        EXPECT_FALSE(early->reply.has_value());

        // Started again, it asks as before.
        probe.start();
        auto again = std::make_shared<Probe::Outcome>();
        probe.run(probe.asking(Dialog::Single, again), "asking");
        ASSERT_EQ(requests.ids.size(), 2u);
        EXPECT_NE(requests.ids[1], requests.ids[0]);
        probe.answer(requests.ids[1], 1);
        EXPECT_TRUE(again->alive);
        EXPECT_EQ(probe.answers, 1);
    }
    // Destroyed while two dialogs wait: both resume, seeing the controller gone.
    auto first = std::make_shared<Probe::Outcome>();
    auto second = std::make_shared<Probe::Outcome>();
    {
        Probe probe;
        probe.run(probe.asking(Dialog::Note, first), "asking");
        probe.run(probe.asking(Dialog::Number, second), "asking");
    }
    for (const auto& out : {first, second}) {
        EXPECT_TRUE(out->resumed);
        EXPECT_FALSE(out->alive);
        EXPECT_FALSE(out->reply.has_value());
    }
}

TEST(ScreenControllerTest, AnAnswerCanLeadStraightToTheNextDialog) {
    Probe probe;
    Requests requests(probe);
    auto got = std::make_shared<QStringList>();
    probe.run(probe.askingTwice(got), "asking");
    ASSERT_EQ(requests.ids.size(), 1u);
    probe.answer(requests.ids[0], QStringLiteral("3"));
    ASSERT_EQ(requests.ids.size(), 2u) << "the second dialog is asked within the first answer";
    EXPECT_EQ(requests.dialogs[1], Dialog::Multi);
    probe.answer(requests.ids[1], QStringList{"1", "0"});
    EXPECT_EQ(*got, (QStringList{"3", "1", "0"}));

    // A dialog shown for no answer: requested, and an answer to it resumes nothing.
    probe.show(Dialog::PrinterError);
    ASSERT_EQ(requests.ids.size(), 3u);
    EXPECT_EQ(requests.dialogs[2], Dialog::PrinterError);
    probe.answer(requests.ids[2], true);
    EXPECT_EQ(*got, (QStringList{"3", "1", "0"}));
}

TEST(ScreenControllerTest, EveryDialogIsNamedAsTheScreensAndTestsSpellIt) {
    const QMetaEnum all = QMetaEnum::fromType<Dialog>();
    QStringList names;
    for (int i = 0; i < all.keyCount(); ++i) {
        const auto dialog = Dialog(all.value(i));
        const QString name = dialogName(dialog);
        SCOPED_TRACE(name.toStdString());
        ASSERT_FALSE(name.isEmpty());
        EXPECT_TRUE(name[0].isLower());
        EXPECT_EQ(dialogNamed(name), dialog);
        names << name;
    }
    EXPECT_TRUE(names.contains(QStringLiteral("changeTable")));
    EXPECT_TRUE(names.contains(QStringLiteral("noPrinter")));
    for (const char* unknown : {"", "Single", "nothing", "single "}) {
        SCOPED_TRACE(unknown);
        EXPECT_FALSE(dialogNamed(QString::fromLatin1(unknown)).has_value());
    }
}

}  // namespace
}  // namespace pos::test
