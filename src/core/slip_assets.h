#pragma once

// The pictures the slips print: the crest of shop 40, the wallet logo of shop 35 and the
// Thai QR payment logo. They are drawn here in code (our own simple grey drawings), so the
// core needs no files; a caller may replace them with decoded pictures.

#include "core/grey_image.h"

namespace pos {

struct SlipAssets {
    GreyImage crestGray;   // "assets/images/CrestGray.jpg"
    GreyImage qvlGray;     // "assets/images/qvlGray.jpg"
    GreyImage thaiQrLogo;  // "assets/images/thai_qr_logo.png"
};

const SlipAssets& builtInSlipAssets();

}  // namespace pos
