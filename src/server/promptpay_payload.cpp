/*
 * Builds the text of a payment QR from tag, length and value fields, one of them holding fields of
 * its own, and closes it with a checksum.
 */
#include "server/promptpay_payload.h"

#include <cstdio>

#include "core/promptpay.h"

namespace pos::server {

namespace {

std::string tlv(const std::string& id, const std::string& value) {
    char len[4];
    // The length is always two digits: tag "53" with "764" gives "5303764".
    std::snprintf(len, sizeof len, "%02zu", value.size() % 100);
    return id + len + value;
}

}  // namespace

std::string promptPayBillPayment(const std::string& billerId, const std::string& ref1,
                                 const std::string& ref2, double amount) {
    std::string merchant = tlv("00", "A000000677010112") + tlv("01", billerId) + tlv("02", ref1);
    if (!ref2.empty()) merchant += tlv("03", ref2);
    char amountText[32];
    std::snprintf(amountText, sizeof amountText, "%.2f", amount);
    // The checksum also covers its own tag and length, so "6304" must be in place before it is
    // computed.
    std::string p = tlv("00", "01") + tlv("01", "12") + tlv("30", merchant) + tlv("53", "764") +
                    tlv("54", amountText) + tlv("58", "TH") + "6304";
    char crc[5];
    std::snprintf(crc, sizeof crc, "%04X", unsigned(crc16Ccitt(p)));
    return p + crc;
}

}  // namespace pos::server
