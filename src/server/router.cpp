/*
 * Turns a request path into segments, finds the first table entry that fits, and calls a resource
 * method with the Ctx built for that request. The constructor creates the resources and fills the
 * table with closures over them; afterwards dispatch reads the table without changing it. In
 * dispatch, the path prefix picks the family, split and dropOptionalFolders normalise the
 * segments, and matches compares them with each pattern. The access check and the handler then run
 * together inside the retry loop. Handlers report failure by throwing, and the catch clauses at
 * the end choose the status and body.
 */
#include "server/router.h"

#include <string_view>

#include "core/error.h"
#include "server/http_front.h"
#include "server/limits.h"

namespace pos::server {

namespace {

using Access = Router::Access;
using Family = Router::Family;

// A handler of resource `r`, bound to it.
template <class R>
std::function<void(Ctx&)> on(R& r, void (R::*f)(Ctx&)) {
    // The closure keeps the resource by reference and the method pointer by value, so the resource
    // must live as long as the route that holds it.
    return [&r, f](Ctx& c) { (r.*f)(c); };
}

// Decides whether a segment fits "S" or "#". The largest 64-bit value, 9223372036854775807, has 19
// digits, so longer text is refused before parsing. Blanks, tabs and a plus sign are refused
// separately, so "+5" never counts as an id.
bool isInteger(std::string_view s) {
    std::int64_t v = 0;
    return !s.empty() && s.size() <= 19 && jr::parseInteger(s, v) && s.find_first_of(" +\t") == s.npos;
}

// The segment counts must be equal, so a pattern never matches just the beginning of a longer
// path. "S" and "#" are tested alike here; what sets the shop id apart is the comparison with the
// user's shop in dispatch. For example {"S","tables","#"} fits 12/tables/3 but not
// 12/tables/status/3, which has its own route.
bool matches(const Router::Route& r, const std::vector<std::string>& seg) {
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

// Empty pieces are dropped, so doubled and trailing slashes make no difference: "12//shop/" gives
// {"12","shop"}. An empty path gives no segments, and then no route matches.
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
    // Removes the folders right after the first segment, but only when the whole sequence is there
    // in order; a partial match leaves the path as it was. With {"v1"}, scb/v1/oauth/token becomes
    // scb/oauth/token, the form the route table lists.
    auto dropAfterFirst = [&](const std::vector<std::string>& folders) {
        if (seg.size() < folders.size() + 1) return;
        for (size_t i = 0; i < folders.size(); ++i)
            if (seg[i + 1] != folders[i]) return;
        seg.erase(seg.begin() + 1, seg.begin() + 1 + long(folders.size()));
    };
    // The lines below read seg[0], which does not exist for a bare "/sandbox/".
    if (seg.empty()) return;
    if (seg[0] == "scb") dropAfterFirst({"v1"});
    if (seg[0] == "wallet") dropAfterFirst({"public", "business_pos", "v1", "api_request"});
}

}  // namespace

// The resources are members declared before routes_, so they exist by the time the table takes
// references to them. The router keeps only a reference to opts, which therefore must outlive it.
Router::Router(Database& db, const ServerOptions& opts)
    : opts_(opts),
      sessions_(db, opts),
      staff_(db, opts),
      catalogue_(db, opts),
      orders_(db, opts),
      history_(db, opts),
      invoices_(db, opts),
      kitchen_(db, opts),
      notifications_(db, opts),
      cashShifts_(db, opts),
      sandbox_(db, opts),
      events_(db, opts) {
    using A = Access;
    using F = Family;
    // These short names must be references: the table's closures hold the address of what they are
    // given, and a local copy would be gone once the constructor returns.
    auto& u = sessions_;
    auto& st = staff_;
    auto& cat = catalogue_;
    auto& o = orders_;
    auto& h = history_;
    auto& inv = invoices_;
    auto& k = kitchen_;
    auto& n = notifications_;
    auto& cs = cashShifts_;
    auto& sb = sandbox_;
    auto& ev = events_;
    // One route a line.
    // clang-format off
    routes_ = {
        {"GET", F::api, {"appInfo"}, A::open, on(u, &Sessions::appInfo)},
        {"POST", F::api, {"user", "login"}, A::open, on(u, &Sessions::login)},
        {"POST", F::api, {"user", "logout"}, A::token, on(u, &Sessions::logout)},
        {"POST", F::api, {"user", "logout", "#"}, A::token, on(u, &Sessions::kick)},
        {"GET", F::api, {"user", "*"}, A::open, on(u, &Sessions::tokenLogin)},
        {"GET", F::api, {"removeOrderReasons"}, A::token, on(cat, &Catalogue::orderReasons)},
        {"GET", F::api, {"removeItemReasons"}, A::token, on(cat, &Catalogue::itemReasons)},
        {"GET", F::api, {"S", "user", "role", "*"}, A::shop, on(st, &Staff::staffList)},
        {"GET", F::api, {"S", "shop"}, A::shop, on(cat, &Catalogue::shop)},
        {"GET", F::api, {"S", "posId", "*"}, A::shop, on(cat, &Catalogue::posId)},
        {"GET", F::api, {"S", "areas"}, A::shop, on(cat, &Catalogue::areas)},
        {"GET", F::api, {"S", "tables", "#"}, A::shop, on(cat, &Catalogue::tables)},
        {"GET", F::api, {"S", "tables", "status", "#"}, A::shop, on(cat, &Catalogue::tableStatus)},
        {"GET", F::api, {"S", "categories"}, A::shop, on(cat, &Catalogue::categories)},
        {"GET", F::api, {"S", "items", "categoryId", "#"}, A::shop, on(cat, &Catalogue::items)},
        {"GET", F::api, {"S", "paymentMethods"}, A::shop, on(cat, &Catalogue::paymentMethods)},
        {"GET", F::api, {"S", "coupons"}, A::shop, on(cat, &Catalogue::coupons)},
        {"GET", F::api, {"S", "order", "status", "#", "tableId", "#"}, A::shop, on(o, &Orders::tableOrders)},
        {"GET", F::api, {"S", "order", "#"}, A::shop, on(o, &Orders::getOrder)},
        {"PATCH", F::api, {"S", "order", "#"}, A::shop, on(o, &Orders::patchOrder)},
        {"POST", F::api, {"S", "order"}, A::shop, on(o, &Orders::postOrder)},
        {"GET", F::api, {"S", "order", "page", "#", "*", "dt", "#", "#"}, A::shop, on(h, &History::historyPage)},
        {"GET", F::api, {"S", "order", "page", "#", "orderId", "#"}, A::shop, on(h, &History::historyOrder)},
        {"GET", F::api, {"S", "area", "*", "report", "dt", "#", "#"}, A::shop, on(h, &History::report)},
        {"POST", F::api, {"S", "order", "#", "taxInvoice"}, A::shop, on(inv, &Invoices::issueTaxInvoice)},
        {"GET", F::api, {"S", "salesTax", "dt", "#", "#"}, A::shop, on(inv, &Invoices::salesTaxReport)},
        {"GET", F::api, {"S", "payment", "check", "scb", "#", "*", "*"}, A::shop, on(o, &Orders::paymentCheck)},
        {"GET", F::api, {"S", "kitchen", "#"}, A::shop, on(k, &KitchenRecord::getKitchen)},
        {"POST", F::api, {"S", "kitchen"}, A::shop, on(k, &KitchenRecord::putKitchen)},
        {"PATCH", F::api, {"S", "kitchen"}, A::shop, on(k, &KitchenRecord::putKitchen)},
        {"POST", F::api, {"S", "kitchen", "#", "order"}, A::shop, on(k, &KitchenRecord::putKitchenOrder)},
        {"PATCH", F::api, {"S", "kitchen", "#", "order"}, A::shop, on(k, &KitchenRecord::putKitchenOrder)},
        {"POST", F::api, {"S", "notis"}, A::shop, on(n, &Notifications::postNotification)},
        {"GET", F::api, {"S", "notis", "page", "#"}, A::shop, on(n, &Notifications::notificationPage)},
        {"GET", F::api, {"S", "notis", "type", "#", "ts", "#"}, A::shop, on(n, &Notifications::notificationsSince)},
        {"GET", F::api, {"S", "cashShift", "#", "#"}, A::shop, on(cs, &CashShifts::getCashShift)},
        {"POST", F::api, {"S", "cashShift"}, A::shop, on(cs, &CashShifts::postCashShift)},
        {"PATCH", F::api, {"S", "cashShift", "#"}, A::shop, on(cs, &CashShifts::patchCashShift)},
        {"GET", F::api, {"S", "events"}, A::shop, on(ev, &Events::stream)},
        {"POST", F::sandbox, {"scb", "oauth", "token"}, A::open, on(sb, &Sandbox::scbToken)},
        {"POST", F::sandbox, {"scb", "payment", "qrcode", "create"}, A::open, on(sb, &Sandbox::scbCreateQr)},
        {"POST", F::sandbox, {"scb", "payment", "qrcode", "*", "paid"}, A::open, on(sb, &Sandbox::scbMarkPaid)},
        {"POST", F::sandbox, {"wallet", "qr_code"}, A::open, on(sb, &Sandbox::walletQr)},
    };
    // clang-format on
}

// Answers one request completely: each exception type caught below becomes a status and a JSON
// body, or an empty body for 205.
void Router::dispatch(const httplib::Request& req, httplib::Response& res) {
    // The context lives outside the retry loop, so the segments are split once, while the user and
    // shop id are set again on each attempt.
    Ctx c{req, res, {}, std::nullopt, 0};
    try {
        std::string_view path = req.path;
        Family family;
        if (path.rfind("/api/v3/", 0) == 0) {
            family = Family::api;
            // Eight is the length of "/api/v3/", and nine below that of "/sandbox/"; what remains
            // starts at the first segment.
            path.remove_prefix(8);
        } else if (opts_.sandbox && path.rfind("/sandbox/", 0) == 0) {
            family = Family::sandbox;
            path.remove_prefix(9);
        } else {
            // With the sandbox switched off, its paths arrive here too. The added handlers are
            // asked in the order they were added, and the first to return true has written the
            // response.
            for (const auto& answer : extraPaths_)
                if (answer(req, res)) return;
            throw ApiError(404, "unknown path");
        }
        c.seg = split(path);
        if (family == Family::sandbox) dropOptionalFolders(c.seg);
        const Route* route = nullptr;
        // The first fit wins, so a literal pattern must stand above a wildcard one of the same
        // method and length. A known path with the wrong method matches nothing and gets the same
        // 404 as an unknown one.
        for (const auto& r : routes_) {
            if (r.family == family && req.method == r.method && matches(r, c.seg)) {
                route = &r;
                break;
            }
        }
        if (!route) throw ApiError(404, "unknown path");
        // A transaction that lost a race on a shared database, or its connection, wrote
        // nothing: run the request again, and it finds what the winner wrote.
        for (int attempt = 1;; ++attempt) {
            // The session check is repeated with the handler, so a second attempt does not rely on
            // a user looked up before the first one failed.
            try {
                if (route->access != Access::open) {
                    c.user = sessions_.authenticate(req);
                    if (!c.user) throw ApiError(403, "the token is not valid");
                    FrontServer::noteSignedIn();
                }
                if (route->access == Access::shop) {
                    // The first segment is known to be an integer here, because each shop route's
                    // pattern starts with "S".
                    c.shopId = c.num(0);
                    // Another shop's data does not exist as far as this user can tell.
                    if (c.shopId != c.user->shopId) throw ApiError(404, "no such shop");
                }
                route->handler(c);
                break;
            } catch (const RetryTxn&) {
                // Attempts count from 1, so the handler runs at most kTxnAttempts times; after the
                // last one the exception leaves the loop instead of starting another round.
                if (attempt >= limits::kTxnAttempts) throw;
            }
        }
    } catch (const ApiError& e) {
        // The status comes from the thrower. HTTP allows no content with 205, so whatever the
        // handler had put in the body is removed, whereas other statuses carry the message as
        // JSON.
        res.status = e.status;
        if (e.status == 205)
            res.body.clear();
        else
            res.set_content(errorBody(e.what()), "application/json; charset=utf-8");
    } catch (const BadValue& e) {
        res.status = 422;
        res.set_content(errorBody(e.what()), "application/json; charset=utf-8");
    } catch (const Error& e) {
        res.status = 422;
        res.set_content(errorBody(e.what()), "application/json; charset=utf-8");
    } catch (const std::exception& e) {
        // This clause must stay last, since clauses are tried in order and it would catch anything
        // derived from std::exception. The client gets only a fixed text; the real message goes to
        // the log, if one is set.
        res.status = 500;
        res.set_content(errorBody("internal error"), "application/json; charset=utf-8");
        if (opts_.log) opts_.log(std::string("error: ") + e.what());
    }
}

}  // namespace pos::server
