#pragma once

// Pictures for the slips: decoded and turned to grey here (QImage), scaled and rasterised by
// the printing core.

#include <QByteArray>
#include <QImage>
#include <QString>

#include "core/grey_image.h"
#include "core/slip_assets.h"

namespace pos {

// Grey copy of a picture; transparent parts count as white paper.
GreyImage toGreyImage(const QImage& image);
// Empty when the file cannot be read or decoded.
GreyImage loadGreyImage(const QString& path);
// A picture given as base64 text (the bank's QR image); empty when it does not decode.
GreyImage greyImageFromBase64(const QByteArray& base64);

// The slip pictures from a folder holding "CrestGray.jpg", "qvlGray.jpg" and
// "thai_qr_logo.png"; each missing or unreadable one keeps the built-in drawing.
SlipAssets loadSlipAssets(const QString& folder);

// The black-on-white picture of a grey bitmap, for PNG output.
QImage toQImage(const GreyImage& image);

}  // namespace pos
