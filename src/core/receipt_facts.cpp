/*
 * Classifies an order as a kind of document and words the facts shown on it. The order's first
 * payment decides whether it is paid and whether it closed normally; receiptKind combines that
 * with the training and full-invoice flags, and its result selects the titles in receiptTitles.
 * The remaining functions turn single stored values into display text, mostly with a fallback for
 * a blank value. Nothing here keeps state, so the calls can come in any order.
 */
#include "core/receipt_facts.h"

#include <cmath>

namespace pos {

namespace {

std::string trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    // b is a real character here, so the search from the end must succeed too. The + 1 makes the
    // length inclusive: "  a b " has its first character at 2 and its last at 4, giving 3.
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// The close reason of the first payment is "normal" (or there is none).
bool normalClose(const Order& order) {
    if (order.payment.empty()) return true;
    const std::string reason = trimmed(order.payment.front().closepay);
    return reason.empty() || reason == "normal";
}

}  // namespace

bool isPaid(const Order& order) {
    return !order.payment.empty() && !order.payment.front().method.empty();
}

bool isSale(const Order& order) {
    return isPaid(order) && normalClose(order);
}

ReceiptKind receiptKind(const Order& order, bool training, bool fullTaxInvoice) {
    // Tested first, so an unpaid order never gets an invoice title, even with fullTaxInvoice set;
    // that flag matters only for a normally closed sale outside training.
    if (!isPaid(order)) return training ? ReceiptKind::notTaxInvoice : ReceiptKind::preBill;
    if (training || !normalClose(order)) return ReceiptKind::notTaxInvoice;
    return fullTaxInvoice ? ReceiptKind::fullTaxInvoice : ReceiptKind::abbreviated;
}

std::vector<ReceiptTitle> receiptTitles(ReceiptKind kind, bool vatIncluded, bool copy) {
    std::vector<ReceiptTitle> out;
    switch (kind) {
        case ReceiptKind::preBill:
            out.push_back({"ไม่ใช่ใบกำกับภาษี", "NOT A TAX INVOICE", false});
            break;
        case ReceiptKind::notTaxInvoice:
            // Same words as the pre-bill; only the large type tells the two apart.
            out.push_back({"ไม่ใช่ใบกำกับภาษี", "NOT A TAX INVOICE", true});
            break;
        case ReceiptKind::abbreviated:
            out.push_back({"ใบกำกับภาษีอย่างย่อ", "Tax Invoice (ABB)", false});
            if (vatIncluded) out.push_back({"ภาษีมูลค่าเพิ่มรวมอยู่ในราคาแล้ว", "Vat Included", false});
            break;
        case ReceiptKind::fullTaxInvoice:
            out.push_back({"ใบกำกับภาษี", "Tax Invoice", false});
            if (vatIncluded) out.push_back({"ภาษีมูลค่าเพิ่มรวมอยู่ในราคาแล้ว", "Vat Included", false});
            break;
    }
    if (copy) out.push_back({"สำเนา", "COPY", true});
    return out;
}

std::string invoiceNumberText(const std::string& number) {
    return number.empty() ? std::string(kInvoiceNumberFollows) : number;
}

std::string replacesStatement(const std::string& abbreviatedNumber) {
    return "ยกเลิกและออกแทนใบกำกับภาษีอย่างย่อเลขที่ " + abbreviatedNumber;
}

std::string waiterName(const Order& order) {
    return order.logs.empty() ? std::string() : trimmed(order.logs.front().staff.name);
}

std::string registeredName(const Shop& shop) {
    const std::string legal = trimmed(shop.legalName);
    return legal.empty() ? shop.name : legal;
}

bool isBusinessBuyer(const AddressDetail& buyer) {
    const std::string id = trimmed(buyer.taxId);
    // Testing the size first keeps front() off an empty string.
    return id.size() == 13 && id.front() == '0';
}

std::string branchText(const std::string& branch) {
    const std::string b = trimmed(branch);
    // The spelled-out head office is matched as well, so text that was already converted comes
    // back unchanged.
    if (b.empty() || b == "00000" || b == "สำนักงานใหญ่") return "สำนักงานใหญ่";
    return "สาขาที่ " + b;
}

}  // namespace pos
