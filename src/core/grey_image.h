#pragma once

// Pictures as the printing core sees them: 8-bit grey, 0 black .. 255 white, row by row.
// Decoding files is the client's job (QImage); the core scales and rasterises.

#include <cstdint>
#include <string_view>
#include <vector>

namespace pos {

struct GreyImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height

    bool empty() const { return width <= 0 || height <= 0; }
    std::uint8_t at(int x, int y) const {
        return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
    }
    static GreyImage blank(int width, int height, std::uint8_t value = 255);

    bool operator==(const GreyImage&) const = default;
};

// Scaled to `width`, aspect ratio kept (height rounded, at least 1), by averaging the source
// area under each target pixel, so thin lines survive shrinking and edges stay sharp enough to
// threshold when enlarging.
GreyImage scaleToWidth(const GreyImage& src, int width);

// A QR symbol of the text (byte mode, level L, 4 modules of quiet zone), drawn black on white
// into a square `width` pixels wide. Empty when the text cannot be encoded.
GreyImage renderQrImage(std::string_view text, int width);

}  // namespace pos
