#pragma once

// A local HTTP server whose answers a test scripts per path, recording every request.

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace pos::test {

struct Scripted {
    int status = 200;
    std::string body = "[]";
    std::chrono::milliseconds delay{0};
    // When set, the body goes out one byte at a time with this pause before each byte.
    std::chrono::milliseconds trickle{0};
    std::map<std::string, std::string> headers;  // answer headers
};

struct Recorded {
    std::string method;
    std::string path;
    std::map<std::string, std::string> headers;  // lower-case names
    std::string body;
};

class ScriptedServer {
public:
    ScriptedServer();
    ~ScriptedServer();

    // Answers `method` + " " + path (path without the query); unscripted requests get 404.
    void on(const std::string& method, const std::string& path, Scripted answer);
    // Answers computed from the request.
    void onDynamic(const std::string& method, const std::string& path,
                   std::function<Scripted(const Recorded&)> answer);
    // The base URL of the point-of-sale paths ("http://127.0.0.1:port/api/v3/").
    std::string apiBase() const;
    int port() const { return port_; }
    std::vector<Recorded> requests() const;
    int count(const std::string& method, const std::string& path) const;
    void clearRequests();

    // A port on 127.0.0.1 where nothing listens (a connection is refused at once).
    static int deadPort();

private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::map<std::string, std::function<Scripted(const Recorded&)>> routes_;
    std::vector<Recorded> requests_;
};

}  // namespace pos::test
