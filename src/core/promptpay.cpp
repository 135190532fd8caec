/*
 * Builds the text of a PromptPay QR code. promptPayPayload has promptPayTarget normalise the typed
 * id, wraps each value with field(), nests the account fields inside tag 29 and closes with a
 * checksum over all the text before it. Bad ids and amounts throw, so no partial payload is
 * returned.
 */
#include "core/promptpay.h"

#include <cmath>
#include <cstdio>

#include "core/error.h"

namespace pos {

namespace {

constexpr const char* kPromptPayAid = "A000000677010111";
constexpr std::size_t kMaxAmountLength = 13;

// One EMVCo data object: two-digit id, two-digit length, value.
std::string field(const char* id, const std::string& value) {
    // Room for two digits and the terminator, so `value` may have at most 99 characters. The
    // longest built here, the tag 29 content for an e-wallet, has 39.
    char len[3];
    std::snprintf(len, sizeof len, "%02zu", value.size());
    return std::string(id) + len + value;
}

bool allDigits(const std::string& s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return !s.empty();
}

// Rounds to whole satang before formatting, so 20.5 becomes 2050 and then "20.50". An amount of
// 0.004 rounds to 0 and is refused. The longest text that fits is "9999999999.99".
std::string amountText(double amount) {
    if (!std::isfinite(amount) || amount > 1e12)
        throw Error("the amount " + std::to_string(amount) + " is too large");
    const long long satang = std::llround(amount * 100);  // halves away from zero
    if (satang <= 0) throw Error("the amount must be above 0");
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld.%02lld", satang / 100, satang % 100);
    std::string text = buf;
    if (text.size() > kMaxAmountLength) throw Error("the amount " + text + " is too large");
    return text;
}

}  // namespace

// A plus sign is skipped only before the first digit; later it is kept and fails the digit check.
// Both "0812345678" and "+66 81 234 5678" give "0066812345678".
PromptPayTarget promptPayTarget(std::string_view id) {
    std::string digits;
    for (std::size_t i = 0; i < id.size(); ++i) {
        const char c = id[i];
        if (c == ' ' || c == '-') continue;
        if (c == '+' && digits.empty()) continue;
        digits += c;
    }
    if (allDigits(digits)) {
        if (digits.size() == 13) return {PromptPayKind::nationalId, digits};
        if (digits.size() == 15) return {PromptPayKind::eWallet, digits};
        // Mobile numbers go in with the country code 66 instead of the leading 0.
        if (digits.size() == 10 && digits[0] == '0')
            return {PromptPayKind::mobile, "0066" + digits.substr(1)};
        if (digits.size() == 11 && digits.rfind("66", 0) == 0) return {PromptPayKind::mobile, "00" + digits};
    }
    throw Error("not a PromptPay id: " + std::string(id) +
                " (a mobile number, a 13-digit national or tax id or a 15-digit e-wallet id)");
}

std::string promptPayPayload(std::string_view id, std::optional<double> amount) {
    const PromptPayTarget target = promptPayTarget(id);
    const char* idTag = target.kind == PromptPayKind::mobile       ? "01"
                        : target.kind == PromptPayKind::nationalId ? "02"
                                                                   : "03";
    std::string payload = field("00", "01");
    payload += field("01", amount ? "12" : "11");
    payload += field("29", field("00", kPromptPayAid) + field(idTag, target.value));
    payload += field("53", "764");
    if (amount) payload += field("54", amountText(*amount));
    payload += field("58", "TH");
    // The checksum also covers its own tag and length, so "6304" has to be appended before the CRC
    // is computed.
    payload += "6304";
    char crc[5];
    // Padded to four digits, because the length just written promises exactly 4.
    std::snprintf(crc, sizeof crc, "%04X", unsigned(crc16Ccitt(payload)));
    return payload + crc;
}

// Works bit by bit from the highest bit; the casts drop what is shifted beyond 16 bits. Empty
// input gives 0xFFFF, and "123456789" gives 0x29B1.
std::uint16_t crc16Ccitt(std::string_view data) {
    std::uint16_t crc = 0xFFFF;
    for (unsigned char byte : data) {
        crc ^= std::uint16_t(byte << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? std::uint16_t((crc << 1) ^ 0x1021) : std::uint16_t(crc << 1);
    }
    return crc;
}

}  // namespace pos
