#pragma once

// Reads one HTTP/1.1 request from the bytes a connection received, as they arrive, within the
// limits of limits.h: head size and header lines, body size with a length or chunked. A
// complete request comes out normalised for cpp-httplib's parser: one Content-Length (a
// chunked body decoded), no Transfer-Encoding and no Expect header. Compressed bodies, other
// transfer encodings and framing that could be read two ways are refused. No I/O here.

#include <cstddef>
#include <string>
#include <string_view>

namespace pos::server {

class RequestReader {
public:
    enum class State { needMore, complete, refused };

    // Reads from the front of `in`. On complete, the request's bytes are removed from `in`
    // (what follows is the next request) and request() holds the normalised request; on
    // refused, status() and message() say why. Once complete or refused, the reader stays so.
    State read(std::string& in);

    // Whether the head has been read (the body may still be coming).
    bool headDone() const { return headDone_; }
    // True once, after a head that asked for "100-continue" before its body.
    bool takeContinue() {
        const bool due = continueDue_;
        continueDue_ = false;
        return due;
    }
    std::string takeRequest() { return std::move(request_); }
    int status() const { return status_; }
    const std::string& message() const { return message_; }
    // Bytes held besides the connection's input.
    std::size_t held() const { return head.capacity() + body.capacity() + request_.capacity(); }

private:
    State step(std::string& in);
    bool readHead(std::string_view head);
    State readChunks(std::string& in);
    void refuse(int status, std::string message) {
        status_ = status;
        message_ = std::move(message);
    }

    State state_ = State::needMore;
    bool headDone_ = false;
    bool continueDue_ = false;
    std::size_t headEnd = 0;
    std::size_t scanFrom = 0;
    std::string head;  // the normalised request line and headers, without Content-Length
    bool chunked = false;
    std::size_t contentLength = 0;
    std::size_t chunkPos = 0;
    std::string body;
    std::string request_;
    int status_ = 0;
    std::string message_;
};

}  // namespace pos::server
