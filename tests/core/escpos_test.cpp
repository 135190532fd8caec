/*
 * Compares the exact bytes EscPosGenerator produces with sequences spelled out by hand, for text,
 * rows, images, QR symbols and vendor commands. A generator remembers the last style it sent and
 * emits only differences, so the output of a call depends on the calls before it, and table cases
 * each get a fresh generator. The row tests rest on a cell of 11.625 dots and on twelve columns
 * sharing 558 dots on 80 mm paper or 372 on 58 mm.
 */
#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include "core/error.h"
#include "core/escpos.h"

namespace pos {
namespace {

// Takes ints so that computed values such as 552 >> 8 need no cast at the call; each is reduced to
// its low eight bits.
Bytes hex(std::initializer_list<int> v) {
    Bytes b;
    for (int x : v) b.push_back(std::uint8_t(x));
    return b;
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes str(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

// Expected ahead of the text of each chunk, even when the chunk is empty or its style is
// unchanged.
const Bytes kFS = hex({0x1C, 0x2E});

TEST(EscPos, SingleOperationBytes) {
    struct Case {
        const char* name;
        std::function<void(EscPosGenerator&)> op;
        Bytes expected;
    };
    // The feed count travels as a single byte, so 256 sends nothing instead of wrapping to 0. Cut
    // sends five line feeds ahead of its command.
    const Case cases[] = {
        {"text line: position 0, FS ., text, LF", [](auto& g) { g.text("Hi"); },
         concat({hex({0x1B, 0x24, 0, 0}), kFS, str("Hi"), hex({0x0A})})},
        {"typographic substitutions, beyond Latin-1 is ?",
         [](auto& g) { g.text("\xE2\x80\x99\xC2\xB4\xC2\xBB\xC2\xA0\xE2\x80\xA2\xC3\xA9\xE2\x82\xAC"); },
         concat({hex({0x1B, 0x24, 0, 0}), kFS, hex({'\'', '\'', '"', ' ', '.', 0xE9, '?'}), hex({0x0A})})},
        {"rule", [](auto& g) { g.hr(3); }, concat({hex({0x1B, 0x24, 0, 0}), kFS, str("---"), hex({0x0A})})},
        {"blank lines", [](auto& g) { g.emptyLines(3); }, hex({0x0A, 0x0A, 0x0A})},
        {"no blank line below 1", [](auto& g) { g.emptyLines(0); }, {}},
        {"feed", [](auto& g) { g.feed(1); }, hex({0x1B, 0x64, 0x01})},
        {"feed out of range", [](auto& g) { g.feed(256); }, {}},
        {"cut", [](auto& g) { g.cut(); }, hex({0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x1D, 0x56, 0x30})},
        {"drawer pulse", [](auto& g) { g.drawer(); }, hex({0x1B, 0x70, 0x30, 0x33, 0x30})},
        {"code table and font", [](auto& g) { g.setCodeTable(26), g.setFont(1); },
         hex({0x1B, 0x74, 26, 0x1B, 0x4D, 1})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EscPosGenerator g(PaperSize::mm80);
        c.op(g);
        EXPECT_EQ(g.bytes(), c.expected);
    }
}

TEST(EscPos, VendorCommands) {
    EXPECT_EQ(getInstructionBytes(), hex({0x1F, 0x1B, 0x1F, 0x67}));
    EXPECT_EQ(setThaiCodePage(), hex({0x1F, 0x1B, 0x1F, 0x11, 0x11, 0x1B, 0x74, 0xFF}));
    EXPECT_EQ(setNonChinese(), hex({0x1F, 0x1B, 0x1F, 0xBF, 0x2A, 0x1F, 0x1B, 0x1F, 0xFE, 0x01}));
    EXPECT_EQ(posFontName().at(97), "Special Font A");
    // Line width in dots maps to characters per line: 372 / 32 and 558 / 48 both give 11.625, the
    // cell width used in the position sums below.
    EXPECT_EQ(charLen().at(372), 32);
    EXPECT_EQ(charLen().at(558), 48);
}

TEST(EscPos, RowPositionsAndStyleChanges) {
    // 3 bold-left, 8 plain, 1 plain-right empty on 80 mm: 0, 139 (138.5 away from zero), 552.
    EscPosGenerator g(PaperSize::mm80);
    g.row({{"Order", {}, 3, PosStyles::boldStyle()},
           {"42", {}, 8, PosStyles::plain()},
           {"", {}, 1, PosStyles::plain(PosAlign::right)}});
    // A column edge lies at 46.5 dots per unit less 1: 3 * 46.5 - 1 = 138.5, sent as 139. The
    // empty right column ends at 557 and its position stays 5 dots short of that, 552, sent low
    // byte first. Bold goes off with the second chunk, and only the alignment changes with the
    // third.
    const Bytes expected = concat({
        hex({0x1B, 0x24, 0, 0, 0x1B, 0x45, 0x01}),
        kFS,
        str("Order"),
        hex({0x1B, 0x24, 139, 0, 0x1B, 0x45, 0x00}),
        kFS,
        str("42"),
        hex({0x1B, 0x24, 552 & 0xFF, 552 >> 8, 0x1B, 0x61, 0x32}),
        kFS,
        hex({0x0A}),
    });
    EXPECT_EQ(g.bytes(), expected);
}

TEST(EscPos, ChunkPositions) {
    struct Case {
        const char* name;
        PaperSize paper;
        std::vector<PosColumn> cols;
        std::vector<int> positions;  // of each chunk, in order
    };
    const PosStyles right = PosStyles::plain(PosAlign::right);
    const PosStyles centre = PosStyles::plain(PosAlign::center);
    // A centred chunk starts at start + (end - 5 - start) / 2 less half its text width. In the
    // negative case that is 0 + 20.25 - 2 * 46.5 / 2 = -26.25, raised to 0; the last number in
    // PosStyles is the width factor, here 4.
    const Case cases[] = {
        {"12 wide always at 0 even when centred", PaperSize::mm80, {{"abc", {}, 12, centre}}, {0}},
        // end 278, 278 - 5 - 5 * 11.625 = 214.875
        {"two empty halves", PaperSize::mm80, {{"", {}, 6, {}}, {"", {}, 6, {}}}, {0, 278}},
        {"right text", PaperSize::mm80, {{"abcde", {}, 6, right}, {"", {}, 6, {}}}, {215, 278}},
        // start 45.5, end 510.5: 45.5 + 230 - 4 * 11.625 / 2 = 252.25
        {"centre in 1|10|1",
         PaperSize::mm80,
         {{"", {}, 1, {}}, {"abcd", {}, 10, centre}, {"", {}, 1, right}},
         {0, 252, 552}},
        // double width: cw 23.25; right end 557 - 5 - 2 * 23.25 = 505.5 -> 506
        {"double width right",
         PaperSize::mm80,
         {{"", {}, 4, {}}, {"ab", {}, 8, PosStyles{true, PosAlign::right, 2, 2}}},
         {0, 506}},
        // 58 mm: W 372; boundary 3 = 92, boundary 12 = 371 -> 371 - 5
        {"58 mm label row",
         PaperSize::mm58,
         {{"a", {}, 3, {}}, {"b", {}, 8, {}}, {"", {}, 1, right}},
         {0, 92, 366}},
        {"negative position becomes 0",
         PaperSize::mm80,
         {{"ab", {}, 1, PosStyles{false, PosAlign::center, 1, 4}}, {"", {}, 11, {}}},
         {0, 46}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EscPosGenerator g(c.paper);
        g.row(c.cols);
        std::vector<int> got;
        const Bytes& b = g.bytes();
        // Picks each ESC $ command out of the stream and reads its position, low byte first. A hit
        // also skips the operands, so they are not taken for another command.
        for (std::size_t i = 0; i + 3 < b.size(); ++i)
            if (b[i] == 0x1B && b[i + 1] == 0x24) got.push_back(b[i + 2] + 256 * b[i + 3]), i += 3;
        // Overflow rows (the 1-wide column) add positions after the first row: compare the first row.
        got.resize(std::min(got.size(), c.positions.size()));
        EXPECT_EQ(got, c.positions);
    }
}

TEST(EscPos, SameStyleSendsNoStyleCommandButAlwaysFsDot) {
    EscPosGenerator g(PaperSize::mm80);
    g.text("a");
    g.text("b");
    EXPECT_EQ(g.bytes(), concat({hex({0x1B, 0x24, 0, 0}), kFS, str("a"), hex({0x0A, 0x1B, 0x24, 0, 0}), kFS,
                                 str("b"), hex({0x0A})}));
    // Size change: GS ! with (w-1)*16 + (h-1); back to plain restores each attribute once.
    EscPosGenerator h(PaperSize::mm80);
    // Style changes are expected in the order alignment, bold, size; double width and height give
    // 16 + 1 = 0x11.
    h.row({{"X", {}, 12, PosStyles{true, PosAlign::center, 2, 2}}});
    h.text("y");
    EXPECT_EQ(h.bytes(), concat({hex({0x1B, 0x24, 0, 0, 0x1B, 0x61, 0x31, 0x1B, 0x45, 1, 0x1D, 0x21, 0x11}),
                                 kFS, str("X"), hex({0x0A}),
                                 hex({0x1B, 0x24, 0, 0, 0x1B, 0x61, 0x30, 0x1B, 0x45, 0, 0x1D, 0x21, 0x00}),
                                 kFS, str("y"), hex({0x0A})}));
}

TEST(EscPos, RightAlignedThaiCountsMarksAsCells) {
    // Three code units (two of them marks): 557 - 5 - 3 * 11.625 = 517.125 -> 517.
    EscPosGenerator g(PaperSize::mm80);
    g.row({{"", {}, 6, {}}, {"", {0xB7, 0xD5, 0xE8}, 6, PosStyles::plain(PosAlign::right)}});
    const Bytes& b = g.bytes();
    const Bytes second = {0x1B, 0x24, 517 & 0xFF, 517 >> 8};
    EXPECT_NE(std::search(b.begin(), b.end(), second.begin(), second.end()), b.end());
}

TEST(EscPos, OverflowContinuesInTheSameColumn) {
    // A 6-wide column on 80 mm holds 23 characters.
    EscPosGenerator g(PaperSize::mm80);
    const std::string longText = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    g.row({{longText, {}, 6, {}}, {"right", {}, 6, PosStyles::plain(PosAlign::right)}});
    // (278 - 5) / 11.625 = 23.48, so 23 characters fit and the other 13 of the 36 go to a second
    // line. "right" stands at 557 - 5 - 5 * 11.625 = 493.875, sent as 494 = 0x01EE. On the second
    // line that column has nothing left, which puts it at 552 = 0x0228. Alignment is sent again at
    // each change of column because the two differ.
    const Bytes expected = concat({
        hex({0x1B, 0x24, 0, 0}),
        kFS,
        str(longText.substr(0, 23)),
        hex({0x1B, 0x24, 0xEE, 0x01, 0x1B, 0x61, 0x32}),
        kFS,
        str("right"),
        hex({0x0A}),
        hex({0x1B, 0x24, 0, 0, 0x1B, 0x61, 0x30}),
        kFS,
        str(longText.substr(23)),
        hex({0x1B, 0x24, 0x28, 0x02, 0x1B, 0x61, 0x32}),
        kFS,
        hex({0x0A}),
    });
    EXPECT_EQ(g.bytes(), expected);
}

TEST(EscPos, BadRowsAreRefused) {
    struct Case {
        const char* name;
        std::vector<PosColumn> cols;
        const char* message;
    };
    // Widths 0 and 12 add up to 12, so only the range check can refuse them; 13 breaks both rules
    // and must report the range.
    const Case cases[] = {
        {"width 0", {{"a", {}, 0, {}}, {"b", {}, 12, {}}}, "Column width must be between 1..12"},
        {"width 13", {{"a", {}, 13, {}}}, "Column width must be between 1..12"},
        {"text and bytes",
         {{"a", {'b'}, 12, {}}},
         "Only one parameter - text or textEncoded - should be passed"},
        {"sum 11", {{"a", {}, 5, {}}, {"b", {}, 6, {}}}, "Total columns width must be equal to 12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EscPosGenerator g(PaperSize::mm80);
        // The message itself is checked, so the error is caught by hand, and a row that is
        // accepted has to be reported as a failure.
        try {
            g.row(c.cols);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

// Dark where x + y is even, so the top-left pixel is dark and each row is offset by one from the
// row above.
GreyImage checker(int w, int h) {
    GreyImage img = GreyImage::blank(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((x + y) % 2 == 0) img.pixels[std::size_t(y * w + x)] = 0;
    return img;
}

TEST(EscPos, RasterImage) {
    // 10x2: rows padded to 2 bytes; dark prints, leftmost pixel in the top bit.
    GreyImage img = checker(10, 2);
    img.pixels[1] = 127;  // still dark enough
    img.pixels[2] = 128;  // too light
    EscPosGenerator g(PaperSize::mm58);
    g.imageRaster(img);
    // Values below 128 print. Row 0 would be 10101010 10 and becomes 11001010 10 after the two
    // edits, giving 0xCA 0x80; row 1 is 01010101 01, giving 0x55 0x40. The size is 2 bytes by 2
    // rows, each low byte first.
    EXPECT_EQ(g.bytes(), hex({0x1B, 0x61, 0x31, 0x1D, 0x76, 0x30, 0x00, 2, 0, 2, 0, 0xCA, 0x80, 0x55, 0x40}));
}

TEST(EscPos, ColumnImageBands) {
    struct Case {
        int height;
        int bands;
    };
    // The number of bands is height / 24 + 1 in whole numbers, so heights of 24 and 48 get one
    // band more than they fill.
    for (const Case c : {Case{1, 1}, Case{23, 1}, Case{24, 2}, Case{25, 2}, Case{48, 3}}) {
        SCOPED_TRACE(c.height);
        GreyImage img = GreyImage::blank(3, c.height);
        img.pixels[0] = 0;  // top-left dot
        EscPosGenerator g(PaperSize::mm80);
        g.image(img);
        const Bytes& b = g.bytes();
        // Five command bytes, three bytes (24 dots) for each of 3 columns, and a line feed: 15.
        // Around the bands come 3 bytes of alignment, 3 of line spacing and 2 that restore the
        // default spacing.
        const std::size_t bandSize = 5 + 3 * 3 + 1;
        // A wrong size has to stop the test here, because the fixed indexes below could leave the
        // buffer.
        ASSERT_EQ(b.size(), 3 + 3 + std::size_t(c.bands) * bandSize + 2);
        EXPECT_EQ(Bytes(b.begin(), b.begin() + 11),
                  hex({0x1B, 0x61, 0x31, 0x1B, 0x33, 0x10, 0x1B, 0x2A, 0x21, 3, 0}));
        EXPECT_EQ(b[11], 0x80);  // first byte of the first column: the top dot
        EXPECT_EQ(b[6 + bandSize - 1], 0x0A);
        EXPECT_EQ(Bytes(b.end() - 2, b.end()), hex({0x1B, 0x32}));
    }
}

TEST(EscPos, QrSymbolCarriesTheFullLength) {
    // The length field counts three bytes beyond the data: 252 gives 255, the last value that fits
    // one byte, 253 gives 256 as 0x00 0x01, and 700 gives 703 as 0xBF 0x02.
    for (std::size_t len : {std::size_t(5), std::size_t(252), std::size_t(253), std::size_t(700)}) {
        SCOPED_TRACE(len);
        EscPosGenerator g(PaperSize::mm80);
        const std::string data(len, 'q');
        g.qrcode(data);
        const std::size_t n = len + 3;
        Bytes expected = hex({0x1B, 0x61, 0x31, 0x1D, 0x28,          0x6B,        3,  0,  49,
                              67,   8,    0x1D, 0x28, 0x6B,          3,           0,  49, 69,
                              48,   0x1D, 0x28, 0x6B, int(n & 0xFF), int(n >> 8), 49, 80, 48});
        expected.insert(expected.end(), data.begin(), data.end());
        const Bytes tail = hex({0x1D, 0x28, 0x6B, 3, 0, 49, 82, 48, 0x1D, 0x28, 0x6B, 3, 0, 49, 81, 48});
        expected.insert(expected.end(), tail.begin(), tail.end());
        EXPECT_EQ(g.bytes(), expected);
    }
}

}  // namespace
}  // namespace pos
