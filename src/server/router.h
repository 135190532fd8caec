#pragma once

// The router: maps a request's method and path to the handler of one resource (resources/),
// checks its access first (open, a session, a session of the path's shop), runs it again when
// its transaction lost a race on a shared database, and turns failures into JSON answers.
// Paths outside /api/v3/ and /sandbox/ go to the handlers added with `addPaths` (the demo's
// pictures), else 404.

#include <httplib.h>

#include <functional>
#include <string>
#include <vector>

#include "server/resources/cash_shifts.h"
#include "server/resources/catalogue.h"
#include "server/resources/events.h"
#include "server/resources/history.h"
#include "server/resources/invoices.h"
#include "server/resources/kitchen.h"
#include "server/resources/notifications.h"
#include "server/resources/orders.h"
#include "server/resources/sandbox.h"
#include "server/resources/sessions.h"
#include "server/resources/staff.h"

namespace pos::server {

class Router {
public:
    Router(Database& db, const ServerOptions& opts);

    void dispatch(const httplib::Request& req, httplib::Response& res);
    void addPaths(PathHandler handler) { extraPaths_.push_back(std::move(handler)); }
    LoginGuard& loginGuard() { return sessions_.loginGuard(); }

    enum class Access {
        open,   // no token
        token,  // a valid session
        shop,   // a valid session of the shop named by the first segment
    };
    enum class Family { api, sandbox };
    struct Route {
        const char* method;
        Family family;
        std::vector<std::string> pattern;  // "S" shop id, "#" integer, "*" any segment, else literal
        Access access;
        std::function<void(Ctx&)> handler;
    };

private:
    const ServerOptions& opts_;
    Sessions sessions_;
    Staff staff_;
    Catalogue catalogue_;
    Orders orders_;
    History history_;
    Invoices invoices_;
    KitchenRecord kitchen_;
    Notifications notifications_;
    CashShifts cashShifts_;
    Sandbox sandbox_;
    Events events_;
    std::vector<Route> routes_;
    std::vector<PathHandler> extraPaths_;
};

}  // namespace pos::server
