#pragma once

// The server's connection handling, in front of cpp-httplib's request parser and router.
//
// Debian's cpp-httplib (0.11, a compiled library) gives each open connection a pool thread for
// as long as it stays open, times out single reads only (a header line every few seconds keeps
// a connection for ever), has no limit on the number of header lines, and applies its body
// limit to bodies with a length only, not to chunked ones. Its options cannot bound that.
//
// So the library keeps its parser, router and answer writer, and the waiting moves here: one
// thread waits on every connection with epoll and reads each request whole, within the limits
// of limits.h (head size and lines, body size in any transfer encoding, time to receive head
// and body, idle time, connections per address and in all, bytes buffered in all). Only a
// complete request takes a worker thread, which runs it through the library from memory; the
// answer goes back from memory on the waiting thread. No client holds a thread it does not use.
//
// What reaches the library is normalised: one Content-Length (chunked bodies are decoded
// here), no Transfer-Encoding and no Expect header. Compressed request bodies are refused (the
// library would inflate them without a bound).
//
// An event stream (server-sent events, push.h) is the one answer that does not end: the
// handler of its request asks for it (startStream) and the waiting thread writes the head and
// then each notice as the hub hears it, to every stream at once.

#include <httplib.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pos::server {

class PushHub;

class FrontServer : public httplib::Server {
public:
    // `workers` threads run complete requests; `log` receives one line per refusal.
    FrontServer(int workers, std::function<void(const std::string&)> log);
    ~FrontServer() override;
    FrontServer(const FrontServer&) = delete;

    // After binding: a deeper accept queue than the library's five.
    void deepenBacklog();
    // Closes every connection and stops the threads. Call after the library's stop(); a
    // request already running is finished first. Idempotent.
    void shutdownFront();

    // Called by a request's handler when the request carried a valid session or signed in: its
    // connection then counts as a shop device's (reserved slots, longer time-outs, never
    // dropped for a newcomer).
    static void noteSignedIn();

    // Connections open right now (for tests and the log).
    std::size_t openConnections() const;

    // Event streams (push.h): the hub whose notices they carry; set before serving.
    void setPushHub(PushHub* hub);
    // Called by a request's handler: its answer becomes an event stream of shop `shopId`'s
    // notices on `topics`, after the event id `lastId` (empty: from now on). The stream stays
    // on the waiting thread (no worker holds it), is kept alive with a comment line when idle,
    // is closed after a while for the device to resume it, and is bounded per address and in
    // all like the other connections.
    static void startStream(std::int64_t shopId, std::vector<std::string> topics, std::string lastId);
    // Event streams open right now.
    std::size_t openStreams() const;

    // Runs one request, normalised as RequestReader gives it, through the library without a
    // socket, and returns the answer's bytes (fuzzing and tests).
    std::string serve(const std::string& request, const std::string& peerIp = "127.0.0.1");

private:
    // Called by the library's accept loop for each new connection: hands it to the waiting
    // thread and returns at once.
    bool process_and_close_socket(socket_t sock) override;

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace pos::server
