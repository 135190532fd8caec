/*
 * Paints the built-in slip pictures into grey images, where 0 is black and 255 white. Each picture
 * starts from a blank canvas and is built up in layers, later shapes overwriting earlier ones, so
 * the order of the drawing calls matters. Lettering is made of small filled squares, and positions
 * are fixed pixel numbers chosen for each canvas size. The finished set is drawn once and then
 * shared.
 */
#include "core/slip_assets.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace pos {

namespace {

// 5x7 capitals, one row per byte (low 5 bits, leftmost pixel in bit 4).
struct Glyph {
    char c;
    std::uint8_t rows[7];
};
// A letter used in a picture's text needs an entry here; without one, drawText leaves its cell
// blank.
constexpr Glyph kFont[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11}},
    {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}}, {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}}, {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x1B, 0x11}},
    {'Y', {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04}}, {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
};

// x1 and y1 are exclusive, so (0, 0, w, h) covers the whole image. Clipping to the image keeps
// shapes that overhang an edge from writing outside `pixels`.
void fillRect(GreyImage& img, int x0, int y0, int x1, int y1, std::uint8_t v) {
    for (int y = std::max(0, y0); y < std::min(img.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(img.width, x1); ++x)
            img.pixels[std::size_t(y) * std::size_t(img.width) + std::size_t(x)] = v;
}

// Each set bit becomes a square of `scale` pixels; clear bits leave the background alone, which
// lets light text sit on a dark banner.
void drawText(GreyImage& img, std::string_view text, int x, int y, int scale, std::uint8_t v) {
    for (char ch : text) {
        for (const auto& g : kFont) {
            if (g.c != ch) continue;
            for (int r = 0; r < 7; ++r)
                for (int c = 0; c < 5; ++c)
                    if (g.rows[r] & (0x10 >> c))
                        fillRect(img, x + c * scale, y + r * scale, x + (c + 1) * scale, y + (r + 1) * scale,
                                 v);
        }
        // Five glyph columns and one blank one. The step is taken for characters without a glyph
        // too, which is how the space in "THAI QR" works.
        x += 6 * scale;
    }
}

// Drops the gap after the last letter: seven letters at scale 5 take 7 * 30 - 5 = 205 pixels.
int textWidth(std::string_view text, int scale) {
    return int(text.size()) * 6 * scale - scale;
}

// A shield with a ring and a star-like cross: the crest of the shop's club.
GreyImage drawCrest() {
    const int w = 360, h = 420;
    GreyImage img = GreyImage::blank(w, h);
    const double cx = w / 2.0;
    for (int y = 0; y < h; ++y) {
        // Straight sides for the upper 55 %, then a curve to the point at the bottom.
        const double t = double(y) / h;
        // Half the shield's width on this row. At y = 315, t is 0.75 and the quarter ellipse gives
        // about 152 of the full 170; max() keeps the root's argument from going negative.
        double half = t < 0.55 ? 170 : 170 * std::sqrt(std::max(0.0, 1 - std::pow((t - 0.55) / 0.45, 2)));
        for (int x = 0; x < w; ++x) {
            const double d = std::abs(x - cx);
            if (d > half) continue;
            // The rim is measured along the row: 14 pixels at each side, plus the top 14 rows.
            const bool rim = d > half - 14 || y < 14;
            img.pixels[std::size_t(y) * w + std::size_t(x)] = rim ? 40 : 200;
        }
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double r = std::hypot(x - cx, y - 180.0);
            if (r > 80 && r < 100) img.pixels[std::size_t(y) * w + std::size_t(x)] = 60;
        }
    // Both bars centre on (180, 180) like the ring and reach about 71 pixels out at their corners,
    // inside its inner radius of 80.
    fillRect(img, int(cx) - 12, 110, int(cx) + 12, 250, 20);
    fillRect(img, int(cx) - 70, 168, int(cx) + 70, 192, 20);
    drawText(img, "QUORVEL", int(cx) - textWidth("QUORVEL", 5) / 2, 300, 5, 30);
    return img;
}

// The wallet's name in a rounded frame.
GreyImage drawQvl() {
    const int w = 480, h = 160;
    GreyImage img = GreyImage::blank(w, h);
    fillRect(img, 0, 0, w, h, 90);
    // Painting the inside white leaves a 10-pixel frame of the first fill.
    fillRect(img, 10, 10, w - 10, h - 10, 255);
    drawText(img, "QVL", 40, 35, 13, 0);
    drawText(img, "WALLET", 280, 62, 5, 70);
    return img;
}

// A dark banner with "THAI QR PAYMENT" reversed out of it.
GreyImage drawThaiQrLogo() {
    const int w = 600, h = 150;
    GreyImage img = GreyImage::blank(w, h);
    fillRect(img, 0, 0, w, 100, 30);
    // Letters are 7 * 9 = 63 pixels high, so they cover rows 18 to 80, inside the 100-row banner.
    drawText(img, "THAI QR", w / 2 - textWidth("THAI QR", 9) / 2, 18, 9, 255);
    drawText(img, "PAYMENT", w / 2 - textWidth("PAYMENT", 5) / 2, 112, 5, 20);
    return img;
}

}  // namespace

const SlipAssets& builtInSlipAssets() {
    // Drawn on the first call and kept until the program ends, so the reference may be stored. The
    // initialisers must follow the field order of SlipAssets, as all three are plain GreyImages
    // and a swap would compile.
    static const SlipAssets assets{drawCrest(), drawQvl(), drawThaiQrLogo()};
    return assets;
}

}  // namespace pos
