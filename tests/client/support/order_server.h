#pragma once

// A small order server for shop 1 on 127.0.0.1 that keeps orders and the kitchen's entries in
// memory and, when told to, fails at random: a server error, a refused token, a request it
// drops without an answer, or one it carries out and then answers too late. It creates orders
// once per "Idempotency-Key" (a retry gets the first order back, status 200) and merges a
// PATCH into the stored order, like the point-of-sale server.

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/json_read.h"

namespace httplib {
class Server;
}

namespace pos::test {

class OrderServer {
public:
    struct Faults {
        double serverError = 0;  // 503
        double refused = 0;      // 403
        double dropped = 0;      // no answer, nothing done
        double lateAnswer = 0;   // done, but answered after `late`
        std::chrono::milliseconds late{150};
        std::chrono::milliseconds maxDelay{0};  // a random delay before every answer
    };

    explicit OrderServer(unsigned seed = 1);
    ~OrderServer();

    std::string apiBase() const;
    void setFaults(const Faults& f);

    // The stored orders by id, and the kitchen's entries by order id.
    std::map<std::int64_t, Json> orders() const;
    std::map<std::int64_t, Json> kitchen() const;
    int requestCount() const;

private:
    enum class Fault { none, serverError, refused, dropped, lateAnswer };
    Fault draw(std::chrono::milliseconds& delay);

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::mt19937 rng_;
    Faults faults_;
    std::int64_t nextId_ = 100;
    std::map<std::int64_t, Json> orders_;
    std::map<std::string, std::int64_t> keys_;
    std::map<std::int64_t, Json> kitchen_;
    int requests_ = 0;
};

}  // namespace pos::test
