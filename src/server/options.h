#pragma once

// How a qpos-server runs: where its data is, its mode, the sandboxes, durability, threads and
// its request log, given to the server (server.h) and read by every resource; and the shape of
// the handlers of paths it may be given besides its own (PosServer::addPaths).

#include <functional>
#include <string>

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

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
    // Every written bill is priced again and refused when it contradicts itself (bill_check.h).
    // Off only for tests whose fixtures are synthetic bills (a total without lines).
    bool checkBills = true;
    // One line per request; null writes to standard error.
    std::function<void(const std::string&)> log;
};

// Answers a request outside the server's own paths and returns true, or returns false to pass.
using PathHandler = std::function<bool(const httplib::Request&, httplib::Response&)>;

}  // namespace pos::server
