#pragma once

// Inside the server: the request context, the error type that becomes a JSON answer, and
// the handlers of each resource (one .cpp per resource).

#include <httplib.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/json_read.h"
#include "server/db.h"
#include "server/login_guard.h"
#include "server/server.h"

namespace pos {
struct Kitchen;
struct Order;
}  // namespace pos

namespace pos::server {

// Becomes the answer `status` with {"error": message}.
class ApiError : public std::runtime_error {
public:
    ApiError(int status, const std::string& message) : std::runtime_error(message), status(status) {}
    int status;
};

struct AuthUser {
    std::int64_t id = 0;
    std::int64_t shopId = 0;
    std::string name;
    std::string role;
    int level = 3;
    std::string tokenHash;  // the session's key, binary
};

struct Ctx {
    const httplib::Request& req;
    httplib::Response& res;
    std::vector<std::string> seg;  // path segments after the prefix
    std::optional<AuthUser> user;
    std::int64_t shopId = 0;  // the shop of a path that starts with one

    // Segment i read as an integer (the router has checked it is one).
    std::int64_t num(size_t i) const;
    const AuthUser& me() const { return *user; }
    // The body as JSON: 400 when it does not parse.
    Json body() const;
    // The body as a JSON object: 400 unreadable, 422 when it is not an object.
    Json object() const;
    // Answers with a JSON value or with JSON text already written.
    void json(const Json& value, int status = 200);
    void raw(std::string text, int status = 200);
};

// Level checks: a user above `maxLevel` (less privileged) gets 401.
void requireLevel(const Ctx& c, int maxLevel);

std::int64_t nowMs();
std::int64_t nowS();
// Money rounded to cents, so sums do not show binary noise.
double cents(double v);

class App {
public:
    explicit App(const ServerOptions& o);

    void dispatch(const httplib::Request& req, httplib::Response& res);

    std::unique_ptr<Database> store;
    Database& db;
    ServerOptions opts;
    LoginGuard loginGuard;

    // Users and sessions (user_api.cpp)
    void appInfo(Ctx& c);
    void login(Ctx& c);
    void tokenLogin(Ctx& c);
    void logout(Ctx& c);
    void kick(Ctx& c);
    void staffList(Ctx& c);
    std::optional<AuthUser> authenticate(const httplib::Request& req);
    std::string newSession(Connection& conn, std::int64_t userId);
    Json userJson(Connection& conn, std::int64_t userId, const std::string& token);

    // Shop and catalogue (catalog_api.cpp)
    void shop(Ctx& c);
    void posId(Ctx& c);
    void reasons(Ctx& c, const char* kind);
    void areas(Ctx& c);
    void tables(Ctx& c, bool statusOnly);
    void categories(Ctx& c);
    void items(Ctx& c);
    void paymentMethods(Ctx& c);
    void coupons(Ctx& c);

    // Orders (order_api.cpp)
    void tableOrders(Ctx& c);
    void getOrder(Ctx& c);
    void postOrder(Ctx& c);
    void patchOrder(Ctx& c);
    void historyPage(Ctx& c);
    void historyOrder(Ctx& c);
    void report(Ctx& c);
    void paymentCheck(Ctx& c);

    // Tax invoices (invoice_api.cpp)
    void issueTaxInvoice(Ctx& c);
    void salesTaxReport(Ctx& c);

    // Kitchen (kitchen_api.cpp)
    void getKitchen(Ctx& c);
    void putKitchen(Ctx& c);
    void putKitchenOrder(Ctx& c);

    // Notifications and cash shifts (staff_api.cpp)
    void postNotification(Ctx& c);
    void notificationPage(Ctx& c);
    void notificationsSince(Ctx& c);
    void getCashShift(Ctx& c);
    void postCashShift(Ctx& c);
    void patchCashShift(Ctx& c);

    // Sandboxes (sandbox_api.cpp)
    void scbToken(Ctx& c);
    void scbCreateQr(Ctx& c);
    void scbMarkPaid(Ctx& c);
    void walletQr(Ctx& c);

    // Settings kept in the database (meta table).
    std::string setting(const std::string& key, const std::string& def);
    void setSetting(const std::string& key, const std::string& value);

    // Demo data (seed.cpp)
    // Demo shops 1..`shops`, each with its own users, when the database holds no shop.
    std::string seedDemo(const std::string& password, int shops = 1);
    // A few open orders on the demo floor and in the kitchen; 0 when the shop has orders.
    int seedDemoOrders();
};

// The shop's settings block as stored (defaults when unreadable).
Json shopDoc(Connection& conn, std::int64_t shopId);

// True for a bill closed with payment (not a close without payment for a reason).
bool paidClose(const Order& o);
// The POS id of a device serial in the shop, registered (MAX + 1) when new; inside a write.
std::int64_t registerPos(Connection& w, std::int64_t shopId, const std::string& serial);
// The POS id of the device that sent the request ("Device-Serial"), registered when new; 0 without
// the header. Inside a write.
std::int64_t requestPos(Connection& w, const Ctx& c);
// Inside the write that stores `o` as order `orderId`: a paid close without a number takes the
// next abbreviated invoice number of `pos` (the requesting device's, requestPos) and the mode, into
// doc["invoice_no"].
void numberPaidClose(Connection& w, std::int64_t shopId, std::int64_t pos, bool training, std::int64_t orderId,
                     Json& doc, const Order& o);
// The same for a close the server makes itself (the bank's payment callback), numbered in the
// series of `pos` (0: the server's own series, which no device shares).
void numberPaidCloseAt(Connection& w, std::int64_t shopId, std::int64_t pos, bool training,
                       std::int64_t orderId, Json& doc);

// Writes the shop's kitchen record (finished orders older than a day leave it first) and
// returns the stored text.
std::string saveKitchen(Connection& conn, Kitchen& k, std::int64_t now);

}  // namespace pos::server
