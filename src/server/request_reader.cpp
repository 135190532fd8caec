/*
 * Parses one HTTP request in resumable steps: scanFrom, headEnd and chunkPos are offsets into the
 * caller's buffer, so between calls the caller may append to it but not remove from its front.
 * step() waits for the end of the head, has readHead() check and copy it, then takes a body of
 * known length or hands over to readChunks(). A failed check stores its status and message through
 * refuse() and ends the reader. Apart from leading blank lines, input stays in the buffer until
 * the request is complete, and read() then assembles the result.
 */
#include "server/request_reader.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>

#include "server/limits.h"

namespace pos::server {

namespace {

namespace L = limits;

std::string lower(std::string_view s) {
    std::string out(s);
    for (auto& ch : out) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return out;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool isTokenChar(char ch) {
    if (std::isalnum(static_cast<unsigned char>(ch))) return true;
    // strchr also matches the terminating zero of its list, so a NUL byte has to be ruled out
    // first or it would count as a token character.
    return ch != '\0' && std::strchr("!#$%&'*+-.^_`|~", ch) != nullptr;
}

}  // namespace

RequestReader::State RequestReader::read(std::string& in) {
    if (state_ != State::needMore) return state_;
    state_ = step(in);
    if (state_ == State::complete) {
        request_ = std::move(head);
        // The length is written from the decoded body, so a request without a body gets
        // "Content-Length: 0".
        request_ += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
        request_ += body;
        // Clearing alone would keep the capacity, which held() counts.
        body.clear();
        body.shrink_to_fit();
    }
    return state_;
}

RequestReader::State RequestReader::step(std::string& in) {
    // Blank lines between requests are allowed.
    while (!headDone_ && in.size() >= 2 && in[0] == '\r' && in[1] == '\n') in.erase(0, 2);
    if (!headDone_) {
        // The four-byte terminator may be split between two arrivals, so the search backs up three
        // bytes: after 100 bytes without a match it resumes at 97.
        const size_t from = scanFrom >= 3 ? scanFrom - 3 : 0;
        const size_t end = in.find("\r\n\r\n", from);
        if (end == std::string::npos) {
            scanFrom = in.size();
            if (in.size() > L::kMaxHeadBytes) {
                refuse(431, "the request headers are larger than 16 KiB");
                return State::refused;
            }
            return State::needMore;
        }
        // A large head can arrive whole, terminator included, and so never meet the check above.
        if (end + 4 > L::kMaxHeadBytes) {
            refuse(431, "the request headers are larger than 16 KiB");
            return State::refused;
        }
        // The view keeps the last header's CRLF but not the blank line, so each line search in
        // readHead() finds an end.
        if (!readHead(std::string_view(in).substr(0, end + 2))) return State::refused;
        headDone_ = true;
        headEnd = end + 4;
        chunkPos = headEnd;
    }
    if (!chunked) {
        // readHead() has capped contentLength, so the sum stays small. Without a length it is 0
        // and the request completes at once.
        if (in.size() < headEnd + contentLength) return State::needMore;
        body.assign(in, headEnd, contentLength);
        in.erase(0, headEnd + contentLength);
        return State::complete;
    }
    return readChunks(in);
}

// Checks the request line and headers (`text` ends with the last header's CRLF) and keeps
// their normalised form.
bool RequestReader::readHead(std::string_view text) {
    size_t eol = text.find("\r\n");
    const std::string_view line = text.substr(0, eol);
    // First and last space delimit the target. A further space between them, as in "GET /a b
    // HTTP/1.1", is refused below.
    const size_t sp1 = line.find(' '), sp2 = line.rfind(' ');
    if (sp1 == line.npos || sp2 == sp1 || sp1 == 0) {
        refuse(400, "bad request line");
        return false;
    }
    const std::string_view method = line.substr(0, sp1), version = line.substr(sp2 + 1);
    const std::string_view target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    if (method.size() > 16 || !std::all_of(method.begin(), method.end(), isTokenChar) || target.empty() ||
        target.find(' ') != target.npos || (version != "HTTP/1.1" && version != "HTTP/1.0")) {
        refuse(400, "bad request line");
        return false;
    }
    if (target.size() > 8192) {
        refuse(414, "the request target is too long");
        return false;
    }
    head.assign(line);
    head += "\r\n";
    bool haveLength = false, expectContinue = false;
    size_t count = 0;
    size_t pos = eol + 2;
    while (pos < text.size()) {
        eol = text.find("\r\n", pos);
        const std::string_view h = text.substr(pos, eol - pos);
        pos = eol + 2;
        if (++count > L::kMaxHeaderCount) {
            refuse(431, "more than 64 header lines");
            return false;
        }
        const size_t colon = h.find(':');
        // A space is no token character, so "Host : x" and folded lines that start with a blank
        // are refused here too.
        if (colon == 0 || colon == h.npos || !std::all_of(h.begin(), h.begin() + long(colon), isTokenChar)) {
            refuse(400, "bad header line");
            return false;
        }
        const std::string name = lower(h.substr(0, colon));
        const std::string_view value = trim(h.substr(colon + 1));
        if (name == "content-length") {
            std::uint64_t v = 0;
            // Fifteen digits stay below 10^15, so the sum below cannot overflow 64 bits.
            if (value.empty() || value.size() > 15 ||
                !std::all_of(value.begin(), value.end(), [](char ch) { return ch >= '0' && ch <= '9'; })) {
                refuse(400, "bad Content-Length");
                return false;
            }
            for (char ch : value) v = v * 10 + std::uint64_t(ch - '0');
            // Repeated lengths are compared as numbers: "5" and "05" agree, "5" and "6" are
            // refused.
            if (haveLength && v != contentLength) {
                refuse(400, "conflicting Content-Length");
                return false;
            }
            haveLength = true;
            contentLength = size_t(v);
            // Not copied into head, because read() appends the one length the parser will see.
            continue;
        }
        if (name == "transfer-encoding") {
            // Lists such as "gzip, chunked" fail the comparison, and a second Transfer-Encoding
            // line fails because chunked is already set.
            if (lower(value) != "chunked" || chunked) {
                refuse(501, "only the chunked transfer encoding is supported");
                return false;
            }
            chunked = true;
            continue;
        }
        if (name == "expect") {
            if (lower(value) != "100-continue") {
                refuse(417, "unsupported expectation");
                return false;
            }
            expectContinue = true;
            continue;
        }
        if (name == "content-encoding" && !value.empty() && lower(value) != "identity") {
            refuse(415, "compressed request bodies are not accepted");
            return false;
        }
        head.append(h);
        head += "\r\n";
    }
    if (haveLength && chunked) {
        refuse(400, "both Content-Length and chunked");
        return false;
    }
    if (contentLength > L::kMaxBodyBytes) {
        refuse(413, "the body is larger than 1 MiB");
        return false;
    }
    // Without a body to wait for, the client needs no interim answer, so the expectation is just
    // dropped.
    if (expectContinue && (chunked || contentLength > 0)) {
        continueDue_ = true;
    }
    return true;
}

RequestReader::State RequestReader::readChunks(std::string& in) {
    // Bounds the encoded form as well, since tiny chunks or long extensions can take far more
    // bytes than the body they carry.
    if (in.size() - headEnd > L::kMaxChunkedWireBytes) {
        refuse(413, "the body is larger than 1 MiB");
        return State::refused;
    }
    for (;;) {
        const size_t eol = in.find("\r\n", chunkPos);
        if (eol == std::string::npos) {
            if (in.size() - chunkPos > 1024) {
                refuse(400, "bad chunk");
                return State::refused;
            }
            return State::needMore;
        }
        std::string_view sizeText = std::string_view(in).substr(chunkPos, eol - chunkPos);
        // Cuts off a chunk extension: "1A;x=y" leaves "1A", a chunk of 26 bytes.
        sizeText = trim(sizeText.substr(0, sizeText.find(';')));
        // Eight hex digits reach at most 0xFFFFFFFF, so std::stoul cannot throw on what passes.
        if (sizeText.empty() || sizeText.size() > 8 ||
            !std::all_of(sizeText.begin(), sizeText.end(),
                         [](char ch) { return std::isxdigit(static_cast<unsigned char>(ch)); })) {
            refuse(400, "bad chunk size");
            return State::refused;
        }
        const size_t size = std::stoul(std::string(sizeText), nullptr, 16);
        if (size == 0) {
            // Trailers are read and dropped.
            size_t end;
            // Without trailers a single CRLF follows the zero chunk. The search below needs two in
            // a row and would keep waiting.
            if (in.compare(eol + 2, 2, "\r\n") == 0) {
                end = eol + 4;
            } else {
                end = in.find("\r\n\r\n", eol + 2);
                if (end == std::string::npos) {
                    if (in.size() - eol > L::kMaxHeadBytes) {
                        refuse(431, "the trailers are larger than 16 KiB");
                        return State::refused;
                    }
                    return State::needMore;
                }
                end += 4;
            }
            in.erase(0, end);
            return State::complete;
        }
        // Judged on the announced size, before the chunk's data has arrived.
        if (body.size() + size > L::kMaxBodyBytes) {
            refuse(413, "the body is larger than 1 MiB");
            return State::refused;
        }
        if (in.size() < eol + 2 + size + 2) return State::needMore;
        if (in.compare(eol + 2 + size, 2, "\r\n") != 0) {
            refuse(400, "bad chunk");
            return State::refused;
        }
        body.append(in, eol + 2, size);
        // Moves on only past a whole chunk, so after needMore the next call reads the same size
        // line again and appends nothing twice.
        chunkPos = eol + 2 + size + 2;
    }
}

}  // namespace pos::server
