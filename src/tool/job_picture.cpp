/*
 * Paints a decoded printer job as an image in two passes over its blocks. The first adds up the
 * height and encodes the QR data, because the image must be sized before painting; the second
 * draws each block and moves y down. Both must advance by the same number of dots for each kind of
 * block, or the end of the picture is cut off or left blank. Then every pixel is made black or
 * white, and the cut marks are drawn last.
 */
#include "tool/job_picture.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <qrencode.h>
#include <QPainter>

#include "tool/slip_text.h"

namespace pos::tool {

namespace {

constexpr int kLineHeight = 30;  // default line spacing in dots
constexpr int kTopMargin = 8;
// Black covering a share c of a white dot leaves grey 255 * (1 - c), so a third covered gives 170.
constexpr int kInkLevel = 170;  // grey below this prints

// The tallest chunk decides: height 1 gives 30 dots, height 2 gives 54. A line without chunks
// still takes 30.
int lineHeight(const DecodedLine& l) {
    int h = 1;
    for (const auto& c : l.chunks) h = std::max(h, c.style.height);
    return kLineHeight + 24 * (h - 1);
}

struct QrSymbol {
    int modules = 0;
    std::vector<bool> dark;
};

QrSymbol encodeQr(const DecodedQr& q) {
    QRecLevel level = QR_ECLEVEL_L;
    if (q.errorLevel == 49) level = QR_ECLEVEL_M;
    if (q.errorLevel == 50) level = QR_ECLEVEL_Q;
    if (q.errorLevel == 51) level = QR_ECLEVEL_H;
    // Version 0 lets libqrencode pick the smallest symbol that fits. It returns null for empty or
    // too much data, and the symbol then keeps 0 modules.
    std::unique_ptr<QRcode, void (*)(QRcode*)> code(
        QRcode_encodeData(int(q.data.size()), reinterpret_cast<const unsigned char*>(q.data.data()), 0,
                          level),
        QRcode_free);
    QrSymbol s;
    if (!code) return s;
    s.modules = code->width;
    s.dark.resize(std::size_t(code->width) * std::size_t(code->width));
    // Only the lowest bit of a module's byte tells dark from light.
    for (int i = 0; i < code->width * code->width; ++i) s.dark[std::size_t(i)] = code->data[i] & 1;
    return s;
}

// A 200-dot picture on a 576-dot canvas starts at 188 centred and at 376 on the right. One wider
// than the canvas starts at 0, so only its right side is lost.
int alignedX(PosAlign a, int canvas, int width) {
    if (a == PosAlign::center) return std::max(0, (canvas - width) / 2);
    if (a == PosAlign::right) return std::max(0, canvas - width);
    return 0;
}

}  // namespace

// Call it before QGuiApplication is created, which reads the variable; a value already set stays.
void preferOffscreenPlatform() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
}

QImage renderJobPicture(const DecodedJob& job, PaperSize paper) {
    // The head's width: what lies beyond it does not print, on paper nor here.
    const int width = headWidthDots(paper);
    int height = kTopMargin;
    std::vector<QrSymbol> symbols;
    for (const auto& b : job.blocks) {
        if (const auto* l = std::get_if<DecodedLine>(&b)) {
            height += lineHeight(*l);
        } else if (const auto* bm = std::get_if<DecodedBitmap>(&b)) {
            height += bm->height;
        } else if (const auto* q = std::get_if<DecodedQr>(&b)) {
            // A failed symbol is stored too, which keeps qrIndex in step in the second pass.
            symbols.push_back(encodeQr(*q));
            const int side = symbols.back().modules * std::max(1, q->moduleSize);
            // Four modules of white go above and four below: 21 modules of 3 dots take 63 + 24 =
            // 87 dots.
            height += side + 8 * std::max(1, q->moduleSize);
        } else if (const auto* f = std::get_if<DecodedFeed>(&b)) {
            height += f->lines * kLineHeight;
        } else if (std::holds_alternative<DecodedCut>(b)) {
            height += 12;
        }
    }
    height += kTopMargin;

    // At 576 dots wide and 4 bytes a pixel the cap holds the image to about 138 MB; what lies
    // lower is dropped.
    QImage img(width, std::min(height, 60000), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    int y = kTopMargin;
    std::size_t qrIndex = 0;
    std::vector<int> cuts;
    SlipTextPainter text(double(paperWidthDots(paper)) / paperChars(paper));
    for (const auto& b : job.blocks) {
        if (const auto* l = std::get_if<DecodedLine>(&b)) {
            const int h = lineHeight(*l);
            for (const auto& c : l->chunks) {
                if (c.text.empty()) continue;
                text.draw(p, c.text, c.style, c.x, std::round(y + h - 6 - text.descent(c.style)));
            }
            y += h;
        } else if (const auto* bm = std::get_if<DecodedBitmap>(&b)) {
            const int x0 = alignedX(bm->align, width, bm->width);
            // Writing through scanLine bypasses the painter's clipping, so both loops must stop at
            // the image's edges themselves.
            for (int yy = 0; yy < bm->height && y + yy < img.height(); ++yy) {
                auto* row = reinterpret_cast<QRgb*>(img.scanLine(y + yy));
                for (int xx = 0; xx < bm->width && x0 + xx < width; ++xx)
                    if (bm->dots[std::size_t(yy) * std::size_t(bm->width) + std::size_t(xx)])
                        row[x0 + xx] = qRgb(0, 0, 0);
            }
            y += bm->height;
        } else if (const auto* q = std::get_if<DecodedQr>(&b)) {
            const QrSymbol& s = symbols[qrIndex++];
            const int m = std::max(1, q->moduleSize);
            const int side = s.modules * m;
            const int x0 = alignedX(q->align, width, side);
            y += 4 * m;
            for (int my = 0; my < s.modules; ++my)
                for (int mx = 0; mx < s.modules; ++mx)
                    if (s.dark[std::size_t(my) * std::size_t(s.modules) + std::size_t(mx)])
                        p.fillRect(x0 + mx * m, y + my * m, m, m, Qt::black);
            y += side + 4 * m;
        } else if (const auto* f = std::get_if<DecodedFeed>(&b)) {
            y += f->lines * kLineHeight;
        } else if (std::holds_alternative<DecodedCut>(b)) {
            // Only noted here: Qt::gray is darker than kInkLevel, so a mark drawn now would come
            // out solid black.
            cuts.push_back(y + 6);
            y += 12;
        }
    }
    p.end();
    // Text is drawn smooth, then every dot the glyph covers by a third or more prints: a hair
    // stroke of the font still makes a dot, as on the printer's own font, where a plain
    // aliased fill would drop it.
    for (int yy = 0; yy < img.height(); ++yy) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(yy));
        for (int xx = 0; xx < img.width(); ++xx)
            row[xx] = qGray(row[xx]) < kInkLevel ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
    }
    p.begin(&img);
    p.setPen(QPen(Qt::gray, 1, Qt::DashLine));
    for (const int cut : cuts) p.drawLine(0, cut, width, cut);
    p.end();
    return img;
}

}  // namespace pos::tool
