// The front's request reading: what reaches cpp-httplib is one request with one length, and
// everything past the limits or readable two ways is refused with its status.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "server/limits.h"
#include "server/request_reader.h"
#include "support/server_fixture.h"

namespace pos::server::test {
namespace {

using State = RequestReader::State;

// Feeds `input` in pieces of `piece` bytes; returns the final state and what came out.
State feed(const std::string& input, size_t piece, RequestReader& r, std::string& in) {
    State s = State::needMore;
    for (size_t at = 0; at < input.size() && s == State::needMore; at += piece) {
        // append() cuts the count to what is left of `input`, so the last piece may be shorter
        // than `piece`.
        in.append(input, at, piece);
        s = r.read(in);
    }
    return s;
}

TEST(RequestReader, RefusesWhatIsPastTheLimitsOrAmbiguous) {
    std::string manyHeaders = "GET / HTTP/1.1\r\n";
    for (int i = 0; i < 65; ++i) manyHeaders += "X-" + std::to_string(i) + ": 1\r\n";
    const std::string bigChunked = "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n100000\r\n" +
                                   std::string(0x100000, 'a') + "\r\n1\r\nb\r\n0\r\n\r\n";
    const struct {
        const char* name;
        std::string input;
        int status;
    } cases[] = {
        {"65 header lines", manyHeaders + "\r\n", 431},
        {"head over 16 KiB", "GET / HTTP/1.1\r\nX: " + std::string(17000, 'a'), 431},
        {"length over 1 MiB", "POST / HTTP/1.1\r\nContent-Length: 1048577\r\n\r\n", 413},
        {"chunked over 1 MiB", bigChunked, 413},
        {"tiny chunks",
         "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n" +
             [] {
                 std::string s;
                 for (int i = 0; i < 400000; ++i) s += "1\r\na\r\n";
                 return s;
             }(),
         413},
        {"length and chunked", "POST / HTTP/1.1\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n",
         400},
        {"two lengths", "POST / HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\n", 400},
        {"gzip body", "POST / HTTP/1.1\r\nContent-Encoding: gzip\r\nContent-Length: 3\r\n\r\nabc", 415},
        {"other transfer encoding", "POST / HTTP/1.1\r\nTransfer-Encoding: gzip, chunked\r\n\r\n", 501},
        {"folded header", "GET / HTTP/1.1\r\nX: 1\r\n continued\r\n\r\n", 400},
        {"space before colon", "GET / HTTP/1.1\r\nContent-Length : 5\r\n\r\n", 400},
        {"bad chunk size", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", 400},
        {"no version", "GET /\r\n\r\n", 400},
        // A header hidden behind a bare LF or CR inside another header's line.
        {"bare LF in a header",
         "POST / HTTP/1.1\r\nX-A: b\nContent-Encoding: gzip\r\nContent-Length: 3\r\n\r\nabc", 400},
        {"bare CR in a header", "GET / HTTP/1.1\r\nX-A: b\rTransfer-Encoding: chunked\r\n\r\n", 400},
        {"bare LF ending the head", "GET / HTTP/1.1\nHost: x\r\n\r\n", 400},
        {"NUL in a header", std::string("GET / HTTP/1.1\r\nDevice-Serial: a\0b\r\n\r\n", 38), 400},
        {"ESC in a header", "GET / HTTP/1.1\r\nIdempotency-Key: a\x1b[2Jb\r\n\r\n", 400},
        {"header not UTF-8", "GET / HTTP/1.1\r\nDevice-Serial: \xff\xfe\r\n\r\n", 400},
        {"overlong UTF-8 in a header", "GET / HTTP/1.1\r\nDevice-Serial: \xc0\xaf\r\n\r\n", 400},
        {"encoded LF in the path", "GET /api/v3/1/posId/a%0AGET%20/forged HTTP/1.1\r\n\r\n", 400},
        {"encoded ESC in the path", "GET /api/v3/1/posId/%1B%5B2J HTTP/1.1\r\n\r\n", 400},
        {"encoded NUL in the query", "GET /a?x=%00 HTTP/1.1\r\n\r\n", 400},
        {"encoded bytes not UTF-8", "GET /api/v3/1/posId/%FF%FE HTTP/1.1\r\n\r\n", 400},
        {"raw byte over 0x7f in the path", "GET /\xe0\xb8\x81 HTTP/1.1\r\n\r\n", 400},
        {"cut escape in the path", "GET /a%4 HTTP/1.1\r\n\r\n", 400},
    };
    for (const auto& c : cases) {
        for (size_t piece : {size_t(1) << 20, size_t(7)}) {
            if (piece == 7 && c.input.size() > 100000) continue;
            SCOPED_TRACE(std::string(c.name) + " in pieces of " + std::to_string(piece));
            RequestReader r;
            std::string in;
            EXPECT_EQ(feed(c.input, piece, r, in), State::refused);
            EXPECT_EQ(r.status(), c.status) << r.message();
        }
    }
}

// Every request complete in `input`, fed in pieces of `piece` bytes.
std::vector<std::string> readAll(const std::string& input, size_t piece, bool& continued) {
    std::vector<std::string> out;
    RequestReader r;
    std::string in;
    for (size_t at = 0; at < input.size(); at += piece) {
        in.append(input, at, piece);
        // One piece can complete several requests, so reading goes on until the reader wants more.
        // Bytes of the next request stay in `in`.
        while (r.read(in) == State::complete) {
            // Asked before the reader is replaced below, since the new one knows nothing of this
            // request.
            continued = continued || r.takeContinue();
            out.push_back(r.takeRequest());
            r = RequestReader();
        }
    }
    return out;
}

TEST(RequestReader, GivesEachRequestWithOneLength) {
    const std::string input =
        "\r\nPOST /a HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\nExpect: 100-continue\r\n\r\n"
        "3;ext=1\r\nabc\r\n2\r\nde\r\n0\r\nTrailer: t\r\n\r\n"
        "GET /b HTTP/1.1\r\ncontent-length: 0\r\n\r\n"
        "PATCH /c HTTP/1.1\r\nContent-Length: 2\r\n\r\n{}"
        "GET /%E0%B8%81?q=a+b HTTP/1.1\r\nContent-Encoding: identity\r\nRange: bytes=0-,0-\r\n"
        "X-Name: \xe0\xb8\x81\tb\r\n\r\n"
        "GET /d";
    for (size_t piece : {size_t(1), size_t(5), input.size()}) {
        SCOPED_TRACE(piece);
        bool continued = false;
        const auto got = readAll(input, piece, continued);
        ASSERT_EQ(got.size(), 4u);
        EXPECT_TRUE(continued);
        EXPECT_EQ(got[0], "POST /a HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nabcde");
        EXPECT_EQ(got[1], "GET /b HTTP/1.1\r\nContent-Length: 0\r\n\r\n");
        EXPECT_EQ(got[2], "PATCH /c HTTP/1.1\r\nContent-Length: 2\r\n\r\n{}");
        // Thai in the path and a header is fine; the encoding and the range are not handed on.
        EXPECT_EQ(got[3],
                  "GET /%E0%B8%81?q=a+b HTTP/1.1\r\nX-Name: \xe0\xb8\x81\tb\r\nContent-Length: 0\r\n\r\n");
    }
}

// Connects to the loopback address. The caller owns the descriptor and closes it; on failure it is
// closed here and -1 is returned.
int connectTo(int port) {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(s);
        return -1;
    }
    return s;
}

// Seconds until the server answers or closes `s`, and what it sent.
double untilClosed(int s, std::string& got, double limit) {
    const auto t0 = std::chrono::steady_clock::now();
    for (;;) {
        const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // Running out of time returns a value above `limit`, which then fails the caller's upper
        // bound.
        if (t > limit) return t;
        pollfd p{s, POLLIN, 0};
        // Waits at most 50 ms at a time so that the limit is looked at again even when nothing
        // arrives.
        if (poll(&p, 1, 50) <= 0) continue;
        char buf[1024];
        const ssize_t n = recv(s, buf, sizeof buf, 0);
        // Data alone does not end the loop: it is collected until the peer closes (0) or recv
        // fails (below 0).
        if (n <= 0) return t;
        got.append(buf, size_t(n));
    }
}

class FrontTimeoutTest : public ServerTest {};

// A refusal of the front says why, as JSON, and a request refused for its bytes reaches
// neither the handlers nor the log.
TEST_F(FrontTimeoutTest, RefusalsCarryTheirMessage) {
    const struct {
        std::string request;
        std::string answer;
    } cases[] = {
        {"GET /api/v3/appInfo HTTP/1.1\r\nX-A: b\nContent-Encoding: gzip\r\n\r\n",
         "HTTP/1.1 400 Bad Request"},
        {"POST /api/v3/user/login HTTP/1.1\r\nContent-Encoding: gzip\r\nContent-Length: 1\r\n\r\nx",
         "HTTP/1.1 415 Unsupported Media Type"},
        {"GET /api/v3/1/posId/x%0A2027-01-01T00:00:00Z%20GET%20/forged HTTP/1.1\r\n\r\n",
         "HTTP/1.1 400 Bad Request"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        int s = connectTo(port_);
        ASSERT_GE(s, 0);
        ASSERT_EQ(::send(s, c.request.data(), c.request.size(), 0), ssize_t(c.request.size()));
        std::string got;
        untilClosed(s, got, 10);
        close(s);
        EXPECT_EQ(got.substr(0, c.answer.size()), c.answer);
        const auto body = got.find("\r\n\r\n");
        ASSERT_NE(body, std::string::npos);
        const Json error = Json::parse(got.substr(body + 4), nullptr, false);
        ASSERT_TRUE(error.is_object()) << got;
        EXPECT_FALSE(error.value("error", "").empty()) << got;
    }
    for (const auto& line : logLines()) EXPECT_EQ(line.find("forged"), std::string::npos) << line;
}

// A request that stops halfway is answered 408 when its time is up; an idle connection is
// closed. Both hold no thread meanwhile (the other requests go on).
TEST_F(FrontTimeoutTest, HalfRequestsAndIdleConnectionsAreClosedInTime) {
    int half = connectTo(port_), idle = connectTo(port_);
    ASSERT_GE(half, 0);
    ASSERT_GE(idle, 0);
    const std::string start = "GET /api/v3/appInfo HTTP/1.1\r\nHost: x\r\n";
    ASSERT_EQ(::send(half, start.data(), start.size(), 0), ssize_t(start.size()));
    EXPECT_EQ(get("/api/v3/appInfo").status, 200);
    std::string fromHalf, fromIdle;
    const double halfTime = untilClosed(half, fromHalf, 15);
    const double idleTime = untilClosed(idle, fromIdle, 8);
    const double head = std::chrono::duration<double>(limits::kUnknownHeadTimeout).count();
    // The bounds say which time-out closed them, not how fast this machine is: well before the
    // library's own minutes, and never before the head time-out.
    EXPECT_GE(halfTime, head - 0.5);
    EXPECT_LE(halfTime, head + 8);
    EXPECT_EQ(fromHalf.substr(0, 12), "HTTP/1.1 408");
    EXPECT_TRUE(fromIdle.empty());
    EXPECT_LT(idleTime, 8) << "the idle one (5 s) was kept open";
    close(half);
    close(idle);
}

}  // namespace
}  // namespace pos::server::test
