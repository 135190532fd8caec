#pragma once

#include <string>

namespace pos::server {

// A QR symbol of `text` (byte mode, error correction M) as a grey-scale PNG file: `scale`
// pixels per module and the four-module quiet zone readers need.
std::string qrPng(const std::string& text, int scale = 8);

// A colour PNG file of `width` x `height` pixels from `rgb` (3 bytes a pixel, rows top down).
std::string rgbPng(int width, int height, const std::string& rgb);

// Standard base64 with padding.
std::string base64(const std::string& bytes);

}  // namespace pos::server
