#pragma once

// Text lines as pictures, for printers whose fonts have no Thai or Khmer: each piece of a
// printed line is shaped by Qt's text layout (HarfBuzz: Thai marks above and below their
// letter, Khmer subscripts stacked) with the shop fonts and drawn in black and white at its
// place on the line. Needs a QGuiApplication (fonts).

#include <QFont>

#include "core/escpos.h"

namespace pos {

class QtTextPainter : public TextPainter {
public:
    GreyImage drawLine(const std::vector<TextPiece>& pieces, int width, PaperSize paper) const override;

    // The font a piece in `style` is drawn with: Thai first, Khmer for what Thai lacks; about
    // the printer's own character height, times the style's height; not smoothed, so every dot
    // is black or white.
    static QFont font(const PosStyles& style);
    // Dots per character cell at normal width (the paper's printable width / characters).
    static double cellWidth(PaperSize paper);
};

// The painter of the process when it can draw (a QGuiApplication exists), else null.
const TextPainter* deviceTextPainter();

}  // namespace pos
