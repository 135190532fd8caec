/*
 * Answers the calls of a bank and a wallet from the local database. The bank calls build on each
 * other: scbToken stores a hashed token, scbCreateQr needs that token and stores the QR under its
 * ref1, and scbMarkPaid finds the order through that stored row. Marking the QR paid and closing
 * the bill share one transaction, so neither is kept without the other. walletQr stands apart: it
 * checks a key from the settings instead of a bank token and stores nothing.
 */
#include "server/resources/sandbox.h"

#include "core/order.h"
#include "core/user.h"
#include "server/auth.h"
#include "server/promptpay_payload.h"
#include "server/qr_png.h"
#include "server/resources/invoice_numbers.h"
#include "server/resources/orders.h"

namespace pos::server {

namespace {

// Half an hour. scbToken reports this length and stores the moment it ends.
constexpr std::int64_t kBankTokenSeconds = 1800;

Json bankStatus() {
    return {{"code", 1000}, {"description", "Success"}};
}

std::string requiredText(const Json& b, const char* key) {
    const Json* v = jr::field(b, key);
    if (!v || !v->is_string()) throw ApiError(422, std::string(key) + " must be a text");
    return v->get<std::string>();
}

// "POS" + order + "S" + shop.
bool parseRef(const std::string& ref, std::int64_t& order, std::int64_t& shop) {
    if (ref.rfind("POS", 0) != 0) return false;
    // The search starts at 3, past the S of "POS" itself. In "POS12S3" it finds index 5, so the
    // order is "12" and the shop "3".
    const size_t s = ref.find('S', 3);
    return s != ref.npos && jr::parseInteger(ref.substr(3, s - 3), order) &&
           jr::parseInteger(ref.substr(s + 1), shop) && order > 0 && shop > 0;
}

}  // namespace

// Throws 401 unless the header carries a token that scbToken stored and whose end is still ahead.
// The look-up goes by hash because the table holds no plain token.
void Sandbox::requireBankToken(const Ctx& c) {
    const std::string header = c.req.get_header_value("authorization");
    const std::string bearer = "Bearer ";
    if (header.rfind(bearer, 0) != 0) throw ApiError(401, "a bank token is needed");
    auto conn = db.read();
    auto s = conn->prepare("SELECT 1 FROM scb_tokens WHERE token_hash = ? AND expires > ?");
    s.args(Blob{tokenHash(header.substr(bearer.size()))}, nowS());
    if (!s.step()) throw ApiError(401, "the bank token is not valid");
}

void Sandbox::scbToken(Ctx& c) {
    Json b = c.object();
    const std::string key = setting("scb_app_key", "demo-key");
    if (requiredText(b, "applicationKey") != key ||
        requiredText(b, "applicationSecret") != setting("scb_app_secret", "demo-secret") ||
        c.req.get_header_value("resourceOwnerId") != key)
        throw ApiError(401, "unknown application key or secret");
    const std::string token = newToken();
    const std::int64_t expires = nowS() + kBankTokenSeconds;
    WriteTxn t(db);
    // Each new token first clears the ended ones, so the table does not grow with every token
    // handed out.
    t->prepare("DELETE FROM scb_tokens WHERE expires <= ?").args(nowS()).run();
    t->prepare("INSERT INTO scb_tokens(token_hash, expires) VALUES(?, ?)")
        .args(Blob{tokenHash(token)}, expires)
        .run();
    t.commit();
    c.json({{"status", bankStatus()},
            {"data",
             {{"accessToken", token},
              {"tokenType", "Bearer"},
              {"expiresIn", kBankTokenSeconds},
              {"expiresAt", expires}}}});
}

void Sandbox::scbCreateQr(Ctx& c) {
    requireBankToken(c);
    Json b = c.object();
    if (requiredText(b, "qrType") != "PP" || requiredText(b, "ppType") != "BILLERID")
        throw ApiError(422, "only PromptPay bill payments (PP, BILLERID) are offered");
    const std::string billerId = requiredText(b, "ppId");
    const std::string amountText = requiredText(b, "amount");
    const std::string ref1 = requiredText(b, "ref1");
    const std::string ref2 = b.contains("ref2") ? requiredText(b, "ref2") : "";
    double amount = 0;
    // The number serves this check and the payload; the row keeps the amount as the text that was
    // sent.
    if (!jr::parseDecimal(amountText, amount) || amount <= 0 || amount > 1e9)
        throw ApiError(422, "amount must be a positive decimal number");
    if (billerId.size() != 15 || billerId.find_first_not_of("0123456789") != billerId.npos)
        throw ApiError(422, "ppId must be a biller id of 15 digits");
    std::int64_t order = 0, shop = 0;
    if (!parseRef(ref1, order, shop)) throw ApiError(422, "ref1 must be POS + order + S + shop");
    if (ref2.size() > 20) throw ApiError(422, "ref2 is longer than 20 characters");
    // Payload and image are made before the write transaction opens, which keeps the transaction
    // short.
    const std::string payload = promptPayBillPayment(billerId, ref1, ref2, amount);
    const std::string image = base64(qrPng(payload));
    WriteTxn t(db);
    {
        // Both ids must match, so a ref1 that pairs an order with another shop gets a 404 and no
        // row.
        auto s = t->prepare("SELECT 1 FROM orders WHERE id = ? AND shop_id = ?");
        s.args(order, shop);
        if (!s.step()) throw ApiError(404, "no such order");
    }
    // Asking again with the same ref1, for instance after the bill's total changed, updates the
    // one row: amount and payload are replaced, the other columns stay.
    t->prepare(
         "INSERT INTO scb_qr(ref1, shop_id, order_id, amount, payload, created) VALUES(?, ?, ?, ?, ?, ?) "
         "ON CONFLICT(ref1) DO UPDATE SET amount = excluded.amount, payload = excluded.payload")
        .args(ref1, shop, order, amountText, payload, nowS())
        .run();
    t.commit();
    c.json({{"status", bankStatus()}, {"data", {{"qrRawData", payload}, {"qrImage", image}}}});
}

// Marks the QR paid and, if its order is still open, closes that order. A repeated call, or one
// for a bill closed another way, adds no second payment and still answers that the QR is paid.
void Sandbox::scbMarkPaid(Ctx& c) {
    requireBankToken(c);
    const std::string& ref1 = c.seg.at(3);
    WriteTxn t(db);
    std::int64_t shop = 0, orderId = 0;
    std::string amountText;
    {
        // The row stays locked until the commit, so two calls for one ref1 run in turn and the
        // second finds the order already closed.
        auto s = t->prepare("SELECT shop_id, order_id, amount FROM scb_qr WHERE ref1 = ? FOR UPDATE");
        s.args(ref1);
        if (!s.step()) throw ApiError(404, "no QR with this reference");
        shop = s.i64(0);
        orderId = s.i64(1);
        amountText = s.text(2);
    }
    t->prepare("UPDATE scb_qr SET paid = 1, paid_at = ? WHERE ref1 = ?").args(nowS(), ref1).run();

    // The bank tells the shop's server, which closes the bill; the device only polls.
    std::string method = "PromptPay";
    {
        // One query in two spellings, the first for SQLite and the second for PostgreSQL. The
        // shop's method with the lowest id for this gateway gives the payment its name; without
        // one the name stays "PromptPay".
        auto s = t->prepare(
            "SELECT json_extract(doc, '$.method') FROM payment_methods WHERE shop_id = ? "
            "AND json_extract(doc, '$.gateway') = 'scb_prompt_pay' ORDER BY id LIMIT 1",
            "SELECT CAST(doc AS jsonb) ->> 'method' FROM payment_methods WHERE shop_id = ? "
            "AND CAST(doc AS jsonb) ->> 'gateway' = 'scb_prompt_pay' ORDER BY id LIMIT 1");
        s.args(shop);
        if (s.step() && !s.isNull(0)) method = s.text(0);
    }
    Json doc;
    bool active = false;
    {
        // Locked as well, so that no other writer changes the doc between this read and the update
        // that writes it back whole. If the order is gone, active stays false and only the QR is
        // marked.
        auto s = t->prepare("SELECT doc, status FROM orders WHERE id = ? AND shop_id = ? FOR UPDATE");
        s.args(orderId, shop);
        if (s.step()) {
            doc = jr::parse(s.text(0));
            active = s.i64(1) == 0;
        }
    }
    if (active) {
        double amount = 0;
        // The result is not tested because scbCreateQr stores only amounts that parse.
        jr::parseDecimal(amountText, amount);
        // A new bill carries one empty payment; the bank's payment takes its place, as a close
        // from a device does, so the payment that settled the bill is the first one.
        Json& payments = doc["payment"];
        // The access above adds a null "payment" when the doc has none; here it becomes a list.
        if (!payments.is_array()) payments = Json::array();
        const auto emptyPayment = [](const Json& p) {
            return p.is_object() && (!p.contains("method") || p["method"] == "" || p["method"] == "Empty");
        };
        // Real part payments stay, in their order. With an "Empty" entry and 100 in cash on the
        // bill, a QR of 250 leaves the cash first and the 250 after it.
        Json kept = Json::array();
        for (const Json& p : payments)
            if (!emptyPayment(p)) kept.push_back(p);
        payments = std::move(kept);
        payments.push_back({{"method", method}, {"recvAmount", amount}, {"closepay", "normal"}});
        if (!doc["logs"].is_array()) doc["logs"] = Json::array();
        // A log entry names a member of staff, so the bank gets a User built only for this entry;
        // no users row is made for it.
        User bank;
        bank.name = "SCB Prompt Pay";
        bank.shopId = shop;
        // The log counts in milliseconds, the closed column below in seconds.
        doc["logs"].push_back({{"staff", bank.toJson()}, {"note", "closed"}, {"timeStamp", nowMs()}});
        doc["change"] = 0.0;
        // Status is kept twice, here and in the column that the UPDATE below sets; the two must
        // change together.
        doc["status"] = 1;
        // Closed with payment: the bill takes the next abbreviated tax invoice number, in the
        // series of the device that wrote the bill last (the till that showed the QR stores the
        // bill just before); a bill no device marked takes the server's own series (POS 0).
        std::int64_t pos = 0;
        if (const Json* p = jr::field(doc, "pos_id"); p && p->is_number_integer())
            pos = p->get<std::int64_t>();
        // A bill that already has a number keeps it. Numbering comes before the UPDATE because the
        // doc is written out there.
        if (!jr::field(doc, "invoice_no"))
            numberPaidCloseAt(t.conn(), shop, pos, opts.training, orderId, doc);
        t->prepare("UPDATE orders SET doc = ?, status = 1, closed = ? WHERE id = ?")
            .args(jsonText(doc), nowS(), orderId)
            .run();
        announceTables(t.conn(), shop, orderId);
    }
    t.commit();
    c.json({{"status", bankStatus()}, {"data", {{"ref1", ref1}, {"paid", true}, {"orderId", orderId}}}});
}

void Sandbox::walletQr(Ctx& c) {
    // A missing parameter reads as empty text and so meets the same checks as an empty one.
    auto param = [&](const char* k) { return c.req.has_param(k) ? c.req.get_param_value(k) : std::string(); };
    if (param("key") != setting("wallet_api_key", "demo-wallet-key"))
        throw ApiError(401, "unknown wallet key");
    const std::string code = param("code"), amountText = param("amount"), currency = param("currency");
    std::int64_t amount = 0;
    if (!jr::parseInteger(amountText, amount) || amount < 1)
        throw ApiError(422, "amount must be a whole number from 1");
    if (currency.empty() || currency.size() > 8) throw ApiError(422, "currency is missing");
    {
        auto conn = db.read();
        // The code is bound twice: the second condition refuses an empty code, which could
        // otherwise match a shop whose stored code is empty.
        auto s = conn->prepare(
            "SELECT 1 FROM shops WHERE json_extract(doc, '$.dashboard_posqr_code') = ? AND ? <> ''",
            "SELECT 1 FROM shops WHERE CAST(doc AS jsonb) ->> 'dashboard_posqr_code' = ? AND ? <> ''");
        s.args(code, code);
        if (!s.step()) throw ApiError(404, "no merchant with this code");
    }
    // The first 16 characters of a fresh token identify this payment, both inside the QR text and
    // as unique_id in the answer.
    const std::string uid = newToken().substr(0, 16);
    const std::string qr = "qvlwallet://pay?merchant=" + code + "&amount=" + std::to_string(amount) +
                           "&currency=" + currency + "&uid=" + uid;
    c.json({{"status", "success"},
            {"data",
             {{"qr_code", qr},
              {"fee", "0.00"},
              {"amount", std::to_string(amount)},
              {"current_amount", std::to_string(amount)},
              {"currency", currency},
              {"unique_id", uid}}}},
           201);
}

}  // namespace pos::server
