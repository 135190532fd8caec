// The session values over the client's session: each value announces its own change and no
// other, and reads what the client's session holds.
#include <functional>

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>

#include "app/backend/client_session_state.h"
#include "app/shell/login_controller.h"
#include "client/client.h"
#include "support/fake_backend.h"

namespace pos::test {
namespace {

// Holds one client over a temporary folder and the state that reads it. The test of the signals
// builds a new pair for each of its cases instead.
class SessionStateTest : public ::testing::Test {
protected:
    SessionStateTest() {
        ClientOptions o;
        o.dataDir = dir.path();
        o.secrets = SecretBackend::file;
        client = std::make_unique<Client>(std::move(o));
        state = std::make_unique<ClientSessionState>(*client);
    }

    // The folder is declared first so that it outlives the client writing into it, and the client
    // outlives the state that refers to it.
    QTemporaryDir dir;
    std::unique_ptr<Client> client;
    std::unique_ptr<ClientSessionState> state;
};

using Signal = void (SessionState::*)();

// Each case changes one value in a new client's session while spies listen to all the signals in
// the list. The change must be readable through the state, must fire the signal named in the case
// and must leave the others silent.
TEST_F(SessionStateTest, EachValueAnnouncesItsOwnChangeOnly) {
    const std::vector<std::pair<const char*, Signal>> announced = {
        {"user", &SessionState::userChanged},
        {"shop", &SessionState::shopChanged},
        {"mode", &SessionState::modeChanged},
        {"connection", &SessionState::connectionChanged},
        {"indicator", &SessionState::onlineIndicatorChanged},
        {"queue", &SessionState::queueChanged},
        {"shift", &SessionState::cashShiftChanged},
        {"order", &SessionState::currentOrderChanged},
        {"posId", &SessionState::posIdChanged},
        {"charge", &SessionState::serviceChargeChanged},
    };
    struct Case {
        const char* change;
        const char* expected;  // the one signal it must fire
        std::function<void(Session&)> apply;
        std::function<bool(const SessionState&)> reads;  // the new value is read back
    };
    // There are more cases than signals because some values share one: offline and a refused token
    // both say connection, queued and refused orders both say queue, and the two POS numbers both
    // say posId. A timeout of 0 seconds is how the session says it is offline.
    const Case cases[] = {
        {"sign-in", "user", [](Session& s) { s.setCurrentUser(makeUser(kCashier)); },
         [](const SessionState& st) { return st.currentUser() && st.currentUser()->level == kCashier; }},
        {"shop", "shop", [](Session& s) { s.setCurrentShop(makeShop(9)); },
         [](const SessionState& st) { return st.currentShop() && st.currentShop()->id == 9; }},
        {"training", "mode", [](Session& s) { s.setAppMode(AppMode::develop); },
         [](const SessionState& st) { return st.training(); }},
        {"offline", "connection", [](Session& s) { s.setApiTimeoutSeconds(0); },
         [](const SessionState& st) { return !st.online(); }},
        {"token refused", "connection", [](Session& s) { s.setTokenRejected(true); },
         [](const SessionState& st) { return st.tokenRejected(); }},
        {"dot", "indicator", [](Session& s) { s.setOnlineIndicator(false); },
         [](const SessionState& st) { return !st.onlineIndicator(); }},
        {"queued", "queue", [](Session& s) { s.setQueuedOrders(3); },
         [](const SessionState& st) { return st.queuedOrders() == 3; }},
        {"refused", "queue", [](Session& s) { s.setRefusedOrders(2); },
         [](const SessionState& st) { return st.refusedOrders() == 2; }},
        {"shift", "shift", [](Session& s) { s.setCurrentCashShift(CashShift::init(4, 500, 1, 7)); },
         [](const SessionState& st) { return st.hasCashShift(); }},
        {"order", "order", [](Session& s) { s.setCurrentOrder(makeOrder(-1, makeTable(3, "T3"))); },
         [](const SessionState& st) { return st.currentOrder() && st.currentOrder()->table.id == 3; }},
        {"POS id", "posId", [](Session& s) { s.setCurrentPosId(QStringLiteral("12")); },
         [](const SessionState& st) { return st.posId() == QStringLiteral("12"); }},
        {"registration", "posId", [](Session& s) { s.setRevenuePosId(QStringLiteral("E0001")); },
         [](const SessionState& st) { return st.receiptPosId() == QStringLiteral("E0001"); }},
        {"charge off", "charge", [](Session& s) { s.setServiceChargeEnabled(false); },
         [](const SessionState& st) { return !st.serviceChargeEnabled(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        // A new folder, client and state for each case: a change such as training mode would
        // otherwise still hold in the next one and blur which setter fired what.
        QTemporaryDir fresh;
        ClientOptions o;
        o.dataDir = fresh.path();
        o.secrets = SecretBackend::file;
        Client one(std::move(o));
        ClientSessionState st(one);
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        // The spies are made in the order of the list, so spies[i] belongs to announced[i]. They
        // are attached before the change, as a spy records just what is emitted after it was made.
        for (const auto& [name, signal] : announced)
            spies.push_back(std::make_unique<QSignalSpy>(&st, signal));
        // The setter is called on the client's session, not on the state, so a signal shows that
        // the state passes on changes made underneath it.
        c.apply(one.session());
        EXPECT_TRUE(c.reads(st));
        for (std::size_t i = 0; i < announced.size(); ++i) {
            // Compared as text, since comparing the two char pointers would compare addresses. For
            // the case "queued" this is true at queue alone, so that spy must have counted and the
            // other nine must be at 0.
            const bool isExpected = QLatin1String(announced[i].first) == QLatin1String(c.expected);
            EXPECT_EQ(spies[i]->count() > 0, isExpected) << announced[i].first;
        }
    }
}

// With just the device's number 12 set, receipts carry 12. Once the registration number E0001 is
// there receipts carry that, while posId() still gives 12: the registration number takes
// precedence on receipts and doesn't replace the device's.
TEST_F(SessionStateTest, TheReceiptPosIdIsTheDevicesWithoutARegistrationNumber) {
    client->session().setCurrentPosId(QStringLiteral("12"));
    EXPECT_EQ(state->receiptPosId(), QStringLiteral("12"));
    client->session().setRevenuePosId(QStringLiteral("E0001"));
    EXPECT_EQ(state->receiptPosId(), QStringLiteral("E0001"));
    EXPECT_EQ(state->posId(), QStringLiteral("12"));
}

// QML sets a controller's properties in no fixed order: the login screen reads the remembered
// sign-in once it has both the backend and the session, whichever comes last.
TEST(LoginWiring, RememberedSignInIsReadWhicheverPropertyComesLast) {
    for (const bool sessionFirst : {true, false}) {
        SCOPED_TRACE(sessionFirst ? "session first" : "backend first");
        FakeBackend backend;
        // A password is remembered here on purpose, so that the empty password at the end comes
        // from the shop's setting and not from there being nothing to read.
        backend.prefs = {{"remember", "true"}, {"email", "waiter@demo"}, {"pass", "secret"}};
        backend.shop = makeShop();
        backend.shop->setting.remember_only_username = 1;  // the shop keeps no password
        LoginController login;
        // setSession() runs once per pass, before or after setBackend(). The first of the two
        // calls can't fill the form because the other half is missing, so either setter has to be
        // able to start the reading.
        if (sessionFirst) login.setSession(&backend.state);
        login.setBackend(&backend);
        if (!sessionFirst) login.setSession(&backend.state);
        EXPECT_TRUE(login.remember());
        EXPECT_EQ(login.property("email").toString(), QStringLiteral("waiter@demo"));
        EXPECT_EQ(login.property("password").toString(), QString());
    }
}

}  // namespace
}  // namespace pos::test
