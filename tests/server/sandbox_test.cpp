// The bank and wallet sandboxes: token, PromptPay QR as a real PNG, marking paid closes the
// order and the payment check sees it; the wallet's QR call.

#include <sodium.h>

#include <cstdio>
#include <fstream>

#include "core/promptpay.h"
#include "support/server_fixture.h"

namespace pos::server::test {
namespace {

// Plays the bank, the wallet and the till against one server that runs with its sandbox option on.
// The bank's calls carry a bearer token fetched with the demo key and secret, while the order,
// report and payment-check calls use staff or cashier tokens. A reference of the form POS<order>S1
// ties the steps together: it goes into the QR request, comes back inside the payload, names the
// QR to be marked paid and is looked up by the payment check. The order must therefore exist
// before its QR, and the QR before the payment.
class SandboxTest : public ServerTest {
protected:
    void configure(ServerOptions& o) override { o.sandbox = true; }
    std::string bankToken() {
        Answer a = post(
            "/sandbox/scb/v1/oauth/token",
            Json{{"applicationKey", "demo-key"}, {"applicationSecret", "demo-secret"}}.dump(), "",
            {{"resourceOwnerId", "demo-key"}, {"requestUId", "demo-request-uid"}, {"accept-language", "EN"}});
        EXPECT_EQ(a.status, 200) << a.body;
        Json d = a.json()["data"];
        EXPECT_EQ(d["tokenType"], "Bearer");
        return d["accessToken"];
    }
    // The amount is passed as text so that a test can also send one that is no number. Order 12
    // gives the reference POS12S1, which the paid and check URLs must repeat exactly.
    Answer createQr(const std::string& bank, std::int64_t order, const std::string& amount) {
        Json body = {{"qrType", "PP"},
                     {"ppType", "BILLERID"},
                     {"ppId", "010000000000000"},
                     {"amount", amount},
                     {"ref1", "POS" + std::to_string(order) + "S1"},
                     {"ref2", "TESTMODE"},
                     {"ref3", "SCB"}};
        return post("/sandbox/scb/payment/qrcode/create", body.dump(), "",
                    {{"authorization", "Bearer " + bank}});
    }
};

std::string decodeBase64(const std::string& text) {
    // Base64 turns four characters into at most three bytes, so a buffer as long as the text is
    // enough; len then cuts it to size. With no ignore list and no end pointer, a stray character
    // fails the whole decode and gives an empty string.
    std::string out(text.size(), '\0');
    size_t len = 0;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.c_str(), text.size(),
                          nullptr, &len, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
        return {};
    out.resize(len);
    return out;
}

// Reads a QR picture back with zbarimg (exact bytes).
std::string readQr(const std::filesystem::path& png) {
    std::string cmd = "zbarimg --raw -q -Sbinary '" + png.string() + "' 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    // A missing zbarimg does not end here: the shell still starts, nothing is printed, and the
    // empty result fails the caller's comparison.
    if (!p) return {};
    std::string out;
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    // The line end that follows the picture's text is stripped next. This cannot eat into the
    // payload, which ends in four hex digits.
    pclose(p);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

TEST_F(SandboxTest, BankTokenNeedsTheApplicationsKeyAndSecret) {
    EXPECT_EQ(bankToken().size(), 64u);
    Answer wrong = post("/sandbox/scb/oauth/token",
                        Json{{"applicationKey", "demo-key"}, {"applicationSecret", "x"}}.dump(), "",
                        {{"resourceOwnerId", "demo-key"}});
    EXPECT_EQ(wrong.status, 401);
    // The token is what must be refused here, whatever the order and amount.
    EXPECT_EQ(createQr("not-a-token", 1, "10.0").status, 401);
}

TEST_F(SandboxTest, PromptPayQrIsARealPngOfThePayloadAndPayingClosesTheOrder) {
    const std::string staff = token(kStaff);
    Json order = newOrder(6, 1);
    order["pricing"] = {{"subTotal", 250.0}, {"total", 250.0}, {"vat", 16.36}, {"services_charge", 0.0}};
    const std::int64_t id = createOrder(staff, order)["id"];
    const std::string bank = bankToken();
    Answer qr = createQr(bank, id, "250.0");
    ASSERT_EQ(qr.status, 200) << qr.body;
    Json data = qr.json()["data"];
    const std::string payload = data["qrRawData"];
    EXPECT_NE(payload.find("010000000000000"), std::string::npos);
    EXPECT_NE(payload.find("POS" + std::to_string(id) + "S1"), std::string::npos);
    // Tag 54 (amount), length 06, value 250.00: the "250.0" sent must come out with two decimals.
    EXPECT_NE(payload.find("5406250.00"), std::string::npos);
    char crc[5];
    // The checksum covers everything before its own four characters, including its tag and length.
    // %04X keeps leading zeros, and the fifth byte of the buffer holds the terminator.
    std::snprintf(crc, sizeof crc, "%04X", unsigned(crc16Ccitt(payload.substr(0, payload.size() - 4))));
    EXPECT_EQ(payload.substr(payload.size() - 4), crc);

    const std::string png = decodeBase64(data["qrImage"]);
    // A failed decode gives an empty string and stops the test here, before anything is written or
    // scanned.
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    const auto file = dir_ / "qr.png";
    // The temporary stream closes at the end of this statement, so the picture is fully on disk
    // before zbarimg opens it.
    std::ofstream(file, std::ios::binary) << png;
    EXPECT_EQ(readQr(file), payload);

    const std::string check =
        "/api/v3/1/payment/check/scb/" + std::to_string(id) + "/2026-12-15/POS" + std::to_string(id) + "S1";
    // The same URL is asked before and after paying, so the change to true comes from the paid
    // call. A reference that was never issued is a 404, not an unpaid false.
    EXPECT_EQ(get(check, staff).json()["status"], false);
    EXPECT_EQ(get("/api/v3/1/payment/check/scb/" + std::to_string(id) + "/2026-12-15/POS999S1", staff).status,
              404);

    // The URL carries only the reference, so the server has to find the order to close from it.
    Answer paid = post("/sandbox/scb/v1/payment/qrcode/POS" + std::to_string(id) + "S1/paid", "", "",
                       {{"authorization", "Bearer " + bank}});
    ASSERT_EQ(paid.status, 200) << paid.body;
    EXPECT_EQ(get(check, staff).json()["status"], true);
    Json closed = get("/api/v3/1/order/" + std::to_string(id), token(kCashier)).json();
    EXPECT_EQ(closed["status"], 1);
    // The bank's payment settles the bill in place of the empty payment a new bill carries, and
    // the paid close takes a tax invoice number of the server's own series.
    ASSERT_EQ(closed["payment"].size(), 1u) << closed["payment"].dump();
    EXPECT_EQ(closed["payment"][0]["method"], "PromptPay");
    EXPECT_EQ(closed["payment"][0]["closepay"], "normal");
    EXPECT_EQ(closed.value("invoice_no", ""), "0-000001");
    // The bill counts in the report under the PromptPay method.
    Json report = get("/api/v3/1/area/all/report/dt/0/4000000000", token(kCashier)).json();
    ASSERT_EQ(report["summary"].size(), 1u);
    EXPECT_EQ(report["summary"][0]["methodName"], "PromptPay QR");
    EXPECT_DOUBLE_EQ(report["total"].get<double>(), 250);

    // A bill the till stored before showing the QR is numbered in that till's series.
    registerDevice("till-7");
    Json second = newOrder(6, 1);
    second["pricing"] = order["pricing"];
    const std::int64_t tillBill = createOrder(staff, second)["id"];
    // The Device-Serial header ties the bill to the till. No status is sent, so closing is left to
    // the bank's payment below.
    Answer stored = send("PATCH", "/api/v3/1/order/" + std::to_string(tillBill),
                         Json{{"pricing", order["pricing"]}, {"delivery_method", 2}}.dump(), staff,
                         {{"Device-Serial", "till-7"}});
    ASSERT_EQ(stored.status, 200) << stored.body;
    // The default of 0 turns a missing pos_id into a failed assertion on the next line.
    const std::int64_t till = stored.json().value("pos_id", std::int64_t(0));
    ASSERT_GT(till, 0);
    ASSERT_EQ(createQr(bank, tillBill, "250.0").status, 200);
    ASSERT_EQ(post("/sandbox/scb/v1/payment/qrcode/POS" + std::to_string(tillBill) + "S1/paid", "", "",
                   {{"authorization", "Bearer " + bank}})
                  .status,
              200);
    // The series count separately: with pos_id 1 this bill is 1-000001, although 0-000001 is
    // already taken.
    EXPECT_EQ(
        get("/api/v3/1/order/" + std::to_string(tillBill), token(kCashier)).json().value("invoice_no", ""),
        std::to_string(till) + "-000001");

    EXPECT_EQ(createQr(bank, 99999, "10.0").status, 404);
    EXPECT_EQ(createQr(bank, id, "ten").status, 422);
    // createQr makes references ending in S1, so one ending in S9 matches no QR.
    EXPECT_EQ(
        post("/sandbox/scb/payment/qrcode/POS1S9/paid", "", "", {{"authorization", "Bearer " + bank}}).status,
        404);
}

TEST_F(SandboxTest, WalletQrForTheShopsMerchantCode) {
    // The long path with its doubled slash must be routed, just like the short one the refusals
    // below use.
    const std::string base = "/sandbox/wallet//public/business_pos/v1/api_request/qr_code";
    Answer a = post(base + "?code=QVLDEMO001&amount=250&currency=THB&key=demo-wallet-key", "");
    ASSERT_EQ(a.status, 201) << a.body;
    Json d = a.json()["data"];
    EXPECT_FALSE(d["qr_code"].get<std::string>().empty());
    // The amount comes back as text; a JSON number 250 would not compare equal.
    EXPECT_EQ(d["amount"], "250");
    EXPECT_EQ(d["currency"], "THB");
    EXPECT_TRUE(d["unique_id"].is_string());
    // The three refusals each spoil one parameter of the accepted call: the key, the merchant
    // code, then the amount.
    EXPECT_EQ(post("/sandbox/wallet/qr_code?code=QVLDEMO001&amount=250&currency=THB&key=wrong", "").status,
              401);
    EXPECT_EQ(
        post("/sandbox/wallet/qr_code?code=NOPE&amount=250&currency=THB&key=demo-wallet-key", "").status,
        404);
    EXPECT_EQ(post("/sandbox/wallet/qr_code?code=QVLDEMO001&amount=2.5&currency=THB&key=demo-wallet-key", "")
                  .status,
              422);
}

TEST_F(SandboxTest, StaticShopQrIsAPromptPayPayload) {
    Json shop = get("/api/v3/1/shop", token(kStaff)).json();
    const std::string qr = shop["setting"]["static_qr_data"];
    // The expected value comes from the core function itself, so this checks what the shop setting
    // holds, not how the payload is built.
    EXPECT_EQ(qr, promptPayPayload("0812345678"));
}

}  // namespace
}  // namespace pos::server::test
