// A receipt for a printer that prints text as pictures, sent to the virtual printer: its picture
// shows the Thai (marks above and below their letters) and the Khmer (subscripts stacked under
// their letters) as the same font shapes them, and is as wide as the paper.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QPainter>

#include "client/printing/printer_transport.h"
#include "client/printing/text_picture.h"
#include "core/escpos_decoder.h"
#include "core/slips.h"
#include "support/loopback_printer.h"
#include "support/wait.h"

namespace pos::test {
namespace {

// Black and white, black as true.
struct Bits {
    int width = 0, height = 0;
    std::vector<bool> dots;
    bool at(int x, int y) const { return dots[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

Bits bitsOf(const QImage& image) {
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    Bits b{grey.width(), grey.height(), {}};
    b.dots.resize(std::size_t(b.width) * std::size_t(b.height));
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            b.dots[std::size_t(y) * std::size_t(b.width) + std::size_t(x)] = grey.constScanLine(y)[x] < 128;
    return b;
}

// The inked part only.
Bits crop(const Bits& b) {
    int x0 = b.width, y0 = b.height, x1 = -1, y1 = -1;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            if (b.at(x, y)) {
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    Bits out{std::max(0, x1 - x0 + 1), std::max(0, y1 - y0 + 1), {}};
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) out.dots.push_back(b.at(x0 + x, y0 + y));
    return out;
}

// The text drawn by the font as a whole (shaped), or one character at a time (not shaped: marks
// and subscripts land beside their letters).
Bits reference(const QString& text, bool shaped) {
    const QFont font = QtTextPainter::font(PosStyles::plain());
    QImage img(800, 120, QImage::Format_Grayscale8);
    img.fill(255);
    QPainter p(&img);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setFont(font);
    p.setPen(Qt::black);
    if (shaped) {
        p.drawText(QPointF(20, 60), text);
    } else {
        double x = 20;
        for (const QChar c : text) {
            p.drawText(QPointF(x, 60), QString(c));
            x += std::max(4.0, QFontMetricsF(font).horizontalAdvance(QString(c)));
        }
    }
    p.end();
    return crop(bitsOf(img));
}

// The least share of differing dots of `ref` laid anywhere on `page`.
double bestMatch(const Bits& page, const Bits& ref) {
    double best = 1;
    if (ref.width == 0 || ref.width > page.width || ref.height > page.height) return best;
    std::size_t ink = 0;
    int fx = -1, fy = 0;  // the first inked dot of the reference: a place is tried only where it is inked
    for (int y = 0; y < ref.height && fx < 0; ++y)
        for (int x = 0; x < ref.width && fx < 0; ++x)
            if (ref.at(x, y)) fx = x, fy = y;
    for (bool d : ref.dots) ink += d;
    for (int y = 0; y + ref.height <= page.height; ++y)
        for (int x = 0; x + ref.width <= page.width; ++x) {
            if (!page.at(x + fx, y + fy)) continue;
            std::size_t diff = 0;
            for (int yy = 0; yy < ref.height && double(diff) / double(ink) < best; ++yy)
                for (int xx = 0; xx < ref.width; ++xx) diff += page.at(x + xx, y + yy) != ref.at(xx, yy);
            best = std::min(best, double(diff) / double(ink));
        }
    return best;
}

CartItem line(const char* name, double price) {
    CartItem i;
    i.name = i.labelname = name;
    i.price = price;
    i.qty = 2;  // the name gets a line of its own
    return i;
}

TEST(TextPictureRoad, ThaiAndKhmerReachTheVirtualPrinterShapedAndPaperWide) {
    const QString thai = QStringLiteral("กุ้งผัดน้ำปลาปู่");
    const QString khmer = QStringLiteral("ត្រីអាំងស្ព្រៃ");
    Order order;
    order.id = 77;
    order.items = {line(thai.toUtf8().constData(), 120), line(khmer.toUtf8().constData(), 45)};
    PosPrinter printer;
    printer.textAsPicture = true;
    SlipContext ctx;
    ctx.shop = Shop::placeholder();
    ctx.shop.name = "ร้านทดสอบ";
    const QtTextPainter painter;
    ctx.textPainter = &painter;
    const Bytes receipt = orderReceipt(order, printer, ctx);
    // No text reaches the printer: every line is a picture within the paper's width.
    const DecodedJob job = decodeEscPos(receipt);
    for (const auto& b : job.blocks) {
        if (const auto* l = std::get_if<DecodedLine>(&b)) {
            EXPECT_TRUE(l->chunks.empty());
        }
        if (const auto* bm = std::get_if<DecodedBitmap>(&b)) {
            EXPECT_LE(bm->width, paperWidthDots(PaperSize::mm80));
        }
    }

    const int port = freeLoopbackPort({"127.0.0.2"});
    LoopbackPrinter vp(QStringLiteral("127.0.0.2"), port, QStringLiteral("Picture VP"));
    ASSERT_TRUE(vp.ready());
    const QByteArray data(reinterpret_cast<const char*>(receipt.data()), qsizetype(receipt.size()));
    ASSERT_TRUE(runTask(sendTcp(QStringLiteral("127.0.0.2"), quint16(port), data)));
    ASSERT_TRUE(spinUntil([&] { return vp.hasJob(1); }, 10000));
    const QImage picture = vp.picture(1);
    ASSERT_FALSE(picture.isNull());
    picture.save(QStringLiteral(QPOS_BINARY_DIR "/text-picture-receipt.png"));  // to look at
    EXPECT_EQ(picture.width(), headWidthDots(PaperSize::mm80));  // the printer's picture is its head
    const Bits page = bitsOf(picture);

    for (const QString& text : {thai, khmer}) {
        SCOPED_TRACE(text.toStdString());
        const Bits shaped = reference(text, true);
        const Bits unshaped = reference(text, false);
        // The reference has marks above and below the letters' row: it is taller than a run of
        // bare letters of the same font.
        EXPECT_GT(shaped.height, QFontMetricsF(QtTextPainter::font(PosStyles::plain())).xHeight() * 1.8);
        EXPECT_LT(bestMatch(page, shaped), 0.02);
        // The match says something: the text drawn without shaping is not on the paper.
        EXPECT_GT(bestMatch(page, unshaped), 0.15);
    }
}

}  // namespace
}  // namespace pos::test
