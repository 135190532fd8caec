// Event streams: a device following topics of its shop hears of each committed change it
// follows, only those, in order; a device that comes back with the last id it saw is sent
// what it missed; streams are the shop's own and bounded; two servers on one PostgreSQL
// database tell each other's devices.


#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <set>

#include "support/event_reader.h"
#include "support/server_fixture.h"
#include "support/server_process.h"

namespace pos::server::test {
namespace {

class PushTest : public ServerTest {
protected:
    std::string notice(const std::string& token, int type) {
        Answer a = post("/api/v3/1/notis", Json{{"type", type}, {"message", "m"}, {"title", "t"}}.dump(), token);
        EXPECT_EQ(a.status, 201) << a.body;
        return a.body;
    }
};

TEST_F(PushTest, ADeviceHearsWhatItFollowsInOrderAndNothingElse) {
    const std::string staff = token(kStaff);
    EventReader indoor(port_, "/api/v3/1/events?topics=tables:1,notis:0", staff);
    EventReader garden(port_, "/api/v3/1/events?topics=tables:2,notis:0", staff);
    ASSERT_EQ(indoor.status(), 200) << indoor.head();
    ASSERT_EQ(garden.status(), 200) << garden.head();
    EXPECT_NE(indoor.head().find("text/event-stream"), std::string::npos);
    auto hello = indoor.next();
    ASSERT_TRUE(hello);
    EXPECT_EQ(hello->type, "hello");
    ASSERT_TRUE(garden.next());

    // A new order on table 3 (indoor), then a notification both follow: the indoor device hears
    // the table first, the garden one only the notification.
    createOrder(staff, newOrder(3, 1, "window"));
    notice(staff, 0);
    auto first = indoor.next();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->type, "change");
    EXPECT_EQ(first->topic, "tables:1");
    auto second = indoor.next();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->topic, "notis:0");
    auto gardenFirst = garden.next();
    ASSERT_TRUE(gardenFirst);
    EXPECT_EQ(gardenFirst->topic, "notis:0");
    EXPECT_NE(first->id, second->id);

    // A write that is refused changes nothing and tells nobody: the next thing heard is the
    // notification after it.
    EXPECT_EQ(patch("/api/v3/1/order/999999", newOrder(3, 1).dump(), staff).status, 205);
    Answer bad = post("/api/v3/1/order", R"({"table":{"id":3,"areaId":1},"items":"x"})", staff);
    EXPECT_GE(bad.status, 400);
    notice(staff, 0);
    auto after = indoor.next();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->topic, "notis:0");
}

TEST_F(PushTest, AnOrderMovedToAnotherAreaTellsBothAreasAndTheKitchenHearsTheSave) {
    const std::string staff = token(kStaff);
    Json tables = get("/api/v3/1/tables/2", staff).json();
    ASSERT_TRUE(tables.is_array() && !tables.empty()) << tables.dump();
    const std::int64_t gardenTable = tables[0]["id"];
    Json order = createOrder(staff, newOrder(3, 1));
    const std::string id = std::to_string(order["id"].get<std::int64_t>());
    ASSERT_EQ(post("/api/v3/1/kitchen/1/order/", order.dump(), staff).status, 200);

    EventReader both(port_, "/api/v3/1/events?topics=tables:1,tables:2,kitchen", staff);
    ASSERT_TRUE(both.next());
    Json moved = order;
    moved["table"]["id"] = gardenTable;
    moved["table"]["areaId"] = 2;
    ASSERT_EQ(patch("/api/v3/1/order/" + id, moved.dump(), staff).status, 200);
    // The kitchen push before the stream opened may still be on its way (PostgreSQL delivers
    // notices a moment after the commit), so a late "kitchen" may come first.
    const std::set<std::string> expected{"tables:1", "tables:2", "kitchen"};
    std::set<std::string> heard;
    for (int i = 0; i < 6 && !std::includes(heard.begin(), heard.end(), expected.begin(), expected.end()); ++i) {
        auto e = both.next();
        ASSERT_TRUE(e);
        heard.insert(e->topic);
    }
    EXPECT_EQ(heard, expected);
}

TEST_F(PushTest, ADeviceThatComesBackIsSentWhatItMissedOrToldToFetchEverything) {
    const std::string staff = token(kStaff);
    std::string lastId;
    {
        EventReader s(port_, "/api/v3/1/events?topics=notis:0,notis:1", staff);
        auto hello = s.next();
        ASSERT_TRUE(hello);
        notice(staff, 0);
        auto e = s.next();
        ASSERT_TRUE(e);
        lastId = e->id;
    }
    // Missed while away: two notifications of which it follows one type.
    notice(staff, 1);
    notice(staff, 7);
    notice(staff, 0);
    EventReader back(port_, "/api/v3/1/events?topics=notis:0,notis:1", staff, lastId);
    auto m1 = back.next();
    auto m2 = back.next();
    ASSERT_TRUE(m1 && m2);
    EXPECT_EQ(m1->type, "change");
    EXPECT_EQ(m1->topic, "notis:1");
    EXPECT_EQ(m2->topic, "notis:0");

    // An id of another server process (or of this one before a restart) cannot be continued.
    const std::vector<std::string> stale{"0123456789ab.5", "garbage", lastId.substr(0, lastId.find('.')) + ".99999"};
    for (const std::string& id : stale) {
        EventReader other(port_, "/api/v3/1/events?topics=notis:0", staff, id);
        auto r = other.next();
        ASSERT_TRUE(r) << id;
        EXPECT_EQ(r->type, "reset") << id;
    }
}

TEST_F(PushTest, StreamsAreTheShopsOwnAndAskedForProperly) {
    const std::string staff = token(kStaff);
    struct Case {
        std::string path, token;
        int status;
    } cases[] = {
        {"/api/v3/1/events?topics=kitchen", "", 403},
        {"/api/v3/1/events?topics=kitchen", "not-a-token", 403},
        {"/api/v3/2/events?topics=kitchen", staff, 404},
        {"/api/v3/1/events", staff, 422},
        {"/api/v3/1/events?topics=orders", staff, 422},
        {"/api/v3/1/events?topics=tables:x", staff, 422},
        {"/api/v3/1/events?topics=kitchen,catalog,tables:1,notis:0", staff, 200},
    };
    for (const auto& c : cases) {
        EventReader s(port_, c.path, c.token);
        EXPECT_EQ(s.status(), c.status) << c.path << " " << s.head();
    }
}

TEST_F(PushTest, OneAddressHoldsABoundedNumberOfStreamsAndAClosedOneFreesItsPlace) {
    const std::string staff = token(kStaff);
    std::vector<std::unique_ptr<EventReader>> held;
    for (int i = 0; i < 32; ++i) {
        held.push_back(std::make_unique<EventReader>(port_, "/api/v3/1/events?topics=kitchen", staff));
        ASSERT_EQ(held.back()->status(), 200) << i;
    }
    EventReader over(port_, "/api/v3/1/events?topics=kitchen", staff);
    EXPECT_EQ(over.status(), 503) << over.head();
    // The other requests of that address are still answered.
    EXPECT_EQ(get("/api/v3/1/areas", staff).status, 200);
    held.pop_back();
    // The server notices the closed one at its next read; a new stream then gets its place.
    std::optional<PushEvent> opened;
    for (int attempt = 0; attempt < 200 && !opened; ++attempt) {
        EventReader again(port_, "/api/v3/1/events?topics=kitchen", staff);
        if (again.status() == 200) opened = again.next();
    }
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->type, "hello");
}

TEST_F(PushTest, TwoServersOnOneDatabaseTellEachOthersDevices) {
    if (!testingPostgres()) GTEST_SKIP() << "servers share changes through PostgreSQL";
    ServerProcess a(dbTarget(), dir_ / "a.log"), b(dbTarget(), dir_ / "b.log");
    ASSERT_TRUE(a.ready());
    ASSERT_TRUE(b.ready());
    httplib::Client ca("127.0.0.1", a.port()), cb("127.0.0.1", b.port());
    auto login = [](httplib::Client& c) {
        auto r = c.Post("/api/v3/user/login", Json{{"email", kStaff}, {"password", demoPassword(kStaff)}}.dump(),
                        "application/json");
        return r && r->status == 200 ? Json::parse(r->body).value("apiToken", "") : std::string();
    };
    const std::string onA = login(ca), onB = login(cb);
    ASSERT_FALSE(onA.empty());
    ASSERT_FALSE(onB.empty());
    EventReader s(a.port(), "/api/v3/1/events?topics=tables:1,notis:0", onA);
    ASSERT_TRUE(s.next());
    auto r = cb.Post("/api/v3/1/order", {{"Authorization", "Bearer " + onB}}, newOrder(3, 1).dump(),
                     "application/json");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 201) << r->body;
    auto e = s.next();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->topic, "tables:1");
    // And its own server's writes as well, once each.
    ca.Post("/api/v3/1/notis", {{"Authorization", "Bearer " + onA}},
            Json{{"type", 0}, {"message", "m"}, {"title", "t"}}.dump(), "application/json");
    auto own = s.next();
    ASSERT_TRUE(own);
    EXPECT_EQ(own->topic, "notis:0");
}

}  // namespace
}  // namespace pos::server::test
