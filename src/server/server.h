#pragma once

// qpos-server as a library: the whole point-of-sale server behind one object, so tests
// can run it in-process on a free port and the binary is a thin command line over it.
//
// Inside: the HTTP front (http_front.h) hands each request to the router (router.h), which
// checks its access and calls the handler of one resource (resources/: sessions, staff,
// catalogue, orders, history, invoices, kitchen, notifications, cash shifts, sandbox), each a
// class over the database (db.h, one schema for both engines in schema.cpp) and these options.
// The web back office (admin/site.h) answers /admin/ and the pictures it stores. The demo shop
// and its pictures are not part of this library (demo/demo.h).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "server/options.h"

namespace pos::server {

class Database;
class PushHub;
class Router;
namespace admin {
class AdminSite;
}

class PosServer {
public:
    explicit PosServer(ServerOptions options);
    ~PosServer();
    PosServer(const PosServer&) = delete;

    // Binds HOST:PORT (port 0 picks a free one) and returns the port, or -1.
    int bind(const std::string& host, int port);
    // Serves until stop(); returns false when the server could not run.
    bool run();
    // bind() + run() on a thread of its own; returns once requests are answered.
    int start(const std::string& host, int port);
    void stop();
    int port() const { return port_; }

    // Adds paths outside /api/v3/ and /sandbox/ (the demo's pictures); asked in the order added,
    // before the server starts.
    void addPaths(PathHandler handler);
    // The published client build number answered by "appInfo".
    void setAppBuild(int build);

    // One request as bytes (normalised as RequestReader gives it) answered without a socket;
    // returns the answer's bytes. For fuzzing and tests.
    std::string answerFromMemory(const std::string& request);

    Database& database() { return *db_; }
    // The web back office at /admin/ (admin/site.h).
    admin::AdminSite& backOffice() { return *admin_; }
    const ServerOptions& options() const { return opts_; }
    // Where the data is kept, for messages (never a password).
    std::string storeName() const;

private:
    ServerOptions opts_;
    // Before the database: its listener hands notices to the hub until it stops.
    std::unique_ptr<PushHub> hub_;
    std::unique_ptr<Database> db_;
    std::unique_ptr<Router> router_;
    std::unique_ptr<admin::AdminSite> admin_;
    struct Http;
    std::unique_ptr<Http> http_;
    int port_ = -1;
};

}  // namespace pos::server
