#pragma once

// Menu pictures sent through the back office. Nothing a browser uploads is stored or served as
// it came: the bytes are decoded (PNG or JPEG only), checked, scaled down to what a menu card
// needs and encoded again as a baseline JPEG, so a file that only pretends to be a picture (or
// carries anything besides pixels) never reaches a till.

#include <string>
#include <string_view>

namespace pos::server::admin {

struct PictureLimits {
    std::size_t maxBytes = 900 * 1024;  // the upload itself
    int maxSide = 6000;                 // either side of the decoded picture
    int outSide = 640;                  // the longer side after scaling down
};

// The picture re-encoded as JPEG; throws pos::Error with a message for the person uploading
// ("not a PNG or JPEG picture", "larger than ...", "unreadable picture").
std::string reencodePicture(std::string_view bytes, const PictureLimits& limits = {});

}  // namespace pos::server::admin
