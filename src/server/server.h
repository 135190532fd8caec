#pragma once

// qpos-server as a library: the whole point-of-sale server behind one object, so tests
// can run it in-process on a free port and the binary is a thin command line over it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace pos::server {

struct ServerOptions {
    // A SQLite file, or a PostgreSQL database ("postgresql://..." or a libpq "key=value"
    // connection string) that several servers may share.
    std::string dbPath;
    // "training" marks the server of the training mode; the sandboxes answer in both.
    bool training = false;
    // The bank and wallet sandboxes under "/sandbox/". Only for demos and tests: with their
    // published keys anybody could mark an order paid.
    bool sandbox = false;
    // Every commit reaches the disk before its answer (the WAL is synced, shared by
    // concurrent commits). Off, a killed process still loses nothing; a power cut may.
    bool durable = true;
    // Threads that run complete requests. Open connections hold no thread (http_front.h);
    // writers waiting on the shared disk sync are what use many.
    int threads = 128;
    // The most PostgreSQL connections this process opens; requests beyond wait for one.
    int dbConnections = 16;
    // One line per request; null writes to standard error.
    std::function<void(const std::string&)> log;
};

class App;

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

    // Creates the demo restaurant (`shops` copies of it, each with its own users) when the
    // database holds no shop. Returns the demo users' e-mails and passwords as "email password"
    // lines, or "" when nothing was created.
    std::string seedDemo(const std::string& password = {}, int shops = 1);
    // Opens a few orders on the demo floor and in the kitchen when the shop has none yet.
    int seedDemoOrders();
    // The published client build number answered by "appInfo".
    void setAppBuild(int build);

    // One request as bytes (normalised as RequestReader gives it) answered without a socket;
    // returns the answer's bytes. For fuzzing and tests.
    std::string answerFromMemory(const std::string& request);

    App& app() { return *app_; }
    // Where the data is kept, for messages (never a password).
    std::string storeName() const;

private:
    std::unique_ptr<App> app_;
    struct Http;
    std::unique_ptr<Http> http_;
    int port_ = -1;
};

}  // namespace pos::server
