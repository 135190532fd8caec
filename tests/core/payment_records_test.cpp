// App info, payment methods, the QR providers' answers and the tax invoice parties.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app_info.h"
#include "core/payment.h"
#include "core/qr_payment.h"
#include "core/tax_invoice.h"

#include "support/json_helpers.h"

namespace pos {
namespace {

using test::J;
using test::keysOf;

TEST(AppInfoRecord, KeepsFiveFields) {
    const AppInfo a = AppInfo::fromJson(J(R"({"windowAppCurrentVersion":55,"androidPackageName":"com.q.pos",
        "IOSAppId":1234567,"passwordResetLink":"https://q/reset","registerLink":"https://q/reg",
        "androidAppCurrentVersion":54,"appEmail":"a@q","extra":[1,2]})"));
    EXPECT_EQ(a.windowAppCurrentVersion, 55);
    // The id was sent as a number and is kept as text, so it is also written back in quotes.
    EXPECT_EQ(a.IOSAppId, "1234567");
    EXPECT_EQ(a.registerLink, "https://q/reg");
    EXPECT_EQ(a.toJson().dump(),
              R"({"windowAppCurrentVersion":55,"androidPackageName":"com.q.pos","IOSAppId":"1234567",)"
              R"("passwordResetLink":"https://q/reset","registerLink":"https://q/reg"})");
    EXPECT_EQ(AppInfo::fromJson(a.toJson()), a);
    // An empty object is readable: the version falls back to 1 and the app id to "0", while the
    // other texts are empty.
    EXPECT_EQ(AppInfo::fromJson(J("{}")), (AppInfo{1, "", "0", "", ""}));
}

// Text is taken without its quotes and other values as their JSON text, so 9.5 becomes "9.5" and
// [1] stays "[1]". Null is the exception: it gives "0", the same as a missing key.
TEST(AppInfoRecord, IosAppIdTakesAnyValueAsText) {
    struct Case {
        const char* value;
        const char* expected;
    };
    for (const auto& c : std::vector<Case>{{R"("id99")", "id99"},
                                           {"99", "99"},
                                           {"9.5", "9.5"},
                                           {"true", "true"},
                                           {"null", "0"},
                                           {"[1]", "[1]"}}) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(AppInfo::fromJson(J(std::string(R"({"IOSAppId":)") + c.value + "}")).IOSAppId, c.expected);
    }
}

// The check covers keys that are not kept, such as appEmail and termsOfServiceUrl. Each object
// here holds a single key and an empty object reads fine, so the failure comes from the kind of
// the value, not from what is absent. A version must be a whole number: 55.0 fails where 55
// passes.
TEST(AppInfoRecord, AWrongKindAnywhereFailsTheRead) {
    const std::vector<std::string> bad = {
        R"({"windowAppCurrentVersion":"55"})",
        R"({"windowAppCurrentVersion":55.0})",
        R"({"androidPackageName":1})",
        R"({"passwordResetLink":false})",
        R"({"registerLink":{}})",
        R"({"androidAppCurrentVersion":"1"})",
        R"({"IOSAppCurrentVersion":1.5})",
        R"({"macosAppCurrentVersion":true})",
        R"({"appEmail":0})",
        R"({"privacyPolicyUrl":[]})",
        R"({"termsOfServiceUrl":1})",
        R"([])",
    };
    for (const auto& text : bad) {
        SCOPED_TRACE(text);
        EXPECT_THROW(AppInfo::fromJson(J(text)), Error);
    }
}

TEST(PaymentRecord, KeypadEnableRule) {
    struct Case {
        const char* value;  // "" for no key
        bool expected;
    };
    // The keypad is on when the key is missing or null, or when the value is a number equal to 1,
    // which includes 1.0. JSON true counts as off, so writing the flag as a boolean would turn an
    // enabled method into a disabled one at the next read.
    const std::vector<Case> cases = {
        {"", true},      {"null", true},    {"1", true},  {"1.0", true},    {"0", false},
        {"true", false}, {R"("1")", false}, {"2", false}, {"false", false}, {"[1]", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(*c.value ? c.value : "missing");
        // The delivery method has to be in the text, since a payment without it throws before the
        // keypad rule could be seen.
        const std::string text = std::string(R"({"deliveryMethod":3)") +
                                 (*c.value ? std::string(R"(,"keypadEnable":)") + c.value : "") + "}";
        const Payment p = Payment::fromJson(J(text));
        EXPECT_EQ(p.keypadEnable, c.expected);
        // Written as 1 or 0 so a written method reads back the same.
        EXPECT_EQ(Payment::fromJson(p.toJson()), p);
    }
}

TEST(PaymentRecord, DeliveryMethodIsRequired) {
    const Payment p = Payment::fromJson(
        J(R"({"method":"promptpay","deliveryMethod":3,"name":"Thai QR","gateway":"scb_prompt_pay"})"));
    EXPECT_EQ(p.gateway, "scb_prompt_pay");
    // The input had no keypadEnable; the default is written out as 1, so the stored form states it
    // openly.
    EXPECT_EQ(
        p.toJson().dump(),
        R"({"method":"promptpay","deliveryMethod":3,"name":"Thai QR","gateway":"scb_prompt_pay","keypadEnable":1})");
    // The first four fail on deliveryMethod itself: missing, null, text and 3.0. The last two have
    // a good one and fail on gateway or name, which may be left out but not be of another kind.
    for (const auto& text : {R"({"method":"cash"})", R"({"deliveryMethod":null})",
                             R"({"deliveryMethod":"3"})", R"({"deliveryMethod":3.0})",
                             R"({"deliveryMethod":3,"gateway":7})", R"({"deliveryMethod":3,"name":false})"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(Payment::fromJson(J(text)), Error);
    }
    EXPECT_EQ(paymentsFromJson(J(R"([{"deliveryMethod":1},{"deliveryMethod":2}])")).size(), 2u);
    // One bad entry fails the whole list; the good first method is not returned on its own.
    EXPECT_THROW(paymentsFromJson(J(R"([{"deliveryMethod":1},{"method":"x"}])")), Error);
}

TEST(PaymentRecord, BuiltInMethodsAndPlaceholder) {
    const auto builtIn = Payment::builtIn();
    ASSERT_EQ(builtIn.size(), 2u);
    // The values stand in the order method, deliveryMethod, name, gateway, keypadEnable, the same
    // order in which the keys are written.
    EXPECT_EQ(builtIn[0], (Payment{"Cash", 3, "Cash", "", true}));
    EXPECT_EQ(builtIn[1], (Payment{"onlinepayments", 3, "OnlinePayments", "", false}));
    EXPECT_EQ(Payment::initEmpty(), (Payment{"Empty", 0, "Please Select", "", false}));
    // The two built-in methods differ in keypadEnable, so this round trip covers both the written
    // 1 and the written 0.
    EXPECT_EQ(paymentsFromJson(paymentsToJson(builtIn)), builtIn);
}

TEST(QrAnswers, ScbKeepsTheImageOnly) {
    const SCBQrPayment p = SCBQrPayment::fromJson(J(
        R"({"status":{"code":1000,"description":"Success"},"data":{"qrRawData":"000201","qrImage":"iVBORw0KGgo="}})"));
    EXPECT_EQ(p.qrImage, "iVBORw0KGgo=");
    // The image is written back under data, where the reader looks for it, so the shortened answer
    // can be read again; the status and the raw QR text are gone.
    EXPECT_EQ(p.toJson().dump(), R"({"data":{"qrImage":"iVBORw0KGgo="}})");
    EXPECT_EQ(SCBQrPayment::fromJson(p.toJson()).qrImage, p.qrImage);
    EXPECT_EQ(SCBQrPayment::fromJson(J("{}")).qrImage, "");
    EXPECT_EQ(SCBQrPayment::fromJson(J(R"({"data":{}})")).qrImage, "");
    // Parts that are not kept must still have the right kind: a status code sent as text or a
    // numeric qrRawData fails the answer even though only qrImage is used afterwards.
    for (const auto& text : {R"({"status":{"code":"1000"}})", R"({"status":1000})", R"({"data":"x"})",
                             R"({"data":{"qrRawData":5}})", R"({"data":{"qrImage":[]}})", R"("ok")"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(SCBQrPayment::fromJson(J(text)), Error);
    }
}

TEST(QrAnswers, WalletRequiresTextsOrNothing) {
    const QVLWalletQR q =
        QVLWalletQR::fromJson(J(R"({"data":{"qr_code":"00020101","fee":"0.00","amount":"250",
        "current_amount":"250","currency":"THB","unique_id":"u-1"},"status":"ok"})"));
    EXPECT_EQ(q.qrCode, "00020101");
    EXPECT_EQ(q.toJson().dump(), R"({"data":{"qr_code":"00020101"}})");
    EXPECT_EQ(QVLWalletQR::fromJson(q.toJson()).qrCode, q.qrCode);
    // Null counts as absent, so the code is simply empty; a caller has to check for an empty
    // qrCode, as no error is thrown.
    EXPECT_EQ(QVLWalletQR::fromJson(J(R"({"data":{"fee":null}})")).qrCode, "");
    // Amounts arrive as text, so the number 250 is refused under each of the six keys, although
    // qr_code is the only one kept.
    for (const auto& key : {"qr_code", "fee", "amount", "current_amount", "currency", "unique_id"}) {
        SCOPED_TRACE(key);
        EXPECT_THROW(QVLWalletQR::fromJson(J(std::string(R"({"data":{")") + key + R"(":250}})")), Error);
    }
    EXPECT_THROW(QVLWalletQR::fromJson(J(R"({"data":[]})")), Error);
}

TEST(FullTaxInvoiceRecord, FromDataTakesAddressBeforeName) {
    // Each party is passed as address, name, tax id, while AddressDetail holds name, address, tax
    // id. All six arguments are text, so a swapped pair would still compile, and only the
    // comparisons below would show it.
    const FullTaxInvoice f = FullTaxInvoice::fromData("1 Sukhumvit", "Baan Thai Co.", "0105551234567",
                                                      "9 Silom", "Buyer Ltd", "0999");
    EXPECT_EQ(f.seller, (AddressDetail{"Baan Thai Co.", "1 Sukhumvit", "0105551234567"}));
    EXPECT_EQ(f.customer, (AddressDetail{"Buyer Ltd", "9 Silom", "0999"}));
}

}  // namespace
}  // namespace pos
