#pragma once

// The picture of a decoded ESC/POS job, as it would come out of the printer: text in a Thai
// monospaced font at its dot positions, pictures dot for dot, QR symbols drawn from their data.
// Needs a QGuiApplication (fonts).

#include <QImage>

#include "core/escpos_decoder.h"

namespace pos::tool {

// At least the paper's printable width; a picture wider than the paper widens the canvas so
// nothing is hidden (the text output names the overflow).
QImage renderJobPicture(const DecodedJob& job, PaperSize paper);

// Makes the offscreen platform the default, so pictures render without a display.
void preferOffscreenPlatform();

}  // namespace pos::tool
