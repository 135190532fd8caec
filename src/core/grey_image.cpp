/*
 * Makes the grey pictures that go to print: one function resizes a picture by area averaging, the
 * other draws a QR symbol with whole-pixel modules. Both start from GreyImage::blank, which keeps
 * the pixel count equal to width times height, and both return an empty picture instead of
 * throwing when the input cannot be used.
 */
#include "core/grey_image.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include <qrencode.h>

namespace pos {

GreyImage GreyImage::blank(int width, int height, std::uint8_t value) {
    GreyImage g;
    g.width = std::max(0, width);
    g.height = std::max(0, height);
    g.pixels.assign(std::size_t(g.width) * std::size_t(g.height), value);
    return g;
}

GreyImage scaleToWidth(const GreyImage& src, int width) {
    if (src.empty() || width <= 0) return {};
    if (width == src.width) return src;
    // A very flat picture could round to no rows: 200x1 scaled to width 50 gives 0.25, raised to
    // 1.
    const int height = std::max(1, int(std::lround(double(src.height) * width / src.width)));
    GreyImage out = GreyImage::blank(width, height);
    const double sx = double(src.width) / width;
    const double sy = double(src.height) / height;
    for (int y = 0; y < height; ++y) {
        const double y0 = y * sy, y1 = (y + 1) * sy;
        for (int x = 0; x < width; ++x) {
            // Target pixel x covers the source span x0 to x1. Going from 3 pixels to 2, the first
            // covers 0 to 1.5, so values 90 and 30 in a row give (90 + 0.5 * 30) / 1.5 = 70.
            const double x0 = x * sx, x1 = (x + 1) * sx;
            double sum = 0, area = 0;
            // The upper bound is capped at the source height because y1 can land just past it
            // through floating-point error.
            for (int yy = int(y0); yy < std::min(src.height, int(std::ceil(y1))); ++yy) {
                const double wy = std::min(y1, yy + 1.0) - std::max(y0, double(yy));
                if (wy <= 0) continue;
                for (int xx = int(x0); xx < std::min(src.width, int(std::ceil(x1))); ++xx) {
                    const double wx = std::min(x1, xx + 1.0) - std::max(x0, double(xx));
                    if (wx <= 0) continue;
                    sum += wx * wy * src.at(xx, yy);
                    area += wx * wy;
                }
            }
            out.pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] =
                std::uint8_t(std::clamp(std::lround(area > 0 ? sum / area : 255.0), 0L, 255L));
        }
    }
    return out;
}

GreyImage renderQrImage(std::string_view text, int width) {
    if (text.empty() || width <= 0) return {};
    // Version 0 lets the library pick the smallest symbol that fits; text too long for any symbol
    // gives null.
    std::unique_ptr<QRcode, void (*)(QRcode*)> qr(
        QRcode_encodeData(int(text.size()), reinterpret_cast<const unsigned char*>(text.data()), 0,
                          QR_ECLEVEL_L),
        QRcode_free);
    if (!qr) return {};
    constexpr int kQuiet = 4;
    const int modules = qr->width + 2 * kQuiet;
    const int scale = width / modules;
    if (scale < 1) return {};
    GreyImage img = GreyImage::blank(width, width);
    // Centres the symbol. With 21 modules and width 100: 29 modules with the quiet zone, scale 3,
    // 87 pixels used, so the first dark pixel can be at 6 + 12 = 18.
    const int offset = (width - modules * scale) / 2 + kQuiet * scale;
    for (int my = 0; my < qr->width; ++my) {
        for (int mx = 0; mx < qr->width; ++mx) {
            // The lowest bit of a module byte tells dark from light; the other bits describe its
            // role.
            if (!(qr->data[my * qr->width + mx] & 1)) continue;
            for (int y = 0; y < scale; ++y) {
                auto* row = &img.pixels[std::size_t(offset + my * scale + y) * std::size_t(width)];
                std::fill_n(row + offset + mx * scale, scale, std::uint8_t(0));
            }
        }
    }
    return img;
}

}  // namespace pos
