/*
 * Turns a text into a greyscale image once, when the text changes, and reuses that image at each
 * repaint. setText() stores the new image before it signals, since ready() reads it.
 */
#include "app/common/qr_code_item.h"

#include <QPainter>

#include "core/grey_image.h"

namespace pos {

QrCode::QrCode(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(false);
}

QImage QrCode::render(const QString& text, int width) {
    const QByteArray utf8 = text.toUtf8();
    const GreyImage grey = renderQrImage(std::string_view(utf8.constData(), std::size_t(utf8.size())), width);
    if (grey.empty()) return {};
    QImage out(grey.width, grey.height, QImage::Format_Grayscale8);
    // Copied row by row because QImage pads its lines to four bytes: 558 pixels take 560.
    for (int y = 0; y < grey.height; ++y)
        std::copy_n(&grey.pixels[std::size_t(y) * std::size_t(grey.width)], grey.width, out.scanLine(y));
    return out;
}

void QrCode::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    // The size the printed QR uses; the item scales it down without smoothing.
    image_ = render(text_, 558);
    emit textChanged();
    update();
}

void QrCode::paint(QPainter* painter) {
    if (image_.isNull()) return;
    const qreal side = std::min(width(), height());
    // The largest centred square: in a 200 by 100 item it is 100 wide and starts at x 50.
    const QRectF target((width() - side) / 2, (height() - side) / 2, side, side);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->drawImage(target, image_);
}

}  // namespace pos
