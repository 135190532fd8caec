// The server's request reading on arbitrary bytes: the front's reader, fed in pieces of
// varying size, either waits, refuses with a 4xx/5xx status, or gives a request within the
// limits with exactly one Content-Length that matches its body; every request it gives is then
// answered by the whole server (cpp-httplib's parser, the router and the handlers over a
// demo database, signed in as a waiter) with a well-formed HTTP answer.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "server/demo/demo.h"
#include "server/limits.h"
#include "server/request_reader.h"
#include "server/server.h"

namespace {

// The abort is what makes the fuzzer count the input as a failure and keep it; the text on stderr
// tells which rule broke.
[[noreturn]] void violated(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "violated: %s\n%s\n", what, detail.c_str());
    std::abort();
}

struct World {
    std::filesystem::path dir;
    std::unique_ptr<pos::server::PosServer> server;
    std::string token;
};

// Built on the first input and shared by all later ones, so seeding and sign-in are paid once per
// process. Whatever a request changes in the server is still there for the inputs after it.
World& world() {
    static World w = [] {
        World x;
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/qpos-request-fuzz-XXXXXX";
        x.dir = mkdtemp(pattern);
        pos::server::ServerOptions o;
        o.dbPath = (x.dir / "pos.db").string();
        o.durable = false;
        o.sandbox = true;
        o.threads = 1;
        o.log = [](const std::string&) {};
        x.server = std::make_unique<pos::server::PosServer>(o);
        pos::server::seedDemo(*x.server, "fuzz-pass-54");
        const std::string body = R"({"email":"staff@demo.quorvel.example","password":"fuzz-pass-54"})";
        const std::string answer = x.server->answerFromMemory(
            "POST /api/v3/user/login HTTP/1.1\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
            body);
        const auto at = answer.find("\"apiToken\":\"");
        if (at == std::string::npos) violated("demo sign-in", answer);
        // The searched key with its quotes and colon is 12 characters long, so at + 12 is the
        // first character of the token.
        x.token = answer.substr(at + 12, 64);
        return x;
    }();
    return w;
}

void checkRequest(const std::string& r) {
    namespace L = pos::server::limits;
    const auto end = r.find("\r\n\r\n");
    if (end == std::string::npos) violated("request without the end of its head", r);
    if (end + 4 > L::kMaxHeadBytes + 64) violated("head beyond the limit", r.substr(0, 200));
    // Keeps the line end of the last header, so that a Content-Length in last place still matches
    // the pattern below, which ends in one.
    const std::string head = r.substr(0, end + 2);
    const std::string body = r.substr(end + 4);
    if (body.size() > L::kMaxBodyBytes) violated("body beyond the limit");
    // The line ends on both sides make the match exact: for a body of 5 bytes neither
    // "Content-Length: 50" nor a longer header name ending in Content-Length passes.
    const std::string length = "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
    const auto at = head.find(length);
    if (at == std::string::npos || head.find("\r\nContent-Length:", at + 1) != std::string::npos)
        violated("not exactly one matching Content-Length", head);
    // The search above starts at the matching header and minds the case. This pass also finds a
    // length in another spelling, or a differing one placed before the matching one.
    for (const char* h : {"\r\ntransfer-encoding:", "\r\nexpect:", "\r\ncontent-length:"}) {
        std::string lowerHead = head;
        for (auto& ch : lowerHead) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        const auto first = lowerHead.find(h);
        // One length has to be there, so only a second is a violation; the other two headers must
        // be absent altogether.
        if (std::string(h) == "\r\ncontent-length:") {
            if (lowerHead.find(h, first + 1) != std::string::npos) violated("two lengths", head);
        } else if (first != std::string::npos) {
            violated("a framing header reached the parser", head);
        }
    }
}

}  // namespace

// The piece size lies between 1 and 64 (a first byte of 65 gives 2), so each round feeds something
// until the input runs out. An empty input has no such byte and is skipped.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    World& w = world();
    // The first byte chooses the piece size; "$TOKEN" in the input becomes a valid session.
    const size_t piece = 1 + data[0] % 64;
    std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    for (size_t at; (at = input.find("$TOKEN")) != std::string::npos;) input.replace(at, 6, w.token);

    pos::server::RequestReader reader;
    std::string in;
    size_t fed = 0;
    int served = 0;
    // Bytes left in `in` after a request are the start of the next one, so several requests in a
    // row are read from one input.
    while (fed < input.size() || !in.empty()) {
        const size_t n = std::min(piece, input.size() - fed);
        in.append(input, fed, n);
        fed += n;
        const size_t before = in.size();
        const auto state = reader.read(in);
        if (in.size() > before) violated("the reader grew its input");
        if (state == pos::server::RequestReader::State::refused) {
            if (reader.status() < 400 || reader.status() > 599 || reader.message().empty())
                violated("refusal without a status");
            break;
        }
        if (state == pos::server::RequestReader::State::needMore) {
            // n is 0 only when everything has been fed; a reader that still waits then would wait
            // forever.
            if (n == 0) break;
            continue;
        }
        const std::string request = reader.takeRequest();
        checkRequest(request);
        // Only the first four requests of an input go through the server, which bounds the time
        // one input takes; the later ones are still checked.
        if (served++ < 4) {
            const std::string answer = w.server->answerFromMemory(request);
            if (answer.rfind("HTTP/1.1 ", 0) != 0 || answer.find("\r\n\r\n") == std::string::npos)
                violated("answer not HTTP", answer.substr(0, 200));
        }
        // Each request starts with a fresh reader, while `in` keeps the bytes not yet read.
        reader = pos::server::RequestReader();
    }
    return 0;
}
