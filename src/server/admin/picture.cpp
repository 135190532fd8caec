/*
 * Turns uploaded PNG or JPEG bytes into a new, smaller JPEG. reencodePicture is the way in: it
 * checks the byte count and the leading signature, picks a decoder, and passes the pixels on
 * through scaleDown and encodeJpeg. The steps meet in Rgb, a plain pixel buffer, so nothing of the
 * source but its pixels reaches the result. Both decoders test the size given in the header before
 * they allocate the pixels, and report a picture over the limit through a flag apart from their
 * return value.
 */
#include "server/admin/picture.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include "core/error.h"

namespace pos::server::admin {

namespace {

// Rows run from top to bottom without padding: pixel (x, y) starts at (y * w + x) * 3. Both
// decoders and the encoder rely on this.
struct Rgb {
    int w = 0, h = 0;
    std::vector<unsigned char> px;  // w * h * 3
};

// mgr must stay the first member. libjpeg only knows a pointer to it, and jpegFail casts that
// pointer back to the whole struct to reach the jump buffer.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// Replaces libjpeg's own handler, which ends the process. An error_exit handler must not return,
// so this one jumps back into decodeJpeg.
void jpegFail(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

// Warnings about damaged data neither print to stderr nor stop the decoding.
void jpegQuiet(j_common_ptr, int) {}

// Decodes into `out`; false when libjpeg gave up. No object with a destructor is created
// between setjmp and the calls that may jump back.
bool decodeJpeg(std::string_view bytes, int maxSide, Rgb& out, bool& tooLarge) {
    jpeg_decompress_struct cinfo;
    JpegError err;
    // jpeg_std_error fills in all the handlers, so the two replacements have to come after it.
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegFail;
    err.mgr.emit_message = jpegQuiet;
    // Returns 0 when set and 1 after a jump from jpegFail. It must be in place before the first
    // libjpeg call that can fail.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    // libjpeg reads straight from the caller's bytes without a copy, so they must stay alive until
    // decoding ends.
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    if (cinfo.image_width == 0 || cinfo.image_height == 0 || int(cinfo.image_width) > maxSide ||
        int(cinfo.image_height) > maxSide) {
        // A side of 0 is a broken picture and not a large one: 8000 by 500 with a limit of 6000
        // sets the flag, 0 by 500 does not.
        tooLarge = cinfo.image_width > 0 && cinfo.image_height > 0;
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // Reading the header sets a default here, so the choice has to come after it and before the
    // start. Grey pictures come out with three channels as well.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    out.w = int(cinfo.output_width);
    out.h = int(cinfo.output_height);
    out.px.resize(size_t(out.w) * size_t(out.h) * 3);
    // Each call advances output_scanline, which both picks the next row's place in the buffer and
    // ends the loop.
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out.px.data() + size_t(cinfo.output_scanline) * size_t(out.w) * 3;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

bool decodePng(std::string_view bytes, int maxSide, Rgb& out, bool& tooLarge) {
    png_image img;
    // libpng's simplified interface expects a zeroed struct with the version filled in.
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) return false;
    if (img.width == 0 || img.height == 0 || int(img.width) > maxSide || int(img.height) > maxSide) {
        tooLarge = img.width > 0 && img.height > 0;
        png_image_free(&img);
        return false;
    }
    img.format = PNG_FORMAT_RGB;  // transparency is composed onto the white background below
    out.w = int(img.width);
    out.h = int(img.height);
    // The size depends on img.format, so the format must be set first. With three 8-bit channels
    // it comes to w * h * 3, as Rgb expects.
    out.px.resize(PNG_IMAGE_SIZE(img));
    png_color white{255, 255, 255};
    // The 0 asks for rows without padding. Given a null background, libpng would compose onto what
    // the buffer holds, here zeros, and clear areas would turn black.
    if (!png_image_finish_read(&img, &white, out.px.data(), 0, nullptr)) {
        png_image_free(&img);
        return false;
    }
    return true;
}

// Box-filtered down to fit `side`; a picture already small enough is kept.
Rgb scaleDown(const Rgb& in, int side) {
    if (in.w <= side && in.h <= side) return in;
    // The longer side becomes `side` and the other keeps the proportion: 1600 by 1200 with side
    // 640 gives a factor of 0.4 and 640 by 480. A very flat picture keeps at least one pixel: 6000
    // by 3 would round to a height of 0, so 1 is used.
    const double f = double(side) / double(in.w > in.h ? in.w : in.h);
    Rgb out;
    out.w = int(in.w * f + 0.5) > 0 ? int(in.w * f + 0.5) : 1;
    out.h = int(in.h * f + 0.5) > 0 ? int(in.h * f + 0.5) : 1;
    out.px.resize(size_t(out.w) * size_t(out.h) * 3);
    for (int y = 0; y < out.h; ++y) {
        // The source rows averaged into output row y, from y0 up to but not including y1. From
        // 1200 rows to 480, row 0 takes rows 0 and 1, and row 1 takes rows 2 to 4; neighbouring
        // blocks meet without a gap. The max keeps a block from being empty.
        const int y0 = int(double(y) * in.h / out.h), y1 = std::max(y0 + 1, int(double(y + 1) * in.h / out.h));
        for (int x = 0; x < out.w; ++x) {
            const int x0 = int(double(x) * in.w / out.w), x1 = std::max(x0 + 1, int(double(x + 1) * in.w / out.w));
            unsigned sum[3] = {0, 0, 0};
            unsigned n = 0;
            for (int yy = y0; yy < y1 && yy < in.h; ++yy)
                for (int xx = x0; xx < x1 && xx < in.w; ++xx) {
                    const unsigned char* p = &in.px[(size_t(yy) * size_t(in.w) + size_t(xx)) * 3];
                    sum[0] += p[0];
                    sum[1] += p[1];
                    sum[2] += p[2];
                    ++n;
                }
            unsigned char* q = &out.px[(size_t(y) * size_t(out.w) + size_t(x)) * 3];
            for (int k = 0; k < 3; ++k) q[k] = static_cast<unsigned char>(n ? sum[k] / n : 255);
        }
    }
    return out;
}

std::string encodeJpeg(const Rgb& img) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    // With a null pointer and size 0, libjpeg allocates the output itself and grows it as needed.
    // That memory belongs to the caller, hence the free at the end.
    unsigned char* buf = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buf, &size);
    cinfo.image_width = JDIMENSION(img.w);
    cinfo.image_height = JDIMENSION(img.h);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    // Comes after jpeg_set_defaults, which would otherwise put the default quality back. TRUE
    // keeps the tables within what baseline JPEG allows.
    jpeg_set_quality(&cinfo, 85, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // libjpeg wants a non-const row pointer but only reads from it when compressing.
        JSAMPROW row = const_cast<unsigned char*>(img.px.data()) + size_t(cinfo.next_scanline) * size_t(img.w) * 3;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    // buf and size are final only after jpeg_finish_compress, and the copy must be made before the
    // free.
    std::string out(reinterpret_cast<const char*>(buf), size);
    jpeg_destroy_compress(&cinfo);
    std::free(buf);
    return out;
}

}  // namespace

std::string reencodePicture(std::string_view bytes, const PictureLimits& limits) {
    if (bytes.size() > limits.maxBytes)
        throw Error("the picture is larger than " + std::to_string(limits.maxBytes / 1024) + " KB");
    // The length is tested first, so memcmp never reads past a short upload. The file name and
    // declared type play no part.
    const bool png = bytes.size() > 8 && std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8) == 0;
    const bool jpeg = bytes.size() > 3 && std::memcmp(bytes.data(), "\xFF\xD8\xFF", 3) == 0;
    if (!png && !jpeg) throw Error("not a PNG or JPEG picture");
    Rgb img;
    bool tooLarge = false;
    const bool ok = png ? decodePng(bytes, limits.maxSide, img, tooLarge) : decodeJpeg(bytes, limits.maxSide, img, tooLarge);
    // Asked before ok, because a decoder also returns false for a picture that is too large, and
    // the person uploading should learn the real reason.
    if (tooLarge)
        throw Error("the picture is larger than " + std::to_string(limits.maxSide) + " pixels on a side");
    if (!ok) throw Error("unreadable picture");
    return encodeJpeg(scaleDown(img, limits.outSide));
}

}  // namespace pos::server::admin
