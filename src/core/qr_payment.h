#pragma once

#include <string>

#include "core/json_read.h"

namespace pos {

// The bank's answer to a QR creation: {"status": {"code": ...}, "data": {"qrRawData": ...,
// "qrImage": ...}}. Only the image is kept.
struct SCBQrPayment {
    std::string qrImage;  // base64 text of the QR picture; "" when absent

    // Fails with pos::Error when "status" or "data" is not an object, "status"."code" not an
    // integer, or "data"."qrRawData"/"qrImage" not a text.
    static SCBQrPayment fromJson(const Json& j);
    // {"data": {"qrImage": ...}}, which reads back the same.
    Json toJson() const;
};

// The wallet's answer to a QR request: {"data": {"qr_code": ..., "fee": ..., ...}}.
struct QVLWalletQR {
    std::string qrCode;  // the text to show as a QR; "" when absent

    // Fails with pos::Error when "data" is not an object or "qr_code", "fee", "amount",
    // "current_amount", "currency" or "unique_id" holds something other than a text.
    static QVLWalletQR fromJson(const Json& j);
    // {"data": {"qr_code": ...}}, which reads back the same.
    Json toJson() const;
};

}  // namespace pos
