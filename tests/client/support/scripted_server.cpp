#include "scripted_server.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

namespace pos::test {

ScriptedServer::ScriptedServer() : server_(std::make_unique<httplib::Server>()) {
    auto handle = [this](const httplib::Request& req, httplib::Response& res) {
        Recorded r{req.method, req.path, {}, req.body};
        for (const auto& [k, v] : req.headers) {
            std::string name = k;
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char c) { return std::tolower(c); });
            r.headers[name] = v;
        }
        // The route is copied out under the lock and called after it: mutex_ is not recursive, so
        // an answer that called count() or on() with the lock held would deadlock.
        std::function<Scripted(const Recorded&)> route;
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(r);
            auto it = routes_.find(req.method + " " + req.path);
            if (it != routes_.end()) route = it->second;
        }
        Scripted s = route ? route(r) : Scripted{404, "{}"};
        if (s.delay.count() > 0) std::this_thread::sleep_for(s.delay);
        res.status = s.status;
        for (const auto& [name, value] : s.headers) res.set_header(name, value);
        if (s.trickle.count() > 0) {
            // The provider runs after this handler has returned, so it owns copies of the body and
            // the pause. It writes one byte per call: 5 bytes at 100 ms take about half a second.
            const std::string body = s.body;
            const auto pause = s.trickle;
            res.set_content_provider(body.size(), "application/json",
                                     [body, pause](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                         std::this_thread::sleep_for(pause);
                                         return sink.write(body.data() + offset, 1);
                                     });
            return;
        }
        res.set_content(s.body, "application/json");
    };
    server_->Get(".*", handle);
    server_->Post(".*", handle);
    server_->Patch(".*", handle);
    // Binding comes first, so port_ is known before the thread starts; the wait below keeps the
    // constructor from returning until the server runs.
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

ScriptedServer::~ScriptedServer() {
    // Makes listen_after_bind return; without it the join would wait forever.
    server_->stop();
    thread_.join();
}

void ScriptedServer::on(const std::string& method, const std::string& path, Scripted answer) {
    onDynamic(method, path, [answer](const Recorded&) { return answer; });
}

void ScriptedServer::onDynamic(const std::string& method, const std::string& path,
                               std::function<Scripted(const Recorded&)> answer) {
    std::lock_guard lock(mutex_);
    // on("GET", "orders", ...) lands under "GET /api/v3/orders", the key the handler looks up, so
    // path has no leading slash. Scripting the same pair again replaces the answer.
    routes_[method + " " + "/api/v3/" + path] = std::move(answer);
}

std::string ScriptedServer::apiBase() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/api/v3/";
}

std::vector<Recorded> ScriptedServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

int ScriptedServer::count(const std::string& method, const std::string& path) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(requests_.begin(), requests_.end(), [&](const Recorded& r) {
        return r.method == method && r.path == "/api/v3/" + path;
    }));
}

void ScriptedServer::clearRequests() {
    std::lock_guard lock(mutex_);
    requests_.clear();
}

int ScriptedServer::deadPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname reads back.
    addr.sin_port = 0;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);  // bound, never listened on: connections are refused
    return ntohs(addr.sin_port);
}

}  // namespace pos::test
