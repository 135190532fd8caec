#pragma once

// The ESC/POS command generator the slips are built with. Every document starts a fresh
// generator; it appends to one buffer and tracks the style last sent, so a style command goes
// out only when the style changes. The bytes of each operation are fixed: they reach printers.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/grey_image.h"
#include "core/thai_encoder.h"

namespace pos {

enum class PaperSize : int { mm58 = 1, mm80 = 2 };

// Printable width in dots and characters per line the generator assumes (font A, normal width).
int paperWidthDots(PaperSize p);  // 372 or 558
int paperChars(PaperSize p);      // 32 or 48
// Dots of the print head across the paper: what a picture may be wide at most. A printer
// drops the dots beyond it.
int headWidthDots(PaperSize p);  // 384 or 576

enum class PosAlign { left, center, right };

struct PosStyles {
    bool bold = false;
    PosAlign align = PosAlign::left;
    int height = 1;  // multipliers 1..8
    int width = 1;

    bool operator==(const PosStyles&) const = default;

    static PosStyles plain(PosAlign a = PosAlign::left) { return {false, a, 1, 1}; }
    static PosStyles boldStyle(PosAlign a = PosAlign::left) { return {true, a, 1, 1}; }
    // Bold, double size on 80 mm paper.
    static PosStyles emphasis(PaperSize p, PosAlign a) {
        const int m = p == PaperSize::mm80 ? 2 : 1;
        return {true, a, m, m};
    }
};

// One cell of a row: a plain (Latin-1) text or already encoded bytes, never both; a width in
// twelfths of the line.
struct PosColumn {
    std::string text;
    Bytes textEncoded;
    int width = 2;
    PosStyles styles;
    // The text `textEncoded` was encoded from, when there is one: a line printed as a picture
    // draws this (the encoding loses what the printer's code table has no byte for).
    std::u16string source;
};

// One piece of text of a printed line, for drawing the line as a picture: the text, the room
// of its column in dots (start, and the end less the 5-dot gap the column positions keep) and
// its style. A full-width piece (start 0, end the paper's width) is laid out in character
// cells, as the printer would: a run of blanks moves the next word to its cell.
struct TextPiece {
    std::u16string text;
    double start = 0;
    double end = 0;
    PosStyles styles;
    bool fullWidth = false;
};

// Draws the text of one printed line into a picture `width` dots wide (0 black .. 255 white).
// The generator gets one when the printer prints text as pictures.
class TextPainter {
public:
    virtual ~TextPainter() = default;
    virtual GreyImage drawLine(const std::vector<TextPiece>& pieces, int width, PaperSize paper) const = 0;
};

// Font number -> label of the settings screen.
const std::map<int, std::string>& posFontName();
// Printable width in dots -> characters per line.
const std::map<int, int>& charLen();

// Vendor commands of the "Vantor USB Printer".
Bytes getInstructionBytes();  // 1F 1B 1F 67
Bytes setThaiCodePage();      // 1F 1B 1F 11 11, ESC t 255
Bytes setNonChinese();        // 1F 1B 1F BF 2A, 1F 1B 1F FE 01

// The cash drawer pulse: ESC p 0 51 48.
Bytes drawerPulse();

class EscPosGenerator {
public:
    explicit EscPosGenerator(PaperSize paper) : paper_(paper) {}
    // With a painter every text line goes out as a raster picture of the paper's dot width
    // (rounded down to whole bytes) instead of text bytes; the layout is the same.
    EscPosGenerator(PaperSize paper, const TextPainter* painter) : paper_(paper), painter_(painter) {}

    PaperSize paper() const { return paper_; }
    const Bytes& bytes() const { return out_; }
    Bytes take() { return std::move(out_); }

    void setCodeTable(int n);  // ESC t n
    void setFont(int n);       // ESC M n
    // Rows break between words from here on. Off by default: the kitchen and summary layouts
    // fill columns with dashes up to the cut.
    void setWordWrap(bool on) { wordWrap_ = on; }
    bool wordWrap() const { return wordWrap_; }

    // Full-width text chunk in the plain style, then LF.
    void text(std::string_view latin1Source);
    void textEncoded(const Bytes& bytes);
    // A full-width line of text that may hold Thai: encoded for the printer, or drawn.
    void textThai(std::u16string_view text, const PosStyles& styles = PosStyles::plain());
    // Columns whose widths sum to 12, then LF; text beyond a column's room continues in the
    // same column on the following line(s): cut at the room, or with word wrap on, after the
    // last whole word that fits (see text_wrap.h). Fails with pos::Error on a bad row.
    void row(const std::vector<PosColumn>& cols);
    void hr(int n);  // n dashes as a text line
    void emptyLines(int n);
    void feed(int n);  // ESC d n, 0..255
    void cut();        // 5 LF, GS V 0
    void drawer();
    void imageRaster(const GreyImage& img);  // GS v 0
    void image(const GreyImage& img);        // ESC * 24-dot bands
    void qrcode(std::string_view data);      // GS ( k, module 8, level L
    void raw(const Bytes& b) { out_.insert(out_.end(), b.begin(), b.end()); }

    // Plain text as the generator sends it: Latin-1 after a few typographic substitutions; a
    // character beyond Latin-1 goes out as "?".
    static Bytes latin1(std::string_view utf8);
    // Dot position of a column boundary in twelfths (0 for 0, else W*k/12 - 1).
    double colPos(int k) const;
    // Width of the pictures of text lines: the paper's dots in whole bytes (552 or 368).
    int pictureWidth() const { return paperWidthDots(paper_) / 8 * 8; }

private:
    void setStyles(const PosStyles& s);
    void chunk(const std::uint8_t* data, std::size_t len, int start12, int width12, const PosStyles& s,
               std::u16string_view source = {});
    void endLine();
    double charWidth(int mul) const;

    PaperSize paper_;
    const TextPainter* painter_ = nullptr;
    bool wordWrap_ = false;
    std::vector<TextPiece> line_;  // the pieces of the line being drawn
    PosStyles current_;
    Bytes out_;
};

}  // namespace pos
