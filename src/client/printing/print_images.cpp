/*
 * Converts between Qt images and the packed grey bitmaps of the printing core. The loaders for
 * files and base64 text both end in toGreyImage(), where a null image becomes an empty bitmap, so
 * a failed decode shows as empty() rather than as an exception.
 */
#include "client/printing/print_images.h"

#include <cstring>

#include <QDir>
#include <QPainter>

namespace pos {

GreyImage toGreyImage(const QImage& image) {
    if (image.isNull()) return {};
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        // The inner block ends the painter before the picture it draws on is read.
        QPainter p(&flat);
        p.drawImage(0, 0, image);
    }
    const QImage grey = flat.convertToFormat(QImage::Format_Grayscale8);
    GreyImage out = GreyImage::blank(grey.width(), grey.height());
    // Copied row by row because QImage pads each line to a multiple of 4 bytes: a width of 5 takes
    // 8 bytes there but 5 here.
    for (int y = 0; y < grey.height(); ++y)
        std::memcpy(&out.pixels[std::size_t(y) * std::size_t(out.width)], grey.constScanLine(y),
                    std::size_t(out.width));
    return out;
}

GreyImage loadGreyImage(const QString& path) {
    return toGreyImage(QImage(path));
}

GreyImage greyImageFromBase64(const QByteArray& base64) {
    const auto decoded = QByteArray::fromBase64Encoding(base64.trimmed());
    if (!decoded) return {};
    return toGreyImage(QImage::fromData(*decoded));
}

SlipAssets loadSlipAssets(const QString& folder) {
    SlipAssets a = builtInSlipAssets();
    const QDir dir(folder);
    const auto take = [&](const char* name, GreyImage& into) {
        GreyImage g = loadGreyImage(dir.filePath(QString::fromLatin1(name)));
        // Only a picture that decoded replaces the built-in one.
        if (!g.empty()) into = std::move(g);
    };
    take("CrestGray.jpg", a.crestGray);
    take("qvlGray.jpg", a.qvlGray);
    take("thai_qr_logo.png", a.thaiQrLogo);
    return a;
}

QImage toQImage(const GreyImage& image) {
    if (image.empty()) return {};
    QImage out(image.width, image.height, QImage::Format_Grayscale8);
    // Row by row again, as the target lines may be padded.
    for (int y = 0; y < image.height; ++y)
        std::memcpy(out.scanLine(y), &image.pixels[std::size_t(y) * std::size_t(image.width)],
                    std::size_t(image.width));
    return out;
}

}  // namespace pos
