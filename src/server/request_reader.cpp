/*
 * Cuts one HTTP/1.x request out of a growing byte buffer, checks it and rebuilds it in a
 * normalised form with a single Content-Length. read() drives step(), which waits for the whole
 * head, has readHead() check it and choose the framing, then takes the body by length or through
 * readChunks(). Progress is kept between calls as offsets into the buffer, so the caller may only
 * append to it while the state is needMore. On completion the request's bytes are erased and
 * whatever follows them stays in the buffer.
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
    // The cast matters: tolower() is undefined for a negative char, which bytes above 0x7f can be.
    for (auto& ch : out) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return out;
}

// The result is a view into the caller's text and must not outlive it.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool isTokenChar(char ch) {
    if (std::isalnum(static_cast<unsigned char>(ch))) return true;
    // strchr() also matches the terminating NUL of its list, so without the first test a NUL byte
    // would pass as a token character.
    return ch != '\0' && std::strchr("!#$%&'*+-.^_`|~", ch) != nullptr;
}

// A control byte other than a tab. In a head, a CR or LF that is not part of a CRLF is how a
// second header hides inside a first one's line (the library splits at a bare LF, we do not);
// a NUL or an ESC reaches stored texts and the log.
bool isControl(unsigned char ch) {
    return (ch < 0x20 && ch != '\t') || ch == 0x7f;
}

// Well-formed UTF-8 (no overlong forms, no surrogates): PostgreSQL refuses anything else in a
// text, so a header or path that is not would reach it only to fail there.
bool isUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t n;
        unsigned cp;
        // 0xc0 and 0xc1 could only start overlong forms, and bytes above 0xf4 only code points
        // past 0x10ffff, so neither is accepted as a lead byte.
        if (c >= 0xc2 && c <= 0xdf) {
            n = 1;
            cp = c & 0x1f;
        } else if (c >= 0xe0 && c <= 0xef) {
            n = 2;
            cp = c & 0x0f;
        } else if (c >= 0xf0 && c <= 0xf4) {
            n = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The last continuation byte sits at i + n, so a sequence cut off by the end of the text
        // is refused before it is read.
        if (i + n >= s.size()) return false;
        for (size_t k = 1; k <= n; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xc0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3f);
        }
        // Catches what the lead byte alone does not show: E0 80 AF decodes to 0x2f, below the
        // 0x800 a three-byte form needs, and ED A0 80 gives the surrogate 0xd800.
        if ((n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10ffff)) ||
            (cp >= 0xd800 && cp <= 0xdfff))
            return false;
        i += n + 1;
    }
    return true;
}

int hexValue(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

// The target as the library decodes it (%XX, and '+' in the query) has no control byte and
// is UTF-8: the path and its parameters reach the log, the database and stored texts.
bool isCleanTarget(std::string_view target) {
    std::string decoded;
    decoded.reserve(target.size());
    for (size_t i = 0; i < target.size(); ++i) {
        const auto ch = static_cast<unsigned char>(target[i]);
        if (ch <= 0x20 || ch >= 0x7f) return false;  // raw bytes outside printable ASCII
        if (ch == '%') {
            // Both hex digits must be present: "%4" at the very end is refused.
            if (i + 2 >= target.size()) return false;
            const int hi = hexValue(target[i + 1]), lo = hexValue(target[i + 2]);
            if (hi < 0 || lo < 0) return false;
            const auto byte = static_cast<unsigned char>(hi * 16 + lo);
            // "%0A" is refused here, while "%09" passes because isControl() lets a tab through; a
            // raw tab was already refused above.
            if (isControl(byte)) return false;
            decoded += char(byte);
            i += 2;
            continue;
        }
        decoded += char(ch);
    }
    // UTF-8 can be judged only on the whole decoded text, since one character may span several
    // escapes, as in "%C3%A9". A '+' is left as it is, which changes nothing for this test.
    return isUtf8(decoded);
}

// Headers the library would act on past the framing done here: a Range makes it answer
// parts of a body, as many as asked and overlapping, so one small request could make a
// large answer. Every answer here is whole, which is a valid answer to a range request.
bool isDropped(const std::string& name) {
    return name == "range" || name == "if-range";
}

}  // namespace

RequestReader::State RequestReader::read(std::string& in) {
    // A finished or refused reader keeps its answer and does not touch the buffer again.
    if (state_ != State::needMore) return state_;
    state_ = step(in);
    if (state_ == State::complete) {
        request_ = std::move(head);
        // head ends with a header's CRLF and has no length of its own, because readHead() leaves
        // the framing headers out. The decoded size is written for chunked and empty bodies as
        // well, and the blank line closes the head.
        request_ += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
        request_ += body;
        body.clear();
        body.shrink_to_fit();
    }
    return state_;
}

RequestReader::State RequestReader::step(std::string& in) {
    // Blank lines between requests are allowed.
    while (!headDone_ && in.size() >= 2 && in[0] == '\r' && in[1] == '\n') in.erase(0, 2);
    if (!headDone_) {
        // The terminator may be split between two reads, so the search steps back three bytes:
        // after 100 bytes ending in CR LF CR, it resumes at 97 and finds the match when the last
        // LF arrives.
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
        // The limit is tested again because a head that arrives complete in one read never goes
        // through the branch above.
        if (end + 4 > L::kMaxHeadBytes) {
            refuse(431, "the request headers are larger than 16 KiB");
            return State::refused;
        }
        const std::string_view text = std::string_view(in).substr(0, end + 2);
        for (size_t i = 0; i < text.size(); ++i) {
            const auto ch = static_cast<unsigned char>(text[i]);
            const bool crlf = (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ||
                              (ch == '\n' && i > 0 && text[i - 1] == '\r');
            if (isControl(ch) && !crlf) {
                refuse(400, "a control byte in the request head");
                return State::refused;
            }
        }
        if (!readHead(text)) return State::refused;
        headDone_ = true;
        headEnd = end + 4;
        chunkPos = headEnd;
    }
    if (!chunked) {
        // contentLength was capped in readHead(), so this sum cannot wrap.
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
    // With a single space both searches give the same position, which means the version is
    // missing. Spaces inside the target end up in target and are refused below.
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
    if (!isCleanTarget(target)) {
        refuse(400, "the request target has a control byte or is not UTF-8");
        return false;
    }
    // Headers are copied into head below as they were sent, except those that are consumed or
    // dropped by a continue.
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
        // The npos test must come before all_of(), which uses colon as an offset. A space is not a
        // token character, so "Host : x" and folded continuation lines that start with a blank are
        // refused too.
        if (colon == 0 || colon == h.npos || !std::all_of(h.begin(), h.begin() + long(colon), isTokenChar)) {
            refuse(400, "bad header line");
            return false;
        }
        const std::string name = lower(h.substr(0, colon));
        const std::string_view value = trim(h.substr(colon + 1));
        if (name == "content-length") {
            std::uint64_t v = 0;
            // Fifteen digits fit easily in 64 bits, so the sum below cannot overflow; signs and
            // inner spaces are refused.
            if (value.empty() || value.size() > 15 ||
                !std::all_of(value.begin(), value.end(), [](char ch) { return ch >= '0' && ch <= '9'; })) {
                refuse(400, "bad Content-Length");
                return false;
            }
            for (char ch : value) v = v * 10 + std::uint64_t(ch - '0');
            // A repeated length is accepted only when it says the same number.
            if (haveLength && v != contentLength) {
                refuse(400, "conflicting Content-Length");
                return false;
            }
            haveLength = true;
            contentLength = size_t(v);
            continue;
        }
        if (name == "transfer-encoding") {
            // A second Transfer-Encoding line is refused as well, and so is a list such as "gzip,
            // chunked".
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
        if (name == "content-encoding") {
            // Never handed on: the library inflates a body without a bound.
            if (!value.empty() && lower(value) != "identity") {
                refuse(415, "compressed request bodies are not accepted");
                return false;
            }
            continue;
        }
        if (!isUtf8(value)) {
            refuse(400, "a header value is not UTF-8");
            return false;
        }
        if (isDropped(name)) continue;
        head.append(h);
        head += "\r\n";
    }
    // The two headers could disagree about where the body ends, and with it where the next request
    // starts.
    if (haveLength && chunked) {
        refuse(400, "both Content-Length and chunked");
        return false;
    }
    if (contentLength > L::kMaxBodyBytes) {
        refuse(413, "the body is larger than 1 MiB");
        return false;
    }
    // A client that sent Expect holds its body back until it is told to go on; with no body to
    // come there is nothing to announce.
    if (expectContinue && (chunked || contentLength > 0)) {
        continueDue_ = true;
    }
    return true;
}

// Decodes the complete chunks at chunkPos into body. The raw bytes stay in the buffer until the
// last chunk, so a later call resumes at the first undecoded size line rather than at the start.
RequestReader::State RequestReader::readChunks(std::string& in) {
    if (in.size() - headEnd > L::kMaxChunkedWireBytes) {
        refuse(413, "the body is larger than 1 MiB");
        return State::refused;
    }
    for (;;) {
        const size_t eol = in.find("\r\n", chunkPos);
        if (eol == std::string::npos) {
            // Bounds a size line, with its extension, that never ends.
            if (in.size() - chunkPos > 1024) {
                refuse(400, "bad chunk");
                return State::refused;
            }
            return State::needMore;
        }
        std::string_view sizeText = std::string_view(in).substr(chunkPos, eol - chunkPos);
        // Anything after a ';' is a chunk extension and is ignored: "1a;x=1" reads as 0x1a, which
        // is 26 bytes.
        sizeText = trim(sizeText.substr(0, sizeText.find(';')));
        // At most eight hex digits, all checked, so stoul() below neither throws nor overflows.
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
            // Without trailers the blank line follows the zero size directly: for "0\r\n\r\n" at
            // offset 0, eol is 1 and end is 5.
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
        // Tested on the announced size, so an oversized chunk is refused before its data is waited
        // for.
        if (body.size() + size > L::kMaxBodyBytes) {
            refuse(413, "the body is larger than 1 MiB");
            return State::refused;
        }
        // A chunk is taken only whole, with its closing CRLF; until then chunkPos stays on its
        // size line, which is parsed again next time.
        if (in.size() < eol + 2 + size + 2) return State::needMore;
        if (in.compare(eol + 2 + size, 2, "\r\n") != 0) {
            refuse(400, "bad chunk");
            return State::refused;
        }
        body.append(in, eol + 2, size);
        // For "5\r\nhello\r\n" at offset 100, eol is 101, the data starts at 103 and the next size
        // line at 110.
        chunkPos = eol + 2 + size + 2;
    }
}

}  // namespace pos::server
