#pragma once

// The picture of a decoded ESC/POS job, as it would come out of the printer: text in a Thai
// monospaced font at its dot positions, pictures dot for dot, QR symbols drawn from their data.
// Needs a QGuiApplication (fonts).

#include <QImage>

#include "core/escpos_decoder.h"

namespace pos::tool {

// As wide as the printer's head (384 dots on 58 mm, 576 on 80 mm): the dots of a picture beyond
// it are dropped, as the printer drops them, so a picture too wide shows cut (the text output
// names the overflow).
QImage renderJobPicture(const DecodedJob& job, PaperSize paper);

// Makes the offscreen platform the default, so pictures render without a display.
void preferOffscreenPlatform();

}  // namespace pos::tool
