#include "tool/slip_text.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

#include "core/thai_encoder.h"

namespace pos::tool {

namespace {

constexpr char16_t kSaraAm = 0x0E33;
constexpr char16_t kSaraAa = 0x0E32;
constexpr char16_t kNikhahit = 0x0E4D;
constexpr char16_t kSaraI = 0x0E34;
constexpr char16_t kKoKai = 0x0E01;
constexpr char16_t kSaraUu = 0x0E39;

bool isBelowMark(char16_t c) {
    return c == 0x0E38 || c == 0x0E39;
}

// Tone marks and THANTHAKHAT ride on top of an upper vowel when the letter has one.
bool isToneMark(char16_t c) {
    return c >= 0x0E48 && c <= 0x0E4C;
}

// The least room kept between a mark and the cell's edges, so its dots stay inside the cell.
constexpr double kCellMargin = 0.75;

// Everything of `paths` that lies inside `area`, as one rectangle (empty when nothing does).
QRectF inkWithin(const std::vector<QPainterPath>& paths, const QRectF& area) {
    QPainterPath box;
    box.addRect(area);
    QRectF out;
    for (const auto& p : paths) {
        if (!p.intersects(area)) continue;
        const QRectF r = p.intersected(box).boundingRect();
        if (!r.isEmpty()) out = out.isNull() ? r : out.united(r);
    }
    return out;
}

bool touches(const std::vector<QPainterPath>& paths, const QRectF& area) {
    return std::any_of(paths.begin(), paths.end(), [&](const QPainterPath& p) { return p.intersects(area); });
}

}  // namespace

std::vector<SlipCell> slipCells(std::u16string_view text) {
    std::vector<SlipCell> cells;
    bool leading = false;  // marks before any letter wait in the first cell for its letter
    const auto attach = [&](char16_t mark) {
        if (cells.empty()) {
            cells.emplace_back();
            leading = true;
        }
        SlipCell& c = cells.back();
        (isBelowMark(mark) ? c.below : c.above).push_back(mark);
    };
    for (const char16_t u : text) {
        if (isThaiMark(u)) {
            attach(u);
            continue;
        }
        if (u == kSaraAm) attach(kNikhahit);
        const char16_t letter = u == kSaraAm ? kSaraAa : u;
        if (leading) {
            cells.back().letter = letter;
            leading = false;
        } else {
            cells.push_back(SlipCell{letter, {}, {}});
        }
    }
    // Upper vowels (and the ring of SARA AM) sit next to the letter, tone marks above them,
    // whatever order they were typed in.
    for (auto& c : cells)
        std::stable_sort(c.above.begin(), c.above.end(),
                         [](char16_t a, char16_t b) { return !isToneMark(a) && isToneMark(b); });
    return cells;
}

SlipTextPainter::Face& SlipTextPainter::face(const PosStyles& s) {
    const auto key = std::make_pair(s.bold, std::make_pair(s.width, s.height));
    if (auto it = faces_.find(key); it != faces_.end()) return it->second;
    Face& f = faces_[key];
    QFont font(QStringLiteral("Tlwg Mono"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(22 * s.height);
    font.setBold(s.bold);
    f.raw = QRawFont::fromFont(font);
    f.cell = cellWidth_ * s.width;
    const auto m = f.raw.glyphIndexesForString(QStringLiteral("M"));
    const auto advances = f.raw.advancesForGlyphIndexes(m);
    if (!advances.isEmpty() && advances[0].x() > 0) f.scaleX = f.cell / advances[0].x();
    const double have = QFontMetricsF(font).horizontalAdvance(QLatin1Char('M'));
    if (have > 0) font.setStretch(std::clamp(int(100 * f.cell / have), 1, 4000));
    f.fallback = font;
    f.gap = 1.5 * s.height;
    // A tone mark without an upper vowel comes down to the upper vowels' level, but stays clear
    // of the letters' tops.
    if (const QPainterPath* i = glyph(f, kSaraI)) f.upperVowelBottom = i->boundingRect().bottom();
    if (const QPainterPath* k = glyph(f, kKoKai))
        f.upperVowelBottom = std::min(f.upperVowelBottom, k->boundingRect().top() - f.gap);
    // Room for the lower vowels; a deeper stroke (the tail of ฤ) may reach into the white below.
    f.belowDepth = std::ceil(f.gap + (glyph(f, kSaraUu) ? glyph(f, kSaraUu)->boundingRect().bottom() : 0));
    return f;
}

const QPainterPath* SlipTextPainter::glyph(Face& f, char16_t c) {
    if (auto it = f.glyphs.find(c); it != f.glyphs.end()) return it->second ? &*it->second : nullptr;
    std::optional<QPainterPath>& slot = f.glyphs[c];
    const auto index = f.raw.glyphIndexesForString(QString(QChar(c)));
    if (index.isEmpty() || index[0] == 0) return nullptr;
    slot = QTransform::fromScale(f.scaleX, 1).map(f.raw.pathForGlyph(index[0]));
    return &*slot;
}

double SlipTextPainter::descent(const PosStyles& style) {
    return face(style).belowDepth;
}

void SlipTextPainter::draw(QPainter& p, std::string_view text, const PosStyles& style, double x,
                           double baseline) {
    Face& f = face(style);
    const std::vector<SlipCell> cells = slipCells(toUtf16(text));
    for (std::size_t k = 0; k < cells.size(); ++k) drawCell(p, f, cells[k], x + double(k) * f.cell, baseline);
}

// ฐ and ญ drop their tail under a lower vowel, as Thai is written; the font keeps those shapes
// at the private code points Thai fonts share.
char16_t SlipTextPainter::letterShape(Face& f, const SlipCell& cell) {
    if (cell.below.empty()) return cell.letter;
    const char16_t tailless = cell.letter == 0x0E10 ? 0xF700 : cell.letter == 0x0E0D ? 0xF70F : 0;
    return tailless && glyph(f, tailless) ? tailless : cell.letter;
}

void SlipTextPainter::drawCell(QPainter& p, Face& f, const SlipCell& cell, double x, double baseline) {
    // Ink of the cell so far, in cell coordinates (origin where the cell starts, on the baseline).
    std::vector<QPainterPath> ink;
    if (cell.letter != 0) {
        if (const QPainterPath* g = glyph(f, letterShape(f, cell))) {
            ink.push_back(*g);
        } else {
            p.setFont(f.fallback);
            p.setPen(Qt::black);
            p.drawText(QPointF(x, baseline), QString(QChar(cell.letter)));
        }
    }
    const bool hasUpperVowel =
        std::any_of(cell.above.begin(), cell.above.end(), [](char16_t m) { return !isToneMark(m); });

    const auto place = [&](char16_t mark, bool above) {
        const QPainterPath* g = glyph(f, mark);
        if (!g) return;
        const QRectF r = g->boundingRect();
        double dx = 0;
        double dy = 0;
        // The font draws tone marks high, for letters that also carry an upper vowel.
        if (above && isToneMark(mark) && !hasUpperVowel && r.bottom() < f.upperVowelBottom)
            dy = f.upperVowelBottom - r.bottom();
        if (r.right() > f.cell - kCellMargin) dx = f.cell - kCellMargin - r.right();
        if (r.left() + dx < kCellMargin) dx = kCellMargin - r.left();
        const auto box = [&] { return r.translated(dx, dy).adjusted(-f.gap, -f.gap, f.gap, f.gap); };
        if (touches(ink, box())) {
            // Beside a tall stroke (ป ฝ ฟ) a mark moves left when the cell has room for it;
            // otherwise it moves clear of the ink above (or below) it.
            const QRectF band = inkWithin(ink, QRectF(0, box().top(), f.cell, box().height()));
            const double shift = box().right() - band.left();
            if (above && !band.isNull() && r.left() + dx - shift >= kCellMargin &&
                !touches(ink, box().translated(-shift, 0))) {
                dx -= shift;
            } else {
                const QRectF cols = inkWithin(ink, QRectF(box().left(), -1000, box().width(), 2000));
                if (above)
                    dy = cols.top() - f.gap - r.bottom();
                else
                    dy = cols.bottom() + f.gap - r.top();
            }
        }
        ink.push_back(g->translated(dx, dy));
    };
    for (char16_t m : cell.above) place(m, true);
    for (char16_t m : cell.below) place(m, false);

    p.setRenderHint(QPainter::Antialiasing, true);
    for (const auto& path : ink) p.fillPath(path.translated(x, baseline), Qt::black);
    p.setRenderHint(QPainter::Antialiasing, false);
}

}  // namespace pos::tool
