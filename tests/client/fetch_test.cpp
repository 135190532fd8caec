// The fetch policy against a scripted server: where an answer comes from, the invented codes,
// time-outs and token rejection.
#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

#include "client/api_client.h"
#include "support/client_fixture.h"
#include "support/run.h"
#include "support/scripted_server.h"

using namespace pos;
using namespace pos::test;
using namespace std::chrono_literals;

namespace {

// The fetches run against a client whose session, time-out and stored values are set first, since
// what comes back depends on all three. The answer's status then tells the road taken: a server's
// own code, kFromStore for a body off the device, or kNoAnswer with "[]" when neither gave one.
// FetchTest has a server that records requests, so a test can also show that none was made, while
// DownTest has an address that refuses connections. The last test goes the other way and checks
// which answers are written into the store.
struct FetchTest : ::testing::Test {
    ScriptedServer server;
    // Members are initialised in order of declaration, so the server above must exist before its
    // address is read here.
    TestClient c{server.apiBase()};

    Answer fetch(const QString& path, FetchOptions o) { return run(c->api().fetchApi(path, o)); }
};

// A client whose server never answers: the port refuses connections.
struct DownTest : ::testing::Test {
    TestClient c{"http://127.0.0.1:" + std::to_string(ScriptedServer::deadPort()) + "/api/v3/"};
    Answer fetch(const QString& path, FetchOptions o) { return run(c->api().fetchApi(path, o)); }
};

}  // namespace

TEST_F(FetchTest, NetworkFirstAnswerCarriesTheBearerToken) {
    c.signIn();
    server.on("GET", "1/areas", {200, R"([{"id":1,"name":"A"}])"});
    Answer a = fetch("1/areas", FetchOptions("areas"));
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.body, R"([{"id":1,"name":"A"}])");
    // This must be an ASSERT: the next line indexes the first request and would read past the end
    // of an empty list.
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].headers["authorization"], "Bearer tok-secret-123");
}

TEST_F(FetchTest, PreferCacheWithAStoredBodyNeverTouchesTheNetwork) {
    c.signIn();
    c->prefs().saveToPref("areas", QStringLiteral(R"([{"id":3}])"));
    Answer a = fetch("1/areas", FetchOptions("areas").prefer());
    EXPECT_EQ(a.status, kFromStore);
    EXPECT_EQ(a.body, R"([{"id":3}])");
    EXPECT_TRUE(server.requests().empty());
}

// A stored "[]" counts as nothing stored. The body alone cannot show this, as kNoAnswer also
// carries "[]", so the status is what matters.
TEST_F(FetchTest, OfflineStoredEmptyListIsNotServedAndEndsIn408) {
    c.signIn();
    c->session().setApiTimeoutSeconds(0);
    c->prefs().saveToPref("areas", QStringLiteral("[]"));
    Answer a = fetch("1/areas", FetchOptions("areas"));
    EXPECT_EQ(a.status, kNoAnswer);
    EXPECT_EQ(a.body, "[]");
    EXPECT_TRUE(server.requests().empty());  // a time-out of 0 fails without a request
}

TEST_F(FetchTest, OfflineStoredBodyIsServedAs900) {
    c.signIn();
    c->session().setApiTimeoutSeconds(0);
    // at("4") makes the collection tables/4, whose two documents come back joined in one array.
    c->docs().saveDocument("tables/4", Json{{"id", 1}}, 1);
    c->docs().saveDocument("tables/4", Json{{"id", 2}}, 2);
    Answer a = fetch("1/tables/4", FetchOptions("tables").at("4"));
    EXPECT_EQ(a.status, kFromStore);
    EXPECT_EQ(a.body, R"([{"id":1},{"id":2}])");
}

TEST_F(FetchTest, NoUserGives408WithoutARequest) {
    Answer a = fetch("1/areas", FetchOptions("areas"));
    EXPECT_EQ(a.status, kNoAnswer);
    EXPECT_EQ(a.body, "[]");
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(FetchTest, FetchFromCacheWithAnEmptyPreferenceIs408EvenWithOtherKeysStored) {
    c.signIn();
    c->prefs().saveToPref("areas", QStringLiteral(R"([{"id":3}])"));
    // Only the key asked for counts: the list under "areas" must not be served for "coupons".
    Answer a = c->api().fetchFromCache("coupons", std::nullopt);
    EXPECT_EQ(a.status, kNoAnswer);
    EXPECT_EQ(a.body, "[]");
}

TEST_F(FetchTest, ForbiddenSetsTokenRejectedAndIsReturnedUnchanged) {
    c.signIn();
    // A usable list is stored on purpose, to show that it does not hide the rejection.
    c->prefs().saveToPref("areas", QStringLiteral(R"([{"id":3}])"));
    server.on("GET", "1/areas", {403, R"({"error":"token"})"});
    Answer a = fetch("1/areas", FetchOptions("areas"));
    EXPECT_EQ(a.status, 403);
    EXPECT_EQ(a.body, R"({"error":"token"})");
    EXPECT_TRUE(c->session().tokenRejected());
}

TEST_F(FetchTest, ServerErrorsAreReturnedNotReplacedByTheStore) {
    c.signIn();
    c->prefs().saveToPref("areas", QStringLiteral(R"([{"id":3}])"));
    server.on("GET", "1/areas", {500, "oops"});
    Answer a = fetch("1/areas", FetchOptions("areas"));
    EXPECT_EQ(a.status, 500);
    // Only the 403 above raises the flag; a 500 leaves the session's token as it was.
    EXPECT_FALSE(c->session().tokenRejected());
}

TEST_F(FetchTest, TimeOutFallsBackToTheStore) {
    c.signIn();
    c->session().setApiTimeoutSeconds(1);
    c->prefs().saveToPref("areas", QStringLiteral(R"([{"id":3}])"));
    // The answer takes 2.5 s against a limit of 1 s, so id 4 comes too late and the stored id 3 is
    // served.
    server.on("GET", "1/areas", {200, R"([{"id":4}])", 2500ms});
    Answer a = fetch("1/areas", FetchOptions("areas"));
    EXPECT_EQ(a.status, kFromStore);
    EXPECT_EQ(a.body, R"([{"id":3}])");
}

// With the connection refused, the level decides: the same stored list is served to a manager but
// withheld from staff.
TEST_F(DownTest, ServerDownManagerGetsTheStoreStaffGets408) {
    struct Case {
        int level;
        int status;
        const char* body;
    };
    for (const Case& k : {Case{kManager, kFromStore, R"([{"id":3}])"}, Case{kStaff, kNoAnswer, "[]"}}) {
        SCOPED_TRACE(k.level);
        c.signIn(k.level);
        // Saved anew after each sign-in, so both rows start from the same store.
        c->prefs().saveToPref("areas", QStringLiteral(R"([{"id":3}])"));
        Answer a = fetch("1/areas", FetchOptions("areas"));
        EXPECT_EQ(a.status, k.status);
        EXPECT_EQ(a.body, k.body);
    }
}

TEST_F(DownTest, PreferCacheWithNothingStoredEndsIn408WhenTheServerIsDown) {
    c.signIn(kManager);
    // With nothing to prefer, the fetch goes on to the network, is refused, and finds the store
    // empty for the manager too.
    Answer a = fetch("1/areas", FetchOptions("areas").prefer());
    EXPECT_EQ(a.status, kNoAnswer);
}

TEST_F(DownTest, AnUpgradedDevicesOlderListIsMovedAndServedOnEveryRoadToTheStore) {
    struct Case {
        const char* name;
        FetchOptions options;
        int level;
    };
    // Each road has a category of its own, because a fetch moves the list and would leave the next
    // case nothing in the older layout.
    const std::vector<Case> cases = {
        {"forced from the store", FetchOptions("categoryItems").force().at("11"), kStaff},
        {"the store preferred", FetchOptions("categoryItems").prefer().at("12"), kStaff},
        {"no answer for a manager", FetchOptions("categoryItems").at("13"), kManager},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        c.signIn(k.level);
        const std::string collection = "categoryItems/" + k.options.query.value();
        // Stored one document per item, as devices kept their menu before the list files.
        c->docs().saveToListJson(R"([{"id":2,"name":"B"},{"id":1,"name":"A"}])", collection);
        Answer a = fetch("1/items/categoryId/" + QString::fromStdString(k.options.query.value()), k.options);
        EXPECT_EQ(a.status, kFromStore);
        // Saved as 2, 1 and served as 1, 2: the moved list is ordered by id.
        EXPECT_EQ(a.body, R"([{"id":1,"name":"A"},{"id":2,"name":"B"}])");
        EXPECT_FALSE(c->docs().inOlderLayout(collection));
        EXPECT_TRUE(c->docs().listIds(collection).empty());
    }
}

TEST_F(DownTest, ForceFetchPassesTheFailureOn) {
    c.signIn();
    // With fetch(true) the refused connection surfaces as an Error instead of an Answer with
    // kNoAnswer.
    EXPECT_THROW(fetch("1/tables/1", FetchOptions("tables").fetch(true).at("1")), Error);
}

TEST_F(FetchTest, WriteBackStoresServerAnswersOnly) {
    c.signIn();
    // With a query the body becomes the list "tables/8"; the calls below without one write to the
    // preference named by the key.
    EXPECT_TRUE(c->api().writeBack(Answer{200, R"([{"id":5,"x":1}])", {}}, "tables", std::string("8")));
    EXPECT_EQ(c->docs().loadWholeList("tables/8"), R"([{"id":5,"x":1}])");
    // A body that came from the store is not written back, so the preference stays empty, while
    // the 201 below is stored like a 200.
    c->api().writeBack(Answer{kFromStore, "stale", {}}, "areas");
    EXPECT_EQ(c->prefs().loadText("areas"), "");
    c->api().writeBack(Answer{201, "[1]", {}}, "areas");
    EXPECT_EQ(c->prefs().loadText("areas"), "[1]");
    // A query that is not a plain integer never becomes a path.
    EXPECT_FALSE(c->api().writeBack(Answer{200, R"([{"id":1}])", {}}, "tables", std::string("../x")));
}
