/*
 * Builds the byte stream of an ESC/POS slip in one buffer that grows with each call. Text calls go
 * through chunk, which places and styles a piece, and then endLine, which closes the line with LF;
 * with a painter set, chunk collects the pieces instead and endLine sends them as one raster
 * picture. current_ mirrors the style the printer was last told, so style bytes added with raw
 * make the two drift apart. Pictures and QR codes leave the alignment centred, and the next text
 * piece sets its own.
 */
#include "core/escpos.h"

#include <algorithm>
#include <cmath>

#include "core/error.h"
#include "core/text_wrap.h"

namespace pos {

namespace {
constexpr std::uint8_t ESC = 0x1B, GS = 0x1D, FS = 0x1C, LF = 0x0A;
}

// 558 / 48 and 372 / 32 both give 11.625 dots, so a character cell is equally wide on either
// paper. The column arithmetic divides these widths by paperChars, so the two belong together.
int paperWidthDots(PaperSize p) {
    return p == PaperSize::mm80 ? 558 : 372;
}
int paperChars(PaperSize p) {
    return p == PaperSize::mm80 ? 48 : 32;
}
int headWidthDots(PaperSize p) {
    return p == PaperSize::mm80 ? 576 : 384;
}

const std::map<int, std::string>& posFontName() {
    static const std::map<int, std::string> m = {
        {0, "Font A"}, {1, "Font B"},          {2, "Font C"},          {3, "Font D"},
        {4, "Font E"}, {97, "Special Font A"}, {98, "Special Font B"},
    };
    return m;
}

// Repeats what paperWidthDots and paperChars return, so the three must change together.
const std::map<int, int>& charLen() {
    static const std::map<int, int> m = {{372, 32}, {558, 48}};
    return m;
}

Bytes getInstructionBytes() {
    return {0x1F, 0x1B, 0x1F, 0x67};
}
Bytes setThaiCodePage() {
    return {0x1F, 0x1B, 0x1F, 0x11, 0x11, ESC, 0x74, 0xFF};
}
Bytes setNonChinese() {
    return {0x1F, 0x1B, 0x1F, 0xBF, 0x2A, 0x1F, 0x1B, 0x1F, 0xFE, 0x01};
}
// The pin is the ASCII digit 0x30. The two times count units of 2 ms: 0x33 (51) is 102 ms on and
// 0x30 (48) is 96 ms off.
Bytes drawerPulse() {
    return {ESC, 0x70, 0x30, 0x33, 0x30};
}

// One byte comes out for each UTF-16 unit, which row counts on when it measures Latin-1 text.
// Substitution comes before the range check because U+2019 and U+2022 lie beyond 0xFF and would
// otherwise turn into "?".
Bytes EscPosGenerator::latin1(std::string_view utf8) {
    const std::u16string u = toUtf16(utf8);
    Bytes out;
    out.reserve(u.size());
    for (char16_t c : u) {
        switch (c) {
            case u'\u2019':
            case u'\u00B4':
                c = u'\'';
                break;
            case u'\u00BB':
                c = u'"';
                break;
            case u'\u00A0':
                c = u' ';
                break;
            case u'\u2022':
                c = u'.';
                break;
            default:
                break;
        }
        out.push_back(c < 0x100 ? std::uint8_t(c) : std::uint8_t('?'));
    }
    return out;
}

void EscPosGenerator::setCodeTable(int n) {
    out_.insert(out_.end(), {ESC, 0x74, std::uint8_t(n)});
}
void EscPosGenerator::setFont(int n) {
    out_.insert(out_.end(), {ESC, 0x4D, std::uint8_t(n)});
}

// On 80 mm paper boundary 6 is 558 * 6 / 12 - 1 = 278 and boundary 12 is 557. Zero is handled
// apart because the formula would give -1.
double EscPosGenerator::colPos(int k) const {
    return k == 0 ? 0.0 : double(paperWidthDots(paper_)) * k / 12.0 - 1.0;
}

double EscPosGenerator::charWidth(int mul) const {
    return double(paperWidthDots(paper_)) / double(paperChars(paper_)) * mul;
}

// Width and height share one byte, so a change of either sends both: double width and double
// height give 1 * 16 + 1 = 0x11. Multipliers outside 1..8 would spill into bits the command does
// not use for them.
void EscPosGenerator::setStyles(const PosStyles& s) {
    if (s.align != current_.align) {
        const std::uint8_t a = s.align == PosAlign::left ? 0x30 : s.align == PosAlign::center ? 0x31 : 0x32;
        out_.insert(out_.end(), {ESC, 0x61, a});
    }
    if (s.bold != current_.bold) out_.insert(out_.end(), {ESC, 0x45, std::uint8_t(s.bold ? 1 : 0)});
    if (s.height != current_.height || s.width != current_.width)
        out_.insert(out_.end(), {GS, 0x21, std::uint8_t((s.width - 1) * 16 + (s.height - 1))});
    current_ = s;
}

namespace {

// Printer bytes per UTF-16 unit of an encoded text: SARA AM goes out as two.
std::size_t encodedLength(char16_t c) {
    return c == u'\u0E33' ? 2 : 1;
}

// How many units of `source` the first `bytes` encoded bytes stand for.
std::size_t unitsFor(std::u16string_view source, std::size_t bytes) {
    // A SARA AM counts whole or not at all: with one byte of room left it is not included, so the
    // text never runs ahead of the bytes it stands for.
    std::size_t units = 0, used = 0;
    while (units < source.size() && used + encodedLength(source[units]) <= bytes)
        used += encodedLength(source[units++]);
    return units;
}

// The text of bytes without a source: TIS-620 Thai and ASCII, or Latin-1.
std::u16string bytesText(const std::uint8_t* data, std::size_t len) {
    return toUtf16(tis620ToUtf8(data, len));
}

}  // namespace

// Puts one piece into the columns from start12 to start12 + width12 without ending the line. The
// printer gets the bytes; source matters to the painter alone.
void EscPosGenerator::chunk(const std::uint8_t* data, std::size_t len, int start12, int width12,
                            const PosStyles& s, std::u16string_view source) {
    if (painter_) {
        TextPiece piece;
        // textEncoded hands over bytes without their source, so the text to draw is recovered from
        // the bytes.
        piece.text = source.empty() && len > 0 ? bytesText(data, len) : std::u16string(source);
        piece.fullWidth = width12 == 12;
        piece.start = piece.fullWidth ? 0 : colPos(start12);
        piece.end = piece.fullWidth ? paperWidthDots(paper_) : colPos(start12 + width12) - 5;
        piece.styles = s;
        line_.push_back(std::move(piece));
        return;
    }
    double p = 0;
    // A full-width piece starts at dot 0 and leaves alignment to the printer's ESC a. Narrower
    // columns are aligned by position: 5 right-aligned characters in columns 6 to 12 of 80 mm
    // paper start at 557 - 5 - 5 * 11.625 = 493.875, sent as 494 (EE 01).
    if (width12 != 12) {
        const double start = colPos(start12);
        const double end = colPos(start12 + width12);
        const double cw = charWidth(s.width);
        switch (s.align) {
            case PosAlign::left:
                p = start;
                break;
            case PosAlign::right:
                p = end - 5 - double(len) * cw;
                break;
            case PosAlign::center:
                p = start + (end - 5 - start) / 2 - double(len) * cw / 2;
                break;
        }
        // Text wider than its column can give a negative start, which the two unsigned position
        // bytes cannot express.
        if (p < 0) p = 0;
    }
    const long pos = std::lround(p);  // halves away from zero
    out_.insert(out_.end(), {ESC, 0x24, std::uint8_t(pos & 0xFF), std::uint8_t((pos >> 8) & 0xFF)});
    setStyles(s);
    // FS . cancels Kanji mode, so that high bytes such as Thai letters are read as single
    // characters and not as halves of double-byte ones.
    out_.insert(out_.end(), {FS, 0x2E});
    out_.insert(out_.end(), data, data + len);
}

void EscPosGenerator::text(std::string_view s) {
    textEncoded(latin1(s));
}

void EscPosGenerator::textEncoded(const Bytes& b) {
    chunk(b.data(), b.size(), 0, 12, PosStyles::plain());
    endLine();
}

void EscPosGenerator::textThai(std::u16string_view text, const PosStyles& styles) {
    const Bytes b = thaiEncode(text);
    chunk(b.data(), b.size(), 0, 12, styles, text);
    endLine();
}

void EscPosGenerator::endLine() {
    if (!painter_) {
        out_.push_back(LF);
        return;
    }
    std::vector<TextPiece> pieces;
    // The pieces are taken out before drawing, so line_ is empty for the next line even when the
    // painter throws.
    pieces.swap(line_);
    bool ink = false;
    for (const auto& p : pieces) ink = ink || p.text.find_first_not_of(u' ') != std::u16string::npos;
    // A line with nothing but blanks costs one LF instead of a picture of white dots.
    if (!ink) {
        out_.push_back(LF);
        return;
    }
    imageRaster(painter_->drawLine(pieces, pictureWidth(), paper_));
}

// All widths are checked before the first byte is appended, so a refused row leaves the output as
// it was.
void EscPosGenerator::row(const std::vector<PosColumn>& cols) {
    int total = 0;
    for (const auto& c : cols) {
        if (c.width < 1 || c.width > 12) throw Error("Column width must be between 1..12");
        if (!c.text.empty() && !c.textEncoded.empty())
            throw Error("Only one parameter - text or textEncoded - should be passed");
        total += c.width;
    }
    if (total != 12) throw Error("Total columns width must be equal to 12");

    // Each column as a view on its bytes; the row is emitted, then what did not fit, until
    // nothing is left. With word wrap, what does not fit breaks after the last whole word that
    // does; without, at the column's capacity.
    struct View {
        const std::uint8_t* data;
        std::size_t len;
        std::u16string_view source;  // what is left of the column's source text
        std::u16string_view words;   // the same text, to find where a word ends
        bool latin = false;          // one byte per unit
    };
    // These vectors get their final size here because the views in pending point into their
    // elements, and into cols; growing them later would leave the views dangling.
    std::vector<Bytes> latin(cols.size());
    std::vector<std::u16string> words(cols.size());
    std::vector<View> pending(cols.size());
    for (std::size_t i = 0; i < cols.size(); ++i) {
        const auto& c = cols[i];
        if (c.text.empty()) {
            words[i] = c.source.empty() ? bytesText(c.textEncoded.data(), c.textEncoded.size()) : c.source;
            pending[i] = {c.textEncoded.data(), c.textEncoded.size(), c.source, words[i]};
        } else {
            latin[i] = latin1(c.text);
            words[i].assign(latin[i].begin(), latin[i].end());
            pending[i] = {latin[i].data(), latin[i].size(), {}, words[i], true};
        }
    }
    // Each pass prints one line and visits every column, finished ones with an empty chunk. On 80
    // mm paper a column of width 6 at the left has 278 - 5 = 273 dots, room for 23 characters, so
    // 30 bytes without word wrap go out as 23 and then 7.
    for (;;) {
        bool overflow = false;
        int start = 0;
        for (std::size_t i = 0; i < cols.size(); ++i) {
            const auto& c = cols[i];
            const double room = colPos(start + c.width) - 5 - colPos(start);
            const auto capacity = std::size_t(std::max(0.0, std::floor(room / charWidth(c.styles.width))));
            View& v = pending[i];
            std::size_t len = v.len;
            std::size_t skipped = 0;  // the spaces at the break, not printed
            std::size_t wordUnits = v.words.size();
            // At capacity 0 neither branch is taken and the whole text goes out at once; cutting
            // to nothing would repeat the loop forever. A triple-width style in the first column
            // of width 1 on 58 mm paper gets there: 25 dots against 34.875 per character.
            if (len > capacity && capacity > 0 && !wordWrap_) {
                len = capacity;
                wordUnits = 0;
            } else if (len > capacity && capacity > 0) {
                const auto bytesOf = [&](char16_t u) { return v.latin ? 1 : int(encodedLength(u)); };
                std::size_t skip = 0;
                const std::size_t n = firstLineUnits(v.words, int(capacity), bytesOf, &skip);
                len = skipped = 0;
                for (std::size_t k = 0; k < n; ++k) len += std::size_t(bytesOf(v.words[k]));
                for (std::size_t k = n; k < n + skip; ++k) skipped += std::size_t(bytesOf(v.words[k]));
                // The word units come from the source text, whose computed length may differ from
                // the encoded bytes, so both counts are held within what is left of the column.
                len = std::min(len, v.len);
                skipped = std::min(skipped, v.len - len);
                wordUnits = n + skip;
            }
            const std::size_t units = unitsFor(v.source, len);
            chunk(v.data, len, start, c.width, c.styles, v.source.substr(0, units));
            v.data += len + skipped;
            v.len -= len + skipped;
            v.source.remove_prefix(unitsFor(v.source, len + skipped));
            v.words.remove_prefix(std::min(wordUnits, v.words.size()));
            overflow = overflow || v.len > 0;
            start += c.width;
        }
        endLine();
        if (!overflow) break;
    }
}

void EscPosGenerator::hr(int n) {
    text(std::string(std::size_t(std::max(0, n)), '-'));
}

// These LFs go straight to the buffer, with or without a painter.
void EscPosGenerator::emptyLines(int n) {
    if (n > 0) out_.insert(out_.end(), std::size_t(n), LF);
}

// A count that does not fit the command's single byte is ignored rather than wrapped round.
void EscPosGenerator::feed(int n) {
    if (n >= 0 && n <= 255) out_.insert(out_.end(), {ESC, 0x64, std::uint8_t(n)});
}

// The paper is fed first because the blade usually sits beyond the print head, and cutting at once
// would go through the last lines.
void EscPosGenerator::cut() {
    emptyLines(5);
    out_.insert(out_.end(), {GS, 0x56, 0x30});
}

void EscPosGenerator::drawer() {
    raw(drawerPulse());
}

namespace {
// The threshold lies at the middle: grey 127 prints, 128 stays white.
inline bool prints(std::uint8_t grey) {
    return 255 - grey > 127;
}
}  // namespace

// Rows are padded with white to whole bytes, the leftmost dot in the top bit: a picture 552 dots
// wide takes 69 bytes per row. Width in bytes and height in dots both go out low byte first.
void EscPosGenerator::imageRaster(const GreyImage& img) {
    PosStyles centred = current_;
    centred.align = PosAlign::center;
    setStyles(centred);
    const int w = std::max(0, img.width), h = std::max(0, img.height);
    const int bytesPerRow = (w + 7) / 8;
    out_.insert(out_.end(), {GS, 0x76, 0x30, 0x00, std::uint8_t(bytesPerRow & 0xFF),
                             std::uint8_t((bytesPerRow >> 8) & 0xFF), std::uint8_t(h & 0xFF),
                             std::uint8_t((h >> 8) & 0xFF)});
    // An offset is kept, not a pointer, because the resize may move the buffer.
    const std::size_t base = out_.size();
    out_.resize(base + std::size_t(bytesPerRow) * std::size_t(h), 0);
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = &out_[base + std::size_t(y) * std::size_t(bytesPerRow)];
        for (int x = 0; x < w; ++x)
            if (prints(img.at(x, y))) row[x >> 3] |= std::uint8_t(0x80 >> (x & 7));
    }
}

// Sends the picture as bands of 24 rows, each dot column as three bytes with the top dot in the
// highest bit. The LF after each band prints it, and rows past the picture's height stay white.
void EscPosGenerator::image(const GreyImage& img) {
    PosStyles centred = current_;
    centred.align = PosAlign::center;
    setStyles(centred);
    const int w = std::max(0, img.width), h = std::max(0, img.height);
    const int bands = h / 24 + 1;  // an exact multiple of 24 still gets one blank band
    out_.insert(out_.end(), {ESC, 0x33, 0x10});
    for (int band = 0; band < bands; ++band) {
        out_.insert(out_.end(), {ESC, 0x2A, 0x21, std::uint8_t(w & 0xFF), std::uint8_t((w >> 8) & 0xFF)});
        const std::size_t base = out_.size();
        out_.resize(base + std::size_t(w) * 3, 0);
        for (int x = 0; x < w; ++x) {
            for (int k = 0; k < 24; ++k) {
                const int y = band * 24 + k;
                if (y < h && prints(img.at(x, y)))
                    out_[base + std::size_t(x) * 3 + std::size_t(k / 8)] |= std::uint8_t(0x80 >> (k % 8));
            }
        }
        out_.push_back(LF);
    }
    // Restores the default line spacing that ESC 3 replaced for the bands; otherwise the following
    // text lines would keep the narrow one.
    out_.insert(out_.end(), {ESC, 0x32});
}

// The symbol is set up, stored and then printed, and the print command must come after the store.
// The length counts three bytes besides the data, hence the cap at 65532: 300 bytes of data give
// 303, sent as 2F 01.
void EscPosGenerator::qrcode(std::string_view data) {
    PosStyles centred = current_;
    centred.align = PosAlign::center;
    setStyles(centred);
    Bytes d = latin1(data);
    if (d.size() > 0xFFFF - 3) d.resize(0xFFFF - 3);
    const std::size_t n = d.size() + 3;
    out_.insert(out_.end(), {GS, 0x28, 0x6B, 3, 0, 49, 67, 8});
    out_.insert(out_.end(), {GS, 0x28, 0x6B, 3, 0, 49, 69, 48});
    // The full length in pL pH: data over 252 bytes still stores whole.
    out_.insert(out_.end(), {GS, 0x28, 0x6B, std::uint8_t(n & 0xFF), std::uint8_t(n >> 8), 49, 80, 48});
    out_.insert(out_.end(), d.begin(), d.end());
    out_.insert(out_.end(), {GS, 0x28, 0x6B, 3, 0, 49, 82, 48});
    out_.insert(out_.end(), {GS, 0x28, 0x6B, 3, 0, 49, 81, 48});
}

}  // namespace pos
