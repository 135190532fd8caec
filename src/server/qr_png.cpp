/*
 * Makes PNG files in memory, from a text drawn as a QR symbol or from raw RGB pixels, and turns
 * bytes into base64 text. Both picture functions lay out rows with a filter byte in front, have
 * them compressed with zlib, and wrap the result in the PNG signature and chunks. Nothing is kept
 * between calls, and input that cannot be encoded is reported by an exception.
 */
#include "server/qr_png.h"

#include <qrencode.h>
#include <sodium.h>
#include <zlib.h>

#include <memory>
#include <stdexcept>

namespace pos::server {

namespace {

// Highest byte first, as PNG wants on any machine: 258 becomes 00 00 01 02.
void put32(std::string& out, std::uint32_t v) {
    out += char(v >> 24);
    out += char(v >> 16);
    out += char(v >> 8);
    out += char(v);
}

// The length counts the data alone, while the checksum covers type and data; swapping either makes
// readers reject the file. The type must have four characters.
void chunk(std::string& out, const char* type, const std::string& data) {
    put32(out, std::uint32_t(data.size()));
    std::string body = std::string(type, 4) + data;
    out += body;
    put32(out, std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

std::string packRows(const std::string& raw) {
    // compressBound gives the worst case, so the buffer cannot be too small; compress2 then
    // overwrites packedSize with the size really used.
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                  reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()), 9) != Z_OK)
        throw std::runtime_error("cannot compress the picture");
    packed.resize(packedSize);
    return packed;
}

std::string pngFile(int width, int height, char colourType, const std::string& packed) {
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    put32(header, std::uint32_t(width));
    put32(header, std::uint32_t(height));
    header += '\x08';      // bit depth
    header += colourType;  // 0 grey scale, 2 RGB
    // Zero bytes are appended as single characters, since a string literal would end at the zero
    // and add nothing.
    header += '\x00';      // deflate
    header += '\x00';      // adaptive filtering
    header += '\x00';      // no interlace
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", packed);
    chunk(png, "IEND", "");
    return png;
}

}  // namespace

std::string qrPng(const std::string& text, int scale) {
    std::unique_ptr<QRcode, decltype(&QRcode_free)> qr(
        QRcode_encodeData(int(text.size()), reinterpret_cast<const unsigned char*>(text.data()), 0,
                          QR_ECLEVEL_M),
        &QRcode_free);
    if (!qr) throw std::runtime_error("the text does not fit in a QR symbol");
    const int quiet = 4;
    // The light margin is four modules on each side: a 21-module symbol at scale 4 gives (21 + 8)
    // * 4 = 116 pixels.
    const int modules = qr->width + 2 * quiet;
    const int side = modules * scale;

    // Rows of 8-bit grey pixels, each behind the "no filter" byte.
    std::string raw;
    raw.reserve(size_t(side) * size_t(side + 1));
    for (int y = 0; y < side; ++y) {
        raw += '\0';
        // At scale 4, pixel rows 0 to 15 give -4 to -1, the margin, and row 16 gives module row 0.
        const int my = y / scale - quiet;
        for (int x = 0; x < side; ++x) {
            const int mx = x / scale - quiet;
            // Only the lowest bit of a libqrencode module is its colour; the higher bits describe
            // its role in the symbol.
            const bool dark =
                my >= 0 && mx >= 0 && my < qr->width && mx < qr->width && (qr->data[my * qr->width + mx] & 1);
            raw += dark ? '\x00' : '\xff';
        }
    }
    return pngFile(side, side, '\x00', packRows(raw));
}

std::string rgbPng(int width, int height, const std::string& rgb) {
    const size_t stride = size_t(width) * 3;
    if (width <= 0 || height <= 0 || rgb.size() != stride * size_t(height))
        throw std::invalid_argument("the pixels do not match the picture's size");
    // Each row as its difference to the row above ("up" filter): smooth pictures pack far better.
    std::string raw;
    raw.reserve((stride + 1) * size_t(height));
    for (size_t y = 0; y < size_t(height); ++y) {
        raw += y == 0 ? '\0' : '\x02';
        for (size_t x = 0; x < stride; ++x) {
            const auto cur = static_cast<unsigned char>(rgb[y * stride + x]);
            const auto up = y == 0 ? 0 : static_cast<unsigned char>(rgb[(y - 1) * stride + x]);
            // The difference wraps modulo 256 and the reader's addition wraps back: 10 below 250
            // is stored as 16, and 250 + 16 gives 10 again.
            raw += char(static_cast<unsigned char>(cur - up));
        }
    }
    return pngFile(width, height, '\x02', packRows(raw));
}

std::string base64(const std::string& bytes) {
    const int variant = sodium_base64_VARIANT_ORIGINAL;
    // The length includes the terminating zero: 3 bytes need 4 characters and 1 more.
    std::string out(sodium_base64_encoded_len(bytes.size(), variant), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                      bytes.size(), variant);
    out.resize(out.size() - 1);  // the terminating zero
    return out;
}

}  // namespace pos::server
