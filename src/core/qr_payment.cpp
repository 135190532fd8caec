/*
 * Reads the bank's and the wallet's QR answers strictly and keeps one text of each. An absent
 * block is accepted, which is why the shorter JSON written by toJson can be read back.
 */
#include "core/qr_payment.h"

namespace pos {

namespace {
// The nested object at `key`, or nullptr when absent; fails when it is not an object.
const Json* object(const Json& j, const char* key) {
    const Json* v = jr::field(j, key);
    if (v && !v->is_object()) throw Error(std::string("key ") + key + " is not an object");
    return v;
}
}  // namespace

SCBQrPayment SCBQrPayment::fromJson(const Json& j) {
    SCBQrPayment p;
    // The result is dropped: the call is there to fail when "code" is not an integer.
    if (const Json* status = object(j, "status")) jr::integer(*status, "code", 1000);
    if (const Json* data = object(j, "data")) {
        jr::text(*data, "qrRawData");
        p.qrImage = jr::text(*data, "qrImage");
    }
    return p;
}

Json SCBQrPayment::toJson() const {
    return Json{{"data", {{"qrImage", qrImage}}}};
}

QVLWalletQR QVLWalletQR::fromJson(const Json& j) {
    QVLWalletQR q;
    if (const Json* data = object(j, "data")) {
        q.qrCode = jr::text(*data, "qr_code");
        // Read for the type check alone; none of these values is kept.
        for (const char* key : {"fee", "amount", "current_amount", "currency", "unique_id"})
            jr::text(*data, key);
    }
    return q;
}

Json QVLWalletQR::toJson() const {
    return Json{{"data", {{"qr_code", qrCode}}}};
}

}  // namespace pos
