/*
 * Assembles the server from its database, push hub, router, admin site and HTTP front, and
 * controls its lifetime. Requests of the five registered methods go to Router::dispatch, which
 * asks the admin site about paths outside its own families; committed news reaches the hub through
 * the database's announcer. The parts hold bare pointers and references to one another, so the
 * order of construction matters. A caller either uses bind and then run on its own thread, or
 * start, which does both with a background thread; stop ends either.
 */
#include "server/server.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

#include "core/error.h"
#include "server/admin/site.h"
#include "server/http_front.h"
#include "server/limits.h"
#include "server/log_line.h"
#include "server/push.h"
#include "server/router.h"

namespace pos::server {

namespace {

// The path as it may be logged: a login code or token after "user/" is masked.
std::string loggablePath(const std::string& path) {
    static const std::string prefix = "/api/v3/user/";
    if (path.rfind(prefix, 0) != 0) return path;
    std::string rest = path.substr(prefix.size());
    if (rest == "login" || rest == "logout" || rest.rfind("logout/", 0) == 0) return path;
    return prefix + "***";
}

// Set by the pre-routing hook and read by the logger. One variable per thread is enough as long as
// both hooks of a request run on the same thread, which serves one request at a time.
thread_local std::chrono::steady_clock::time_point tRequestStart;

}  // namespace

// The thread must be joined before this is destroyed, because destroying a joinable std::thread
// ends the process; stop() does that.
struct PosServer::Http {
    Http(int workers, std::function<void(const std::string&)> log) : svr(workers, std::move(log)) {}
    FrontServer svr;
    std::thread thread;
};

PosServer::PosServer(ServerOptions options) {
    if (!options.log) {
        options.log = [](const std::string& line) {
            std::fprintf(stderr, "%s\n", line.c_str());
            std::fflush(stderr);
        };
    }
    // Whatever a line quotes of a request, it stays one line (log_line.h).
    options.log = [write = std::move(options.log)](const std::string& line) { write(logSafe(line)); };
    // The options must be in their final place before the router is built, since it keeps a
    // reference to opts_ and not a copy.
    opts_ = std::move(options);
    hub_ = std::make_unique<PushHub>();
    db_ = openDatabase(opts_.dbPath, opts_.durable, opts_.dbConnections);
    // The announcer holds a bare pointer, so the hub has to exist for as long as the database can
    // announce.
    db_->setAnnouncer([hub = hub_.get()](const Announcement& a) { hub->publish(a); });
    router_ = std::make_unique<Router>(*db_, opts_);
    admin_ = std::make_unique<admin::AdminSite>(*db_, router_->loginGuard(), opts_.log);
    // Added first, so the admin site is asked before any handler that comes later through
    // PosServer::addPaths.
    router_->addPaths([site = admin_.get()](const httplib::Request& req, httplib::Response& res) {
        return site->answer(req, res);
    });
    // Connections, timeouts and body sizes are bounded by the front (http_front.h).
    http_ = std::make_unique<Http>(opts_.threads, opts_.log);
    auto& svr = http_->svr;
    svr.setPushHub(hub_.get());
    svr.set_payload_max_length(limits::kMaxBodyBytes);
    svr.set_tcp_nodelay(true);
    Router* router = router_.get();
    // Only starts the clock; Unhandled lets the request go on to its normal handler.
    svr.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
        tRequestStart = std::chrono::steady_clock::now();
        return httplib::Server::HandlerResponse::Unhandled;
    });
    auto handler = [router](const httplib::Request& req, httplib::Response& res) {
        router->dispatch(req, res);
    };
    // The patterns take every path, leaving the choice to the router. It has no PUT or DELETE
    // routes, but those requests can still reach the added handlers.
    svr.Get(".*", handler);
    svr.Post(".*", handler);
    svr.Patch(".*", handler);
    svr.Put(".*", handler);
    svr.Delete(".*", handler);
    svr.set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
            // An answer that already has a body, such as the router's JSON errors, is kept. The
            // texts below serve failures the HTTP library raises itself, for instance a 413 before
            // any handler ran.
            if (!res.body.empty() || res.status == 205) return httplib::Server::HandlerResponse::Unhandled;
            const char* reason = res.status == 413   ? "the body is larger than 1 MiB"
                                 : res.status == 404 ? "unknown path"
                                 : res.status == 400 ? "bad request"
                                                     : "request failed";
            res.set_content(errorBody(reason), "application/json; charset=utf-8");
            return httplib::Server::HandlerResponse::Handled;
        }));
    svr.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - tRequestStart)
                .count();
        char stamp[32];
        std::time_t t = std::time(nullptr);
        std::tm tm{};
        // gmtime_r writes to a local variable, whereas gmtime shares one buffer between the worker
        // threads.
        gmtime_r(&t, &tm);
        std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tm);
        char line[1024];
        // Cutting the path at 800 characters leaves room in the 1024-byte buffer for the status
        // and time after it; otherwise a long path would push them out.
        std::snprintf(line, sizeof line, "%s %s %s %d %.1fms", stamp, req.method.c_str(),
                      loggablePath(req.path).substr(0, 800).c_str(), res.status, ms);
        opts_.log(line);
    });
}

PosServer::~PosServer() {
    stop();
}

// Port 0 lets the system choose a free port. The result is the port in use, or -1 on failure.
int PosServer::bind(const std::string& host, int port) {
    if (port == 0) {
        port_ = http_->svr.bind_to_any_port(host);
    } else {
        port_ = http_->svr.bind_to_port(host, port) ? port : -1;
    }
    if (port_ > 0) http_->svr.deepenBacklog();
    return port_;
}

// Blocks the calling thread until the server stops, and needs a successful bind first.
bool PosServer::run() {
    return http_->svr.listen_after_bind();
}

// The socket is bound before the thread starts, so a port already taken is reported to the caller
// as -1.
int PosServer::start(const std::string& host, int port) {
    if (bind(host, port) < 0) return -1;
    http_->thread = std::thread([this] { run(); });
    // Debian's cpp-httplib has no wait_until_ready(): poll until the accept loop runs.
    for (int i = 0; i < 2000 && !http_->svr.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return port_;
}

// The order matters: the accept loop is told to end, its thread is joined, and only then is the
// front shut down. A second call, such as the destructor's after an explicit stop, finds no thread
// left to join.
void PosServer::stop() {
    if (!http_) return;
    http_->svr.stop();
    if (http_->thread.joinable()) http_->thread.join();
    http_->svr.shutdownFront();
}

void PosServer::addPaths(PathHandler handler) {
    router_->addPaths(std::move(handler));
}

std::string PosServer::answerFromMemory(const std::string& request) {
    return http_->svr.serve(request);
}

std::string PosServer::storeName() const {
    return db_->describe();
}

// Written to the database as decimal text, so the value outlasts this process.
void PosServer::setAppBuild(int build) {
    writeSetting(*db_, "app_build", std::to_string(build));
}

}  // namespace pos::server
