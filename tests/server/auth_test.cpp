// Log-in, sessions, tokens and the access rules every path shares.

#include <algorithm>
#include <chrono>
#include <ctime>
#include <regex>
#include <thread>

#include "support/server_fixture.h"

namespace pos::server::test {
namespace {

// Plays a client against the server and judges it by status code, JSON answer and stored rows. The
// fixture's token() signs a demo user in, get, post and send carry that token to a path, and
// sqlInt() reads back what a request left in the database. Where the engines differ, sql() and
// sqlInt() take two statements, the SQLite form first and the PostgreSQL form second. Several
// tests count whole tables, so they rely on starting from the demo data alone. The larger tests
// walk a table of cases, with SCOPED_TRACE naming the one that failed.
class AuthTest : public ServerTest {};

TEST_F(AuthTest, AppInfoNeedsNoTokenAndCarriesTheBuildSetting) {
    Answer a = get("/api/v3/appInfo");
    ASSERT_EQ(a.status, 200);
    EXPECT_EQ(a.json()["windowAppCurrentVersion"], 54);
    EXPECT_TRUE(a.json()["passwordResetLink"].is_string());
    // The build is changed on the server that has already answered once, so the second answer
    // shows that the number is taken from the setting at request time.
    server_->setAppBuild(55);
    EXPECT_EQ(get("/api/v3/appInfo").json()["windowAppCurrentVersion"], 55);
}

TEST_F(AuthTest, LoginAnswersTheUserWithAFreshRandomToken) {
    Answer a = post("/api/v3/user/login", Json{{"email", kCashier}, {"password", "cashier-demo-54"}}.dump());
    ASSERT_EQ(a.status, 200) << a.body;
    Json u = a.json();
    EXPECT_EQ(u["role"], "cashier");
    EXPECT_EQ(u["shopId"], 1);
    EXPECT_EQ(u["status"], 1);
    const std::string tok = u["apiToken"];
    // regex_match has to cover the whole string, so a longer token or one with upper-case digits
    // fails. 64 hex digits stand for 32 bytes.
    EXPECT_TRUE(std::regex_match(tok, std::regex("[0-9a-f]{64}"))) << tok;
    // A second login is a second session with another token.
    EXPECT_NE(token(kCashier), tok);

    // Stored only as digests and argon2id hashes.
    EXPECT_EQ(sqlInt("SELECT COUNT(*) FROM sessions WHERE length(token_hash) = 32"), 2);
    // Looks for the token kept as plain text or as its raw bytes. SQLite's hex() writes upper-case
    // digits, hence upper() around the token; PostgreSQL's encode(..., 'hex') writes lower case,
    // which the token already is.
    EXPECT_EQ(sqlInt("SELECT COUNT(*) FROM sessions WHERE token_hash = '" + tok +
                         "' OR hex(token_hash) = upper('" + tok + "')",
                     "SELECT COUNT(*) FROM sessions WHERE encode(token_hash, 'escape') = '" + tok +
                         "' OR encode(token_hash, 'hex') = '" + tok + "'"),
              0);
    // The count covers all demo users, so adding one to the demo data changes this number.
    EXPECT_EQ(sqlInt("SELECT COUNT(*) FROM users WHERE pass_hash LIKE '$argon2id$%'"), 5);
}

TEST_F(AuthTest, LoginRefusals) {
    struct Case {
        const char* name;
        std::string body;
        int status;
    };
    // A wrong password and an unknown e-mail share 401, so the status does not tell whether an
    // account exists. Text that cannot be parsed is 400, while JSON that parses but has the wrong
    // shape or type is 422.
    const Case cases[] = {
        {"wrong password", Json{{"email", kOwner}, {"password", "nope"}}.dump(), 401},
        {"unknown e-mail", Json{{"email", "nobody@example.com"}, {"password", "x"}}.dump(), 401},
        {"password not a text", Json{{"email", kOwner}, {"password", 1234}}.dump(), 422},
        {"not an object", "[1,2]", 422},
        {"unreadable JSON", "{\"email\": ", 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Answer a = post("/api/v3/user/login", c.body);
        EXPECT_EQ(a.status, c.status) << a.body;
        EXPECT_TRUE(a.json()["error"].is_string()) << a.body;
    }
    // Checked once after the loop: a refused log-in of any kind above must leave no session row.
    EXPECT_EQ(sqlInt("SELECT COUNT(*) FROM sessions"), 0);
}

// On both engines an e-mail is one account however it is spelled (case, a KELVIN SIGN for a K,
// fullwidth letters), for the sign-in and for its back-off alike.
TEST_F(AuthTest, SpellingsOfOneEMailAreOneAccount) {
    const std::string kelvin = "\u212Aitchen@DEMO.quorvel.example";  // kitchen@demo.quorvel.example
    const auto login = [&](const std::string& email, const std::string& password) {
        return post("/api/v3/user/login", Json{{"email", email}, {"password", password}}.dump());
    };
    EXPECT_EQ(login(kelvin, demoPassword(kKitchen)).status, 200);
    // U+FF4B is a fullwidth k. Lower-casing leaves it as it is, so this passes only if
    // compatibility forms are folded too, which the KELVIN SIGN alone would not prove.
    EXPECT_EQ(login("\uFF4Bitchen@demo.quorvel.example", demoPassword(kKitchen)).status, 200);
    int status = 0;
    // Even rounds use the plain spelling and odd rounds the KELVIN SIGN, until the back-off
    // answers 429. The cap of 50 ends the loop if it never does; the exact number of allowed
    // failures is left open.
    for (int i = 0; i < 50 && status != 429; ++i) status = login(i % 2 ? kelvin : kKitchen, "wrong").status;
    EXPECT_EQ(status, 429);
    // The password is right this time, so 429 shows that the back-off is applied ahead of a
    // successful sign-in.
    EXPECT_EQ(login(kelvin, demoPassword(kKitchen)).status, 429) << "another spelling past the back-off";
}

// A session ends after the shop's period of disuse (here 2 days) and is renewed, silently,
// while it is used.
TEST_F(AuthTest, SessionsEndAfterTheShopsPeriodOfDisuse) {
    // Has to come before token(), because the first check expects the new period in the expiry
    // written at sign-in.
    sql("UPDATE shops SET doc = json_set(doc, '$.setting.session_days', 2) WHERE id = 1",
        "UPDATE shops SET doc = jsonb_set(doc::jsonb, '{setting,session_days}', '2')::text WHERE id = 1");
    const std::string t = token(kCashier);
    const std::int64_t now = std::time(nullptr);
    const std::int64_t given = sqlInt("SELECT MAX(expires) FROM sessions");
    // 2 * 86400 is 172800 seconds. The margin of 60 covers the time between the sign-in and
    // reading the clock.
    EXPECT_NEAR(double(given - now), 2 * 86400, 60);
    // Used with less than half of its period left: renewed.
    sql("UPDATE sessions SET expires = " + std::to_string(now + 3600));
    // 3600 seconds are left, far below half the period (86400), so this one request must move the
    // end back to about now + 172800.
    EXPECT_EQ(get("/api/v3/1/shop", t).status, 200);
    EXPECT_NEAR(double(sqlInt("SELECT MAX(expires) FROM sessions") - now), 2 * 86400, 60);
    // No token is passed as the caller here: the one in the path is the sign-in itself.
    EXPECT_EQ(get("/api/v3/user/" + t).status, 200);
    // Unused past its end: gone, for requests and for a sign-in by token.
    sql("UPDATE sessions SET expires = " + std::to_string(now - 1));
    EXPECT_EQ(get("/api/v3/1/shop", t).status, 403);
    EXPECT_NE(get("/api/v3/user/" + t).status, 200);
}

TEST_F(AuthTest, TokenLoginAndLogoutRevokes) {
    const std::string tok = token(kStaff);
    Answer a = get("/api/v3/user/" + tok);
    ASSERT_EQ(a.status, 200);
    // Signing in by a session token hands back that same token, unlike a one-time code from the
    // staff list, which is exchanged for a new one.
    EXPECT_EQ(a.json()["apiToken"], tok);
    EXPECT_EQ(a.json()["role"], "staff");
    // Shows that the token opens a shop path before the logout, so the 403 on the same path
    // afterwards comes from the revocation.
    EXPECT_EQ(get("/api/v3/1/areas", tok).status, 200);

    EXPECT_EQ(post("/api/v3/user/logout", Json{{"apiToken", tok}}.dump(), tok).status, 200);
    EXPECT_EQ(get("/api/v3/user/" + tok).status, 403);
    EXPECT_EQ(get("/api/v3/1/areas", tok).status, 403);
    // A revoked token cannot log out a second time; the request is refused like any other made
    // with it.
    EXPECT_EQ(post("/api/v3/user/logout", "{}", tok).status, 403);

    // The token never reaches the log.
    for (const auto& line : logLines()) EXPECT_EQ(line.find(tok), std::string::npos) << line;
}

TEST_F(AuthTest, EveryRequestLogsOneLine) {
    // The line is written once the answer has gone out: wait for it.
    auto linesAfter = [&](size_t n) {
        // Polls up to 100 times with 10 ms between, about a second, and then returns whatever is
        // there. A missing line therefore shows up as a wrong size in the caller instead of a
        // hang.
        for (int i = 0; i < 100 && logLines().size() < n; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return logLines();
    };
    get("/api/v3/appInfo");
    get("/api/v3/no/such/path");
    auto lines = linesAfter(2);
    // Stops the test on a wrong count, since lines[0] and lines[1] are read below.
    ASSERT_EQ(lines.size(), 2u);
    // Each line is written by the thread that served the request, so their order may vary.
    auto logged = [&](const char* pattern) {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& l) { return std::regex_search(l, std::regex(pattern)); });
    };
    // The ^ and $ anchors fix the whole line: UTC time, method, path, status and duration, with
    // nothing after the "ms".
    EXPECT_EQ(logged(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ GET /api/v3/appInfo 200 [0-9.]+ms$)"), 1)
        << lines[0];
    EXPECT_EQ(logged(R"(^\S+ GET /api/v3/no/such/path 404 [0-9.]+ms$)"), 1) << lines[1];
    get("/api/v3/user/secret-looking-code");
    // The last segment of this path can be a token or a code, so the log must show *** in its
    // place. back() is the new line because the two earlier ones were already written when this
    // request was sent.
    EXPECT_NE(linesAfter(3).back().find("GET /api/v3/user/*** 403"), std::string::npos) << logLines().back();
}

// Every path of a shop, as (method, path under /api/v3/1/, body).
struct ShopPath {
    const char* method;
    const char* path;
    const char* body;
};
// The test below sends each row under shop 1. A new shop path is covered by it only once it has a
// row here.
const ShopPath kShopPaths[] = {
    {"GET", "user/role/staff", ""},
    {"GET", "shop", ""},
    {"GET", "posId/SERIAL1", ""},
    {"GET", "areas", ""},
    {"GET", "tables/1", ""},
    {"GET", "tables/status/1", ""},
    {"GET", "categories", ""},
    {"GET", "items/categoryId/1", ""},
    {"GET", "paymentMethods", ""},
    {"GET", "coupons", ""},
    {"GET", "order/status/0/tableId/1", ""},
    {"GET", "order/1", ""},
    {"PATCH", "order/1", "{\"notebill\":\"x\"}"},
    {"POST", "order", "{\"table\":{\"id\":1,\"areaId\":1}}"},
    {"GET", "order/page/15/all/dt/0/4000000000?page=1", ""},
    {"GET", "order/page/1/orderId/1", ""},
    {"GET", "area/all/report/dt/0/4000000000", ""},
    {"GET", "payment/check/scb/1/2026-12-15/POS1S1", ""},
    {"GET", "kitchen/1", ""},
    {"POST", "kitchen", "{\"id\":1,\"shopId\":1,\"orders\":[]}"},
    {"PATCH", "kitchen", "{\"id\":1,\"shopId\":1,\"orders\":[]}"},
    {"POST", "kitchen/1/order/", "{\"id\":1,\"status\":0,\"table\":{\"id\":1},\"items\":[]}"},
    {"PATCH", "kitchen/1/order/", "{\"id\":1,\"status\":0,\"table\":{\"id\":1},\"items\":[]}"},
    {"POST", "notis/", "{\"type\":0,\"message\":\"m\",\"title\":\"t\",\"status\":0,\"timeStamp\":1}"},
    {"GET", "notis/page/0", ""},
    {"GET", "notis/type/0/ts/0", ""},
    {"GET", "cashShift/1/0", ""},
    {"POST", "cashShift", "{\"startAmount\":1,\"totalAmount\":1,\"closeAmount\":0,\"shiftStatus\":0}"},
    {"PATCH", "cashShift/1", "{\"startAmount\":1,\"totalAmount\":1,\"closeAmount\":0,\"shiftStatus\":0}"},
};

TEST_F(AuthTest, AnotherShopsTokenGetsNotFoundOnEveryPathAndNoTokenGetsForbidden) {
    // A second shop with its owner; the demo owner's order exists so 404 is not "missing order".
    const std::string owner = token(kOwner);
    createOrder(owner, newOrder(1, 1));
    // The second owner gets a copy of the demo owner's hash, so the demo password signs in here
    // too and the test needs no argon2id hash of its own.
    sql("INSERT INTO shops(id, doc) VALUES(2, '{\"name\":\"Other\",\"setting\":{}}');"
        "INSERT INTO users(shop_id, email, name, role, pass_hash) SELECT 2, 'other@example.com', 'Other', "
        "'owner', "
        "pass_hash FROM users WHERE email = 'owner@demo.quorvel.example';");
    Answer login = post("/api/v3/user/login",
                        Json{{"email", "other@example.com"}, {"password", "owner-demo-54"}}.dump());
    ASSERT_EQ(login.status, 200);
    const std::string other = login.json()["apiToken"];
    // Counted after the demo order was created, so that the POST and PATCH rows sent by refused
    // callers can be shown to add nothing.
    const auto ordersBefore = sqlInt("SELECT COUNT(*) FROM orders");
    for (const auto& p : kShopPaths) {
        SCOPED_TRACE(std::string(p.method) + " " + p.path);
        Answer a = send(p.method, std::string("/api/v3/1/") + p.path, p.body, other);
        EXPECT_EQ(a.status, 404) << a.body;
        EXPECT_TRUE(a.json()["error"].is_string());
        Answer none = send(p.method, std::string("/api/v3/1/") + p.path, p.body, "");
        EXPECT_EQ(none.status, 403) << none.body;
        // 64 times 'a' has the shape of a real token, so it is refused for being unknown and not
        // for its form.
        Answer bad = send(p.method, std::string("/api/v3/1/") + p.path, p.body, std::string(64, 'a'));
        EXPECT_EQ(bad.status, 403) << bad.body;
    }
    EXPECT_EQ(sqlInt("SELECT COUNT(*) FROM orders"), ordersBefore);
    // The owner of the demo shop reaches the same paths.
    EXPECT_EQ(get("/api/v3/1/shop", owner).status, 200);
    // The same token that got 404 throughout shop 1 works in shop 2, so those answers came from
    // the shop in the path and not from a broken account.
    EXPECT_EQ(get("/api/v3/2/shop", other).status, 200);
}

TEST_F(AuthTest, LevelChecksAnswerUnauthorizedWithAnError) {
    const std::string staff = token(kStaff), kds = token(kKitchen), cashier = token(kCashier),
                      manager = token(kManager);
    // A filled-in shift, so that the 401 for staff is about the level and not about missing
    // fields.
    const std::string shiftBody =
        Json{{"shopId", 1},      {"cashierId", 4},           {"shiftLogs", Json::array()},
             {"shiftStatus", 0}, {"startAmount", 100},       {"totalAmount", 100},
             {"closeAmount", 0}, {"payLogs", Json::array()}, {"note", ""}}
            .dump();
    struct Case {
        const char* name;
        std::string token;
        const char* method;
        std::string path;
        std::string body;
        int status;
    };
    const std::string kitchenBody = "{\"id\":1,\"shopId\":1,\"orders\":[]}";
    // The push by staff is expected to succeed, so its body carries the id of an order that
    // exists.
    const std::string pushed = std::to_string(createOrder(staff, newOrder(2, 1))["id"].get<std::int64_t>());
    // Most rows come in pairs on either side of a limit. The levels are not one ladder: the
    // cashier reads reports that the kitchen may not, yet only the kitchen and the manager get
    // through to the kitchen record.
    const std::vector<Case> cases = {
        {"staff list by staff", staff, "GET", "/api/v3/1/user/role/staff", "", 401},
        {"staff list by cashier", cashier, "GET", "/api/v3/1/user/role/staff", "", 200},
        {"history by staff", staff, "GET", "/api/v3/1/order/page/15/all/dt/0/4000000000?page=1", "", 401},
        {"history by cashier", cashier, "GET", "/api/v3/1/order/page/15/all/dt/0/4000000000?page=1", "", 200},
        {"report by kds", kds, "GET", "/api/v3/1/area/all/report/dt/0/4000000000", "", 401},
        {"report by cashier (report_lv 2)", cashier, "GET", "/api/v3/1/area/all/report/dt/0/4000000000", "",
         200},
        {"open a shift by staff", staff, "POST", "/api/v3/1/cashShift", shiftBody, 401},
        {"kick another user by staff", staff, "POST", "/api/v3/user/logout/2", "{}", 401},
        {"kitchen record by staff", staff, "PATCH", "/api/v3/1/kitchen", kitchenBody, 401},
        {"kitchen record by cashier", cashier, "PATCH", "/api/v3/1/kitchen", kitchenBody, 401},
        {"kitchen record by kds", kds, "PATCH", "/api/v3/1/kitchen", kitchenBody, 200},
        {"kitchen record by manager", manager, "POST", "/api/v3/1/kitchen", kitchenBody, 200},
        {"kitchen order push by staff", staff, "POST", "/api/v3/1/kitchen/1/order/",
         "{\"id\":" + pushed + ",\"status\":0,\"table\":{\"id\":1},\"items\":[]}", 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Answer a = send(c.method, c.path, c.body, c.token);
        EXPECT_EQ(a.status, c.status) << a.body;
        if (c.status == 401) {
            EXPECT_TRUE(a.json()["error"].is_string());
        }
    }
    // The refused attempt to open a shift must not have stored one.
    EXPECT_EQ(sqlInt("SELECT COUNT(*) FROM cash_shifts"), 0);

    // report_lv 0: only the owner sees reports.
    sql("UPDATE shops SET doc = json_set(doc, '$.setting.report_lv', 0) WHERE id = 1",
        "UPDATE shops SET doc = jsonb_set(CAST(doc AS jsonb), '{setting,report_lv}', '0') WHERE id = 1");
    // The manager's token was issued before the setting changed, so the new level applies to
    // running sessions as well.
    EXPECT_EQ(get("/api/v3/1/area/all/report/dt/0/4000000000", manager).status, 401);
    EXPECT_EQ(get("/api/v3/1/area/all/report/dt/0/4000000000", token(kOwner)).status, 200);
}

TEST_F(AuthTest, StaffListHandsOutOneTimeLoginCodesNotSessions) {
    const std::string staffSession = token(kStaff);
    const std::string manager = token(kManager);
    Answer a = get("/api/v3/1/user/role/staff", manager);
    ASSERT_EQ(a.status, 200) << a.body;
    Json list = a.json();
    // ASSERT, because list[0] and list[1] are read below.
    ASSERT_EQ(list.size(), 2u);  // the waiter and the kitchen
    Json staff = list[0];
    EXPECT_EQ(staff["role"], "staff");
    EXPECT_EQ(staff["status"], 1);
    // The waiter signed in at the top of this test and shows 1; the kitchen has not signed in and
    // shows 0.
    EXPECT_EQ(list[1]["status"], 0);
    const std::string code = staff["apiToken"];
    EXPECT_EQ(code.size(), 64u);
    EXPECT_NE(code, staffSession);
    // The answer says when the code stops working, so the screen can show it.
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    const std::int64_t expires = staff["apiTokenExpires"];
    // A code lives 300 seconds. The clock is read after the answer, so the end lies at or just
    // under now + 300: the lower bound allows a minute for a slow run, the upper one a second of
    // rounding.
    EXPECT_GT(expires, now + 240);
    EXPECT_LE(expires, now + 301);

    // The code is a login, once.
    Answer login = get("/api/v3/user/" + code);
    ASSERT_EQ(login.status, 200) << login.body;
    EXPECT_EQ(login.json()["role"], "staff");
    const std::string fresh = login.json()["apiToken"];
    // The code is traded for a session token of its own. The code is spent by that, so the next
    // two requests with it get 403 while the new token works.
    EXPECT_NE(fresh, code);
    EXPECT_EQ(get("/api/v3/1/areas", fresh).status, 200);
    EXPECT_EQ(get("/api/v3/user/" + code).status, 403);
    EXPECT_EQ(get("/api/v3/1/areas", code).status, 403);

    // Codes die after five minutes.
    const std::string late = get("/api/v3/1/user/role/staff", manager).json()[0]["apiToken"];
    // Ages the stored codes by the database's clock instead of waiting. SQLite's strftime gives
    // text that the subtraction turns into a number; PostgreSQL's epoch has a fraction, hence the
    // cast.
    sql("UPDATE login_codes SET expires = strftime('%s', 'now') - 1",
        "UPDATE login_codes SET expires = CAST(extract(epoch FROM now()) AS BIGINT) - 1");
    EXPECT_EQ(get("/api/v3/user/" + late).status, 403);

    // A cashier gets no code for a more privileged user.
    Json all = get("/api/v3/1/user/role/owner", token(kCashier)).json();
    // With an empty list the loop below would pass without checking anything.
    ASSERT_FALSE(all.empty());
    for (const auto& u : all) EXPECT_NE(u["role"], "manager");
}

TEST_F(AuthTest, KickSignsAnotherUserOutEverywhere) {
    // Two sessions of one user, because the kick has to end both and not just the latest.
    const std::string staff1 = token(kStaff), staff2 = token(kStaff);
    const std::string manager = token(kManager);
    // Signing in by token answers the user record, which is where the test gets the id for the
    // path.
    const auto staffId = get("/api/v3/user/" + staff1).json()["id"].get<std::int64_t>();
    EXPECT_EQ(
        post("/api/v3/user/logout/" + std::to_string(staffId), Json{{"apiToken", manager}}.dump(), manager)
            .status,
        200);
    EXPECT_EQ(get("/api/v3/1/areas", staff1).status, 403);
    EXPECT_EQ(get("/api/v3/1/areas", staff2).status, 403);
    // The kick's body held the manager's own token, yet the manager stays signed in: the id in the
    // path decides who is signed out.
    EXPECT_EQ(get("/api/v3/1/areas", manager).status, 200);
    EXPECT_EQ(post("/api/v3/user/logout/999", "{}", manager).status, 404);
    // A cashier may not sign out the manager.
    const auto managerId = get("/api/v3/user/" + manager).json()["id"].get<std::int64_t>();
    EXPECT_EQ(post("/api/v3/user/logout/" + std::to_string(managerId), "{}", token(kCashier)).status, 401);
    // The refused kick must also leave the manager's session working.
    EXPECT_EQ(get("/api/v3/1/areas", manager).status, 200);
}

TEST_F(AuthTest, BadInputIsRefusedWithAJsonErrorAndChangesNothing) {
    const std::string tok = token(kStaff);
    // Each bad order below is a copy of this one with a single thing changed, so the refusal can
    // be traced to that change.
    Json order = newOrder(1, 1);
    Json badLine = order;
    badLine["items"] = Json::array({{{"id", 1}, {"name", "x"}, {"price", "12"}, {"qty", 1}}});
    Json noTable = order;
    noTable.erase("table");
    Json status2 = order;
    status2["status"] = 2;
    struct Case {
        const char* name;
        const char* method;
        std::string path;
        std::string body;
        int status;
    };
    // 400 is for text that does not parse, 422 for JSON that parses but breaks a rule, and 404
    // also for an id that is not a number. The big body is 1048586 spaces, which is not JSON
    // either, so 413 shows that the size is judged before the content.
    const std::vector<Case> cases = {
        {"unreadable JSON", "POST", "/api/v3/1/order", "{\"table\": ", 400},
        {"not an object", "POST", "/api/v3/1/order", "[]", 422},
        {"order without table", "POST", "/api/v3/1/order", noTable.dump(), 422},
        {"price as text", "POST", "/api/v3/1/order", badLine.dump(), 422},
        {"status 2", "POST", "/api/v3/1/order", status2.dump(), 422},
        {"unknown path", "GET", "/api/v3/1/nothing/here", "", 404},
        {"unknown top path", "GET", "/elsewhere", "", 404},
        {"id not a number", "GET", "/api/v3/1/order/abc", "", 404},
        {"body over 1 MiB", "POST", "/api/v3/1/order", std::string(1024 * 1024 + 10, ' '), 413},
        {"notification with text type", "POST", "/api/v3/1/notis/", "{\"type\":\"0\"}", 422},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Answer a = send(c.method, c.path, c.body, tok);
        EXPECT_EQ(a.status, c.status) << a.body.substr(0, 200);
        // Refusals for an unknown path or an oversized body must carry the same JSON error as
        // those for a bad order.
        EXPECT_TRUE(a.json()["error"].is_string()) << a.body.substr(0, 200);
    }
    // This test creates no valid order, so any row here would come from a request that was
    // refused.
    EXPECT_EQ(sqlInt("SELECT COUNT(*) FROM orders"), 0);
    EXPECT_EQ(sqlInt("SELECT COUNT(*) FROM notifications"), 0);
}

}  // namespace
}  // namespace pos::server::test
