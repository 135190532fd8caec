#pragma once

// The text of a PromptPay QR code as Thai banking apps read it: an EMVCo merchant-presented
// payload whose merchant account (tag 29) names a PromptPay id, with an optional amount and
// the CRC16 checksum.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pos {

enum class PromptPayKind { mobile, nationalId, eWallet };

struct PromptPayTarget {
    PromptPayKind kind = PromptPayKind::mobile;
    std::string value;  // as it goes into the payload: 13 digits, or 15 for an e-wallet
};

// Reads an id as typed: a mobile number ("0812345678", "+66 81 234 5678"), a national or
// tax id (13 digits) or an e-wallet id (15 digits); blanks and dashes are ignored. Fails
// with pos::Error for anything else.
PromptPayTarget promptPayTarget(std::string_view id);

// The payload for an id; with an amount the code is for that amount only (dynamic), without
// one the payer types the amount (static). Fails with pos::Error for a bad id, or an amount
// that is not above 0 or does not fit the field.
std::string promptPayPayload(std::string_view id, std::optional<double> amount = std::nullopt);

// CRC-16/CCITT-FALSE (polynomial 0x1021, start 0xFFFF), as the payload's last field uses.
std::uint16_t crc16Ccitt(std::string_view data);

}  // namespace pos
