/*
 * Draws one printed line as a black-and-white picture. drawLine first measures every piece to find
 * a common height and baseline, then draws the pieces and copies the pixels into a GreyImage.
 * Full-width pieces are cut up by cellSegments and placed on the printer's character grid, while
 * the others are aligned between their own start and end. Text too wide for its room is squeezed
 * sideways, never wrapped.
 */
#include "client/printing/text_picture.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

namespace pos {

namespace {

constexpr int kPixelSize = 22;  // a printer's font A is 24 dots high, marks included

struct Segment {
    std::u16string text;
    int cell = 0;  // the character cell it starts in
};

// A full-width line is laid out in character cells: each run of two or more blanks ends a
// segment, and the next starts at the cell the printer would print it in (marks take none).
std::vector<Segment> cellSegments(const std::u16string& text) {
    std::vector<Segment> out;
    int cell = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t blanks = 0;
        while (i + blanks < text.size() && text[i + blanks] == u' ') ++blanks;
        // Blanks at the start, at the end or in runs of two or more only move the cell counter.
        // For "Tea   20" the segments are "Tea" at cell 0 and "20" at cell 6.
        if (blanks >= 2 || (out.empty() && blanks > 0) || i + blanks == text.size()) {
            cell += int(blanks);
            i += blanks;
            continue;
        }
        Segment s;
        s.cell = cell;
        while (i < text.size()) {
            // A single blank between words stays in the segment and takes one cell; only a double
            // or a trailing blank ends it.
            if (text[i] == u' ' && i + 1 < text.size() && text[i + 1] == u' ') break;
            if (text[i] == u' ' && i + 1 == text.size()) break;
            s.text += text[i];
            if (!isThaiMark(text[i])) ++cell;
            ++i;
        }
        out.push_back(std::move(s));
    }
    return out;
}

QString qtext(const std::u16string& s) {
    return QString::fromUtf16(s.data(), qsizetype(s.size()));
}

}  // namespace

QFont QtTextPainter::font(const PosStyles& style) {
    QFont f;
    f.setFamilies({QStringLiteral("Loma"), QStringLiteral("Khmer OS"), QStringLiteral("Khmer OS System")});
    // Only the height goes into the font, so height 2 gives 44 pixels; the width is applied later
    // as a horizontal scale.
    f.setPixelSize(kPixelSize * std::max(1, style.height));
    f.setBold(style.bold);
    f.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::PreferQuality));
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

double QtTextPainter::cellWidth(PaperSize paper) {
    // The cast comes before the division to keep the fraction; a rounded cell would push later
    // columns further and further off.
    return double(paperWidthDots(paper)) / paperChars(paper);
}

GreyImage QtTextPainter::drawLine(const std::vector<TextPiece>& pieces, int width, PaperSize paper) const {
    // The line is as tall as its tallest piece needs, with room for stacked marks.
    double ascent = 0, descent = 0;
    for (const auto& p : pieces) {
        const QFontMetricsF m(font(p.styles));
        ascent = std::max(ascent, m.ascent());
        descent = std::max(descent, m.descent());
    }
    // The 2 extra rows leave space above and below: ascent 20.4 and descent 6.3 give height 29 and
    // baseline 21.
    const int height = std::max(1, int(std::ceil(ascent + descent)) + 2);
    const double baseline = std::round(ascent + 1);

    QImage img(width, height, QImage::Format_Grayscale8);
    img.fill(255);
    QPainter painter(&img);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::black);
    const auto draw = [&](const QString& text, const QFont& f, double x, double room, double scaleX) {
        // An advance of 120 in a room of 100 is squeezed by 0.83 and ends up 100 wide.
        const double advance = QFontMetricsF(f).horizontalAdvance(text) * scaleX;
        // Squeezed when it would run over its room, as the printer would wrap or cut instead.
        const double squeeze = advance > room && advance > 0 ? room / advance : 1.0;
        painter.save();
        painter.setFont(f);
        // Moving comes before scaling, so x stays in picture dots and is not stretched with the
        // text.
        painter.translate(std::round(x), baseline);
        painter.scale(scaleX * squeeze, 1.0);
        painter.drawText(QPointF(0, 0), text);
        painter.restore();
        return advance * squeeze;
    };
    const double cell = cellWidth(paper);
    for (const auto& p : pieces) {
        const QFont f = font(p.styles);
        const double scaleX = std::max(1, p.styles.width);
        if (p.fullWidth) {
            const std::vector<Segment> segs = cellSegments(p.text);
            for (std::size_t i = 0; i < segs.size(); ++i) {
                const double x = segs[i].cell * cell * scaleX;
                const double next = i + 1 < segs.size() ? segs[i + 1].cell * cell * scaleX : double(width);
                // Half a cell is kept free before the next segment: with 12-dot cells and segments
                // at cells 0 and 10 the room is 114. The floor of 1 keeps it positive.
                draw(qtext(segs[i].text), f, x, std::max(1.0, next - x - cell / 2), scaleX);
            }
            continue;
        }
        std::u16string text = p.text;
        while (!text.empty() && text.back() == u' ') text.pop_back();
        const QString t = qtext(text);
        const double room = std::max(1.0, p.end - p.start);
        // Capped at the room, so squeezed text starts at p.start under every alignment. With start
        // 100, end 200 and advance 40, right gives x 160 and centre 130.
        const double advance = std::min(room, QFontMetricsF(f).horizontalAdvance(t) * scaleX);
        double x = p.start;
        if (p.styles.align == PosAlign::right) x = p.end - advance;
        if (p.styles.align == PosAlign::center) x = p.start + (room - advance) / 2;
        draw(t, f, std::max(0.0, x), room, scaleX);
    }
    painter.end();

    GreyImage out = GreyImage::blank(width, height);
    for (int y = 0; y < height; ++y) {
        // Copied row by row because QImage pads its rows to 4 bytes: a width of 50 takes 52 bytes
        // in the image but 50 in the output.
        const uchar* row = img.constScanLine(y);
        std::copy(row, row + width, out.pixels.begin() + std::ptrdiff_t(y) * width);
    }
    return out;
}

const TextPainter* deviceTextPainter() {
    static const QtTextPainter painter;
    // The cast gives null both without an application object and with a plain QCoreApplication.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? &painter : nullptr;
}

}  // namespace pos
