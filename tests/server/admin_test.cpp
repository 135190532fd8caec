// The web back office over HTTP: who may open which page and post which form, the CSRF token,
// first-run setup, CSV files that are refused whole, and uploads that are not pictures.

#include <gmock/gmock.h>
#include <zlib.h>

#include <regex>

#include "core/cart_item.h"
#include "core/catalog.h"
#include "server/admin/audit_view.h"
#include "server/admin/menu_csv.h"
#include "server/admin/picture.h"
#include "server/admin/site.h"
#include "server/server.h"
#include "support/server_fixture.h"

namespace pos::server::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// A solid RGB PNG, made here so the test needs no picture library.
std::string pngOf(int w, int h, unsigned char r, unsigned char g, unsigned char b) {
    std::string raw;
    for (int y = 0; y < h; ++y) {
        // Each PNG row begins with a filter byte, 0 for no filtering, followed by three bytes per
        // pixel. An 8 by 8 picture therefore gives 8 * (1 + 24) = 200 raw bytes; without the
        // filter byte a decoder would read every row out of step.
        raw += '\0';
        for (int x = 0; x < w; ++x) raw += {char(r), char(g), char(b)};
    }
    // compressBound gives the largest size the packed data can take, so the buffer is big enough
    // before its real size is known. compress then writes the real size back into size, and the
    // resize cuts off the unused tail.
    uLongf size = compressBound(uLong(raw.size()));
    std::string z(size, '\0');
    compress(reinterpret_cast<Bytef*>(z.data()), &size, reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()));
    z.resize(size);
    // PNG stores its numbers with the highest byte first. Each cast to char keeps only the low 8
    // bits, so 300 becomes 00 00 01 2C.
    auto be32 = [](std::uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    // A chunk is its length, its four-letter kind, its data and a checksum. The length counts the
    // data alone, while the CRC covers kind and data together, which is why body is built first.
    auto chunk = [&](const std::string& kind, const std::string& data) {
        const std::string body = kind + data;
        return be32(std::uint32_t(data.size())) + body +
               be32(std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
    };
    // The header after width and height says 8 bits per channel, colour type 2 (RGB), and the
    // standard compression and filter methods with no interlacing. This must agree with the three
    // bytes per pixel written above, or the rows would have the wrong length.
    return std::string("\x89PNG\r\n\x1a\n", 8) +
           chunk("IHDR", be32(std::uint32_t(w)) + be32(std::uint32_t(h)) + std::string{8, 2, 0, 0, 0}) +
           chunk("IDAT", z) + chunk("IEND", "");
}

// What a test sees of one answer. A status of 0 means no answer came at all, so a dropped
// connection fails a status check instead of crashing the test; cookie holds the raw Set-Cookie
// header with its attributes.
struct Page {
    int status = 0;
    std::string body, location, cookie;
};

// A browser's view of the back office: one cookie, the CSRF token of the last page read.
class Browser {
public:
    // The client is left at its default of not following redirects, so the tests see the 303 and
    // its Location themselves rather than the page it leads to.
    explicit Browser(int port) : cli_("127.0.0.1", port) { cli_.set_read_timeout(30, 0); }

    Page get(const std::string& path) { return keep(cli_.Get(path.c_str(), headers())); }
    // Adds the remembered token unless told not to. Before a page with a token has been read,
    // csrf_ is empty and the field goes out empty; the sign-in and setup forms pass false because
    // there is no session yet.
    Page post(const std::string& path, httplib::Params form, bool withCsrf = true) {
        if (withCsrf) form.emplace("csrf", csrf_);
        return keep(cli_.Post(path.c_str(), headers(), form));
    }
    // Sends the form as multipart, as a browser does when it holds a file. The items are name,
    // content, file name and content type, and the token travels as a plain part with the last two
    // empty. Unlike post, it cannot leave the token out.
    Page upload(const std::string& path, httplib::MultipartFormDataItems items) {
        items.push_back({"csrf", csrf_, "", ""});
        return keep(cli_.Post(path.c_str(), headers(), items));
    }
    // Success needs both the redirect and a session cookie, which keep has stored by the time post
    // returns. No token is fetched here, so a page with a form must be read before the first post
    // that needs one.
    bool signIn(const std::string& email, const std::string& password) {
        Page p = post("/admin/login", {{"email", email}, {"password", password}}, false);
        return p.status == 303 && !cookie_.empty();
    }
    // Open to the tests, which put in stale, foreign or wrong values to see how the server answers
    // them. The next answer that carries a cookie or a token overwrites what was put here.
    std::string cookie_, csrf_;

private:
    httplib::Headers headers() const {
        if (cookie_.empty()) return {};
        return {{"Cookie", "qpos_admin=" + cookie_}};
    }
    // All requests pass through here, so the cookie and the token follow the latest answer. When
    // no answer came, it returns early and both stay as they were.
    Page keep(const httplib::Result& res) {
        Page p;
        if (!res) return p;
        p.status = res->status;
        p.body = res->body;
        p.location = res->get_header_value("Location");
        const std::string set = res->get_header_value("Set-Cookie");
        // The star lets the value be empty, so an answer that sets the cookie to nothing also
        // empties cookie_ and later requests go out without the header. An answer that doesn't
        // mention the cookie leaves it alone.
        static const std::regex session("qpos_admin=([0-9a-f]*);");
        std::smatch m;
        if (std::regex_search(set, m, session)) cookie_ = m[1];
        p.cookie = set;
        // At least one digit is required here, and a body without a token, such as a redirect or a
        // CSV file, keeps the token of the page before it.
        static const std::regex token("name=\"csrf\" value=\"([0-9a-f]+)\"");
        if (std::regex_search(p.body, m, token)) csrf_ = m[1];
        return p;
    }
    httplib::Client cli_;
};

class AdminTest : public ServerTest {
protected:
    // Reads the shop page after signing in so that the browser also holds a CSRF token and can
    // post at once. A failed sign-in is reported with the address but doesn't stop the test,
    // because an ASSERT can't be used in a function that returns a value.
    Browser signedIn(const std::string& email, const std::string& password) {
        Browser b(port_);
        EXPECT_TRUE(b.signIn(email, password)) << email;
        b.get("/admin/shop");
        return b;
    }
    Browser owner() { return signedIn(kOwner, demoPassword(kOwner)); }
    // Reads the stored record straight from the database, past the HTTP layer, so a test can
    // compare it character for character before and after a request. An unknown id gives an empty
    // string.
    std::string itemDoc(std::int64_t id) {
        auto c = server_->database().read();
        auto s = c->prepare("SELECT doc FROM items WHERE id = ?");
        s.args(id);
        return s.step() ? s.text(0) : "";
    }
    // Turns the items, with their category and record, and the categories, with name and type,
    // into one text. Both queries are ordered by id, so two snapshots of an unchanged menu are
    // equal strings.
    std::string menuSnapshot() {
        auto c = server_->database().read();
        auto s = c->prepare("SELECT id, category_id, position, doc FROM items ORDER BY id");
        std::string out;
        while (s.step()) out += std::to_string(s.i64(0)) + ":" + std::to_string(s.i64(1)) + ":" + s.text(3) + "\n";
        auto k = c->prepare("SELECT id, name, type FROM categories ORDER BY id");
        while (k.step()) out += std::to_string(k.i64(0)) + k.text(1) + k.text(2) + "\n";
        return out;
    }
};

// Every page and every form, by who asks.
TEST_F(AdminTest, PagesAndFormsOnlyForOwnersAndManagersOfTheShop) {
    const std::vector<std::string> pages = {"shop", "floor", "menu", "item?id=1", "csv", "coupons", "payments",
                                            "reasons", "staff", "devices", "log", "menu.csv"};
    // The same names as the pages except log and menu.csv, which are only read. The item form is
    // posted without a query, since its id travels in the form.
    const std::vector<std::string> forms = {"shop", "floor", "menu", "item", "csv", "coupons",
                                            "payments", "reasons", "staff", "devices"};
    Browser nobody(port_);
    for (const auto& p : pages) {
        SCOPED_TRACE(p);
        Page a = nobody.get("/admin/" + p);
        // A visitor without a session is sent to the sign-in when reading a page, whereas the form
        // posts further down are answered 403 and not redirected.
        EXPECT_EQ(a.status, 303);
        EXPECT_EQ(a.location, "/admin/login");
    }
    // Neither a waiter nor a cashier gets a back-office session, and an interface token is no cookie.
    for (const char* who : {kStaff, kCashier, kKitchen}) {
        SCOPED_TRACE(who);
        Browser b(port_);
        EXPECT_FALSE(b.signIn(who, demoPassword(who)));
        // signIn reports only yes or no, so the same sign-in is posted again to read the reason
        // given on the page.
        Page refused = b.post("/admin/login", {{"email", who}, {"password", demoPassword(who)}}, false);
        EXPECT_THAT(refused.body, HasSubstr("owners and managers"));
        // Puts a valid interface token where the session cookie belongs. The account and the token
        // are real, so the refusals that follow show that the back office looks up its own
        // sessions only.
        b.cookie_ = token(who);
        EXPECT_EQ(b.get("/admin/shop").status, 303);
        EXPECT_EQ(b.post("/admin/coupons", {{"op", "add"}, {"name", "x"}, {"code", "X"}, {"value", "1"}}).status, 403);
    }
    const std::string before = menuSnapshot();
    const std::int64_t coupons = sqlInt("SELECT COUNT(*) FROM coupons");
    for (const auto& f : forms) {
        SCOPED_TRACE(f);
        EXPECT_EQ(nobody.post("/admin/" + f, {{"op", "add"}, {"id", "1"}, {"name", "x"}}).status, 403);
    }
    EXPECT_EQ(sqlInt("SELECT COUNT(*) FROM coupons"), coupons);
    // Compared inside EXPECT_TRUE so that a failure doesn't print the whole menu twice.
    EXPECT_TRUE(menuSnapshot() == before);

    for (const char* who : {kOwner, kManager}) {
        SCOPED_TRACE(who);
        Browser b = signedIn(who, demoPassword(who));
        for (const auto& p : pages) {
            SCOPED_TRACE(p);
            EXPECT_EQ(b.get("/admin/" + p).status, 200);
        }
    }
}

TEST_F(AdminTest, AnotherShopsOwnerSeesNothingOfThisShop) {
    // Creates a second shop in the same database, with its own owner. The ids used below belong to
    // the first shop, so a handler that looked up rows by id alone would find them.
    admin::createShop(server_->database(), {"Other shop", "Other owner", "other@shop.example", "other-pass-1"});
    Browser other = signedIn("other@shop.example", "other-pass-1");
    const std::string item = itemDoc(1);
    EXPECT_EQ(other.get("/admin/item?id=1").status, 404);
    Page menu = other.get("/admin/menu");
    EXPECT_THAT(menu.body, Not(HasSubstr("Green curry")));
    // Ids of this shop's rows posted by the other owner are answered as missing, and change nothing.
    struct Case {
        const char* path;
        httplib::Params form;
    };
    const std::vector<Case> cases = {
        {"/admin/menu", {{"op", "sold_out"}, {"id", "1"}}},
        {"/admin/menu", {{"op", "delete_category"}, {"id", "1"}}},
        {"/admin/floor", {{"op", "retire_table"}, {"id", "3"}}},
        {"/admin/floor", {{"op", "rename_area"}, {"id", "1"}, {"name", "taken"}}},
        {"/admin/coupons", {{"op", "delete"}, {"id", "1"}}},
        {"/admin/payments", {{"op", "delete"}, {"id", "1"}}},
        {"/admin/reasons", {{"op", "delete"}, {"id", "1"}}},
        {"/admin/staff", {{"op", "deactivate"}, {"id", "4"}}},
        {"/admin/staff", {{"op", "password"}, {"id", "1"}, {"password", "taken-over-1"}}},
    };
    for (const auto& c : cases) {
        // The parentheses make the right side a std::string first, because two plain character
        // pointers can't be added. The trace then reads, for example, /admin/menu sold_out.
        SCOPED_TRACE(c.path + (" " + c.form.find("op")->second));
        // Reads the page first so the post carries a token that fits this session. The 422 then
        // comes from the check of the row's shop; a bad token would have been answered 403 before
        // that.
        other.get(c.path);
        Page a = other.post(c.path, c.form);
        EXPECT_EQ(a.status, 422);
        EXPECT_THAT(a.body, HasSubstr("No such entry in this shop"));
    }
    EXPECT_EQ(itemDoc(1), item);
    EXPECT_EQ(sqlInt("SELECT COUNT(*) FROM shop_tables WHERE id = 3"), 1);
    EXPECT_EQ(sqlInt("SELECT COUNT(*) FROM coupons WHERE shop_id = 1"), 2);
    // Signing in again with the known passwords shows that neither the password change for user 1
    // nor the deactivation of user 4 took effect, which the answer's status alone would not prove.
    EXPECT_FALSE(token(kOwner).empty());  // the owner's password still works
    EXPECT_FALSE(token(kStaff).empty());
}

TEST_F(AdminTest, AManagerActsOnlyBelowTheirLevel) {
    Browser m = signedIn(kManager, demoPassword(kManager));
    m.get("/admin/staff");
    // User 4 is the waiter and user 1 the owner. A manager may neither raise someone to owner nor
    // change the password of the owner, and both attempts are answered 422, as a refused entry
    // rather than a missing session.
    Page up = m.post("/admin/staff", {{"op", "role"}, {"id", "4"}, {"role", "owner"}});
    EXPECT_EQ(up.status, 422);
    Page owner = m.post("/admin/staff", {{"op", "password"}, {"id", "1"}, {"password", "taken-over-1"}});
    EXPECT_EQ(owner.status, 422);
    EXPECT_FALSE(token(kOwner).empty());
    // A waiter deactivated by the manager can no longer sign in anywhere.
    const std::string waiter = token(kStaff);
    EXPECT_EQ(m.post("/admin/staff", {{"op", "deactivate"}, {"id", "4"}}).status, 303);
    // The token was issued before the deactivation, so this shows that access already given ends
    // too. The line after it shows that the right password no longer gives a new token.
    EXPECT_EQ(get("/api/v3/1/shop", waiter).status, 403);
    EXPECT_EQ(post("/api/v3/user/login", Json{{"email", kStaff}, {"password", demoPassword(kStaff)}}.dump()).status, 401);
    // Nor through a one-time code from the manager's staff screen: the list no longer holds the
    // account, so no code is made for it.
    const Answer staffList = get("/api/v3/1/user/role/staff", token(kManager));
    ASSERT_EQ(staffList.status, 200) << staffList.body;
    ASSERT_TRUE(staffList.json().is_array());
    // An empty list would let the loop below pass without checking anybody, so the list must hold
    // at least one other account. In the loop, an entry without an id counts as 0 and doesn't
    // match 4.
    EXPECT_FALSE(staffList.json().empty());
    for (const Json& u : staffList.json()) EXPECT_NE(u.value("id", std::int64_t(0)), 4) << u.dump();
    EXPECT_EQ(sqlInt("SELECT COUNT(*) FROM login_codes WHERE user_id = 4"), 0);
}

TEST_F(AdminTest, FormsWithoutTheSessionsTokenChangeNothing) {
    Browser b = owner();
    const std::int64_t coupons = sqlInt("SELECT COUNT(*) FROM coupons");
    // A complete form that the server accepts at the end of the test, so the refusals before that
    // can only come from the token.
    const httplib::Params add = {{"op", "add"}, {"name", "Free"}, {"code", "FREE"}, {"value", "100"}, {"distype", "1"}};
    const std::string right = b.csrf_;
    // The wrong tokens are an empty one, one of the right length with other digits, one a
    // character short and one a character too long. The last two would slip through a comparison
    // that looked only at a part or a prefix.
    for (const std::string& wrong : {std::string(), std::string(right.size(), '0'), right.substr(1), right + "0"}) {
        b.csrf_ = wrong;
        Page a = b.post("/admin/coupons", add);
        EXPECT_EQ(a.status, 403) << wrong;
    }
    // Another session's token does not fit this session.
    Browser other = signedIn(kManager, demoPassword(kManager));
    // If both sessions had the same token, the next check would post the right one and prove
    // nothing, so the test stops here in that case.
    ASSERT_NE(other.csrf_, right);
    b.csrf_ = other.csrf_;
    EXPECT_EQ(b.post("/admin/coupons", add).status, 403);
    EXPECT_EQ(sqlInt("SELECT COUNT(*) FROM coupons"), coupons);
    // Putting the right token back shows that the refused posts ended neither the session nor its
    // token, and the count rises by exactly one.
    b.csrf_ = right;
    EXPECT_EQ(b.post("/admin/coupons", add).status, 303);
    EXPECT_EQ(sqlInt("SELECT COUNT(*) FROM coupons"), coupons + 1);
}

TEST_F(AdminTest, TheCookieIsHttpOnlyAndSameSiteStrictAndEndsAtSignOut) {
    Browser b(port_);
    Page p = b.post("/admin/login", {{"email", kOwner}, {"password", demoPassword(kOwner)}}, false);
    EXPECT_THAT(p.cookie, HasSubstr("HttpOnly"));
    EXPECT_THAT(p.cookie, HasSubstr("SameSite=Strict"));
    b.get("/admin/shop");
    // Copied before signing out, because the answer to the sign-out may clear cookie_. Sending the
    // old value again afterwards shows that the session ended on the server and not only in the
    // browser.
    const std::string cookie = b.cookie_;
    EXPECT_EQ(b.post("/admin/logout", {}).status, 303);
    b.cookie_ = cookie;
    EXPECT_EQ(b.get("/admin/shop").status, 303);
    // The cookie is not an interface token either.
    EXPECT_EQ(get("/api/v3/1/shop", cookie).status, 403);
}

// The staff lists say who is signed in on a till; the back office is no till.
TEST_F(AdminTest, ABackOfficeSignInDoesNotCountAsSignedInOnATill) {
    const std::string owner = token(kOwner);
    // Returns the status of the first manager in the list, as the tills get it. A missing manager
    // or a missing status gives -1, which matches neither of the expected values 0 and 1.
    auto managerStatus = [&] {
        Answer a = get("/api/v3/1/user/role/manager", owner);
        EXPECT_EQ(a.status, 200) << a.body;
        for (const auto& u : a.json())
            if (u.value("role", "") == "manager") return u.value("status", -1);
        return -1;
    };
    ASSERT_EQ(managerStatus(), 0);
    Browser b = signedIn(kManager, demoPassword(kManager));
    EXPECT_EQ(b.get("/admin/shop").status, 200);
    EXPECT_EQ(managerStatus(), 0);
    // Called for its effect: signing in through the interface is what turns the status to 1, and
    // the token itself is not needed.
    token(kManager);
    EXPECT_EQ(managerStatus(), 1);
}

// The shop sets how long an unused session lasts; the form keeps it within 1 to 365 days and a
// refused value changes nothing.
TEST_F(AdminTest, TheShopProfileSetsHowLongSignInsLast) {
    Browser b(port_);
    b.post("/admin/login", {{"email", kOwner}, {"password", demoPassword(kOwner)}}, false);
    EXPECT_THAT(b.get("/admin/shop").body, HasSubstr("name=\"session_days\" value=\"30\""));
    // Reads the setting as a till receives it. The value is dumped as JSON, so a stored number
    // gives 2 while a stored string would give the same digit in quotes and fail the comparison.
    // Before the first accepted save the key is absent, although the form already shows 30.
    auto stored = [&] {
        const Json set = get("/api/v3/1/shop", token(kCashier)).json()["setting"];
        return set.contains("session_days") ? set["session_days"].dump() : "none";
    };
    // The order of the rows matters, since each one starts from what the row before left stored.
    // The first four run with nothing stored, then 2 is saved, and the last two must leave that 2
    // in place, one because it is empty and one because it is refused.
    const struct {
        const char* days;
        int status;
        const char* stored;
    } cases[] = {
        {"0", 422, "none"}, {"366", 422, "none"}, {"two", 422, "none"}, {"1.5", 422, "none"},
        {"2", 303, "2"},    {"", 303, "2"},  // a form without a value keeps the period
        {"400", 422, "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.days);
        b.get("/admin/shop");
        // The other fields are valid and the same each time, so only session_days decides between
        // 303 and 422.
        Page p = b.post("/admin/shop", {{"name", "Baan Thai"},
                                        {"office", "head"},
                                        {"vat_exclude", "0"},
                                        {"vat", "7"},
                                        {"services_charge", "10"},
                                        {"report_lv", "2"},
                                        {"session_days", c.days}});
        EXPECT_EQ(p.status, c.status) << p.body;
        if (c.status == 422) {
            EXPECT_THAT(p.body, HasSubstr("365"));
        }
        EXPECT_EQ(stored(), c.stored);
    }
    EXPECT_THAT(b.get("/admin/shop").body, HasSubstr("name=\"session_days\" value=\"2\""));
}

TEST_F(AdminTest, SignInHasTheInterfacesLimits) {
    Browser b(port_);
    int limited = 0;
    // limited is both the flag that ends the loop and the number of the attempt that was held
    // back. It stays 0 if the message doesn't appear within 40 attempts, and the check below then
    // fails.
    for (int i = 0; i < 40 && !limited; ++i) {
        Page p = b.post("/admin/login", {{"email", kOwner}, {"password", "wrong"}}, false);
        if (p.body.find("Too many attempts") != std::string::npos) limited = i;
    }
    EXPECT_GT(limited, 0);
}

TEST_F(AdminTest, TextsAreEscapedWherePagesShowThem) {
    Browser b = owner();
    b.get("/admin/coupons");
    // The name tries to open a script element in the page's text, and the code tries to close a
    // quoted attribute and start a tag. The checks below therefore need the quote as well as the
    // angle brackets to be replaced.
    EXPECT_EQ(b.post("/admin/coupons", {{"op", "add"}, {"name", "<script>alert(1)</script>"}, {"code", "\"><b>X"},
                                        {"value", "5"}, {"distype", "0"}})
                  .status,
              303);
    Page p = b.get("/admin/coupons");
    EXPECT_THAT(p.body, Not(HasSubstr("<script>alert")));
    EXPECT_THAT(p.body, HasSubstr("&lt;script&gt;alert(1)&lt;/script&gt;"));
    EXPECT_THAT(p.body, HasSubstr("&quot;&gt;&lt;b&gt;X"));
    // The log lists the added coupon with its values, so the same texts reach a second page and
    // must be escaped there too.
    Page log = b.get("/admin/log");
    EXPECT_THAT(log.body, Not(HasSubstr("<script>alert")));
}

TEST_F(AdminTest, EveryChangeIsLoggedWithBeforeAndAfter) {
    Browser b = owner();
    b.get("/admin/floor");
    ASSERT_EQ(b.post("/admin/floor", {{"op", "rename_area"}, {"id", "1"}, {"name", "Main room"}}).status, 303);
    Page log = b.get("/admin/log");
    EXPECT_THAT(log.body, HasSubstr("area renamed"));
    EXPECT_THAT(log.body, HasSubstr("ในร้าน (Indoor)"));
    EXPECT_THAT(log.body, HasSubstr("Main room"));
    EXPECT_THAT(log.body, HasSubstr("Somchai (owner)"));
    // The tills see the catalogue changed.
    const Json shop = get("/api/v3/1/shop", token(kCashier)).json();
    EXPECT_TRUE(shop["catalogStamp"].is_number_integer());
}

TEST_F(AdminTest, ATableWithAnOpenBillIsNotRetired) {
    // Puts an open bill on table 2. Table 3 has none, so retiring it succeeds at the end and takes
    // its row out of shop_tables, which shows that the refusal comes from the bill.
    createOrder(token(kStaff), newOrder(2, 1));
    Browser b = owner();
    b.get("/admin/floor");
    Page a = b.post("/admin/floor", {{"op", "retire_table"}, {"id", "2"}});
    EXPECT_EQ(a.status, 422);
    EXPECT_THAT(a.body, HasSubstr("open bill"));
    EXPECT_EQ(sqlInt("SELECT COUNT(*) FROM shop_tables WHERE id = 2"), 1);
    EXPECT_EQ(b.post("/admin/floor", {{"op", "retire_table"}, {"id", "3"}}).status, 303);
    EXPECT_EQ(sqlInt("SELECT COUNT(*) FROM shop_tables WHERE id = 3"), 0);
}

// Where a table stands is set on the floor page and read by the tills with the tables.
TEST_F(AdminTest, TablePositionsAreSetOnTheFloorPage) {
    Browser b = owner();
    // Fetches the tables of area 1 as a till does and picks out table 2. It gives a null value
    // when the table isn't there, which the is_object check below catches before its name is used.
    auto table2 = [&] {
        for (const auto& t : get("/api/v3/1/tables/1", token(kCashier)).json())
            if (t["id"] == 2) return t;
        return Json();
    };
    const Json before = table2();
    ASSERT_TRUE(before.is_object());
    // Posts the table's own name and area with whatever place fields the caller adds, so only the
    // place can differ between saves. Called with nothing extra, it sends a form that has no place
    // at all.
    auto save = [&](httplib::Params extra) {
        httplib::Params form = {{"op", "save_table"}, {"id", "2"}, {"area_id", "1"}, {"name", before["name"]}};
        for (auto& kv : extra) form.insert(kv);
        b.get("/admin/floor");
        return b.post("/admin/floor", form);
    };
    const struct {
        const char* name;
        httplib::Params place;
    } refused[] = {
        {"off the plan", {{"x", "-5"}, {"y", "10"}, {"w", "100"}, {"h", "100"}}},
        {"too far", {{"x", "10"}, {"y", "99999"}, {"w", "100"}, {"h", "100"}}},
        {"too small", {{"x", "10"}, {"y", "10"}, {"w", "0"}, {"h", "100"}}},
        {"not a number", {{"x", "ten"}, {"y", "10"}, {"w", "100"}, {"h", "100"}}},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(save(c.place).status, 422);
        // The whole record is compared, so a refused form can't have stored the fields that were
        // valid in it, such as the y of 10 beside an x of -5.
        EXPECT_EQ(table2(), before);
    }
    ASSERT_EQ(save({{"x", "250"}, {"y", "40.5"}, {"w", "160"}, {"h", "90"}}).status, 303);
    const Json after = table2();
    EXPECT_EQ(after["x"], 250);
    EXPECT_EQ(after["y"], 40.5);
    EXPECT_EQ(after["w"], 160);
    EXPECT_EQ(after["h"], 90);
    const ShopTable read = ShopTable::fromJson(after);
    EXPECT_EQ(read.x, 250);
    EXPECT_EQ(read.h, 90);
    // A form without the place keeps it; the page draws the table where it stands.
    ASSERT_EQ(save({}).status, 303);
    EXPECT_EQ(table2(), after);
    // The numbers are printed in their shortest form, 250 without decimals and 40.5 with one, and
    // they come from the save before the one that left the place out.
    EXPECT_THAT(b.get("/admin/floor").body, HasSubstr("<rect x=\"250\" y=\"40.5\" width=\"160\" height=\"90\""));
    EXPECT_THAT(b.get("/admin/log").body, HasSubstr("<span class=\"field\">Left</span>: <del>"));
}

TEST_F(AdminTest, ABadCsvNamesRowAndColumnAndChangesNothing) {
    Browser b = owner();
    const std::string head = "category,category_kind,name_th,name_en,description,price,station,choice,options,spicy,coupon,picture\r\n";
    // A valid row. In front of a bad one it shows that a file is refused whole: its dish must not
    // be stored either, or the snapshot below would differ.
    const std::string good = "ของหวาน (Desserts),Dishes,ขนมใหม่,New sweet,,40,kitchen,single,,0,1,\r\n";
    struct Case {
        std::string file;
        std::string message;
    };
    // Rows are counted from the header as row 1. In the first case the header is row 1, the good
    // row is row 2 and the price written as ten is found in row 3. The second case has two valid
    // rows that are refused only because they name the same item.
    const std::vector<Case> cases = {
        {head + good + "ของหวาน (Desserts),Dishes,ขนมแพง,Dear,,ten,kitchen,single,,0,1,\r\n", "row 3, column price"},
        {head + good + good, "row 3, column name_th: the same item as row 2"},
        {head + "X,Dishes,ก,,,10,garden,single,,0,1,\r\n", "row 2, column station"},
        {head + "X,Dishes,ก,,,10,bar,multiple,a = 1,0,1,\r\n", "row 2, column choice"},
        {head + "X,Dishes,ก,,,10,kitchen,single,a = one,0,1,\r\n", "row 2, column options"},
        {head + "X,Meals,ก,,,10,kitchen,single,,0,1,\r\n", "row 2, column category_kind"},
        {head + "X,Dishes,ก,,,10,kitchen,single,,maybe,1,\r\n", "row 2, column spicy"},
        {head + "X,Dishes,,,,10,kitchen,single,,0,1,\r\n", "row 2, column name_th"},
        {head + "X,Dishes,ก,,,10,kitchen,single,,0,1,../../etc/passwd\r\n", "row 2, column picture"},
        {head + "X,Dishes,ก,,,10,kitchen,single,,0,1,p1-0000\r\n", "row 2, column picture"},
        {"category,name_th,price,colour\r\nX,ก,1,red\r\n", "row 1, column 4 (colour): unknown column"},
        {"category,name_th\r\nX,ก\r\n", "row 1, column price: missing"},
        {head + "X,Dishes,\"ก,,,10\r\n", "quoted cell is not closed"},
    };
    const std::string before = menuSnapshot();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        b.get("/admin/csv");
        Page a = b.upload("/admin/csv", {{"file", c.file, "menu.csv", "text/csv"}});
        EXPECT_EQ(a.status, 422);
        EXPECT_THAT(a.body, HasSubstr(c.message));
        EXPECT_TRUE(menuSnapshot() == before);
    }
}

TEST_F(AdminTest, TheMenuCsvReadsBackAsItWasWritten) {
    Browser b = owner();
    const std::string csv = b.get("/admin/menu.csv").body;
    std::vector<std::string> errors;
    const auto rows = admin::readMenuCsv(csv, errors);
    // The first error is printed only when the check fails, and then the list isn't empty, so
    // front() has something to return.
    ASSERT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(rows.size(), size_t(sqlInt("SELECT COUNT(*) FROM items")));
    const std::string before = menuSnapshot();
    b.get("/admin/csv");
    Page same = b.upload("/admin/csv", {{"file", csv, "menu.csv", "text/csv"}});
    EXPECT_EQ(same.status, 303);
    // The row count of the import is carried in the redirect's address. Uploading the exported
    // file must match each row to its item and find no difference, so a column lost or altered on
    // the way would show up as a changed row.
    EXPECT_THAT(same.location, HasSubstr("added=0&changed=0"));
    EXPECT_TRUE(menuSnapshot() == before);
}

// A dish with a one-of set and an any-of set: stored, served to the tills as the records read it,
// priced by both sets, shown again in the editor and carried through the CSV file.
TEST_F(AdminTest, AnItemWithSeveralSetsOfOptionsReachesTheTills) {
    Browser b = owner();
    // Sends no id, so an accepted post makes a new item. The first set comes from choice,
    // group_name and options with one option to a line; further sets go in more_options, one set
    // to a line, written as name, rule and options between bars.
    auto postItem = [&](const std::string& firstOptions, const std::string& more) {
        b.get("/admin/item?category=1");
        return b.upload("/admin/item", {{"category_id", "1", "", ""},
                                        {"name_th", "กะเพรา", "", ""},
                                        {"name_en", "Krapao", "", ""},
                                        {"price", "60", "", ""},
                                        {"station", "kitchen", "", ""},
                                        {"choice", "single", "", ""},
                                        {"group_name", "protein", "", ""},
                                        {"options", firstOptions, "", ""},
                                        {"more_options", more, "", ""}});
    };
    const struct {
        const char* name;
        std::string options, more, message;
    } refused[] = {
        {"no first set", "", "add-ons | multiple | egg = 10", "the first set of options is filled in first"},
        {"no rule", "chicken = 60", "add-ons | some | egg = 10", "a set of options is single or multiple"},
        {"no bars", "chicken = 60", "add-ons multiple egg = 10", "a set of options is written"},
        {"no name", "chicken = 60", " | multiple | egg = 10", "a set of options needs a short name"},
        {"no options", "chicken = 60", "add-ons | multiple | ", "a set of options has no options"},
        {"bad price", "chicken = 60", "add-ons | multiple | egg = ten", "not a price: egg = ten"},
    };
    const std::string before = menuSnapshot();
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        Page a = postItem(c.options, c.more);
        EXPECT_EQ(a.status, 422);
        EXPECT_THAT(a.body, HasSubstr(c.message));
        EXPECT_TRUE(menuSnapshot() == before);
    }

    ASSERT_EQ(postItem("chicken = 60\nshrimp = 80", "add-ons | multiple | egg = 10; rice = 15\nheat | single | mild = 0; hot = 0")
                  .status,
              303);
    // The accepted post has just added a row, and the refused ones before it added none, so the
    // highest id is the new dish.
    const std::int64_t id = sqlInt("SELECT MAX(id) FROM items");
    CategoryItem dish;
    for (const auto& j : get("/api/v3/1/items/categoryId/1", token(kCashier)).json())
        if (j["id"] == id) dish = CategoryItem::fromJson(j);
    // If the tills' list didn't hold the dish, dish would still be a default record, and the
    // checks after this would fail for a misleading reason.
    ASSERT_EQ(dish.id, id);
    EXPECT_EQ(dish.productType, 2);
    // The first set takes its name from group_name and the others follow in the order of their
    // lines. The flag is true where any number may be chosen and false where it is one of the set.
    EXPECT_EQ(dish.optionGroups, (std::vector<OptionGroup>{{"protein", false}, {"add-ons", true}, {"heat", false}}));
    std::vector<std::int64_t> groups;
    for (const auto& o : dish.options) groups.push_back(o.group);
    // Each option carries the position of its set: chicken and shrimp 0, egg and rice 1, mild and
    // hot 2.
    EXPECT_EQ(groups, (std::vector<std::int64_t>{0, 0, 1, 1, 2, 2}));
    CartItem line = CartItem::fromCatItem(dish, "", 1);
    // Chooses shrimp (1), egg (2), rice (3) and hot (5). The total is 80 + 10 + 15 + 0 = 105; the
    // dish's own price of 60 is not added, because the option of the first set brings the full
    // price.
    for (std::size_t i : {1, 2, 3, 5}) line.setOptionsStatus(i, true, 2);
    EXPECT_DOUBLE_EQ(line.getTotalPricePerEach(), 80 + 10 + 15);

    // The editor shows the sets as they were typed.
    Page edit = b.get("/admin/item?id=" + std::to_string(id));
    EXPECT_THAT(edit.body, HasSubstr("add-ons | multiple | egg = 10; rice = 15\nheat | single | mild = 0; hot = 0"));
    EXPECT_THAT(edit.body, HasSubstr("value=\"protein\""));

    // The file carries them and reads back unchanged, with the option ids kept.
    const std::string csv = b.get("/admin/menu.csv").body;
    // The further sets stay together in one cell. It holds a line break between the sets, so it is
    // written in quotes, while the plain word protein is not.
    EXPECT_THAT(csv, HasSubstr("protein,\"add-ons | multiple | egg = 10; rice = 15\nheat | single | mild = 0; hot = 0\""));
    const std::string stored = menuSnapshot();
    b.get("/admin/csv");
    Page same = b.upload("/admin/csv", {{"file", csv, "menu.csv", "text/csv"}});
    EXPECT_EQ(same.status, 303);
    EXPECT_THAT(same.location, HasSubstr("added=0&changed=0"));
    EXPECT_TRUE(menuSnapshot() == stored);
    // A file with a bad set names it and changes nothing.
    b.get("/admin/csv");
    Page bad = b.upload("/admin/csv", {{"file",
                                        "category,name_th,price,options,more_options\r\nX,ก,10,a = 1,add-ons | any | b = 2\r\n",
                                        "menu.csv", "text/csv"}});
    EXPECT_EQ(bad.status, 422);
    EXPECT_THAT(bad.body, HasSubstr("row 2, column more_options"));
    EXPECT_TRUE(menuSnapshot() == stored);
}

// A category's picture takes the item pictures' checks and is served at the address the tills
// build for a category: "/images/" + id + ".jpg".
TEST_F(AdminTest, ACategoryPictureIsServedWhereTheTillsLook) {
    Browser b = owner();
    b.get("/admin/menu");
    ASSERT_EQ(b.post("/admin/menu", {{"op", "add_category"}, {"name", "ของว่าง"}, {"type", "Dishes"}}).status, 303);
    const int id = int(sqlInt("SELECT MAX(id) FROM categories"));
    const std::string cid = std::to_string(id);
    // A client without any cookie, as the tills have no back-office session. The picture must be
    // served to it all the same.
    httplib::Client cli("127.0.0.1", port_);
    auto picture = [&](int id) { return cli.Get(("/images/" + std::to_string(id) + ".jpg").c_str()); };
    // Saves the category through the upload form with its name and type unchanged. Empty bytes
    // stand for a form in which no file was chosen, and remove adds the field that asks for the
    // picture to be deleted.
    auto save = [&](const std::string& bytes, bool remove = false) {
        b.get("/admin/menu");
        httplib::MultipartFormDataItems form = {{"op", "save_category", "", ""},
                                                {"id", cid, "", ""},
                                                {"name", "ของว่าง", "", ""},
                                                {"type", "Dishes", "", ""},
                                                {"picture", bytes, "cat.png", "image/png"}};
        if (remove) form.push_back({"remove_picture", "1", "", ""});
        return b.upload("/admin/menu", form);
    };
    // A request that got no answer gives an empty result, and reading its status would be
    // undefined, so the connection is checked first.
    ASSERT_TRUE(picture(id));
    EXPECT_EQ(picture(id)->status, 404);

    const std::string before = menuSnapshot();
    Page refused = save("GIF89a" + std::string(100, '\0'));
    EXPECT_EQ(refused.status, 422);
    EXPECT_THAT(refused.body, HasSubstr("not a PNG or JPEG picture"));
    EXPECT_TRUE(menuSnapshot() == before);
    EXPECT_EQ(sqlInt("SELECT COUNT(*) FROM pictures"), 0);

    ASSERT_EQ(save(pngOf(900, 300, 200, 40, 40)).status, 303);
    auto pic = picture(id);
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->status, 200);
    EXPECT_EQ(pic->get_header_value("Content-Type"), "image/jpeg");
    // These are the first bytes of a JPEG. A PNG was uploaded, so the stored picture is a new
    // encoding and not the bytes that were sent.
    EXPECT_EQ(pic->body.substr(0, 3), "\xFF\xD8\xFF");
    // The tills get no stored name as an address, so they ask where the picture is served.
    for (const auto& cat : get("/api/v3/1/categories", token(kCashier)).json()) EXPECT_EQ(cat["imageUrl"], "") << cat;
    EXPECT_THAT(b.get("/admin/menu").body, HasSubstr("src=\"/images/" + cid + ".jpg\""));

    // Saving the name again keeps the picture; a new one replaces it and the old one goes.
    b.get("/admin/menu");
    ASSERT_EQ(b.post("/admin/menu", {{"op", "save_category"}, {"id", cid}, {"name", "ของว่าง"}, {"type", "Dishes"}}).status, 303);
    EXPECT_EQ(picture(id)->status, 200);
    ASSERT_EQ(save(pngOf(20, 20, 0, 0, 200)).status, 303);
    // One row after two accepted uploads: the first picture was removed when the second took its
    // place.
    EXPECT_EQ(sqlInt("SELECT COUNT(*) FROM pictures"), 1);
    ASSERT_EQ(save("", true).status, 303);
    EXPECT_EQ(picture(id)->status, 404);
    EXPECT_EQ(sqlInt("SELECT COUNT(*) FROM pictures"), 0);
    // Not an id, not a picture.
    for (const std::string& path : {std::string("/images/x.jpg"), "/images/" + cid + ".png", std::string("/images/-1.jpg")}) {
        SCOPED_TRACE(path);
        auto a = cli.Get(path);
        ASSERT_TRUE(a);
        EXPECT_NE(a->status, 200);
    }
}

TEST_F(AdminTest, UploadsThatAreNoPicturesAreRefused) {
    Browser b = owner();
    const std::string item = itemDoc(1);
    struct Case {
        std::string bytes;
        std::string message;
    };
    std::string big = pngOf(8, 8, 1, 2, 3);
    // The last 12 bytes of a PNG are its closing IEND chunk: 4 of length, 4 of kind and 4 of
    // checksum. The filler goes in before them, so the file still begins and ends like a PNG while
    // its 972,800 extra bytes take it over the limit.
    big.insert(big.size() - 12, std::string(950 * 1024, 'x'));
    const std::string png = pngOf(300, 200, 200, 30, 30);
    // The first two cases have the wrong opening bytes. The next two open like a PNG and a JPEG
    // but can't be decoded, so the opening bytes alone are not enough to be accepted. The last is
    // refused for its size.
    const std::vector<Case> cases = {
        {"<svg xmlns='http://www.w3.org/2000/svg'><script>alert(1)</script></svg>", "not a PNG or JPEG picture"},
        {"GIF89a" + std::string(100, '\0'), "not a PNG or JPEG picture"},
        {png.substr(0, png.size() / 2), "unreadable picture"},
        {std::string("\xFF\xD8\xFF\xE0", 4) + std::string(200, 'j'), "unreadable picture"},
        {big, "larger than 900 KB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        b.get("/admin/item?id=1");
        // The form also carries a new price of 999. If the fields were saved before the picture is
        // checked, the stored record would change and the comparison below would fail.
        Page a = b.upload("/admin/item", {{"id", "1", "", ""},
                                          {"category_id", "1", "", ""},
                                          {"name_th", "แกงเขียวหวานไก่", "", ""},
                                          {"price", "999", "", ""},
                                          {"station", "kitchen", "", ""},
                                          {"choice", "multiple", "", ""},
                                          {"picture", c.bytes, "dish.png", "image/png"}});
        EXPECT_EQ(a.status, 422);
        EXPECT_THAT(a.body, HasSubstr(c.message));
        EXPECT_EQ(itemDoc(1), item);
    }
    EXPECT_EQ(sqlInt("SELECT COUNT(*) FROM pictures"), 0);

    // A real picture is stored re-encoded and served where the tills look for it.
    b.get("/admin/item?id=1");
    Page ok = b.upload("/admin/item", {{"id", "1", "", ""},
                                       {"category_id", "1", "", ""},
                                       {"name_th", "แกงเขียวหวานไก่", "", ""},
                                       {"price", "125", "", ""},
                                       {"station", "kitchen", "", ""},
                                       {"choice", "multiple", "", ""},
                                       {"options", "ไข่ดาว = 15\nข้าวสวย = 15", "", ""},
                                       {"picture", png, "dish.png", "image/png"}});
    ASSERT_EQ(ok.status, 303) << ok.body;
    const Json doc = jr::parse(itemDoc(1));
    EXPECT_EQ(doc["price"], 125);
    // An item whose options are of the multiple kind is stored as type 3; the dish with a single
    // choice in the test of several sets gets 2.
    EXPECT_EQ(doc["productType"], 3);
    // The record holds only a stem. The address is built from it by adding a folder in front and
    // _large.jpg behind.
    const std::string stem = doc["imageUrl"];
    httplib::Client cli("127.0.0.1", port_);
    auto pic = cli.Get(("/uploads/restorants/" + stem + "_large.jpg").c_str());
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->status, 200);
    EXPECT_EQ(pic->get_header_value("Content-Type"), "image/jpeg");
    EXPECT_EQ(pic->body.substr(0, 3), "\xFF\xD8\xFF");
    // Option ids are kept for options that stay, so carts holding them still match.
    const Json items = get("/api/v3/1/items/categoryId/1", token(kCashier)).json();
    EXPECT_EQ(items[0]["options"][0]["name"], "ไข่ดาว");
}

class FirstRunTest : public ServerTest {
protected:
    // Starts the server without the demo data, so there are no users and a setup code exists.
    bool seeded() const override { return false; }
};

TEST_F(FirstRunTest, SetupNeedsTheCodeFromTheLogAndWorksOnce) {
    const std::string code = server_->backOffice().setupCode();
    ASSERT_EQ(code.size(), 9u);
    Browser b(port_);
    EXPECT_EQ(b.get("/admin/").location, "/admin/setup");
    EXPECT_EQ(b.get("/admin/login").location, "/admin/setup");
    // Complete except for the code, which each attempt adds to its own copy. A refusal can
    // therefore only be about the code.
    httplib::Params form = {{"shop_name", "ร้านใหม่"},       {"owner_name", "Owner"},
                            {"owner_email", "o@new.example"}, {"password", "new-owner-1"},
                            {"password2", "new-owner-1"}};
    // Tries no code, another code of the same nine-character shape, and the real one without its
    // last character. No user may exist after any of them.
    for (const std::string& wrong : {std::string(), std::string("AAAA-AAAA"), code.substr(0, 8)}) {
        httplib::Params f = form;
        f.emplace("code", wrong);
        Page a = b.post("/admin/setup", f, false);
        EXPECT_EQ(a.status, 422) << wrong;
        EXPECT_EQ(sqlInt("SELECT COUNT(*) FROM users"), 0);
    }
    httplib::Params f = form;
    f.emplace("code", code);
    Page made = b.post("/admin/setup", f, false);
    EXPECT_EQ(made.status, 303);
    EXPECT_EQ(sqlInt("SELECT COUNT(*) FROM users WHERE role = 'owner'"), 1);
    // No sign-in is posted between the setup and this page, so the answer to the setup already
    // carried the new owner's session cookie.
    EXPECT_EQ(b.get("/admin/shop").status, 200);
    // The code is gone: the page sends to the sign-in, and a second post creates nothing.
    EXPECT_EQ(server_->backOffice().setupCode(), "");
    Browser guest(port_);
    EXPECT_EQ(guest.get("/admin/setup").location, "/admin/login");
    f = form;
    f.emplace("code", code);
    // Uses a different address, so that a second owner can't be turned away merely because the
    // first one's address is taken. What counts is the number of users below, which must still be
    // 1.
    f.find("owner_email")->second = "guest@wifi.example";
    guest.post("/admin/setup", f, false);
    EXPECT_EQ(sqlInt("SELECT COUNT(*) FROM users"), 1);
    EXPECT_EQ(post("/api/v3/user/login", Json{{"email", "o@new.example"}, {"password", "new-owner-1"}}.dump()).status, 200);
}

// The log says which field changed from what to what, in the page's language, not the records.
TEST(ChangeLog, NamesEachChangedFieldWithItsValueBeforeAndAfter) {
    using admin::FieldChange;
    using admin::Lang;
    const Json item = jr::parse(R"({"id":4,"name":"กะเพรา","price":60,"station":"kitchen","chkcoupon":1,
        "options":[{"id":1,"name":"chicken","price":60}]})");
    Json dearer = item;
    dearer["price"] = 65.5;
    dearer["chkcoupon"] = 0;
    dearer["options"].push_back({{"id", 2}, {"name", "egg"}, {"price", 10}, {"group", 1}});
    // The stamp changes along with the two settings, yet the expected list has no entry for it.
    // The two settings also show both ways a value is written: vat stays a number,
    // force_cash_shift turns into yes or no.
    Json shop = jr::parse(R"({"name":"Baan","catalogStamp":1,"setting":{"vat":7,"force_cash_shift":0}})");
    Json shopAfter = shop;
    shopAfter["catalogStamp"] = 2;
    shopAfter["setting"]["vat"] = 10;
    shopAfter["setting"]["force_cash_shift"] = 1;
    struct Case {
        const char* name;
        Lang lang;
        Json before, after;
        std::vector<FieldChange> expected;
    };
    // A null record on one side means added or removed, and the values on that side are then
    // empty. Empty fields are skipped: the added record has an empty desc and an empty options
    // list, and only its name and direction are expected. Options are written as name = price,
    // joined by semicolons.
    const std::vector<Case> cases = {
        {"changed fields only", Lang::en, item, dearer,
         {{"Price", "60", "65.5"}, {"Coupons apply", "yes", "no"},
          {"Options", "chicken = 60", "chicken = 60; egg = 10"}}},
        {"in Thai", Lang::th, item, dearer,
         {{"ราคา", "60", "65.5"}, {"ใช้คูปองได้", "ใช่", "ไม่"}, {"ตัวเลือก", "chicken = 60", "chicken = 60; egg = 10"}}},
        {"settings by their own names, the stamp left out", Lang::en, shop, shopAfter,
         {{"VAT rate (%)", "7", "10"}, {"A cash shift must be open to sell", "no", "yes"}}},
        {"an added record lists what it holds", Lang::en, nullptr,
         Json{{"name", "Terrace"}, {"desc", ""}, {"options", Json::array()}, {"direction", "up"}},
         {{"Name", "", "Terrace"}, {"Moved", "", "up"}}},
        {"a removed one too, with its words translated", Lang::th, Json{{"name", "A1"}, {"station", "bar"}}, nullptr,
         {{"ชื่อ", "A1", ""}, {"ครัวหรือบาร์", "บาร์", ""}}},
        {"a picture by what it is, not its stored name", Lang::th, Json{{"imageUrl", ""}},
         Json{{"imageUrl", "p1-0a1b"}}, {{"รูปภาพ", "", "(มีรูปภาพ)"}}},
        {"nothing changed", Lang::en, item, item, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = admin::describeChange(c.lang, c.before, c.after);
        // The sizes must agree before the loop reads both lists by the same index. For two equal
        // records both are empty and the loop doesn't run.
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].field, c.expected[i].field);
            EXPECT_EQ(got[i].before, c.expected[i].before);
            EXPECT_EQ(got[i].after, c.expected[i].after);
        }
    }
    EXPECT_EQ(admin::describeWhat(Lang::th, "item changed"), "แก้ไขรายการ");
    EXPECT_EQ(admin::describeWhat(Lang::en, "item changed"), "item changed");
}

TEST(MenuCsv, CellsWithCommasQuotesAndLineBreaksRoundTrip) {
    const std::vector<std::string> cells = {"plain", "a,b", "say \"hi\"", "two\nlines", "", " padded "};
    // The three bytes in front are the UTF-8 byte order mark that spreadsheet programs often
    // write. It must be dropped, or the first cell would not equal plain. Two rows come back from
    // the joined text, so csvRow ends each row itself.
    const auto rows = admin::parseCsv("\xEF\xBB\xBF" + admin::csvRow(cells) + admin::csvRow({"x"}));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], cells);
    EXPECT_EQ(rows[1], std::vector<std::string>{"x"});
}

TEST(Picture, IsScaledDownAndEncodedAsJpeg) {
    // The longer side shrinks from 1600 to 640, a factor of 0.4, and the shorter one follows from
    // 800 to 320, so the proportions stay.
    const std::string out = admin::reencodePicture(pngOf(1600, 800, 10, 200, 10));
    ASSERT_EQ(out.substr(0, 3), "\xFF\xD8\xFF");
    // The JPEG's frame header gives its size: the longer side is 640.
    const auto sof = out.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    const int h = (static_cast<unsigned char>(out[sof + 5]) << 8) | static_cast<unsigned char>(out[sof + 6]);
    // The casts matter because char may be signed. 640 is stored as 02 80, and an 80 read as -128
    // would turn the result into -128 instead of 2 * 256 + 128.
    const int w = (static_cast<unsigned char>(out[sof + 7]) << 8) | static_cast<unsigned char>(out[sof + 8]);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 320);
    // And it decodes again: what is served is a picture.
    EXPECT_NO_THROW(admin::reencodePicture(out));
    // Only 7000 by 1 pixels and a very small file, so it is refused for the length of its side and
    // not for its bytes.
    EXPECT_THROW(admin::reencodePicture(pngOf(7000, 1, 0, 0, 0)), Error);
}

}  // namespace
}  // namespace pos::server::test
