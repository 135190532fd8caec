#include "server/http_front.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <list>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "server/limits.h"
#include "server/push.h"
#include "server/request_reader.h"

namespace pos::server {

namespace {

using Clock = std::chrono::steady_clock;
namespace L = limits;

// Descriptors kept free for the database, the log and the listener.
constexpr std::size_t kReservedFds = 256;
// Size of the one receive buffer that all connections share. A reading connection gets at most
// this much per event, so a fast sender cannot keep the reactor from the others.
constexpr std::size_t kReadChunk = 64 * 1024;

// A status missing from the list still gives a well-formed status line, with the phrase "Error".
const char* reasonPhrase(int status) {
    switch (status) {
        case 400:
            return "Bad Request";
        case 408:
            return "Request Timeout";
        case 413:
            return "Payload Too Large";
        case 414:
            return "URI Too Long";
        case 415:
            return "Unsupported Media Type";
        case 417:
            return "Expectation Failed";
        case 431:
            return "Request Header Fields Too Large";
        case 501:
            return "Not Implemented";
        case 503:
            return "Service Unavailable";
        default:
            return "Error";
    }
}

// A refusal written by the front itself; the connection closes after it.
std::string refusal(int status, const std::string& message) {
    // The message goes into the JSON as it stands, so it must hold no quotes, backslashes or line
    // breaks. "too many connections" has 20 characters, which makes a body of 32 bytes and
    // Content-Length: 32.
    std::string body = "{\"error\":\"" + message + "\"}";
    return "HTTP/1.1 " + std::to_string(status) + " " + reasonPhrase(status) +
           "\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// For a family other than IPv4 and IPv6 the address becomes empty and the port keeps the value the
// caller gave it.
void addressOf(const sockaddr_storage& sa, std::string& ip, int& port) {
    char buf[INET6_ADDRSTRLEN] = {};
    if (sa.ss_family == AF_INET) {
        const auto* a = reinterpret_cast<const sockaddr_in*>(&sa);
        inet_ntop(AF_INET, &a->sin_addr, buf, sizeof buf);
        port = ntohs(a->sin_port);
    } else if (sa.ss_family == AF_INET6) {
        const auto* a = reinterpret_cast<const sockaddr_in6*>(&sa);
        inet_ntop(AF_INET6, &a->sin6_addr, buf, sizeof buf);
        port = ntohs(a->sin6_port);
    }
    ip = buf;
}

// The request as the library reads it: from memory, with the answer written to memory.
class MemoryStream : public httplib::Stream {
public:
    // Request and answer are held by reference, so both strings must outlive the stream; the
    // addresses are copied. The descriptor is only reported by socket() and is never read or
    // written here.
    MemoryStream(const std::string& in, std::string& out, int fd, const std::string& peerIp, int peerPort,
                 const std::string& localIp, int localPort)
        : in_(in),
          out_(out),
          fd_(fd),
          peerIp_(peerIp),
          peerPort_(peerPort),
          localIp_(localIp),
          localPort_(localPort) {}
    bool is_readable() const override { return pos_ < in_.size(); }
    bool is_writable() const override { return true; }
    // Once the input is used up n is 0, which the library takes as the end of the stream. It
    // therefore cannot block waiting for more bytes.
    ssize_t read(char* ptr, size_t size) override {
        const size_t n = std::min(size, in_.size() - pos_);
        std::memcpy(ptr, in_.data() + pos_, n);
        pos_ += n;
        return ssize_t(n);
    }
    ssize_t write(const char* ptr, size_t size) override {
        out_.append(ptr, size);
        return ssize_t(size);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = peerIp_;
        port = peerPort_;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        ip = localIp_;
        port = localPort_;
    }
    socket_t socket() const override { return fd_; }

private:
    const std::string& in_;
    std::string& out_;
    size_t pos_ = 0;
    int fd_;
    std::string peerIp_;
    int peerPort_;
    std::string localIp_;
    int localPort_;
};

// Set by the request's handler on the worker thread that runs it (noteSignedIn()).
thread_local bool tSignedIn = false;

// What an events request asked for (startStream()), handed with its job to the reactor.
struct StreamStart {
    std::int64_t shopId = 0;
    std::vector<std::string> topics;
    std::string lastId;
};
thread_local std::unique_ptr<StreamStart> tStream;

// A stream's place: the shop and topics it follows and the notice number it has been sent up to.
struct StreamState {
    std::int64_t shopId = 0;
    std::vector<std::string> topics;
    std::uint64_t seq = 0;
    Clock::time_point ends;
    size_t received = 0;  // bytes the device sent on it (nothing is expected)
    bool follows(const std::string& topic) const {
        return std::find(topics.begin(), topics.end(), topic) != topics.end();
    }
};

std::string eventText(const std::string& id, const char* type, const std::string& topic) {
    return "id: " + id + "\nevent: " + type + "\ndata: {\"topic\":\"" + topic + "\"}\n\n";
}

// Runs the library's task directly on its accept thread. That is quick enough because the task
// only passes the descriptor on, and no library thread pool is started.
struct InlineQueue : httplib::TaskQueue {
    void enqueue(std::function<void()> fn) override { fn(); }
    void shutdown() override {}
};

enum class State { reading, working, writing, draining, streaming };

struct Conn {
    int fd = -1;
    std::string peerIp, localIp;
    int peerPort = 0, localPort = 0;
    State state = State::reading;
    // Means something different in each state: idle, head, body, write or drain time. It is
    // ignored while a worker has the request.
    Clock::time_point deadline;
    std::string in;   // received, not yet taken by a request
    std::string out;  // answer not yet sent
    size_t outPos = 0;
    bool closeAfterWrite = false;
    bool drainAfterWrite = false;
    size_t drained = 0;
    // Remembers what was last added, so that a later change or the close takes exactly that much
    // out of the total.
    size_t accounted = 0;  // bytes of this connection in the global buffer count

    // The request being read.
    bool started = false;  // a byte of it has arrived
    RequestReader reader;
    // Starts as true because takePending adds the descriptor to the poller itself, without going
    // through watch.
    bool registered = true;  // in the poller (a connection at work is not)

    // A request on it carried a valid session (or signed in): its device is one of the shop's.
    // Signed-in connections get the longer time-outs, slots that others cannot take, and are
    // never dropped to make room.
    bool signedIn = false;
    // Place among the connections that may be dropped for a newcomer (unknown and waiting for
    // a request), oldest first; end() when not there.
    std::list<Conn*>::iterator droppable;
    bool isDroppable = false;

    std::unique_ptr<StreamState> stream;  // set while an event stream

    // Bytes left in the input are the start of the next request, so they are kept and count as its
    // first bytes.
    void resetRequest() {
        started = !in.empty();
        reader = RequestReader();
    }
};

struct Job {
    Conn* conn;
    std::string request;
    std::string answer;
    bool close = false;
    bool signedIn = false;
    std::unique_ptr<StreamStart> stream;
};

// Time-outs by who the connection is: an unknown one has not yet shown it belongs to a device
// of the shop, and waits less for what it is slow to send.
Clock::duration idleTimeout(const Conn& c) {
    return c.signedIn ? Clock::duration(L::kIdleTimeout) : Clock::duration(L::kUnknownIdleTimeout);
}
Clock::duration headTimeout(const Conn& c) {
    return c.signedIn ? Clock::duration(L::kHeadTimeout) : Clock::duration(L::kUnknownHeadTimeout);
}
Clock::duration bodyTimeout(const Conn& c) {
    return c.signedIn ? Clock::duration(L::kBodyTimeout) : Clock::duration(L::kUnknownBodyTimeout);
}

}  // namespace

struct FrontServer::Impl {
    FrontServer& owner;
    std::function<void(const std::string&)> log;
    std::size_t maxConnections = L::kMaxConnections;

    int epollFd = -1;
    int wakeFd = -1;
    std::thread reactor;
    std::vector<std::thread> workers;
    std::atomic<bool> stopping{false};
    std::once_flag shutdownOnce;

    // Handed from the accept thread to the reactor.
    std::mutex pendingMutex;
    std::vector<int> pending;

    // Reactor only.
    std::unordered_map<int, std::unique_ptr<Conn>> conns;
    std::unordered_map<std::string, std::size_t> perAddress;
    // Bytes buffered for each address's connections.
    std::unordered_map<std::string, std::size_t> bufferedFrom;
    std::size_t buffered = 0;
    std::size_t unknownCount = 0;  // connections not signed in
    std::list<Conn*> droppableOrder;
    std::size_t refusedConnections = 0;
    std::size_t droppedConnections = 0;
    Clock::time_point lastRefusalLog{};
    std::atomic<std::size_t> open{0};
    // Event streams.
    PushHub* hub = nullptr;
    std::atomic<bool> news{false};
    std::unordered_map<std::string, std::size_t> streamsFrom;
    std::atomic<std::size_t> streams{0};
    std::vector<char> readBuffer = std::vector<char>(kReadChunk);

    // Reactor -> workers -> reactor.
    std::mutex jobMutex;
    std::condition_variable jobReady;
    std::deque<std::unique_ptr<Job>> jobs;
    std::mutex doneMutex;
    std::vector<std::unique_ptr<Job>> done;

    Impl(FrontServer& o, int workerCount, std::function<void(const std::string&)> l)
        : owner(o), log(std::move(l)) {
        raiseDescriptorLimit();
        epollFd = epoll_create1(EPOLL_CLOEXEC);
        wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (epollFd < 0 || wakeFd < 0) throw std::runtime_error("cannot create the connection poller");
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.fd = wakeFd;
        epoll_ctl(epollFd, EPOLL_CTL_ADD, wakeFd, &ev);
        // The poller and the eventfd exist before the first thread starts, since the threads use
        // them at once. A worker count of zero or less still gives one worker.
        for (int i = 0; i < std::max(1, workerCount); ++i) workers.emplace_back([this] { workerLoop(); });
        reactor = std::thread([this] { reactorLoop(); });
    }

    ~Impl() { shutdown(); }

    void raiseDescriptorLimit() {
        rlimit rl{};
        if (getrlimit(RLIMIT_NOFILE, &rl) != 0) return;
        const rlim_t want = L::kMaxConnections + kReservedFds;
        if (rl.rlim_cur < want) {
            rl.rlim_cur = std::min<rlim_t>(want, rl.rlim_max);
            setrlimit(RLIMIT_NOFILE, &rl);
            getrlimit(RLIMIT_NOFILE, &rl);
        }
        // Reached when the hard limit or a failed call kept the limit below what is wanted. With
        // 1024 descriptors the cap becomes 1024 - 256 = 768; at 512 or fewer it is 64.
        if (rl.rlim_cur != RLIM_INFINITY && rl.rlim_cur < want)
            maxConnections = rl.rlim_cur > 2 * kReservedFds ? std::size_t(rl.rlim_cur) - kReservedFds : 64;
    }

    // Wakes add up in the eventfd's counter, so several before the reactor looks cost it a single
    // pass. Call it after the list has been filled, or the reactor may look too early and find
    // nothing.
    void wake() {
        const std::uint64_t one = 1;
        [[maybe_unused]] auto n = ::write(wakeFd, &one, sizeof one);
    }

    void shutdown() {
        std::call_once(shutdownOnce, [this] {
            // The hub outlives the front: it must not wake a closed poller.
            if (hub) hub->setOnNews(nullptr);
            stopping = true;
            jobReady.notify_all();
            wake();
            for (auto& w : workers)
                if (w.joinable()) w.join();
            if (reactor.joinable()) reactor.join();
            for (auto& [fd, c] : conns) ::close(fd);
            conns.clear();
            {
                std::lock_guard<std::mutex> g(pendingMutex);
                for (int fd : pending) ::close(fd);
                pending.clear();
            }
            if (epollFd >= 0) ::close(epollFd);
            if (wakeFd >= 0) ::close(wakeFd);
            epollFd = wakeFd = -1;
        });
    }

    // --- accept thread ---------------------------------------------------------------------

    void adopt(int fd) {
        if (stopping) {
            ::close(fd);
            return;
        }
        {
            std::lock_guard<std::mutex> g(pendingMutex);
            pending.push_back(fd);
        }
        wake();
    }

    // --- workers ---------------------------------------------------------------------------

    void workerLoop() {
        for (;;) {
            std::unique_ptr<Job> job;
            {
                std::unique_lock<std::mutex> l(jobMutex);
                jobReady.wait(l, [this] { return stopping || !jobs.empty(); });
                if (stopping) return;
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            Conn& c = *job->conn;
            MemoryStream s(job->request, job->answer, c.fd, c.peerIp, c.peerPort, c.localIp, c.localPort);
            bool closed = false;
            bool ok = false;
            tSignedIn = false;
            tStream.reset();
            try {
                ok = owner.process_request(s, false, closed, nullptr);
            } catch (const std::exception&) {
                ok = false;
            }
            job->close = !ok || closed;
            job->signedIn = tSignedIn;
            job->stream = std::move(tStream);
            {
                std::lock_guard<std::mutex> g(doneMutex);
                done.push_back(std::move(job));
            }
            wake();
        }
    }

    // --- reactor ---------------------------------------------------------------------------

    void watch(Conn& c, std::uint32_t events) {
        epoll_event ev{};
        ev.events = events;
        ev.data.fd = c.fd;
        epoll_ctl(epollFd, c.registered ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, c.fd, &ev);
        c.registered = true;
    }

    // A connection at work is out of the poller, so a client that hangs up meanwhile does
    // not wake the loop over and over.
    void unwatch(Conn& c) {
        if (c.registered) epoll_ctl(epollFd, EPOLL_CTL_DEL, c.fd, nullptr);
        c.registered = false;
    }

    void account(Conn& c) {
        const std::size_t now = c.in.capacity() + c.out.capacity() + c.reader.held();
        buffered = buffered - c.accounted + now;
        if (now != c.accounted) {
            std::size_t& mine = bufferedFrom[c.peerIp];
            mine = mine - c.accounted + now;
            if (mine == 0) bufferedFrom.erase(c.peerIp);
        }
        c.accounted = now;
    }

    // Whether a new request on `c` may be buffered. Over the budget in all, an unknown
    // connection waits its turn, and so does an address that holds more than its share (a
    // reader that does not read holds back its own address, not the shop's devices); beyond
    // twice the budget everybody does.
    bool mayBuffer(const Conn& c) const {
        if (buffered <= L::kMaxBufferedBytes) return true;
        if (buffered > 2 * L::kMaxBufferedBytes || !c.signedIn) return false;
        const auto it = bufferedFrom.find(c.peerIp);
        return it == bufferedFrom.end() || it->second <= L::kMaxBufferedPerAddress;
    }

    void setDroppable(Conn& c, bool on) {
        if (on == c.isDroppable) return;
        if (on) {
            c.droppable = droppableOrder.insert(droppableOrder.end(), &c);
        } else {
            droppableOrder.erase(c.droppable);
        }
        c.isDroppable = on;
    }

    void closeConn(Conn& c) {
        const int fd = c.fd;
        unwatch(c);
        ::close(fd);
        account(c);
        buffered -= c.accounted;
        if (c.accounted) {
            auto b = bufferedFrom.find(c.peerIp);
            if (b != bufferedFrom.end() && (b->second -= c.accounted) == 0) bufferedFrom.erase(b);
        }
        setDroppable(c, false);
        if (c.stream) {
            auto s = streamsFrom.find(c.peerIp);
            if (s != streamsFrom.end() && --s->second == 0) streamsFrom.erase(s);
            --streams;
        }
        if (!c.signedIn) --unknownCount;
        auto it = perAddress.find(c.peerIp);
        if (it != perAddress.end() && --it->second == 0) perAddress.erase(it);
        conns.erase(fd);
        open = conns.size();
    }

    // Makes room for a newcomer by dropping the unknown connection that has waited longest for
    // a request of its own (slow or idle). False when there is none to drop.
    bool dropOldestUnknown() {
        if (droppableOrder.empty()) return false;
        ++droppedConnections;
        closeConn(*droppableOrder.front());
        return true;
    }

    void takePending() {
        std::vector<int> fds;
        {
            std::lock_guard<std::mutex> g(pendingMutex);
            fds.swap(pending);
        }
        const auto now = Clock::now();
        for (int fd : fds) {
            sockaddr_storage peer{}, local{};
            socklen_t pl = sizeof peer, ll = sizeof local;
            auto c = std::make_unique<Conn>();
            c->fd = fd;
            if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &pl) == 0)
                addressOf(peer, c->peerIp, c->peerPort);
            if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &ll) == 0)
                addressOf(local, c->localIp, c->localPort);
            // Room for an unknown connection: the slots kept for signed-in devices are not
            // its to take, and the unknown one that waited longest goes first.
            const std::size_t unknownRoom = maxConnections - std::min(maxConnections / 2, L::kSignedInSlots);
            bool room = perAddress[c->peerIp] < L::kMaxConnectionsPerAddress;
            while (room && (conns.size() >= maxConnections || unknownCount >= unknownRoom))
                room = dropOldestUnknown();
            std::size_t& fromThere = perAddress[c->peerIp];
            if (!room) {
                if (fromThere == 0) perAddress.erase(c->peerIp);
                const std::string r = refusal(503, "too many connections");
                [[maybe_unused]] auto n = ::send(fd, r.data(), r.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                ::close(fd);
                ++refusedConnections;
                continue;
            }
            ++fromThere;
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
            c->deadline = now + idleTimeout(*c);
            epoll_event ev{};
            ev.events = EPOLLIN | EPOLLRDHUP;
            ev.data.fd = fd;
            epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &ev);
            ++unknownCount;
            setDroppable(*c, true);
            conns[fd] = std::move(c);
        }
        open = conns.size();
        if ((refusedConnections || droppedConnections) && now - lastRefusalLog > std::chrono::seconds(5)) {
            log("connections refused over the limits: " + std::to_string(refusedConnections) +
                ", unknown ones dropped for newcomers: " + std::to_string(droppedConnections));
            refusedConnections = droppedConnections = 0;
            lastRefusalLog = now;
        }
    }

    // Answers with a refusal and closes after it. False when the connection is gone.
    bool refuse(Conn& c, int status, std::string message) {
        if (log) log("refused " + std::to_string(status) + " from " + c.peerIp + ": " + message);
        c.in.clear();
        c.in.shrink_to_fit();
        c.reader = RequestReader();
        c.out = refusal(status, message);
        c.outPos = 0;
        c.closeAfterWrite = true;
        c.drainAfterWrite = true;
        return startWriting(c);
    }

    // False when the connection is gone.
    bool startWriting(Conn& c) {
        c.state = State::writing;
        // Set once for the whole answer; partial progress does not extend it.
        c.deadline = Clock::now() + L::kWriteTimeout;
        account(c);
        if (!writeSome(c)) return false;
        // The state is still writing only if the socket filled up. Otherwise the answer is out and
        // finishedWriting has already chosen what to watch, perhaps even queued the next request,
        // so it must not be overwritten.
        if (c.state == State::writing) watch(c, EPOLLOUT);
        return true;
    }

    // Sends what the socket takes; returns false when the connection is gone.
    bool writeSome(Conn& c) {
        while (c.outPos < c.out.size()) {
            const ssize_t n = ::send(c.fd, c.out.data() + c.outPos, c.out.size() - c.outPos, MSG_NOSIGNAL);
            if (n > 0) {
                c.outPos += size_t(n);
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
            if (n < 0 && errno == EINTR) continue;
            closeConn(c);
            return false;
        }
        return finishedWriting(c);
    }

    bool finishedWriting(Conn& c) {
        c.out.clear();
        c.out.shrink_to_fit();
        c.outPos = 0;
        if (c.drainAfterWrite) {
            ::shutdown(c.fd, SHUT_WR);
            c.state = State::draining;
            c.deadline = Clock::now() + L::kDrainTime;
            account(c);
            watch(c, EPOLLIN);
            return true;
        }
        if (c.closeAfterWrite || stopping) {
            closeConn(c);
            return false;
        }
        c.state = State::reading;
        c.resetRequest();
        c.deadline = Clock::now() + (c.started ? headTimeout(c) : idleTimeout(c));
        account(c);
        setDroppable(c, !c.signedIn);
        watch(c, EPOLLIN | EPOLLRDHUP);
        // A request sent right behind the last one may be complete already.
        return advance(c);
    }

    void onReadable(Conn& c) {
        if (c.state == State::draining) {
            char buf[16 * 1024];
            for (;;) {
                const ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
                if (n > 0) {
                    c.drained += size_t(n);
                    if (c.drained > L::kMaxDrainBytes) return closeConn(c);
                    continue;
                }
                if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
                if (n < 0 && errno == EINTR) continue;
                return closeConn(c);
            }
        }
        if (c.state != State::reading) return;
        ssize_t n;
        do {
            n = ::recv(c.fd, readBuffer.data(), readBuffer.size(), 0);
        } while (n < 0 && errno == EINTR);
        if (n <= 0) {
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            return closeConn(c);  // closed by the client, or broken
        }
        c.in.append(readBuffer.data(), size_t(n));
        account(c);
        if (!c.started) {
            c.started = true;
            c.deadline = Clock::now() + headTimeout(c);
        }
        if (!mayBuffer(c)) {
            refuse(c, 503, "the server is busy; try again");
            return;
        }
        advance(c);
    }

    // Reads as far as the bytes go; dispatches a complete request. False when the connection
    // has been closed.
    bool advance(Conn& c) {
        if (c.in.empty() && !c.reader.headDone()) return true;
        if (!c.started) {
            c.started = true;
            c.deadline = Clock::now() + headTimeout(c);
        }
        const bool hadHead = c.reader.headDone();
        const auto state = c.reader.read(c.in);
        if (state == RequestReader::State::refused) return refuse(c, c.reader.status(), c.reader.message());
        if (c.reader.takeContinue()) {
            static const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
            [[maybe_unused]] auto n = ::send(c.fd, kContinue, sizeof kContinue - 1, MSG_NOSIGNAL);
        }
        if (state == RequestReader::State::needMore) {
            if (!hadHead && c.reader.headDone()) c.deadline = Clock::now() + bodyTimeout(c);
            account(c);
            return true;
        }
        if (c.in.size() < 4096) c.in.shrink_to_fit();
        auto job = std::make_unique<Job>();
        job->conn = &c;
        job->request = c.reader.takeRequest();
        c.state = State::working;
        account(c);
        unwatch(c);
        setDroppable(c, false);
        {
            std::lock_guard<std::mutex> g(jobMutex);
            jobs.push_back(std::move(job));
        }
        jobReady.notify_one();
        return true;
    }

    void takeDone() {
        std::vector<std::unique_ptr<Job>> finished;
        {
            std::lock_guard<std::mutex> g(doneMutex);
            finished.swap(done);
        }
        for (auto& job : finished) {
            Conn& c = *job->conn;
            if (job->signedIn && !c.signedIn) {
                c.signedIn = true;
                --unknownCount;
            }
            if (job->stream && hub && c.signedIn) {
                openStream(c, *job->stream);
                continue;
            }
            c.out = std::move(job->answer);
            c.outPos = 0;
            c.closeAfterWrite = job->close;
            startWriting(c);
        }
    }

    // --- event streams ---------------------------------------------------------------------

    void openStream(Conn& c, const StreamStart& start) {
        std::size_t& fromThere = streamsFrom[c.peerIp];
        if (streams >= L::kMaxStreams || fromThere >= L::kMaxStreamsPerAddress) {
            if (fromThere == 0) streamsFrom.erase(c.peerIp);
            c.out = refusal(503, "too many event streams; poll instead");
            c.outPos = 0;
            c.closeAfterWrite = true;
            startWriting(c);
            return;
        }
        ++fromThere;
        ++streams;
        auto st = std::make_unique<StreamState>();
        st->shopId = start.shopId;
        st->topics = start.topics;
        st->ends = Clock::now() + L::kStreamLifetime;
        c.out =
            "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream; charset=utf-8\r\nCache-Control: no-store\r\n"
            "Connection: close\r\n\r\nretry: 2000\n\n";
        c.outPos = 0;
        std::uint64_t after = 0;
        std::vector<PushHub::Event> missed;
        std::uint64_t upTo = 0;
        const bool resumed = !start.lastId.empty() && hub->parseId(start.lastId, after) &&
                             hub->since(after, st->shopId, missed, upTo);
        if (resumed) {
            st->seq = upTo;
            for (const auto& e : missed) appendEvent(c, *st, e);
        } else {
            st->seq = hub->lastSeq();
            // A device that comes back with a number this process cannot continue has missed
            // something: it fetches everything. A new one is told where it starts.
            c.out += eventText(hub->idOf(st->seq), start.lastId.empty() ? "hello" : "reset", "*");
        }
        c.stream = std::move(st);
        c.state = State::streaming;
        c.deadline = Clock::now() + L::kStreamKeepAlive;
        setDroppable(c, false);
        account(c);
        flushStream(c);
    }

    void appendEvent(Conn& c, const StreamState& st, const PushHub::Event& e) {
        if (e.what.topic == "*")
            c.out += eventText(hub->idOf(e.seq), "reset", "*");
        else if (st.follows(e.what.topic))
            c.out += eventText(hub->idOf(e.seq), "change", e.what.topic);
    }

    // Sends what the socket takes of a stream's notices; false when the stream is gone.
    bool flushStream(Conn& c) {
        while (c.outPos < c.out.size()) {
            const ssize_t n = ::send(c.fd, c.out.data() + c.outPos, c.out.size() - c.outPos, MSG_NOSIGNAL);
            if (n > 0) {
                c.outPos += size_t(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
            closeConn(c);
            return false;
        }
        if (c.outPos == c.out.size()) {
            c.out.clear();
            c.outPos = 0;
        } else if (c.out.size() - c.outPos > L::kMaxStreamBacklog) {
            closeConn(c);  // a device that does not read gets no more
            return false;
        }
        if (c.out.capacity() > 4096 && c.out.empty()) c.out.shrink_to_fit();
        account(c);
        watch(c, EPOLLIN | EPOLLRDHUP | (c.out.empty() ? 0u : std::uint32_t(EPOLLOUT)));
        return true;
    }

    // A device sends nothing on its stream: bytes are read and dropped, the end closes it.
    void onStreamReadable(Conn& c) {
        char buf[4096];
        for (;;) {
            const ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
            if (n > 0) {
                c.stream->received += size_t(n);
                if (c.stream->received > 4096) return closeConn(c);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            return closeConn(c);
        }
    }

    // The hub heard something: every stream is sent what it follows.
    void deliverNews() {
        if (!hub || !news.exchange(false)) return;
        std::vector<Conn*> streaming;
        for (auto& [fd, c] : conns)
            if (c->state == State::streaming) streaming.push_back(c.get());
        std::vector<PushHub::Event> events;
        for (Conn* c : streaming) {
            StreamState& st = *c->stream;
            events.clear();
            std::uint64_t upTo = 0;
            const std::size_t before = c->out.size();
            if (hub->since(st.seq, st.shopId, events, upTo)) {
                for (const auto& e : events) appendEvent(*c, st, e);
            } else {
                c->out += eventText(hub->idOf(upTo), "reset", "*");
            }
            st.seq = upTo;
            if (c->out.size() != before) {
                c->deadline = Clock::now() + L::kStreamKeepAlive;
                flushStream(*c);
            }
        }
    }

    void sweepStream(Conn& c, Clock::time_point now) {
        if (now >= c.stream->ends || stopping) return closeConn(c);
        if (!c.out.empty()) return closeConn(c);  // nothing sent for a whole keep-alive period
        c.out = ": keep-alive\n\n";
        c.outPos = 0;
        c.deadline = now + L::kStreamKeepAlive;
        flushStream(c);
    }

    void sweep() {
        const auto now = Clock::now();
        std::vector<Conn*> late;
        for (auto& [fd, c] : conns)
            if (c->state != State::working && now >= c->deadline) late.push_back(c.get());
        for (Conn* c : late) {
            if (c->state == State::streaming)
                sweepStream(*c, now);
            else if (c->state == State::reading && c->started)
                refuse(*c, 408, "the request took too long to arrive");
            else
                closeConn(*c);
        }
    }

    void reactorLoop() {
        std::vector<epoll_event> events(256);
        auto lastSweep = Clock::now();
        while (!stopping) {
            const int n = epoll_wait(epollFd, events.data(), int(events.size()), 100);
            for (int i = 0; i < n; ++i) {
                const int fd = events[size_t(i)].data.fd;
                if (fd == wakeFd) {
                    std::uint64_t v;
                    while (::read(wakeFd, &v, sizeof v) > 0) {
                    }
                    continue;
                }
                auto it = conns.find(fd);
                if (it == conns.end()) continue;
                Conn& c = *it->second;
                const std::uint32_t e = events[size_t(i)].events;
                if (c.state == State::streaming) {
                    if (e & EPOLLERR) {
                        closeConn(c);
                        continue;
                    }
                    if ((e & EPOLLOUT) && !flushStream(c)) continue;
                    if (e & (EPOLLIN | EPOLLRDHUP | EPOLLHUP)) onStreamReadable(c);
                    continue;
                }
                if (c.state == State::writing) {
                    if (e & (EPOLLERR | EPOLLHUP)) {
                        closeConn(c);
                        continue;
                    }
                    if (e & EPOLLOUT) writeSome(c);
                    continue;
                }
                if (e & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) onReadable(c);
            }
            takePending();
            takeDone();
            deliverNews();
            const auto now = Clock::now();
            if (now - lastSweep >= std::chrono::milliseconds(100)) {
                sweep();
                lastSweep = now;
            }
        }
    }
};

FrontServer::FrontServer(int workers, std::function<void(const std::string&)> log) {
    new_task_queue = [] { return new InlineQueue; };
    // The library's default also sets SO_REUSEPORT, with which a second server started on the
    // same port shares it and the kernel splits the shop's connections between the two.
    set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    impl_ = std::make_unique<Impl>(*this, workers, std::move(log));
}

FrontServer::~FrontServer() {
    // Workers call into the base server, so they have to end before it is destroyed.
    shutdownFront();
}

void FrontServer::deepenBacklog() {
    const socket_t s = svr_sock_;
    // Calling listen again on a listening socket only changes its queue length. Before binding
    // there is no socket and nothing happens.
    if (s != INVALID_SOCKET) ::listen(s, L::kListenBacklog);
}

void FrontServer::shutdownFront() {
    if (impl_) impl_->shutdown();
}

std::size_t FrontServer::openConnections() const {
    return impl_ ? impl_->open.load() : 0;
}

std::string FrontServer::serve(const std::string& request, const std::string& peerIp) {
    std::string answer;
    // Runs on the caller's thread with no descriptor and fixed ports, so none of the reactor's
    // limits or timeouts apply.
    MemoryStream s(request, answer, -1, peerIp, 40000, "127.0.0.1", 8080);
    bool closed = false;
    process_request(s, false, closed, nullptr);
    return answer;
}

void FrontServer::noteSignedIn() {
    tSignedIn = true;
}

void FrontServer::setPushHub(PushHub* hub) {
    impl_->hub = hub;
    if (!hub) return;
    Impl* impl = impl_.get();
    hub->setOnNews([impl] {
        impl->news = true;
        impl->wake();
    });
}

void FrontServer::startStream(std::int64_t shopId, std::vector<std::string> topics, std::string lastId) {
    tStream = std::make_unique<StreamStart>(StreamStart{shopId, std::move(topics), std::move(lastId)});
}

std::size_t FrontServer::openStreams() const {
    return impl_ ? impl_->streams.load() : 0;
}

bool FrontServer::process_and_close_socket(socket_t sock) {
    impl_->adopt(sock);
    return true;
}

}  // namespace pos::server
