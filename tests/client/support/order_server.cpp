/*
 * Answers order and kitchen requests from in-memory maps, passing each through a randomly drawn
 * fault first. The constructor registers the routes, binds a free port and runs the listener on
 * its own thread; the destructor stops and joins it. Handlers run on the HTTP library's threads
 * while tests call the accessors, so one mutex guards the maps, counters, faults and random
 * generator. Accessors return copies taken under that lock.
 */
#include "order_server.h"

#include <httplib.h>

namespace pos::test {

namespace {
// The fields a PATCH may overwrite. Other keys in the request, such as "id", are ignored.
const char* const kOrderKeys[] = {"areaName", "table",  "logs",   "items",    "pricing",        "coupon",
                                  "payment",  "change", "status", "notebill", "delivery_method"};
}

OrderServer::OrderServer(unsigned seed) : server_(std::make_unique<httplib::Server>()), rng_(seed) {
    using httplib::Request;
    using httplib::Response;
    // Answers after the fault drawn for the request; `apply` does the work and gives the answer.
    auto serve = [this](Response& res, const std::function<std::pair<int, std::string>()>& apply) {
        std::chrono::milliseconds delay{0};
        std::chrono::milliseconds late{0};
        Fault f;
        {
            // The lock covers only the count and the draw. It is released before any sleep, so a
            // delayed request does not hold up others, and before apply(), which locks the same
            // non-recursive mutex.
            std::lock_guard lock(mutex_);
            ++requests_;
            f = draw(delay);
            late = faults_.late;
        }
        if (delay.count() > 0) std::this_thread::sleep_for(delay);
        if (f == Fault::serverError) {
            res.status = 503;
            res.set_content("{}", "application/json");
            return;
        }
        if (f == Fault::refused) {
            res.status = 403;
            res.set_content("{}", "application/json");
            return;
        }
        if (f == Fault::dropped) {
            std::this_thread::sleep_for(late);
            res.status = 503;  // long after the client gave up
            return;
        }
        // The work is done before the late sleep, so the change stands even if the client has
        // given up. This is the case in which a retry needs its idempotency key.
        auto [status, body] = apply();
        if (f == Fault::lateAnswer) std::this_thread::sleep_for(late);
        res.status = status;
        res.set_content(body, "application/json");
    };

    server_->Post("/api/v3/1/order", [this, serve](const Request& req, Response& res) {
        serve(res, [&]() -> std::pair<int, std::string> {
            // With exceptions turned off, malformed JSON gives a discarded value, which fails the
            // object test and is answered with 422.
            Json sent = Json::parse(req.body, nullptr, false);
            if (!sent.is_object()) return {422, "{}"};
            const std::string key = req.get_header_value("Idempotency-Key");
            // Lookup and insertion share one lock, so two simultaneous requests with the same key
            // cannot both create an order.
            std::lock_guard lock(mutex_);
            if (!key.empty()) {
                auto it = keys_.find(key);
                // If the first POST created order 100 with 201, a repeat with its key gets order
                // 100 with 200, including any PATCH applied since. The repeated body is ignored.
                if (it != keys_.end()) return {200, orders_.at(it->second).dump()};
            }
            const std::int64_t id = nextId_++;
            sent["id"] = id;
            orders_[id] = sent;
            if (!key.empty()) keys_[key] = id;
            return {201, sent.dump()};
        });
    });
    server_->Patch(R"(/api/v3/1/order/(\d+))", [this, serve](const Request& req, Response& res) {
        serve(res, [&]() -> std::pair<int, std::string> {
            Json sent = Json::parse(req.body, nullptr, false);
            if (!sent.is_object()) return {422, "{}"};
            const std::int64_t id = std::stoll(req.matches[1]);
            std::lock_guard lock(mutex_);
            auto it = orders_.find(id);
            // An unknown order is answered with 205 and an empty body, so the client has no JSON
            // to parse.
            if (it == orders_.end()) return {205, ""};
            for (const char* k : kOrderKeys)
                if (sent.contains(k)) it->second[k] = sent[k];
            return {200, it->second.dump()};
        });
    });
    auto kitchenOrder = [this, serve](const Request& req, Response& res) {
        serve(res, [&]() -> std::pair<int, std::string> {
            Json sent = Json::parse(req.body, nullptr, false);
            if (!sent.is_object() || !sent.contains("id")) return {422, "{}"};
            std::lock_guard lock(mutex_);
            // POST and PATCH both replace the whole entry for the order id, so the map holds the
            // last version received.
            kitchen_[sent["id"].get<std::int64_t>()] = sent;
            return {200, R"({"id":1,"shopId":1,"orders":[]})"};
        });
    };
    server_->Post("/api/v3/1/kitchen/1/order/", kitchenOrder);
    server_->Patch("/api/v3/1/kitchen/1/order/", kitchenOrder);
    // Notifications bypass serve: they are never delayed or failed, and requestCount() leaves them
    // out.
    server_->Post("/api/v3/1/notis/",
                  [](const Request&, Response& res) { res.set_content("{}", "application/json"); });
    // Binding comes before the thread starts so that port_ is set for apiBase(); the wait below
    // keeps the constructor from returning before the server runs.
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

OrderServer::~OrderServer() {
    // stop() makes the listen call return; without it join() would wait forever.
    server_->stop();
    thread_.join();
}

std::string OrderServer::apiBase() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/api/v3/";
}

void OrderServer::setFaults(const Faults& f) {
    std::lock_guard lock(mutex_);
    faults_ = f;
}

// The caller must hold mutex_, since this reads faults_ and advances rng_. One number is compared
// with running sums: with serverError 0.1 and refused 0.2, a draw of 0.25 passes the edge 0.1,
// falls below 0.3 and gives refused.
OrderServer::Fault OrderServer::draw(std::chrono::milliseconds& delay) {
    if (faults_.maxDelay.count() > 0)
        delay = std::chrono::milliseconds(
            std::uniform_int_distribution<std::int64_t>(0, faults_.maxDelay.count())(rng_));
    const double r = std::uniform_real_distribution<double>(0, 1)(rng_);
    double edge = faults_.serverError;
    if (r < edge) return Fault::serverError;
    if (r < (edge += faults_.refused)) return Fault::refused;
    if (r < (edge += faults_.dropped)) return Fault::dropped;
    if (r < (edge += faults_.lateAnswer)) return Fault::lateAnswer;
    return Fault::none;
}

std::map<std::int64_t, Json> OrderServer::orders() const {
    std::lock_guard lock(mutex_);
    return orders_;
}

std::map<std::int64_t, Json> OrderServer::kitchen() const {
    std::lock_guard lock(mutex_);
    return kitchen_;
}

int OrderServer::requestCount() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

}  // namespace pos::test
