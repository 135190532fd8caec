#pragma once

// Text as a receipt printer in a Thai code table prints it: every letter in a character cell of
// its own, and the Thai marks (tone marks, upper and lower vowels, the ring of SARA AM) struck
// over or under the letter before them, inside that letter's cell. A font's own shaping cannot be
// used for this: a monospaced Thai font gives marks a cell of their own or none, and either way
// the mark lands beside its letter once the cells are stretched to the printer's width.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QFont>
#include <QPainterPath>
#include <QRawFont>

#include "core/escpos.h"

class QPainter;

namespace pos::tool {

// One printed cell: a letter (0 when a text starts with a mark) and the marks it carries, each
// list in the order they are stacked outwards from the letter.
struct SlipCell {
    char16_t letter = 0;
    std::vector<char16_t> above;
    std::vector<char16_t> below;
};

// The cells of a text; as many as countWithoutThaiVowel counts visible units (SARA AM is a cell
// of its own, SARA AA's shape, its ring goes over the letter before it).
std::vector<SlipCell> slipCells(std::u16string_view text);

class SlipTextPainter {
public:
    // `cellWidth`: dots per character at normal width (the paper's printable width / characters).
    explicit SlipTextPainter(double cellWidth) : cellWidth_(cellWidth) {}

    // Draws UTF-8 `text` in `style` from `x`, one cell after another, baseline at `baseline`.
    void draw(QPainter& p, std::string_view text, const PosStyles& style, double x, double baseline);
    // Dots a line keeps below its baseline for the lower vowels.
    double descent(const PosStyles& style);

private:
    struct Face {
        QRawFont raw;
        QFont fallback;  // for a character the slip font lacks
        double scaleX = 1;
        double cell = 0;
        double gap = 1;               // the least white between a mark and other ink
        double upperVowelBottom = 0;  // where a tone mark without an upper vowel sits
        double belowDepth = 0;        // what a line keeps below its baseline
        // At the origin, scaled to the cell; none when the font lacks the character.
        std::map<char16_t, std::optional<QPainterPath>> glyphs;
    };
    Face& face(const PosStyles& style);
    const QPainterPath* glyph(Face& f, char16_t c);
    char16_t letterShape(Face& f, const SlipCell& cell);
    void drawCell(QPainter& p, Face& f, const SlipCell& cell, double x, double baseline);

    double cellWidth_;
    std::map<std::pair<bool, std::pair<int, int>>, Face> faces_;
};

}  // namespace pos::tool
