/*
 * Reads an ESC/POS byte stream back into a list of blocks (text lines, pictures, QR codes, feeds,
 * cuts, pulses and notes) and renders that list as plain text. Decoder walks the bytes once: step
 * picks a handler by the lead byte, and the handler checks that its command is complete, updates
 * the running style, position, open line or pending column picture, and moves i_ past it. Blocks
 * are appended when a line or picture is finished, so a handler that emits one first closes what
 * is still open.
 */
#include "core/escpos_decoder.h"

#include <cmath>
#include <cstdio>
#include <optional>

#include "core/thai_encoder.h"

namespace pos {

std::string hexBytes(const std::uint8_t* data, std::size_t size) {
    std::string out;
    out.reserve(size * 3);
    char buf[4];
    for (std::size_t i = 0; i < size; ++i) {
        std::snprintf(buf, sizeof buf, "%02X", data[i]);
        if (i) out.push_back(' ');
        out += buf;
    }
    return out;
}

namespace {

// Control codes below 0x20, apart from these two, end a text run, which is how LF and the command
// lead bytes are found. Bytes from 0x80 up are text, as Thai letters lie there.
bool isTextByte(std::uint8_t b) {
    return b >= 0x20 || b == 0x09 || b == 0x0B;
}

// Cells a UTF-8 text takes: code points, Thai above/below marks sharing the cell before them.
int cells(const std::string& utf8) {
    const auto c = countWithoutThaiVowel(std::string_view(utf8));
    return c[0];
}

// Good for one run, since run moves the job out. The input is not copied and must outlive the
// decoder.
class Decoder {
public:
    Decoder(const std::uint8_t* d, std::size_t n, PaperSize paper)
        : d_(d), n_(n), cw_(double(paperWidthDots(paper)) / paperChars(paper)) {}

    DecodedJob run() {
        while (i_ < n_) step();
        // Input may stop without a final LF or closing command, so a picture or line still open is
        // delivered here.
        flushColumn();
        if (line_ && !line_->chunks.empty()) endLine();
        return std::move(job_);
    }

private:
    // Compares with what is left instead of adding to i_, so a large k cannot wrap the sum. i_
    // never exceeds n_, which keeps the subtraction from going below zero.
    bool has(std::size_t k) const { return n_ - i_ >= k; }

    // Consumes at least one byte, so run makes progress on input it cannot read. Within a line the
    // bytes appear in place as "<1D 99>"; elsewhere they become a note, "unknown 1D 99", with the
    // brackets cut off.
    void unknown(std::size_t len) {
        len = std::min(len, n_ - i_);
        const std::string hex = "<" + hexBytes(d_ + i_, len) + ">";
        i_ += len;
        if (line_ || columnActive_) {
            flushColumn();
            chunkForText().text += hex;
        } else {
            job_.blocks.emplace_back(DecodedNote{"unknown " + hex.substr(1, hex.size() - 2)});
        }
    }

    DecodedLine& line() {
        if (!line_) line_.emplace();
        return *line_;
    }

    // An LF with no text before it still yields a block, because line() creates an empty one;
    // blank lines thus survive. The style is kept, as on the printer, while the position returns
    // to 0.
    void endLine() {
        job_.blocks.emplace_back(std::move(line()));
        line_.reset();
        x_ = 0;
        open_ = false;
    }

    void flushLineIfText() {
        if (line_ && !line_->chunks.empty()) endLine();
    }

    // The chunk text goes to: the open one, or a new one where the print position is.
    DecodedChunk& chunkForText() {
        DecodedLine& l = line();
        if (!open_ || l.chunks.empty()) {
            l.chunks.push_back(DecodedChunk{int(std::lround(x_)), style_, {}});
            open_ = true;
        }
        return l.chunks.back();
    }

    // An open chunk without text just takes the new style, which fits streams that send the
    // position before the style. One with text is closed, and the next starts where it ended: 5
    // normal characters from dot 0 end at 58.125. The chunk's own width is used because style_
    // already holds the new one.
    void styleChanged() {
        if (open_ && line_ && !line_->chunks.empty()) {
            DecodedChunk& c = line_->chunks.back();
            if (c.text.empty()) {
                c.style = style_;
            } else {
                x_ = c.x + cells(c.text) * cw_ * c.style.width;
                open_ = false;
            }
        }
    }

    // column_ is given a fresh value because its content was moved out.
    void flushColumn() {
        if (!columnActive_) return;
        job_.blocks.emplace_back(std::move(column_));
        column_ = DecodedBitmap{};
        columnActive_ = false;
    }

    void text() {
        std::size_t j = i_;
        while (j < n_ && isTextByte(d_[j])) ++j;
        flushColumn();
        DecodedChunk& c = chunkForText();
        c.text += tis620ToUtf8(d_ + i_, j - i_);
        i_ = j;
    }

    void step() {
        const std::uint8_t b = d_[i_];
        if (isTextByte(b)) return text();
        if (b == 0x0A) {
            ++i_;
            // The LF after a band prints that band and is not a text line. Swallowing it without
            // closing the picture lets the next band join it.
            if (bandJustEnded_) {
                bandJustEnded_ = false;
                return;
            }
            flushColumn();
            return endLine();
        }
        bandJustEnded_ = false;
        switch (b) {
            case 0x1B:
                return esc();
            case 0x1D:
                return gs();
            case 0x1C:
                return fs();
            case 0x1F:
                return vendor();
            default:
                return unknown(1);
        }
    }

    void esc() {
        if (!has(2)) return unknown(1);
        const std::uint8_t c = d_[i_ + 1];
        // ESC * must leave the picture open, or each band would become a picture of its own.
        if (c != '*' && c != 'J') flushColumn();
        switch (c) {
            case '$':
                if (!has(4)) return unknown(n_ - i_);
                x_ = d_[i_ + 2] + 256 * d_[i_ + 3];
                open_ = false;
                // A chunk is opened even if no text follows, which fixes the column's position: EE
                // 01 gives 238 + 256 = 494 dots.
                line().chunks.push_back(DecodedChunk{int(x_), style_, {}});
                open_ = true;
                i_ += 4;
                return;
            case 'a': {
                if (!has(3)) return unknown(2);
                // Both the number and the ASCII digit are accepted: 1 and 0x31 each mean centre.
                // Values other than 1 and 2 fall back to left.
                const int v = d_[i_ + 2] >= '0' ? d_[i_ + 2] - '0' : d_[i_ + 2];
                style_.align = v == 1 ? PosAlign::center : v == 2 ? PosAlign::right : PosAlign::left;
                i_ += 3;
                return styleChanged();
            }
            case 'E':
                if (!has(3)) return unknown(2);
                style_.bold = (d_[i_ + 2] & 1) != 0;
                i_ += 3;
                return styleChanged();
            case 't':
            case 'M': {
                if (!has(3)) return unknown(2);
                const int v = d_[i_ + 2];
                if (c == 't')
                    job_.codeTable = v;
                else
                    job_.font = v;
                i_ += 3;
                // Within a line the change is recorded in the job alone, so that a note does not
                // appear ahead of the line it falls in.
                if (!line_ || line_->chunks.empty())
                    job_.blocks.emplace_back(
                        DecodedNote{(c == 't' ? "code table " : "font ") + std::to_string(v)});
                return;
            }
            case 'd':
                if (!has(3)) return unknown(2);
                flushLineIfText();
                job_.blocks.emplace_back(DecodedFeed{d_[i_ + 2]});
                i_ += 3;
                return;
            case 'p':
                if (!has(5)) return unknown(n_ - i_);
                flushLineIfText();
                job_.blocks.emplace_back(DecodedPulse{d_[i_ + 2] & 1, d_[i_ + 3], d_[i_ + 4]});
                i_ += 5;
                return;
            // Line spacing has no counterpart among the blocks, so ESC 3 and ESC 2 are skipped;
            // having closed the column picture above, they also mark its end.
            case '3':
                if (!has(3)) return unknown(2);
                i_ += 3;
                return;
            case '2':
                i_ += 2;
                return;
            case '@':
                i_ += 2;
                style_ = {};
                job_.blocks.emplace_back(DecodedNote{"initialise"});
                return;
            case '*':
                return band();
            default:
                return unknown(2);
        }
    }

    // Modes 32 and 33 hold 24 rows, three bytes per dot column; other modes are read as 8 rows. A
    // mode 33 band 200 dots wide thus takes 5 + 600 bytes. Bands of equal width stack into one
    // picture, and a different width starts a new one.
    void band() {
        if (!has(5)) return unknown(n_ - i_);
        const int m = d_[i_ + 2];
        const int w = d_[i_ + 3] + 256 * d_[i_ + 4];
        const int rows = (m == 32 || m == 33) ? 24 : 8;
        const std::size_t per = std::size_t(rows / 8);
        if (!has(5 + per * std::size_t(w))) return unknown(n_ - i_);
        flushLineIfText();
        if (columnActive_ && column_.width != w) flushColumn();
        if (!columnActive_) {
            columnActive_ = true;
            column_ = DecodedBitmap{};
            column_.column = true;
            column_.width = w;
            column_.align = style_.align;
        }
        DecodedBitmap& bm = column_;
        const std::size_t top = std::size_t(bm.height);
        bm.height += rows;
        // Dots are stored row by row and the width stays fixed, so growing the vector adds white
        // rows at the bottom without moving earlier ones.
        bm.dots.resize(std::size_t(bm.width) * std::size_t(bm.height), false);
        const std::uint8_t* p = d_ + i_ + 5;
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < rows; ++k)
                if (p[std::size_t(x) * per + std::size_t(k / 8)] & (0x80 >> (k % 8)))
                    bm.dots[(top + std::size_t(k)) * std::size_t(w) + std::size_t(x)] = true;
        i_ += 5 + per * std::size_t(w);
        bandJustEnded_ = true;
    }

    void gs() {
        if (!has(2)) return unknown(1);
        const std::uint8_t c = d_[i_ + 1];
        flushColumn();
        switch (c) {
            case '!': {
                if (!has(3)) return unknown(2);
                const int v = d_[i_ + 2];
                // The byte packs width above height, each less one: 0x11 gives 2 and 2.
                style_.width = ((v >> 4) & 7) + 1;
                style_.height = (v & 7) + 1;
                i_ += 3;
                return styleChanged();
            }
            case 'V': {
                if (!has(3)) return unknown(2);
                const int m = d_[i_ + 2];
                // Modes 65 and 66 carry one more byte, the feed before the cut; missing it would
                // turn that byte into text or a command.
                const std::size_t len = (m == 65 || m == 66) ? 4 : 3;
                if (!has(len)) return unknown(n_ - i_);
                flushLineIfText();
                job_.blocks.emplace_back(DecodedCut{m});
                i_ += len;
                return;
            }
            case 'v':
                return raster();
            case '(':
                return gsParen();
            default:
                return unknown(2);
        }
    }

    // The header gives the width in bytes, so 69 becomes 552 dots, padding included.
    void raster() {
        if (!has(8) || d_[i_ + 2] != '0') return unknown(has(3) ? 3 : n_ - i_);
        const int xb = d_[i_ + 4] + 256 * d_[i_ + 5];
        const int h = d_[i_ + 6] + 256 * d_[i_ + 7];
        const std::size_t size = std::size_t(xb) * std::size_t(h);
        // Checked before the dots are allocated, so a damaged header cannot ask for far more
        // memory than the input justifies.
        if (!has(8 + size)) return unknown(n_ - i_);
        flushLineIfText();
        DecodedBitmap bm;
        bm.width = xb * 8;
        bm.height = h;
        bm.align = style_.align;
        bm.dots.assign(std::size_t(bm.width) * std::size_t(h), false);
        const std::uint8_t* p = d_ + i_ + 8;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < bm.width; ++x)
                if (p[std::size_t(y) * std::size_t(xb) + std::size_t(x / 8)] & (0x80 >> (x % 8)))
                    bm.dots[std::size_t(y) * std::size_t(bm.width) + std::size_t(x)] = true;
        job_.blocks.emplace_back(std::move(bm));
        i_ += 8 + size;
    }

    void gsParen() {
        if (!has(5)) return unknown(n_ - i_);
        const std::size_t len = d_[i_ + 3] + 256u * d_[i_ + 4];
        if (!has(5 + len)) return unknown(n_ - i_);
        // The length test comes before the read of the next byte, since a shorter command has no
        // room for both the symbol type (49 is QR) and the function number.
        if (d_[i_ + 2] != 'k' || len < 2 || d_[i_ + 5] != 49) return unknown(5 + len);
        const std::uint8_t fn = d_[i_ + 6];
        const std::uint8_t* p = d_ + i_ + 7;
        switch (fn) {
            case 67:
                if (len >= 3) qrModule_ = p[0];
                break;
            case 69:
                if (len >= 3) qrLevel_ = p[0];
                break;
            case 80:
                // The stored length also counts symbol type, function and one parameter, so 303
                // means 300 bytes of data, starting after that parameter.
                qrData_.assign(reinterpret_cast<const char*>(p) + 1, len >= 3 ? len - 3 : 0);
                break;
            case 81:
                flushLineIfText();
                // Data, module size and level remain set after printing, so a second print command
                // without a new store repeats the symbol.
                job_.blocks.emplace_back(DecodedQr{qrData_, qrModule_, qrLevel_, style_.align});
                break;
            case 65:
            case 82:
                break;
            default:
                return unknown(5 + len);
        }
        i_ += 5 + len;
    }

    void fs() {
        if (!has(2)) return unknown(1);
        if (d_[i_ + 1] == '.') {
            i_ += 2;
            return;
        }
        unknown(2);
    }

    void vendor() {
        if (!has(4) || d_[i_ + 1] != 0x1B || d_[i_ + 2] != 0x1F) return unknown(1);
        // After the prefix 1F 1B 1F, code 0x67 stands alone and other codes are taken to have one
        // parameter. The bytes of setThaiCodePage therefore read as a five-byte vendor note
        // followed by an ordinary ESC t 255.
        const std::size_t len = d_[i_ + 3] == 0x67 ? 4 : 5;
        if (!has(len)) return unknown(n_ - i_);
        flushLineIfText();
        job_.blocks.emplace_back(DecodedNote{"vendor " + hexBytes(d_ + i_, len)});
        i_ += len;
    }

    const std::uint8_t* d_;
    std::size_t n_;
    std::size_t i_ = 0;
    double cw_;
    DecodedJob job_;
    // Empty between lines; line() creates it on first use.
    std::optional<DecodedLine> line_;
    bool columnActive_ = false;
    DecodedBitmap column_;
    bool bandJustEnded_ = false;
    // Whether the last chunk of line_ still takes text; if not, the next text starts a new chunk
    // at x_.
    bool open_ = false;
    // Print position in dots. It is not advanced as text arrives but worked out when a style
    // change closes a chunk.
    double x_ = 0;
    PosStyles style_;
    std::string qrData_;
    int qrModule_ = 3;
    int qrLevel_ = 48;
};

}  // namespace

// The paper size sets just the cell width used to place a chunk after a style change.
DecodedJob decodeEscPos(const std::uint8_t* data, std::size_t size, PaperSize paper) {
    return Decoder(data, size, paper).run();
}

// The index is that of the block type within the variant, so reordering the variant's types
// changes what callers count.
int DecodedJob::count(std::size_t index) const {
    int n = 0;
    for (const auto& b : blocks) n += b.index() == index ? 1 : 0;
    return n;
}

std::vector<std::string> DecodedJob::qrData() const {
    std::vector<std::string> out;
    for (const auto& b : blocks)
        if (const auto* q = std::get_if<DecodedQr>(&b)) out.push_back(q->data);
    return out;
}

namespace {

// Turns dot positions into character columns, padding with blanks: a chunk at dot 494 goes to
// column 42. One that starts left of the column already reached is appended directly. Double-width
// text counts two columns per character though each is written once.
std::string lineText(const DecodedLine& l) {
    // Holds for both papers, as 372 / 32 gives the same 11.625.
    constexpr double kCell = 558.0 / 48.0;
    std::string out;
    int width = 0;
    for (const auto& c : l.chunks) {
        const int col = int(std::lround(c.x / kCell));
        if (col > width) {
            out.append(std::size_t(col - width), ' ');
            width = col;
        }
        out += c.text;
        width += cells(c.text) * c.style.width;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

}  // namespace

// Pictures, QR codes and other blocks are left out; a blank printed line gives an empty string.
std::vector<std::string> DecodedJob::textLines() const {
    std::vector<std::string> out;
    for (const auto& b : blocks)
        if (const auto* l = std::get_if<DecodedLine>(&b)) out.push_back(lineText(*l));
    return out;
}

std::string decodedText(const DecodedJob& job, PaperSize paper) {
    std::string out;
    for (const auto& b : job.blocks) {
        // Whatever the tests do not name falls to the last branch, so a block type added to the
        // variant compiles there only if it has a text member.
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, DecodedLine>) {
                    out += lineText(v);
                } else if constexpr (std::is_same_v<T, DecodedBitmap>) {
                    out += std::string(v.column ? "[column image " : "[raster image ") +
                           std::to_string(v.width) + "x" + std::to_string(v.height);
                    // A picture 600 dots wide on 80 mm paper is reported with 24 dots beyond the
                    // 576 of the head.
                    if (const int beyond = v.width - headWidthDots(paper); beyond > 0)
                        out += ", " + std::to_string(beyond) + " dots beyond the head not printed";
                    out += "]";
                } else if constexpr (std::is_same_v<T, DecodedQr>) {
                    out += "[QR " + v.data + "]";
                } else if constexpr (std::is_same_v<T, DecodedFeed>) {
                    out += "[feed " + std::to_string(v.lines) + "]";
                } else if constexpr (std::is_same_v<T, DecodedCut>) {
                    out += "[cut]";
                } else if constexpr (std::is_same_v<T, DecodedPulse>) {
                    // The block keeps the raw counts of 2 ms units, so 51 and 48 show as 102 and
                    // 96 ms.
                    out += "[drawer pulse pin " + std::to_string(v.pin) + " on " +
                           std::to_string(v.onTime * 2) + " ms off " + std::to_string(v.offTime * 2) + " ms]";
                } else {
                    out += "[" + v.text + "]";
                }
            },
            b);
        out += '\n';
    }
    return out;
}

}  // namespace pos
