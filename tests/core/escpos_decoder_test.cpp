/*
 * Feeds printer byte streams to decodeEscPos and checks the blocks it returns, mostly through the
 * text decodedText makes of them. One job comes from EscPosGenerator, which holds generator and
 * decoder to the same command layout. Handwritten bytes cover commands that are unknown or cut
 * off, and these have to appear as hex instead of stopping the decoding. Seeded noise then checks
 * that damaged input still decodes.
 */
#include <random>

#include <gtest/gtest.h>

#include "core/escpos_decoder.h"
#include "support/slip_fixtures.h"

namespace pos {
namespace {

using namespace pos::testing;

TEST(EscPosDecoder, ReadsWhatTheGeneratorWrites) {
    EscPosGenerator g(PaperSize::mm80);
    g.setCodeTable(26);
    g.row({{"Order", {}, 3, PosStyles::boldStyle()},
           {{}, thaiEncode(std::string_view("ข้าว")), 8, PosStyles::plain()},
           {"", {}, 1, PosStyles::plain(PosAlign::right)}});
    g.emptyLines(1);
    g.qrcode("hello");
    g.feed(2);
    g.drawer();
    g.cut();
    // Only two opposite corners are dark, so a wrong row stride or bit order moves a dot.
    GreyImage img = GreyImage::blank(9, 30);
    img.pixels[0] = 0;
    img.pixels[9 * 29 + 8] = 0;
    g.image(img);
    g.imageRaster(img);
    const DecodedJob d = decodeEscPos(g.bytes());
    EXPECT_EQ(d.codeTable, 26);
    const std::string text = decodedText(d);
    // The drawer bytes 0x33 and 0x30 count in 2 ms steps: 51 gives 102 ms and 48 gives 96 ms. The
    // five empty lines are the line feeds cut() sends first. Image sizes come back padded: 30 rows
    // take two 24-row bands, 48, and 9 pixels take two raster bytes, 16.
    EXPECT_EQ(text,
              "[code table 26]\n"
              "Order       ข้าว\n"
              "\n"
              "[QR hello]\n"
              "[feed 2]\n"
              "[drawer pulse pin 0 on 102 ms off 96 ms]\n"
              "\n\n\n\n\n"
              "[cut]\n"
              "[column image 9x48]\n"
              "[raster image 16x30]\n");
    const auto* line = std::get_if<DecodedLine>(&d.blocks[1]);
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->chunks.size(), 3u);
    EXPECT_EQ(line->chunks[1].x, 139);
    EXPECT_TRUE(line->chunks[0].style.bold);
    EXPECT_EQ(line->chunks[2].style.align, PosAlign::right);
    // Both pictures keep their dots where they were.
    for (std::size_t k : {std::size_t(12), std::size_t(13)}) {
        const auto* bm = std::get_if<DecodedBitmap>(&d.blocks[k]);
        ASSERT_NE(bm, nullptr);
        EXPECT_TRUE(bm->dots[0]);
        // The row stride is the decoded width, 9 for the column image but 16 for the raster.
        EXPECT_TRUE(bm->dots[std::size_t(29 * bm->width + 8)]);
        EXPECT_FALSE(bm->dots[1]);
        EXPECT_EQ(bm->align, PosAlign::center);
    }
}

TEST(EscPosDecoder, UnknownAndTruncatedCommandsShowAsHex) {
    struct Case {
        const char* name;
        Bytes input;
        std::string text;
    };
    // The truncated raster announces 2 bytes by 5 rows but brings one byte; the QR command
    // announces 0x00FF = 255 bytes and brings one. An unknown command inside text is shown in
    // angle brackets, so the line stays whole.
    const Case cases[] = {
        {"unknown ESC command inside text", {'a', 0x1B, 0x99, 'b', 0x0A}, "a<1B 99>b\n"},
        {"stray control byte, then an empty line", {0x07, 0x0A}, "[unknown 07]\n\n"},
        {"truncated raster",
         {0x1D, 0x76, 0x30, 0x00, 0x02, 0x00, 0x05, 0x00, 0xFF},
         "[unknown 1D 76 30 00 02 00 05 00 FF]\n"},
        {"truncated position", {0x1B, 0x24, 0x01}, "[unknown 1B 24 01]\n"},
        {"lone ESC", {0x1B}, "[unknown 1B]\n"},
        {"QR store longer than the data",
         {0x1D, 0x28, 0x6B, 0xFF, 0x00, 0x31},
         "[unknown 1D 28 6B FF 00 31]\n"},
        {"vendor info", {0x1F, 0x1B, 0x1F, 0x67}, "[vendor 1F 1B 1F 67]\n"},
        {"text without newline", {'x', 'y'}, "xy\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodedText(decodeEscPos(c.input)), c.text);
    }
}

TEST(EscPosDecoder, NeverFailsOnNoise) {
    std::mt19937 rng(7);
    const Bytes receipt =
        orderReceipt(fixtureOrder("order_paid.json"), slipJob("context_80_qr.json").printer,
                     slipJob("context_80_qr.json").context, slipJob("context_80_qr.json").receipt);
    for (int round = 0; round < 200; ++round) {
        Bytes b = receipt;
        // Cut it short somewhere and flip a few bytes.
        b.resize(rng() % (b.size() + 1));
        // The cut may leave nothing, and the empty check keeps the modulo from dividing by zero.
        for (int k = 0; k < 5 && !b.empty(); ++k) b[rng() % b.size()] = std::uint8_t(rng());
        const DecodedJob d = decodeEscPos(b);
        (void)decodedText(d);
    }
    Bytes noise(4096);
    for (auto& x : noise) x = std::uint8_t(rng());
    EXPECT_FALSE(decodedText(decodeEscPos(noise)).empty());
}

}  // namespace
}  // namespace pos
