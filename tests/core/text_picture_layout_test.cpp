// Printers that print text as pictures: the same layout reaches the painter piece by piece, with
// the text as typed (Khmer included, which has no printer byte), and each text line goes out as
// a raster picture of the paper's width; blank lines stay line feeds. And the printer's own
// drawer pulse and text-as-picture settings in its saved record.
#include <gtest/gtest.h>

#include "core/escpos_decoder.h"
#include "core/pos_printer.h"
#include "core/slip_util.h"
#include "core/slips.h"

namespace pos {
namespace {

// Records the pieces of each line and draws a picture as tall as the line's number.
class RecordingPainter : public TextPainter {
public:
    mutable std::vector<std::vector<TextPiece>> lines;
    mutable std::vector<int> widths;
    GreyImage drawLine(const std::vector<TextPiece>& pieces, int width, PaperSize) const override {
        lines.push_back(pieces);
        widths.push_back(width);
        GreyImage img = GreyImage::blank(width, int(lines.size()));
        img.pixels[0] = 0;  // one dot, so the picture is not blank
        return img;
    }
};

TEST(TextAsPicture, EachTextLineIsOnePictureOfTheSameLayout) {
    struct Case {
        PaperSize paper;
        int pictureWidth;
    };
    for (const Case c : {Case{PaperSize::mm80, 552}, Case{PaperSize::mm58, 368}}) {
        SCOPED_TRACE(paperWidthDots(c.paper));
        RecordingPainter painter;
        EscPosGenerator g(c.paper, &painter);
        const std::u16string khmer = u"តែទឹកដោះគោ";
        g.row({slip::encCol(khmer, 9, PosStyles::boldStyle()),
               slip::textCol("2", 3, PosStyles::plain(PosAlign::right))});
        g.emptyLines(1);
        g.textThai(u"  ข้าวผัด        120.00 ฿ ");
        g.hr(3);
        const DecodedJob job = decodeEscPos(g.bytes(), c.paper);

        ASSERT_EQ(painter.lines.size(), 3u);
        for (int w : painter.widths) EXPECT_EQ(w, c.pictureWidth);
        // The row: the Khmer name as typed in its column, the quantity right-aligned in the last.
        const auto& row = painter.lines[0];
        ASSERT_EQ(row.size(), 2u);
        EXPECT_EQ(row[0].text, khmer);
        EXPECT_TRUE(row[0].styles.bold);
        EXPECT_FALSE(row[0].fullWidth);
        EXPECT_DOUBLE_EQ(row[0].start, 0);
        EXPECT_DOUBLE_EQ(row[0].end, g.colPos(9) - 5);
        EXPECT_EQ(row[1].text, u"2");
        EXPECT_EQ(row[1].styles.align, PosAlign::right);
        EXPECT_DOUBLE_EQ(row[1].start, g.colPos(9));
        // A full-width line keeps its blanks: the painter places words at their cells.
        ASSERT_EQ(painter.lines[1].size(), 1u);
        EXPECT_TRUE(painter.lines[1][0].fullWidth);
        EXPECT_EQ(painter.lines[1][0].text, u"  ข้าวผัด        120.00 ฿ ");
        EXPECT_EQ(painter.lines[2][0].text, u"---");

        // Three pictures and one blank line; no text reaches the printer.
        int pictures = 0, textLines = 0, blank = 0;
        for (const auto& b : job.blocks) {
            if (const auto* bm = std::get_if<DecodedBitmap>(&b)) {
                ++pictures;
                EXPECT_EQ(bm->width, c.pictureWidth);
                EXPECT_FALSE(bm->column);
            }
            if (const auto* l = std::get_if<DecodedLine>(&b)) (l->chunks.empty() ? blank : textLines)++;
        }
        EXPECT_EQ(pictures, 3);
        EXPECT_EQ(textLines, 0);
        EXPECT_EQ(blank, 1);
    }
}

TEST(TextAsPicture, AColumnTooLongForItsRoomContinuesOnTheNextPictureWithItsOwnText) {
    RecordingPainter painter;
    EscPosGenerator g(PaperSize::mm58, &painter);
    // 3 of 12 columns on 58 mm paper hold 7 cells; SARA AM takes two printer bytes.
    const std::u16string name = u"ทำน้ำ១២៣៤៥៦";
    g.row({slip::encCol(name, 3, PosStyles::plain()), slip::emptyCol(9)});
    ASSERT_EQ(painter.lines.size(), 2u);
    const std::u16string first = painter.lines[0][0].text, rest = painter.lines[1][0].text;
    EXPECT_EQ(first + rest, name);
    EXPECT_EQ(first, u"ทำน้ำ");  // 7 bytes (each SARA AM two), where the byte layout cuts it
    // Without a painter the same row is text bytes, cut at the same place.
    EscPosGenerator plain(PaperSize::mm58);
    plain.row({slip::encCol(name, 3, PosStyles::plain()), slip::emptyCol(9)});
    EXPECT_EQ(decodeEscPos(plain.bytes(), PaperSize::mm58).textLines().size(), 2u);
}

TEST(TextAsPicture, OnlyPrintersWithTheSwitchGetPictures) {
    RecordingPainter painter;
    SlipContext ctx;
    ctx.shop.name = "ร้านทดสอบ";
    ctx.textPainter = &painter;
    PosPrinter p;
    p.ip = "127.0.0.2";
    const Bytes text = printerTestPage(p, ctx);
    EXPECT_TRUE(painter.lines.empty());
    p.textAsPicture = true;
    const Bytes picture = printerTestPage(p, ctx);
    EXPECT_EQ(painter.lines.size(), 2u);
    EXPECT_NE(text, picture);
    EXPECT_EQ(decodeEscPos(picture).count(1), 2);  // two pictures
    // Without a painter (no fonts to draw with) the switch falls back to text.
    ctx.textPainter = nullptr;
    EXPECT_EQ(printerTestPage(p, ctx), text);
}

TEST(PrinterDeviceSettings, DefaultsKeepTheThirteenKeysAndTheOldPulse) {
    const PosPrinter p;
    EXPECT_EQ(p.drawerPulseBytes(), drawerPulse());
    EXPECT_EQ(p.toJson().size(), 13u);

    PosPrinter q;
    q.textAsPicture = true;
    q.drawerPin = 1;
    q.drawerOnTime = 25;
    q.drawerOffTime = 250;
    const Json j = q.toJson();
    EXPECT_EQ(j.size(), 17u);
    EXPECT_EQ(PosPrinter::fromJson(j), q);
    EXPECT_EQ(q.drawerPulseBytes(), (Bytes{0x1B, 0x70, 0x31, 25, 250}));
    EXPECT_THROW(PosPrinter::fromJson(Json::parse(R"({"textAsPicture":"yes"})")), Error);
}

}  // namespace
}  // namespace pos
