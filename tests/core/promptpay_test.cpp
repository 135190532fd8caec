/*
 * Checks the text that goes into a PromptPay QR code, from the payee's id to the closing checksum.
 * The id is first sorted by its digits into a mobile number, a national id or an e-wallet, and
 * that kind decides the sub-field it is written in. The amount is optional and, when given, adds a
 * field of its own and changes the second field. An id or amount that cannot be paid throws, so no
 * payload comes back for it.
 */
#include <gtest/gtest.h>

#include <limits>

#include "core/error.h"
#include "core/promptpay.h"

namespace pos {
namespace {

// Expected payloads are written field by field (id, length, value) from the EMVCo
// merchant-presented layout with PromptPay's tag 29; the checksums were worked out with an
// independent CRC-16/CCITT-FALSE routine.
TEST(PromptPay, PayloadsFieldByField) {
    struct Case {
        const char* id;
        std::optional<double> amount;
        const char* expected;
    };
    // In the first case 0812345678 loses its leading 0 and becomes 0066812345678, 13 characters
    // under sub-field 01. The block length 37 is 20 for the application id field plus 17 for the
    // number; a 15-digit wallet makes it 39. Without an amount the second field is 010211 and
    // there is no field 54; with one it is 010212. 55.5 is written as 55.50, hence the length 05.
    // A leading plus, spaces and dashes are dropped, so the second and third cases give the same
    // payload.
    const Case cases[] = {
        {"0812345678", std::nullopt,
         "000201"
         "010211"
         "2937"
         "0016A000000677010111"
         "01130066812345678"
         "5303764"
         "5802TH"
         "6304823E"},
        {"0812345678", 100,
         "000201"
         "010212"
         "2937"
         "0016A000000677010111"
         "01130066812345678"
         "5303764"
         "5406100.00"
         "5802TH"
         "6304F142"},
        {"+66 81-234-5678", 100,
         "000201"
         "010212"
         "2937"
         "0016A000000677010111"
         "01130066812345678"
         "5303764"
         "5406100.00"
         "5802TH"
         "6304F142"},
        {"1234567890123", 55.5,
         "000201"
         "010212"
         "2937"
         "0016A000000677010111"
         "02131234567890123"
         "5303764"
         "540555.50"
         "5802TH"
         "6304FD96"},
        {"0-1055-36092-64-1", 1234567.89,
         "000201"
         "010212"
         "2937"
         "0016A000000677010111"
         "02130105536092641"
         "5303764"
         "54101234567.89"
         "5802TH"
         "6304F42A"},
        {"123456789012345", std::nullopt,
         "000201"
         "010211"
         "2939"
         "0016A000000677010111"
         "0315123456789012345"
         "5303764"
         "5802TH"
         "6304AC13"},
        {"0899999999", 1.125,  // half a satang rounds up
         "000201"
         "010212"
         "2937"
         "0016A000000677010111"
         "01130066899999999"
         "5303764"
         "54041.13"
         "5802TH"
         "6304B8FC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(promptPayPayload(c.id, c.amount), c.expected);
    }
}

TEST(PromptPay, ChecksumIsCrc16CcittFalse) {
    EXPECT_EQ(crc16Ccitt("123456789"), 0x29B1);  // the published check value
    // With no input the register keeps its starting value, which also shows that nothing is
    // inverted at the end.
    EXPECT_EQ(crc16Ccitt(""), 0xFFFF);
}

TEST(PromptPay, RefusesWhatNoBankCouldPay) {
    // A plus is accepted only in front. 0.004 is above zero but rounds to 0.00, so it is refused
    // like zero. 1e13 would need 17 characters with its two decimals. NaN compares false with
    // everything, so a plain test for amount <= 0 would let it through.
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"", std::nullopt},
        {"812345678", std::nullopt},       // nine digits: no leading 0
        {"1812345678", std::nullopt},      // ten digits not starting with 0
        {"08123456789", std::nullopt},     // eleven digits not starting with 66
        {"12345678901234", std::nullopt},  // fourteen digits
        {"08123x5678", std::nullopt},
        {"0812345678+", std::nullopt},
        {"0812345678", 0.0},
        {"0812345678", -5.0},
        {"0812345678", 0.004},
        {"0812345678", 1e13},
        {"0812345678", std::numeric_limits<double>::quiet_NaN()},
        {"0812345678", std::numeric_limits<double>::infinity()},
    };
    for (const auto& [id, amount] : cases) {
        // Six cases share one id, so the amount is needed to tell them apart in a failure.
        SCOPED_TRACE(std::string(id) + " " + (amount ? std::to_string(*amount) : "-"));
        EXPECT_THROW(promptPayPayload(id, amount), Error);
    }
}

TEST(PromptPay, TargetKinds) {
    EXPECT_EQ(promptPayTarget("66812345678").kind, PromptPayKind::mobile);
    // A mobile value also has 13 digits once 00 is put in front, the same as a national id, so the
    // kind and not the length tells them apart.
    EXPECT_EQ(promptPayTarget("66812345678").value, "0066812345678");
    EXPECT_EQ(promptPayTarget("1234567890123").kind, PromptPayKind::nationalId);
    EXPECT_EQ(promptPayTarget("123456789012345").kind, PromptPayKind::eWallet);
}

}  // namespace
}  // namespace pos
