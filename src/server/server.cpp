/*
 * Answers HTTP requests by passing them to App and turning what its handlers throw into JSON
 * errors. PosServer owns the App and the HTTP front; the handler it registers for each method
 * calls App::dispatch, which strips the path's prefix, splits the rest into segments, takes the
 * first matching row of the route table, checks the session and shop that row asks for, and runs
 * its handler on a Ctx. Handlers answer through Ctx and refuse by throwing ApiError. A request's
 * start time reaches the logger through a thread-local variable. bind() must come before run(),
 * and stop() joins the thread that start() made.
 */
#include "server/server.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <thread>

#include "core/error.h"
#include "server/app.h"
#include "server/demo_pictures.h"
#include "server/http_front.h"
#include "server/limits.h"

namespace pos::server {

namespace {

// Any value but open makes dispatch fill c.user before the handler runs; only shop also fills
// c.shopId. A handler that reads either must not sit in a row with a lower access.
enum class Access {
    open,   // no token
    token,  // a valid session
    shop,   // a valid session of the shop named by the first segment
};

// Both prefixes are cut off before matching, so the family keeps the two sets of paths apart:
// without it "/sandbox/user/login" would match the row of the real log-in.
enum class Family { api, sandbox };

struct Route {
    const char* method;
    Family family;
    std::vector<std::string> pattern;  // "S" shop id, "#" integer, "*" any segment, else literal
    Access access;
    std::function<void(App&, Ctx&)> handler;
};

// The member function is a template argument, so a table row can name it without a lambda.
// Handlers that take one more argument, such as tables and reasons, are wrapped in lambdas
// instead.
template <void (App::*F)(Ctx&)>
void call(App& a, Ctx& c) {
    (a.*F)(c);
}

// Built on the first call and shared by all threads afterwards. Rows are tried from the top and
// the first match wins, so a row with "*" must stay below a literal row that it would also match.
const std::vector<Route>& routes() {
    using A = Access;
    using F = Family;
    // Handlers read their arguments by position, so moving a segment here means changing the index
    // there: in {"S", "notis", "type", "#", "ts", "#"} the type is c.num(3) and the time c.num(5).
    static const std::vector<Route> r = {
        {"GET", F::api, {"appInfo"}, A::open, call<&App::appInfo>},
        {"POST", F::api, {"user", "login"}, A::open, call<&App::login>},
        {"POST", F::api, {"user", "logout"}, A::token, call<&App::logout>},
        {"POST", F::api, {"user", "logout", "#"}, A::token, call<&App::kick>},
        {"GET", F::api, {"user", "*"}, A::open, call<&App::tokenLogin>},
        {"GET", F::api, {"removeOrderReasons"}, A::token, [](App& a, Ctx& c) { a.reasons(c, "order"); }},
        {"GET", F::api, {"removeItemReasons"}, A::token, [](App& a, Ctx& c) { a.reasons(c, "item"); }},
        {"GET", F::api, {"S", "user", "role", "*"}, A::shop, call<&App::staffList>},
        {"GET", F::api, {"S", "shop"}, A::shop, call<&App::shop>},
        {"GET", F::api, {"S", "posId", "*"}, A::shop, call<&App::posId>},
        {"GET", F::api, {"S", "areas"}, A::shop, call<&App::areas>},
        {"GET", F::api, {"S", "tables", "#"}, A::shop, [](App& a, Ctx& c) { a.tables(c, false); }},
        {"GET", F::api, {"S", "tables", "status", "#"}, A::shop, [](App& a, Ctx& c) { a.tables(c, true); }},
        {"GET", F::api, {"S", "categories"}, A::shop, call<&App::categories>},
        {"GET", F::api, {"S", "items", "categoryId", "#"}, A::shop, call<&App::items>},
        {"GET", F::api, {"S", "paymentMethods"}, A::shop, call<&App::paymentMethods>},
        {"GET", F::api, {"S", "coupons"}, A::shop, call<&App::coupons>},
        {"GET", F::api, {"S", "order", "status", "#", "tableId", "#"}, A::shop, call<&App::tableOrders>},
        {"GET", F::api, {"S", "order", "#"}, A::shop, call<&App::getOrder>},
        {"PATCH", F::api, {"S", "order", "#"}, A::shop, call<&App::patchOrder>},
        {"POST", F::api, {"S", "order"}, A::shop, call<&App::postOrder>},
        {"GET", F::api, {"S", "order", "page", "#", "*", "dt", "#", "#"}, A::shop, call<&App::historyPage>},
        {"GET", F::api, {"S", "order", "page", "#", "orderId", "#"}, A::shop, call<&App::historyOrder>},
        {"GET", F::api, {"S", "area", "*", "report", "dt", "#", "#"}, A::shop, call<&App::report>},
        {"POST", F::api, {"S", "order", "#", "taxInvoice"}, A::shop, call<&App::issueTaxInvoice>},
        {"GET", F::api, {"S", "salesTax", "dt", "#", "#"}, A::shop, call<&App::salesTaxReport>},
        {"GET", F::api, {"S", "payment", "check", "scb", "#", "*", "*"}, A::shop, call<&App::paymentCheck>},
        {"GET", F::api, {"S", "kitchen", "#"}, A::shop, call<&App::getKitchen>},
        {"POST", F::api, {"S", "kitchen"}, A::shop, call<&App::putKitchen>},
        {"PATCH", F::api, {"S", "kitchen"}, A::shop, call<&App::putKitchen>},
        {"POST", F::api, {"S", "kitchen", "#", "order"}, A::shop, call<&App::putKitchenOrder>},
        {"PATCH", F::api, {"S", "kitchen", "#", "order"}, A::shop, call<&App::putKitchenOrder>},
        {"POST", F::api, {"S", "notis"}, A::shop, call<&App::postNotification>},
        {"GET", F::api, {"S", "notis", "page", "#"}, A::shop, call<&App::notificationPage>},
        {"GET", F::api, {"S", "notis", "type", "#", "ts", "#"}, A::shop, call<&App::notificationsSince>},
        {"GET", F::api, {"S", "cashShift", "#", "#"}, A::shop, call<&App::getCashShift>},
        {"POST", F::api, {"S", "cashShift"}, A::shop, call<&App::postCashShift>},
        {"PATCH", F::api, {"S", "cashShift", "#"}, A::shop, call<&App::patchCashShift>},
        {"POST", F::sandbox, {"scb", "oauth", "token"}, A::open, call<&App::scbToken>},
        {"POST", F::sandbox, {"scb", "payment", "qrcode", "create"}, A::open, call<&App::scbCreateQr>},
        {"POST", F::sandbox, {"scb", "payment", "qrcode", "*", "paid"}, A::open, call<&App::scbMarkPaid>},
        {"POST", F::sandbox, {"wallet", "qr_code"}, A::open, call<&App::walletQr>},
    };
    return r;
}

// Stricter than the parser alone: "+5", " 5" and an empty segment are refused here. The largest
// 64-bit value has 19 digits; a minus sign counts towards the 19 characters too.
bool isInteger(std::string_view s) {
    std::int64_t v = 0;
    return !s.empty() && s.size() <= 19 && jr::parseInteger(s, v) && s.find_first_of(" +\t") == s.npos;
}

// The lengths are compared first, so the index is in range for both lists. {"S", "order", "#"}
// takes 7/order/12 but not 7/order/page, because "page" is no integer; such a mismatch ends as a
// 404 rather than a complaint about the number.
bool matches(const Route& r, const std::vector<std::string>& seg) {
    if (r.pattern.size() != seg.size()) return false;
    for (size_t i = 0; i < seg.size(); ++i) {
        const std::string& p = r.pattern[i];
        if (p == "S" || p == "#") {
            if (!isInteger(seg[i])) return false;
        } else if (p != "*" && p != seg[i]) {
            return false;
        }
    }
    return true;
}

// Empty segments are dropped: "7//order/" gives "7" and "order". After the last segment j is the
// path's length, so i = j + 1 ends the loop.
std::vector<std::string> split(std::string_view path) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < path.size()) {
        size_t j = path.find('/', i);
        if (j == path.npos) j = path.size();
        if (j > i) out.emplace_back(path.substr(i, j - i));
        i = j + 1;
    }
    return out;
}

// The bank's and the wallet's base addresses may carry their version folders or not.
void dropOptionalFolders(std::vector<std::string>& seg) {
    // Removes the folders only when all of them follow the first segment in this order:
    // "scb/v1/oauth/token" becomes "scb/oauth/token", while a wallet path with only "public" in
    // front keeps it and finds no route.
    auto dropAfterFirst = [&](const std::vector<std::string>& folders) {
        // Keeps seg[i + 1] in range below.
        if (seg.size() < folders.size() + 1) return;
        for (size_t i = 0; i < folders.size(); ++i)
            if (seg[i + 1] != folders[i]) return;
        seg.erase(seg.begin() + 1, seg.begin() + 1 + long(folders.size()));
    };
    // The bare path "/sandbox/" splits into nothing, and seg[0] would then not exist.
    if (seg.empty()) return;
    if (seg[0] == "scb") dropAfterFirst({"v1"});
    if (seg[0] == "wallet") dropAfterFirst({"public", "business_pos", "v1", "api_request"});
}

// Messages can quote client input. With the replace handler, bytes that are not UTF-8 become a
// replacement character; the default would throw, and dispatch calls this inside its catch blocks,
// where nothing would catch it.
std::string errorBody(const std::string& message) {
    return Json{{"error", message}}.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The path as it may be logged: a login code or token after "user/" is masked.
std::string loggablePath(const std::string& path) {
    static const std::string prefix = "/api/v3/user/";
    if (path.rfind(prefix, 0) != 0) return path;
    std::string rest = path.substr(prefix.size());
    if (rest == "login" || rest == "logout" || rest.rfind("logout/", 0) == 0) return path;
    return prefix + "***";
}

// Set by the pre-routing handler and read by the logger, which relies on both running on the same
// thread for a request.
thread_local std::chrono::steady_clock::time_point tRequestStart;

}  // namespace

// The parser's verdict is ignored, so use this only for segments that the route marks "S" or "#",
// which matches() has already checked. An index past the end throws from at(), and dispatch
// answers 500.
std::int64_t Ctx::num(size_t i) const {
    std::int64_t v = 0;
    jr::parseInteger(seg.at(i), v);
    return v;
}

// A plain Error would leave dispatch as 422; translating it here gives unreadable JSON its own
// status, 400.
Json Ctx::body() const {
    try {
        return jr::parse(req.body);
    } catch (const Error&) {
        throw ApiError(400, "the body is not readable JSON");
    }
}

// Readable JSON of another kind, such as an array or a number, is refused with 422, so handlers
// can look up keys without checking the kind themselves.
Json Ctx::object() const {
    Json j = body();
    if (!j.is_object()) throw ApiError(422, "the body must be a JSON object");
    return j;
}

void Ctx::json(const Json& value, int status) {
    raw(value.dump(-1, ' ', false, Json::error_handler_t::replace), status);
}

// The text is sent as it is, so it must already be valid JSON, like the "[]" of getCashShift.
void Ctx::raw(std::string text, int status) {
    res.status = status;
    res.set_content(std::move(text), "application/json; charset=utf-8");
}

// Smaller levels have more rights, so maxLevel is the weakest level still let through.
void requireLevel(const Ctx& c, int maxLevel) {
    if (c.me().level > maxLevel) throw ApiError(401, "this action needs a higher user level");
}

// Wall-clock time, which can step back when the system clock is set. Code that needs rising times
// must see to it itself, as postNotification does with MAX(ts) + 1.
std::int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::int64_t nowS() {
    return nowMs() / 1000;
}

// Halves round away from zero: 0.125 becomes 12.5, then 13, then 0.13, and -0.125 becomes -0.13.
double cents(double v) {
    return std::round(v * 100.0) / 100.0;
}

// db is made from *store, so store must be declared before db in the class: members are
// initialised in the order of declaration, not in the order written here.
App::App(const ServerOptions& o)
    : store(openDatabase(o.dbPath, o.durable, o.dbConnections)), db(*store), opts(o) {}

// The default stands in only for a missing row; a stored empty text is returned as it is.
std::string App::setting(const std::string& key, const std::string& def) {
    auto conn = db.read();
    auto s = conn->prepare("SELECT value FROM meta WHERE key = ?");
    s.args(key);
    return s.step() ? s.text(0) : def;
}

void App::setSetting(const std::string& key, const std::string& value) {
    WriteTxn t(db);
    t->prepare(
         "INSERT INTO meta(key, value) VALUES(?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value")
        .args(key, value)
        .run();
    t.commit();
}

// Handlers signal refusal by exceptions. ApiError carries its own status, a plain Error from the
// core becomes 422 with its message, and anything else becomes 500 with the details kept for the
// log.
void App::dispatch(const httplib::Request& req, httplib::Response& res) {
    Ctx c{req, res, {}, std::nullopt, 0};
    try {
        std::string_view path = req.path;
        // Left unset here because both branches that go on assign it; the other two return or
        // throw.
        Family family;
        if (path.rfind("/api/v3/", 0) == 0) {
            family = Family::api;
            // 8 is the length of "/api/v3/", as 9 is of "/sandbox/" below, so a changed prefix
            // needs a changed number. "/api/v3/7/order/12" leaves "7/order/12".
            path.remove_prefix(8);
        } else if (opts.sandbox && path.rfind("/sandbox/", 0) == 0) {
            family = Family::sandbox;
            path.remove_prefix(9);
        } else if (answerDemoPicture(*this, req, res)) {
            // The picture is already in res. This way out skips the route table and with it the
            // session check.
            return;
        } else {
            throw ApiError(404, "unknown path");
        }
        c.seg = split(path);
        if (family == Family::sandbox) dropOptionalFolders(c.seg);
        const Route* route = nullptr;
        // The method is part of the match, so a known path with the wrong method is answered 404,
        // not 405.
        for (const auto& r : routes()) {
            if (r.family == family && req.method == r.method && matches(r, c.seg)) {
                route = &r;
                break;
            }
        }
        if (!route) throw ApiError(404, "unknown path");
        // A transaction that lost a race on a shared database, or its connection, wrote
        // nothing: run the request again, and it finds what the winner wrote.
        for (int attempt = 1;; ++attempt) {
            try {
                if (route->access != Access::open) {
                    // Inside the loop, so a second attempt reads the session again and does not
                    // act on one that was deleted in between.
                    c.user = authenticate(req);
                    if (!c.user) throw ApiError(403, "the token is not valid");
                }
                if (route->access == Access::shop) {
                    // Rows with shop access start with "S", so segment 0 is known to be an
                    // integer.
                    c.shopId = c.num(0);
                    // Another shop's data does not exist as far as this user can tell.
                    if (c.shopId != c.user->shopId) throw ApiError(404, "no such shop");
                }
                // May run several times for one request, so a handler should write its answer only
                // after its commit.
                route->handler(*this, c);
                break;
            } catch (const RetryTxn&) {
                // Attempts count from 1 and follow each other without a pause: with a limit of 3,
                // the third failure goes on to the outer catches.
                if (attempt >= limits::kTxnAttempts) throw;
            }
        }
    } catch (const ApiError& e) {
        res.status = e.status;
        // HTTP allows no content in a 205 answer. The error handler in the constructor leaves this
        // empty body alone for the same reason.
        if (e.status == 205)
            res.body.clear();
        else
            res.set_content(errorBody(e.what()), "application/json; charset=utf-8");
    } catch (const Error& e) {
        res.status = 422;
        res.set_content(errorBody(e.what()), "application/json; charset=utf-8");
    } catch (const std::exception& e) {
        res.status = 500;
        res.set_content(errorBody("internal error"), "application/json; charset=utf-8");
        if (opts.log) opts.log(std::string("error: ") + e.what());
    }
}

// Defined here so that server.h needs no HTTP header. Destroying a std::thread that is still
// joinable ends the process, so stop() has to join it first.
struct PosServer::Http {
    Http(int workers, std::function<void(const std::string&)> log) : svr(workers, std::move(log)) {}
    FrontServer svr;
    std::thread thread;
};

PosServer::PosServer(ServerOptions options) {
    // Filled in before App and the front receive the options, because the request logger below
    // calls opts.log without a null check.
    if (!options.log) {
        options.log = [](const std::string& line) {
            std::fprintf(stderr, "%s\n", line.c_str());
            std::fflush(stderr);
        };
    }
    app_ = std::make_unique<App>(options);
    // Connections, timeouts and body sizes are bounded by the front (http_front.h).
    http_ = std::make_unique<Http>(options.threads, options.log);
    auto& svr = http_->svr;
    // The 413 text in the error handler below names this limit in words; change the two together.
    svr.set_payload_max_length(limits::kMaxBodyBytes);
    svr.set_tcp_nodelay(true);
    // The handlers keep this bare pointer. It outlives them because app_ is declared before http_,
    // so http_ is destroyed first.
    App* app = app_.get();
    // Unhandled lets httplib go on to the handlers below; Handled would end the request here.
    svr.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
        tRequestStart = std::chrono::steady_clock::now();
        return httplib::Server::HandlerResponse::Unhandled;
    });
    auto handler = [app](const httplib::Request& req, httplib::Response& res) { app->dispatch(req, res); };
    // The pattern takes any path because dispatch does the routing. No row uses PUT or DELETE;
    // they are registered so that they too get dispatch's JSON answers.
    svr.Get(".*", handler);
    svr.Post(".*", handler);
    svr.Patch(".*", handler);
    svr.Put(".*", handler);
    svr.Delete(".*", handler);
    svr.set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
            // Errors from dispatch already have a body and pass unchanged. The texts below are for
            // those without one, such as a body that httplib itself refuses as too large.
            if (!res.body.empty() || res.status == 205) return httplib::Server::HandlerResponse::Unhandled;
            const char* reason = res.status == 413   ? "the body is larger than 1 MiB"
                                 : res.status == 404 ? "unknown path"
                                 : res.status == 400 ? "bad request"
                                                     : "request failed";
            res.set_content(errorBody(reason), "application/json; charset=utf-8");
            return httplib::Server::HandlerResponse::Handled;
        }));
    svr.set_logger([app](const httplib::Request& req, const httplib::Response& res) {
        double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - tRequestStart)
                .count();
        char stamp[32];
        std::time_t t = std::time(nullptr);
        std::tm tm{};
        // gmtime would share one static buffer between the threads that log at the same time.
        gmtime_r(&t, &tm);
        std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tm);
        char line[1024];
        // The path is masked first and then cut to 800 characters, which leaves room in the 1024
        // bytes for the time stamp, status and duration after it.
        std::snprintf(line, sizeof line, "%s %s %s %d %.1fms", stamp, req.method.c_str(),
                      loggablePath(req.path).substr(0, 800).c_str(), res.status, ms);
        app->opts.log(line);
    });
}

PosServer::~PosServer() {
    stop();
}

// Port 0 lets the system choose. port_ becomes -1 on failure, and the backlog is touched only once
// a socket is bound.
int PosServer::bind(const std::string& host, int port) {
    if (port == 0) {
        port_ = http_->svr.bind_to_any_port(host);
    } else {
        port_ = http_->svr.bind_to_port(host, port) ? port : -1;
    }
    if (port_ > 0) http_->svr.deepenBacklog();
    return port_;
}

bool PosServer::run() {
    return http_->svr.listen_after_bind();
}

// The new thread uses this object, so it must stay alive until stop() has joined the thread. The
// wait below ends after 2000 sleeps of 1 ms, about two seconds, at the latest.
int PosServer::start(const std::string& host, int port) {
    if (bind(host, port) < 0) return -1;
    http_->thread = std::thread([this] { run(); });
    // Debian's cpp-httplib has no wait_until_ready(): poll until the accept loop runs.
    for (int i = 0; i < 2000 && !http_->svr.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return port_;
}

// The order matters: stopping the server makes run() return, only then can the join finish, and
// the front is shut down last. A second call, as from the destructor, finds no thread to join; nor
// is there one when the caller used run() directly.
void PosServer::stop() {
    if (!http_) return;
    http_->svr.stop();
    if (http_->thread.joinable()) http_->thread.join();
    http_->svr.shutdownFront();
}

std::string PosServer::seedDemo(const std::string& password, int shops) {
    try {
        return app_->seedDemo(password, shops);
    } catch (const RetryTxn&) {
        return {};  // another server seeded the shared database at the same moment
    }
}

int PosServer::seedDemoOrders() {
    return app_->seedDemoOrders();
}

std::string PosServer::answerFromMemory(const std::string& request) {
    return http_->svr.serve(request);
}

std::string PosServer::storeName() const {
    return app_->db.describe();
}

// Stored as decimal text because appInfo reads it back with std::stoi.
void PosServer::setAppBuild(int build) {
    app_->setSetting("app_build", std::to_string(build));
}

}  // namespace pos::server
